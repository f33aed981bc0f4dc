#pragma once

// Qt's headers first, as in slot_tile.h.
#include <QColor>
#include <QObject>
#include <QPointF>

#include <vector>

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/home/slot_tile.h"

class QAbstractScrollArea;

// The pieces of the desktop slot board that its grid and its figures row
// share.
namespace billing_dashboard_screen::desktop_slot_board_detail {

inline constexpr int kTileHeight = 46;

// One slot of the desktop grid (and the transfer slot beside the figures):
// violet for the transfer slot, amber for a printed estimate, green for an
// open bill, the plain surface otherwise; a selected tile has a thicker
// ring in the strong accent colour. Object name desktopSlotTile_<slot>,
// with the properties "tileLabel" and "secondLine".
class DesktopSlotTile : public SlotPressable
{
public:
    explicit DesktopSlotTile(QWidget* parent);

    void setSlot(int slot, const QString& label, bool selected, const billing_home::BillDraft* draft);
    // The appearance changed: take the new colours at once.
    void restyle();
    // Whether the tile is still fading into its present look.
    bool isFading() const { return fade_.isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Fits, cuts and shapes the label and the second line for the tile's
    // present size, for a look of this scale.
    std::vector<PreparedTextLine> layOutTexts(qreal scale) const;

    struct Look
    {
        QColor fill;
        QColor border;
        QColor text;
        // 0 unselected, 1 selected.
        qreal ring = 0;
        QColor ringColor;
        qreal scale = 1;

        bool operator==(const Look&) const = default;
    };

    static Look lookFor(SlotTileState state, bool selected);
    static Look blend(const Look& from, const Look& to, qreal t);
    // The tile's fill, border and ring in `look` on the board's surface,
    // without the texts.
    QPixmap bodyPicture(const Look& look) const;

    QString label_;
    QString second_;
    bool selected_ = false;
    bool initialised_ = false;
    SlotTileState state_ = SlotTileState::Idle;
    Look from_;
    Look to_;
    qreal progress_ = 1;
    TileFade fade_;
    KeptLooks<Look> bodies_;
    // By the scale of the look they were laid out for.
    KeptTextLayouts<qreal> texts_;
    // The size the kept texts were laid out at.
    QSize textsSize_;
};

// Lets the content of a scroll area be dragged with the mouse: a press that
// moves past the drag distance scrolls instead of tapping the tile under it.
class DragToScroll : public QObject
{
public:
    DragToScroll(QAbstractScrollArea* area, Qt::Orientations orientations);

    // Drags that start on this widget (a tile, a header) scroll too.
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* area_;
    Qt::Orientations orientations_;
    bool pressing_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    QPointF lastPos_;
};

} // namespace billing_dashboard_screen::desktop_slot_board_detail
