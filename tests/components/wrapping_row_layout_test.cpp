// A row of controls becomes a column where it does not fit.

#include "components/wrapping_row_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace wrapping_row_layout_test {

namespace {

// A widget that asks for a fixed room, as a button or a field does.
class Block : public QWidget
{
public:
    // The least width feeds the layout's minimum size, the preferred width its choice between row
    // and column; the height is the same for both.
    Block(int least, int preferred, int height) : least_(least), preferred_(preferred), height_(height) {}
    QSize sizeHint() const override { return {preferred_, height_}; }
    QSize minimumSizeHint() const override { return {least_, height_}; }

private:
    int least_;
    int preferred_;
    int height_;
};

TEST(WrappingRowLayout, ARowWhileThePreferredWidthsFitAColumnBelowThat)
{
    QWidget holder;
    auto* row = new WrappingRowLayout(&holder, 10);
    auto* field = new Block(80, 200, 40);
    auto* fixed = new Block(150, 150, 30);
    auto* button = new Block(60, 90, 24);
    row->addWidget(field, 1);
    row->addWidget(fixed);
    row->addWidget(button, 0, Qt::AlignBottom | Qt::AlignRight);
    // The width is the largest of the least widths 80, 150 and 60; the height is that of the
    // tallest item, not of the column.
    EXPECT_EQ(row->minimumSize(), QSize(150, 40)) << "no wider than its widest item";

    struct Case
    {
        const char* name;
        int width;
        bool oneRow;
        QRect field;
        QRect fixed;
        QRect button;
        int height;
    };
    // One row needs 200 + 150 + 90 and two gaps of 10, so 460 is the exact limit. At 600 the field
    // gets 600 - 150 - 90 - 20 = 340. The column is 40 + 10 + 30 + 10 + 24 = 114 high, and the
    // button keeps its right alignment at 300 - 90 = 210.
    const Case cases[] = {
        {"wide: the stretching field takes what is left", 600, true, QRect(0, 0, 340, 40), QRect(350, 0, 150, 30),
         QRect(510, 16, 90, 24), 40},
        {"just wide enough", 460, true, QRect(0, 0, 200, 40), QRect(210, 0, 150, 30), QRect(370, 16, 90, 24), 40},
        {"narrow: one under another", 300, false, QRect(0, 0, 300, 40), QRect(0, 50, 150, 30),
         QRect(210, 90, 90, 24), 114},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row->fitsInOneRow(c.width), c.oneRow) << c.name;
        EXPECT_EQ(row->heightForWidth(c.width), c.height) << c.name;
        row->setGeometry(QRect(0, 0, c.width, c.height));
        EXPECT_EQ(field->geometry(), c.field) << c.name;
        EXPECT_EQ(fixed->geometry(), c.fixed) << c.name;
        EXPECT_EQ(button->geometry(), c.button) << c.name;
    }
    button->hide();
    // Without the button its gap goes too: 200 + 10 + 150 = 360.
    EXPECT_TRUE(row->fitsInOneRow(360)) << "a hidden item takes no room";
}

} // namespace

} // namespace wrapping_row_layout_test
