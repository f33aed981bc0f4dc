#pragma once

// Qt's headers first, as in slot_tile.h.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/home/slot_tile.h"

#include <optional>
#include <vector>

// The reverse-L path: the strip of the slot board and the side rail both
// show a window of the slot sequence that the user drags along.
namespace billing_dashboard_screen {

// Adds up drag distance along the path: every 42 pixels are one step, +1
// when dragging towards higher slots (left on the strip, up on the rail).
class SlotPathDragTracker
{
public:
    static constexpr double kStepDistance = 42;

    // `distance` is the drag delta already negated along the axis. Returns
    // the steps to take, in order.
    std::vector<int> add(double distance);
    // The end of a drag: what is left below one step is dropped.
    void reset() { accumulated_ = 0; }
    double accumulated() const { return accumulated_; }

private:
    double accumulated_ = 0;
};

// A strip or rail of tiles that the user drags along the path, and whose
// places slide in a new tile when their slot changes. The whole area is the
// drag scope: taps and long presses reach the tiles, a drag is taken over.
class SlotPathView : public QWidget
{
    Q_OBJECT
public:
    struct Place
    {
        // The tile's own rectangle (without its margin).
        QRect rect;
        int slot = 0;
        QString label;
        bool selected = false;
        std::optional<billing_home::BillDraft> draft;
    };

    SlotPathView(Qt::Orientation axis, QWidget* parent = nullptr);

    // Lays the places out. A place whose slot changed slides its new tile in
    // from the side `direction` points to and fades the old one out; new
    // places appear at once.
    void setPlaces(const std::vector<Place>& places, int direction);
    // Off: a place whose slot changed shows the new slot on the tile it
    // has, at once. The keys step the window so: the tile they stand on
    // stays theirs, and the slots pass under it.
    void setSlides(bool on) { slides_ = on; }
    // The tiles in place now (leaving tiles not included).
    QList<SlotTile*> tiles() const;
    // Lets drags that start on a child (a hint) move the path too.
    void watch(QWidget* child);

    Qt::Orientation axis() const { return axis_; }
    const SlotPathDragTracker& tracker() const { return tracker_; }

signals:
    void stepRequested(int step);
    void slotTapped(int slot);
    void slotLongPressed(int slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SlotTile* makeTile();
    void pressAt(const QPointF& globalPos);
    void moveTo(const QPointF& globalPos, QObject* source);
    void release();

    Qt::Orientation axis_;
    bool slides_ = true;
    std::vector<QPointer<SlotTile>> placeTiles_;
    SlotPathDragTracker tracker_;
    bool pressing_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    QPointF lastPos_;
    QPointer<SlotPressable> pressedTile_;
};

} // namespace billing_dashboard_screen
