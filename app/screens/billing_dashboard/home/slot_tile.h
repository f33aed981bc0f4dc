#pragma once

// Qt's headers come first: moc cannot read the standard library's C++20
// headers when the record headers pull them in ahead of Qt.
#include <QColor>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

// The tiles of the compact slot board and the side rail.
namespace billing_dashboard_screen {

enum class SlotTileState
{
    Transfer,
    Estimate,
    Active,
    Idle,
};

// The transfer slot wins; then a draft with lines is an estimate (printed)
// or active; anything else is idle.
SlotTileState slotTileState(int slot, const billing_home::BillDraft* draft);

// The tap and long press of a slot tile. A press held for kLongPressMs, or a
// right-button press, is a long press; a release before that is a tap; a
// drag that a parent takes over cancels the press. From the keyboard, Enter
// and Space tap and the context key (Menu, Shift+F10) long-presses. A tile
// takes the focus from Tab and the arrows of its board only, never from a
// click, so a tap leaves the focus in the product entry.
class SlotPressable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit SlotPressable(QWidget* parent = nullptr);

    int slot() const { return slot_; }
    void cancelPress();

signals:
    void tapped(int slot);
    void longPressed(int slot);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int slot_ = 0;

private:
    QTimer longPress_;
    bool pressed_ = false;
};

// One tile of the compact board and the side rail: the slot's label and,
// for a draft with lines, "<n> items" (transfer), "EST Rs <total>" or
// "Rs <total>". Changes of look and selection fade over a short animation.
// Object name: slotTile_<slot>.
class SlotTile : public SlotPressable
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    // Room around the tile for the selection glow and the slight scale-up.
    static constexpr int kMargin = 4;

    explicit SlotTile(QWidget* parent = nullptr);

    void setSlot(int slot, const QString& label, bool selected, const billing_home::BillDraft* draft);

    const QString& label() const { return label_; }
    const QString& secondLine() const { return secondLine_; }
    bool isSelected() const { return selected_; }
    SlotTileState state() const { return state_; }

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look
    {
        QColor top;
        QColor bottom;
        QColor border;
        QColor labelColor;
        qreal borderWidth = 1;
        qreal glow = 0;
        qreal scale = 1;
    };
    static Look lookFor(SlotTileState state, bool selected);
    static Look blend(const Look& from, const Look& to, qreal t);

    QString label_;
    QString secondLine_;
    bool selected_ = false;
    bool largeLabel_ = false;
    SlotTileState state_ = SlotTileState::Idle;
    bool initialised_ = false;
    Look from_;
    Look to_;
    qreal progress_ = 1;
    qreal opacity_ = 1;
    QVariantAnimation lookAnimation_;
};

} // namespace billing_dashboard_screen
