/*
 * Works from one table of heights, measured or estimated, one entry per row; the tops are running
 * sums of it, rebuilt on demand once marked stale. Scrolling, a viewport resize, a new width or
 * new rows lead to fillSight, which measures and builds rows, fits the list's height and corrects
 * the scroll position, then places and releases rows. A zero-interval timer fills in the ends
 * through buildEnds. Changing a height must clear topsValid_, and the height must be fitted before
 * the view scrolls into space just added.
 */
#include "components/lazy_row_list.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidgetItem>

#include <algorithm>

namespace {

// Rows are built this far beyond what is in sight, so a step of the keys
// finds the next row ready; they are released only once three times as far.
constexpr int kAheadPixels = 120;
// The gap between 120 and 360 pixels keeps a small scroll back and forth from releasing and
// rebuilding the same rows.
constexpr int kReleasePixels = 3 * kAheadPixels;
// What a row counts as before any row was measured.
constexpr int kFirstGuessHeight = 72;
// Room left between a row brought into sight and the edge of the view.
constexpr int kSightMargin = 8;
// Rows of the ends built at each turn of the event loop: few, so a key
// pressed meanwhile waits no longer than they take.
constexpr int kEndRowsPerTurn = 2;

// Focus on a nested child counts as well, since releasing the row would delete that child with it.
bool holdsFocus(const QWidget* row)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == row || row->isAncestorOf(focused));
}

} // namespace

LazyRowList::LazyRowList(QScrollArea* area, QWidget* parent) : QWidget(parent), area_(area)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    // The visible height can change without the list itself being resized, so the viewport is
    // watched too.
    area_->viewport()->installEventFilter(this);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillSight(); });
    endsTimer_ = new QTimer(this);
    // Fires once per start; buildEnds starts it again itself while rows remain to be built.
    endsTimer_->setSingleShot(true);
    endsTimer_->setInterval(0);
    connect(endsTimer_, &QTimer::timeout, this, [this] { buildEnds(); });
}

void LazyRowList::setSpacing(int spacing)
{
    spacing_ = spacing;
    // Only marks the tops stale: height and placement follow at the next fitHeight and placeRows.
    topsValid_ = false;
}

void LazyRowList::setRows(int count, MakeRow makeRow, KindOf kindOf)
{
    // Deleted at once, not later as in releaseFarRows, so this must not be called from inside a
    // handler of one of these rows.
    for (const Built& built : built_)
        delete built.row;
    built_.clear();
    makeRow_ = std::move(makeRow);
    kindOf_ = std::move(kindOf);
    kindHeights_.clear();
    heights_.assign(std::size_t(std::max(0, count)), kFirstGuessHeight);
    measured_.assign(heights_.size(), false);
    topsValid_ = false;
    // Remembered so that a later resize event at the same width does not throw the measurements
    // away.
    measuredWidth_ = width();
    fitHeight();
    fillSight();
    // Runs even if fillSight has just done so, because fillSight returns early on an empty list
    // and the owner must still learn that the old rows are gone.
    if (rowsChanged_)
        rowsChanged_();
    endsTimer_->start();
}

QList<QWidget*> LazyRowList::builtRows() const
{
    QList<QWidget*> rows;
    rows.reserve(qsizetype(built_.size()));
    for (const Built& built : built_)
        rows.append(built.row);
    return rows;
}

int LazyRowList::indexOf(const QWidget* row) const
{
    for (const Built& built : built_)
        if (built.row == row)
            return built.index;
    return -1;
}

QWidget* LazyRowList::rowAt(int index) const
{
    // The binary search relies on built_ staying sorted by index, which build keeps up when it
    // inserts.
    const auto at = std::lower_bound(built_.begin(), built_.end(), index,
                                     [](const Built& built, int wanted) { return built.index < wanted; });
    return at != built_.end() && at->index == index ? at->row : nullptr;
}

void LazyRowList::setKeep(std::function<bool(const QWidget* row)> keep)
{
    keep_ = std::move(keep);
}

void LazyRowList::setRowsChanged(std::function<void()> rowsChanged)
{
    rowsChanged_ = std::move(rowsChanged);
}

QWidget* LazyRowList::buildRow(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (QWidget* row = rowAt(index))
        return row;
    // A row built far from sight lasts only until the next releaseFarRows, unless it has focus, is
    // kept or lies near an end.
    QWidget* row = build(index);
    fitHeight();
    placeRows();
    if (rowsChanged_)
        rowsChanged_();
    return row;
}

QWidget* LazyRowList::bringIntoSight(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const bool wasBuilt = rowAt(index) != nullptr;
    if (!wasBuilt)
        build(index);
    fitHeight();
    const int top = rowTop(index);
    const int bottom = rowBottom(index);
    // The bottom edge is tried first and the top last, so a row taller than the view shows its
    // top. With the view at 0 and 400 high, a row from 500 to 572 moves the view to 572 + 8 - 400
    // = 180.
    int view = viewTop();
    if (bottom + kSightMargin > view + viewHeight())
        view = bottom + kSightMargin - viewHeight();
    if (top - kSightMargin < view)
        view = top - kSightMargin;
    scrollToViewTop(view);
    // Needed even though scrolling also fills, as an unchanged scroll value sends no signal.
    fillSight();
    if (!wasBuilt && rowsChanged_)
        rowsChanged_();
    return rowAt(index);
}

QWidget* LazyRowList::turnPage(int index, int pages)
{
    if (index < 0 || index >= count())
        return nullptr;
    const int from = rowTop(index);
    // With tops 80 apart and a view of 400, row 10 at 800 leads to y 1200, which is row 15. A row
    // taller than the view would find itself again, so the step is then one row.
    int target = rowAtY(from + pages * viewHeight());
    if (target == index)
        target = std::clamp(index + pages, 0, count() - 1);
    scrollToViewTop(viewTop() + rowTop(target) - from);
    return bringIntoSight(target);
}

bool LazyRowList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_->viewport() && event->type() == QEvent::Resize)
        fillSight();
    return QWidget::eventFilter(watched, event);
}

void LazyRowList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // fitHeight changes only the height, which leaves every measurement valid.
    if (width() == measuredWidth_)
        return;
    // Rows wrap anew at another width: what was measured is a guess again.
    measuredWidth_ = width();
    measured_.assign(measured_.size(), false);
    kindHeights_.clear();
    fillSight();
    endsTimer_->start();
}

void LazyRowList::fillSight()
{
    // Fitting the height and scrolling both move the scroll bar, whose signal calls back into this
    // method; the flag stops that nesting.
    if (filling_ || heights_.empty())
        return;
    filling_ = true;
    bool builtChanged = false;
    // A new measurement can shift which rows are in sight, so passes repeat until one builds
    // nothing and changes no height, with eight as the ceiling.
    for (int pass = 0; pass < 8; ++pass) {
        const int top = viewTop();
        const int bottom = top + viewHeight();
        // The first built row in sight stays where it is seen.
        int anchor = -1;
        int anchorOffset = 0;
        for (const Built& built : built_) {
            if (rowBottom(built.index) > top && rowTop(built.index) < bottom) {
                anchor = built.index;
                // Negative when the row starts above the view. A row at 1000 seen from 1030 gives
                // -30; if rows above grow by 20, its top is 1020 and the view moves to 1050.
                anchorOffset = rowTop(anchor) - top;
                break;
            }
        }
        bool changed = false;
        // measure stands on the left so that it runs for each row even once changed is true.
        for (const Built& built : built_)
            changed = measure(built.index, built.row) || changed;
        const int first = rowAtY(top - kAheadPixels);
        const int last = rowAtY(bottom + kAheadPixels);
        for (int index = first; index <= last; ++index) {
            if (!rowAt(index)) {
                build(index);
                builtChanged = changed = true;
            }
        }
        fitHeight();
        if (anchor >= 0 && rowTop(anchor) - anchorOffset != top)
            scrollToViewTop(rowTop(anchor) - anchorOffset);
        if (!changed)
            break;
    }
    // Placed only after the passes, when the heights have settled.
    placeRows();
    builtChanged = releaseFarRows() || builtChanged;
    // Cleared before the callback, so the owner may call methods that fill again.
    filling_ = false;
    if (builtChanged && rowsChanged_)
        rowsChanged_();
}

// The caller makes sure the index is in range and not built yet, and afterwards fits the height
// and places the rows, since measuring may shift others.
QWidget* LazyRowList::build(int index)
{
    QWidget* row = makeRow_(index, this);
    const auto at = std::lower_bound(built_.begin(), built_.end(), index,
                                     [](const Built& built, int wanted) { return built.index < wanted; });
    built_.insert(at, Built{index, row});
    // Shown first: a hidden widget measures as nothing.
    row->setGeometry(0, rowTop(index), width(), heights_[std::size_t(index)]);
    row->show();
    measure(index, row);
    return row;
}

// Measures a row once per width and returns whether any height changed, its own or an estimate.
// kindOf_ must give zero or more, as the kind indexes kindHeights_, where 0 means not known yet.
bool LazyRowList::measure(int index, QWidget* row)
{
    if (measured_[std::size_t(index)])
        return false;
    row->ensurePolished();
    // As a box layout would size the row at the list's width.
    const QWidgetItem item(row);
    const int height = item.hasHeightForWidth() ? item.heightForWidth(width()) : item.sizeHint().height();
    measured_[std::size_t(index)] = true;
    const int kind = kindOf_ ? kindOf_(index) : 0;
    if (kind >= int(kindHeights_.size()))
        kindHeights_.resize(std::size_t(kind) + 1, 0);
    const bool firstOfKind = kindHeights_[std::size_t(kind)] == 0;
    if (firstOfKind)
        kindHeights_[std::size_t(kind)] = height;
    const bool changed = heights_[std::size_t(index)] != height;
    heights_[std::size_t(index)] = height;
    // If the first row of kind 1 measures 96, the unmeasured rows of that kind go from 72 to 96,
    // while measured rows keep their own height.
    if (firstOfKind) {
        // The rows not built yet count at this height from now on.
        for (std::size_t other = 0; other < heights_.size(); ++other)
            if (!measured_[other])
                heights_[other] = estimateFor(int(other));
        topsValid_ = false;
        return true;
    }
    if (changed)
        topsValid_ = false;
    return changed;
}

int LazyRowList::estimateFor(int index) const
{
    const int kind = kindOf_ ? kindOf_(index) : 0;
    if (kind < int(kindHeights_.size()) && kindHeights_[std::size_t(kind)] > 0)
        return kindHeights_[std::size_t(kind)];
    // A kind not seen yet borrows the first known height of another kind.
    for (int height : kindHeights_)
        if (height > 0)
            return height;
    return kFirstGuessHeight;
}

void LazyRowList::updateTops()
{
    if (topsValid_)
        return;
    tops_.resize(heights_.size());
    // Heights 72, 96 and 72 with a spacing of 8 give tops 0, 80 and 184.
    int y = 0;
    for (std::size_t index = 0; index < heights_.size(); ++index) {
        tops_[index] = y;
        y += heights_[index] + spacing_;
    }
    topsValid_ = true;
}

int LazyRowList::rowTop(int index)
{
    updateTops();
    return tops_[std::size_t(index)];
}

int LazyRowList::rowAtY(int y)
{
    if (heights_.empty())
        return -1;
    updateTops();
    // Finds the first top beyond y and steps back one, so the spacing belongs to the row above it.
    // With tops 0, 80 and 184, y 79 gives row 0, y 80 gives row 1, and a negative y is clamped to
    // row 0.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    return std::clamp(int(after - tops_.begin()) - 1, 0, count() - 1);
}

int LazyRowList::totalHeight()
{
    // No spacing follows the last row: 100 rows of 72 with a spacing of 8 make 99 * 80 + 72 =
    // 7992.
    return heights_.empty() ? 0 : rowBottom(count() - 1);
}

void LazyRowList::fitHeight()
{
    const int height = totalHeight();
    if (height == minimumHeight() && height == maximumHeight())
        return;
    setFixedHeight(height);
    // The scroll range follows now, not at the next turn of the event loop,
    // so the view can move into what was just added.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

int LazyRowList::viewTop() const
{
    // Negative while the list starts below the top of the view: a scroll value of 100 with the
    // list 300 down the content gives -200. The list must be inside the area's widget.
    return area_->verticalScrollBar()->value() - mapTo(area_->widget(), QPoint(0, 0)).y();
}

int LazyRowList::viewHeight() const
{
    return area_->viewport()->height();
}

void LazyRowList::scrollToViewTop(int top)
{
    // The scroll bar clamps to its current range, hence fitHeight first.
    area_->verticalScrollBar()->setValue(top + mapTo(area_->widget(), QPoint(0, 0)).y());
}

void LazyRowList::placeRows()
{
    for (const Built& built : built_) {
        const QRect place(0, rowTop(built.index), width(), heights_[std::size_t(built.index)]);
        if (built.row->geometry() != place)
            built.row->setGeometry(place);
    }
}

bool LazyRowList::releaseFarRows()
{
    const int top = viewTop() - kReleasePixels;
    const int bottom = viewTop() + viewHeight() + kReleasePixels;
    // Hides and schedules the row while deciding, which works because remove_if asks once per
    // entry.
    const auto far = [&](const Built& built) {
        if (rowBottom(built.index) >= top && rowTop(built.index) <= bottom)
            return false;
        if (nearAnEnd(built.index))
            return false;
        if (holdsFocus(built.row) || (keep_ && keep_(built.row)))
            return false;
        // A key on the row may still be on its way: released after it.
        built.row->hide();
        built.row->deleteLater();
        return true;
    };
    const auto end = std::remove_if(built_.begin(), built_.end(), far);
    const bool released = end != built_.end();
    built_.erase(end, built_.end());
    return released;
}

bool LazyRowList::nearAnEnd(int index)
{
    // A view of 400 gives a reach of 520, so with tops 80 apart rows 0 to 6 stay built at the
    // start.
    const int reach = viewHeight() + kAheadPixels;
    return rowTop(index) < reach || rowBottom(index) > totalHeight() - reach;
}

void LazyRowList::buildEnds()
{
    if (filling_ || heights_.empty())
        return;
    int built = 0;
    // Both calls share the count, so the end of the list is served first and the start gets what
    // is left of the turn. Rows already built cost nothing.
    const auto buildSome = [&](int from, int step) {
        for (int index = from; index >= 0 && index < count() && nearAnEnd(index) && built < kEndRowsPerTurn;
             index += step) {
            if (!rowAt(index)) {
                build(index);
                ++built;
            }
        }
    };
    buildSome(count() - 1, -1);
    buildSome(0, 1);
    // Both ends are complete, so the timer rests until setRows or a new width starts it.
    if (built == 0)
        return;
    fitHeight();
    placeRows();
    if (rowsChanged_)
        rowsChanged_();
    endsTimer_->start();
}
