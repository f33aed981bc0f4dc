#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QTimer;

// A list of row widgets, one under the other, inside a scroll area that may
// hold more than the list (cards above it), of which only the rows in sight
// and a little around them are built: a day of twenty thousand rows costs
// what a screenful does, to open, to scroll and to move through by keys.
//
// The list is as tall as all its rows. Rows not built yet count at the
// height of the first built row of their kind; a row is measured at the
// list's width when it is built, and when that moves what is in sight (a
// row above it measured anew), the view follows, so nothing seen jumps.
// Rows leaving sight are released, except those the owner keeps (the row
// the keys stand on) and a view's worth at either end of the list, built
// while the program waits for a key, so Home and End only move the view.
class LazyRowList : public QWidget
{
public:
    // Makes row `index` as a child of `parent`.
    using MakeRow = std::function<QWidget*(int index, QWidget* parent)>;
    // Rows of one kind are alike in height.
    using KindOf = std::function<int(int index)>;

    // `area` is the scroll area the list is shown in, at any depth.
    explicit LazyRowList(QScrollArea* area, QWidget* parent = nullptr);

    void setSpacing(int spacing);
    // Every row released; `count` rows from now on, each built once in
    // sight (those of the ends once the program waits).
    void setRows(int count, MakeRow makeRow, KindOf kindOf = {});
    int count() const { return int(heights_.size()); }

    // The rows built, in list order.
    QList<QWidget*> builtRows() const;
    // The index of a built row, or -1.
    int indexOf(const QWidget* row) const;
    // The built row at `index`, or null.
    QWidget* rowAt(int index) const;

    // Builds the row at `index`, wherever it is, without moving the view.
    QWidget* buildRow(int index);
    // Builds the row at `index` with the rows then in sight, the view moved
    // just enough to show it whole.
    QWidget* bringIntoSight(int index);
    // The row a view's height below (`pages` 1) or above (-1) the row at
    // `index`, or the last (first) row, the view moved by as much: the row
    // stays at its place in sight unless the list ends.
    QWidget* turnPage(int index, int pages);

    // Rows to keep built while out of sight.
    void setKeep(std::function<bool(const QWidget* row)> keep);
    // Runs after the built rows changed.
    void setRowsChanged(std::function<void()> rowsChanged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Built
    {
        int index;
        QWidget* row;
    };

    // Builds the rows in sight, measures them, places every built row and
    // releases those far out of sight.
    void fillSight();
    QWidget* build(int index);
    bool measure(int index, QWidget* row);
    int rowTop(int index);
    int rowBottom(int index) { return rowTop(index) + heights_[std::size_t(index)]; }
    // The row at `y` of the list, clamped to the first and the last.
    int rowAtY(int y);
    int totalHeight();
    void updateTops();
    // The list's own height, and the scroll range taken from it at once.
    void fitHeight();
    // Where the view is, in the list's own coordinates.
    int viewTop() const;
    int viewHeight() const;
    void scrollToViewTop(int top);
    void placeRows();
    // Whether any row was released.
    bool releaseFarRows();
    // Whether the row is within a view's height of either end of the list.
    bool nearAnEnd(int index);
    // Builds a few of the rows near either end that are not built yet, and
    // comes back for more while the program waits.
    void buildEnds();
    int estimateFor(int index) const;

    QScrollArea* area_;
    int spacing_ = 0;
    MakeRow makeRow_;
    KindOf kindOf_;
    std::function<bool(const QWidget*)> keep_;
    std::function<void()> rowsChanged_;
    std::vector<int> heights_;
    std::vector<bool> measured_;
    // The top of each row; valid while topsValid_.
    std::vector<int> tops_;
    bool topsValid_ = false;
    // The height of the first row measured of each kind.
    std::vector<int> kindHeights_;
    // Built rows by index, in order.
    std::vector<Built> built_;
    bool filling_ = false;
    QTimer* endsTimer_ = nullptr;
    int measuredWidth_ = -1;
};
