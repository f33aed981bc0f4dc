/*
 * Shows a window of slots as a row or column of tiles and turns mouse drags into requests to move
 * that window. Presses on tiles and watched children arrive through the event filter, presses on
 * bare ground through the view's own mouse handlers, and both feed pressAt, moveTo and release.
 * Past Qt's drag threshold the view grabs the mouse, adds movement up in the tracker and emits
 * stepRequested. The slots shown change only when setPlaces is called with new places.
 */
#include "screens/billing_dashboard/home/slot_path_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <cmath>

namespace billing_dashboard_screen {

// Takes whole steps out of the sum and keeps the rest for the next call, so slow drags add up.
// From 0, a distance of 100 gives +1, +1 and keeps 16; a following -60 makes -44, which gives -1
// and keeps -2.
std::vector<int> SlotPathDragTracker::add(double distance)
{
    std::vector<int> steps;
    accumulated_ += distance;
    while (accumulated_ != 0 && std::abs(accumulated_) >= kStepDistance) {
        const int step = accumulated_ > 0 ? 1 : -1;
        steps.push_back(step);
        accumulated_ -= step * kStepDistance;
    }
    return steps;
}

// --- Path view -----------------------------------------------------------

SlotPathView::SlotPathView(Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

SlotTile* SlotPathView::makeTile()
{
    auto* tile = new SlotTile(this);
    tile->installEventFilter(this);
    connect(tile, &SlotTile::tapped, this, &SlotPathView::slotTapped);
    connect(tile, &SlotTile::longPressed, this, &SlotPathView::slotLongPressed);
    return tile;
}

// Tiles are matched to places by index, not by slot, so when the window steps by one, each place
// that now shows another slot swaps its tile, even if a neighbour already shows that slot.
void SlotPathView::setPlaces(const std::vector<Place>& places, int direction)
{
    const int sign = direction < 0 ? -1 : 1;
    const int m = SlotTile::kMargin;
    // Places that are gone take their tiles with them at once.
    while (placeTiles_.size() > places.size()) {
        if (SlotTile* tile = placeTiles_.back()) {
            tile->hide();
            // Deleted later, because a drag step can be emitted from inside a tile's event
            // handling, and a rebuild may run within it.
            tile->deleteLater();
        }
        placeTiles_.pop_back();
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        const QRect geometry = place.rect.adjusted(-m, -m, m, m);
        const billing_home::BillDraft* draft = place.draft ? &*place.draft : nullptr;
        if (i >= placeTiles_.size() || !placeTiles_[i]) {
            SlotTile* tile = makeTile();
            tile->setSlot(place.slot, place.label, place.selected, draft);
            tile->setGeometry(geometry);
            tile->show();
            if (i >= placeTiles_.size())
                placeTiles_.emplace_back(tile);
            else
                placeTiles_[i] = tile;
            continue;
        }
        SlotTile* current = placeTiles_[i];
        if (current->slot() == place.slot || !slides_) {
            // Ends a slide still running, which would otherwise go on writing position and opacity
            // over the final values set here.
            for (QAbstractAnimation* running : current->findChildren<QAbstractAnimation*>(QStringLiteral("slideIn")))
                running->stop();
            current->setOpacity(1);
            current->setSlot(place.slot, place.label, place.selected, draft);
            current->setGeometry(geometry);
            continue;
        }

        // The place shows another slot: the old tile fades out where it is
        // and the new one slides in from the side the path moved from.
        current->setObjectName(QString());
        // The leaving tile stays visible for 140 ms, so it must let clicks through to the tile
        // that replaces it.
        current->setAttribute(Qt::WA_TransparentForMouseEvents);
        current->cancelPress();
        auto* fade = new QPropertyAnimation(current, "opacity", current);
        fade->setDuration(140);
        fade->setEasingCurve(QEasingCurve::InCubic);
        fade->setStartValue(current->opacity());
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, current, &QObject::deleteLater);
        fade->start(QAbstractAnimation::DeleteWhenStopped);

        SlotTile* tile = makeTile();
        tile->setSlot(place.slot, place.label, place.selected, draft);
        // The new tile starts about a quarter of its size away: a width of 72 with direction 1
        // gives 18.72, so it starts 19 pixels to the right and moves left.
        const QPoint offset = axis_ == Qt::Horizontal
            ? QPoint(int(std::lround(0.26 * place.rect.width() * sign)), 0)
            : QPoint(0, int(std::lround(0.26 * place.rect.height() * sign)));
        tile->setGeometry(geometry.translated(offset));
        tile->setOpacity(0);
        tile->show();
        tile->raise();
        auto* group = new QParallelAnimationGroup(tile);
        group->setObjectName(QStringLiteral("slideIn"));
        auto* slide = new QPropertyAnimation(tile, "pos", group);
        slide->setDuration(190);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(geometry.topLeft() + offset);
        slide->setEndValue(geometry.topLeft());
        auto* appear = new QPropertyAnimation(tile, "opacity", group);
        appear->setDuration(190);
        appear->setEasingCurve(QEasingCurve::OutCubic);
        appear->setStartValue(0.0);
        appear->setEndValue(1.0);
        group->addAnimation(slide);
        group->addAnimation(appear);
        group->start(QAbstractAnimation::DeleteWhenStopped);
        placeTiles_[i] = tile;
    }
}

QList<SlotTile*> SlotPathView::tiles() const
{
    QList<SlotTile*> result;
    for (const QPointer<SlotTile>& tile : placeTiles_)
        if (tile)
            result.append(tile);
    return result;
}

void SlotPathView::watch(QWidget* child)
{
    if (child)
        child->installEventFilter(this);
}

void SlotPathView::pressAt(const QPointF& globalPos)
{
    pressing_ = true;
    dragging_ = false;
    pressPos_ = globalPos;
    lastPos_ = globalPos;
    tracker_.reset();
}

void SlotPathView::moveTo(const QPointF& globalPos, QObject* source)
{
    if (!pressing_)
        return;
    if (!dragging_) {
        if ((globalPos - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
        // Once the press has become a drag, neither the widget that reports the move nor the tile
        // first pressed may still act on it.
        if (auto* tile = qobject_cast<SlotPressable*>(source))
            tile->cancelPress();
        if (pressedTile_)
            pressedTile_->cancelPress();
        // Tiles come and go while the path moves; the view keeps the drag.
        grabMouse();
    }
    // On the move that starts the drag, lastPos_ is still the press point, so the distance up to
    // the threshold counts too. On the strip, going from x 300 to x 250 gives 50: one step, with 8
    // kept.
    const QPointF delta = globalPos - lastPos_;
    lastPos_ = globalPos;
    const double distance = axis_ == Qt::Horizontal ? -delta.x() : -delta.y();
    for (int step : tracker_.add(distance))
        emit stepRequested(step);
}

void SlotPathView::release()
{
    pressing_ = false;
    dragging_ = false;
    pressedTile_ = nullptr;
    tracker_.reset();
    // A press that never became a drag has not grabbed the mouse, so there may be nothing to give
    // back.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

// Presses pass on to the child so that it can still be tapped or long pressed; while a drag runs,
// moves and the final release are swallowed.
bool SlotPathView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressAt(mouse->globalPosition());
            pressedTile_ = qobject_cast<SlotPressable*>(watched);
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton)
            moveTo(mouse->globalPosition(), watched);
        return dragging_;
    }
    case QEvent::MouseButtonRelease: {
        // Read before release() clears it; otherwise the release that ends a drag would go on to
        // the child.
        const bool wasDragging = dragging_;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            release();
        return wasDragging;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void SlotPathView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressAt(event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Serves drags begun on bare ground and, after grabMouse(), those begun on a tile or hint as well.
void SlotPathView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        moveTo(event->globalPosition(), this);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void SlotPathView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        release();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace billing_dashboard_screen
