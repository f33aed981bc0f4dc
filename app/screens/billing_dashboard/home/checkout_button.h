#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QColor>
#include <QPushButton>
#include <QRectF>

#include <optional>

namespace billing_dashboard_screen {

// A button of the checkout bar, which draws its own label row: an icon, the
// label in bold on one line and, for a key that presses it, a small key cap
// with its own background right of the label. When the button is narrower or
// lower than the row, the whole row is drawn smaller, centred, so no part of
// it is ever cut. text() stays the label alone, for the keyboard, screen
// readers and the tests that look for it.
class CheckoutButton : public QPushButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor background;
        // The label's and the icon's colour.
        QColor foreground;
        // The outline; none when invalid.
        QColor border;
        QColor capBackground;
        QColor capText;
    };

    // Where the parts of the row are drawn, in the button's coordinates; the
    // icon's and the cap's rectangles are empty when the button has none.
    struct Row
    {
        QRectF icon;
        QRectF label;
        QRectF cap;
        qreal scale = 1;

        QRectF united() const;
    };

    // Below this the row is too small to read; the button asks the layout
    // for room to draw it at least this large.
    static constexpr qreal kLeastScale = 0.6;

    CheckoutButton(const QString& label, int height, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    void setRowIcon(std::optional<DashboardIcon> icon);
    std::optional<DashboardIcon> rowIcon() const { return icon_; }
    void setKeyCap(const QString& key);
    const QString& keyCap() const { return keyCap_; }
    void setLook(const Look& look);
    const Look& look() const { return look_; }
    // The label's pixel size, the icon's side and the corner radius.
    void setSizes(int fontSize, int iconSize, int borderRadius);

    // The room inside the outline and padding that the row is drawn in.
    QRectF rowRoom() const;
    // The row's size drawn at full scale.
    QSizeF naturalRowSize() const;
    // The row as it is drawn at the button's present size.
    Row shownRow() const;
    // Whether the whole row is drawn inside its room, large enough to read.
    bool showsWholeRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    QFont capFont() const;
    // The row's parts at full scale, from the row's top left corner.
    Row naturalRow() const;
    // 1 with an outline, else 0.
    qreal outlineWidth() const;
    // Where the row's top left corner lands when it is drawn at `scale`.
    QPointF rowOrigin(qreal scale) const;
    // The button's width that shows the row at `scale`.
    int widthAtScale(qreal scale) const;
    void rowChanged();

    QString label_;
    std::optional<DashboardIcon> icon_;
    QString keyCap_;
    Look look_;
    int fontSize_ = 13;
    int iconSize_ = 16;
    int borderRadius_ = 8;
};

} // namespace billing_dashboard_screen
