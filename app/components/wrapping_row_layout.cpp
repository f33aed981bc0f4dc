/*
 * Lays its items out side by side while their preferred widths fit, and otherwise stacks them one
 * to a row. Measuring (heightForWidth) and placing (setGeometry) both go through arrange(), so the
 * height reported for a width is the height the placement uses. Sizes and positions are worked out
 * from shown(), which leaves out empty items, and entries_ owns the items until takeAt() hands one
 * over.
 */
#include "components/wrapping_row_layout.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

WrappingRowLayout::WrappingRowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

WrappingRowLayout::~WrappingRowLayout()
{
    // The items have to go here: entries_ no longer exists when QLayout's destructor runs.
    // Deleting a widget's item leaves the widget itself to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // Gives the widget to the parent that this layout manages; the item made below only refers to
    // it. A negative stretch counts as 0.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    entries_.push_back({item, std::max(0, stretch)});
    invalidate();
}

void WrappingRowLayout::addLayout(QLayout* layout, int stretch)
{
    addChildLayout(layout);
    // A layout is its own item, so the destructor deletes it along with the others.
    entries_.push_back({layout, std::max(0, stretch)});
    invalidate();
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    entries_.push_back({item, 0});
    invalidate();
}

int WrappingRowLayout::count() const
{
    return int(entries_.size());
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? entries_[std::size_t(index)].item : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The item passes to the caller, who must delete it or put it in another layout.
    QLayoutItem* item = entries_[std::size_t(index)].item;
    entries_.erase(entries_.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations WrappingRowLayout::expandingDirections() const
{
    const bool stretches = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stretch > 0; });
    return stretches ? Qt::Horizontal : Qt::Orientations();
}

// Hidden widgets normally count as empty, so they take neither width nor a gap. The list is built
// anew on each call, so showing or hiding a widget needs no bookkeeping here.
std::vector<WrappingRowLayout::Entry> WrappingRowLayout::shown() const
{
    std::vector<Entry> items;
    for (const Entry& entry : entries_)
        if (!entry.item->isEmpty())
            items.push_back(entry);
    return items;
}

bool WrappingRowLayout::fitsInOneRow(int width) const
{
    const QMargins m = contentsMargins();
    const std::vector<Entry> items = shown();
    // Three items 100, 80 and 60 wide with spacing 8 want 256: without margins they share a row at
    // 256 and stack at 255.
    int wanted = spacing() * std::max(0, int(items.size()) - 1);
    for (const Entry& entry : items)
        wanted += preferredWidth(entry.item);
    return wanted <= width - m.left() - m.right();
}

int WrappingRowLayout::preferredWidth(const QLayoutItem* item)
{
    const int least = item->minimumSize().width();
    // The upper bound is raised to the minimum because std::clamp needs ordered bounds; the
    // minimum wins over a smaller maximum.
    return std::clamp(item->sizeHint().width(), least, std::max(least, item->maximumSize().width()));
}

namespace {

int heightAt(const QLayoutItem* item, int width)
{
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::clamp(height, item->minimumSize().height(), std::max(item->minimumSize().height(),
                                                                     item->maximumSize().height()));
}

} // namespace

// Returns the height needed at the width of `rect`, margins included; the items are moved only
// when `apply` is true. The height of `rect` plays no part.
int WrappingRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect room = rect.marginsRemoved(m);
    const std::vector<Entry> items = shown();
    if (items.empty())
        return m.top() + m.bottom();
    const int gap = spacing();
    const std::size_t n = items.size();
    std::vector<int> preferred(n), most(n);
    for (std::size_t i = 0; i < n; ++i) {
        preferred[i] = preferredWidth(items[i].item);
        most[i] = std::max(items[i].item->minimumSize().width(), items[i].item->maximumSize().width());
    }

    int used = 0;
    if (fitsInOneRow(rect.width())) {
        std::vector<int> widths = preferred;
        // Not negative, since the preferred widths and gaps were just found to fit.
        const int extra = room.width() - gap * int(n - 1) - std::accumulate(widths.begin(), widths.end(), 0);
        int stretchSum = 0;
        for (const Entry& entry : items)
            stretchSum += entry.stretch;
        // Shares the spare width by stretch, rounding down: 100 spare over stretches 1 and 2 gives
        // 33 and 66. What rounding or an item's maximum leaves over stays empty at the right. The
        // test of stretchSum also prevents a division by zero.
        for (std::size_t i = 0; i < n && stretchSum > 0; ++i)
            widths[i] = std::min(most[i], widths[i] + int(qint64(extra) * items[i].stretch / stretchSum));
        std::vector<int> heights(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Heights come after the final widths, because wrapped text may need fewer lines in a
            // wider item.
            heights[i] = heightAt(items[i].item, widths[i]);
            used = std::max(used, heights[i]);
        }
        int x = room.x();
        for (std::size_t i = 0; i < n && apply; ++i) {
            // Alignment works within the tallest item, not the whole of `rect`: in a row 40 high a
            // centred item of 20 starts 10 down. Without a flag it sits at the top.
            const Qt::Alignment vertical = items[i].item->alignment() & Qt::AlignVertical_Mask;
            int y = room.y();
            if (vertical & Qt::AlignBottom)
                y += used - heights[i];
            else if (vertical & Qt::AlignVCenter)
                y += (used - heights[i]) / 2;
            items[i].item->setGeometry(QRect(x, y, widths[i], heights[i]));
            x += widths[i] + gap;
        }
    } else {
        int y = room.y();
        for (std::size_t i = 0; i < n; ++i) {
            // On a row of its own a stretching item takes all the width its maximum allows,
            // another keeps its preferred width; both are cut to the room there is, even below
            // their minimum.
            const int width = std::min(room.width(), items[i].stretch > 0 ? most[i] : preferred[i]);
            const int height = heightAt(items[i].item, width);
            if (apply) {
                const Qt::Alignment horizontal = items[i].item->alignment() & Qt::AlignHorizontal_Mask;
                int x = room.x();
                if (horizontal & Qt::AlignRight)
                    x += room.width() - width;
                else if (horizontal & Qt::AlignHCenter)
                    x += (room.width() - width) / 2;
                items[i].item->setGeometry(QRect(x, y, width, height));
            }
            y += height + gap;
        }
        // Takes off the gap added after the last item: heights 30 and 20 with gap 8 move y by 66,
        // and 58 are used.
        used = y - gap - room.y();
    }
    return used + m.top() + m.bottom();
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// Asks for the width of the single row, so stacking starts only when the parent gives less.
QSize WrappingRowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const std::vector<Entry> items = shown();
    QSize size(spacing() * std::max(0, int(items.size()) - 1), 0);
    for (const Entry& entry : items) {
        const QSize hint = entry.item->sizeHint();
        size.rwidth() += hint.width();
        size.setHeight(std::max(size.height(), hint.height()));
    }
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The largest single minimum rather than the sum, which lets the parent become narrow enough for
// the items to stack; heightForWidth then tells the height of the stack.
QSize WrappingRowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    QSize size;
    for (const Entry& entry : shown())
        size = size.expandedTo(entry.item->minimumSize());
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
