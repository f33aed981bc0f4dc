#pragma once

#include <QLayout>

#include <vector>

// A row of controls that becomes a column where the row does not fit.
//
// While the preferred widths of its items fit side by side, they stand in
// one row, and the items added with a stretch share the width left over, by
// their stretch. Each keeps its own height, at the row's top unless it was
// added with another vertical alignment.
//
// On a narrower width the items stand one under another: an item added with
// a stretch spans the whole width, the others keep their preferred width
// (no more than the layout's), at the left unless added with another
// horizontal alignment.
//
// So the row asks for no more width than its widest single item needs.
class WrappingRowLayout : public QLayout
{
public:
    explicit WrappingRowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~WrappingRowLayout() override;

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
    void addLayout(QLayout* layout, int stretch = 0);

    // Whether the items stand in one row at this width of the layout.
    bool fitsInOneRow(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry
    {
        QLayoutItem* item;
        int stretch;
    };

    // The entries that take room (hidden widgets do not).
    std::vector<Entry> shown() const;
    static int preferredWidth(const QLayoutItem* item);
    // The height the items take in `rect`; places them when `apply` is set.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<Entry> entries_;
};
