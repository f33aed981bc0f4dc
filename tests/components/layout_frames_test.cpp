/*
 * Shows each frame at a chosen window size and compares the geometry its child ends up with, so
 * column width, centring and scrolling are checked to the pixel. Children are made without a
 * parent and handed to the frame, and their geometry is read only after showAt has let the layout
 * settle. The last test needs no window: it checks an icon button's size and how its action
 * decides whether it is enabled.
 */
#include "components/layout_frames.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace layout_frames_test {

namespace {

// Content of a fixed natural height.
QWidget* block(int height)
{
    auto* widget = new QWidget;
    widget->setMinimumHeight(height);
    // Fixed vertically, so the block keeps its height when the frame has room to spare.
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(widget);
    // Margins from the style would add to the natural height and upset the expected numbers.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("content", widget);
    label->setFixedHeight(height);
    layout->addWidget(label);
    return widget;
}

void showAt(QWidget& frame, QSize size)
{
    frame.resize(size);
    frame.show();
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, pelmar_test::kHangLimitMs));
    // Delivers the events still pending after the show, so that the geometry read next is final.
    QApplication::processEvents();
}

TEST(ResponsivePageFrame, KeepsTheColumnAtMostTheMaximumWidthAtTheTopCentre)
{
    const struct
    {
        const char* name;
        int windowWidth;
        QRect child;
    } cases[] = {
        // A box of 820 centred in 1200 starts at 190; the margin of 16 lies inside it.
        {"wide window", 1200, {206, 16, 788, 568}},
        {"exactly the maximum", 820, {16, 16, 788, 568}},
        {"narrow window", 500, {16, 16, 468, 568}},
    };
    // The margin counts as part of the maximum: 820 - 32 leaves the child 788. Below the maximum
    // the box is as wide as the window, so 500 gives 468.
    for (const auto& row : cases) {
        auto* child = new QWidget;
        ResponsivePageFrame frame(child, 820, QMargins(16, 16, 16, 16));
        showAt(frame, QSize(row.windowWidth, 600));
        EXPECT_EQ(child->geometry(), row.child) << row.name;
    }
}

TEST(ResponsiveScrollFrame, CentresShortContentAndScrollsTallContentFromTheTop)
{
    const QMargins margin(24, 24, 24, 24);
    const struct
    {
        const char* name;
        int contentHeight;
        bool centre;
        // The spare height is split evenly: 24 + (552 - 200) / 2 = 200. Content of 1000 leaves
        // nothing to split, so its top stays at the margin.
        int expectedTop;
        bool scrolls;
    } cases[] = {
        // Visible height 600: the box spans 552 below the top margin.
        {"short content, centred", 200, true, 24 + (552 - 200) / 2, false},
        {"short content, at the top", 200, false, 24, false},
        {"tall content, centred, starts at the top without extra space", 1000, true, 24, true},
        {"tall content, at the top", 1000, false, 24, true},
    };
    for (const auto& row : cases) {
        QWidget* child = block(row.contentHeight);
        ResponsiveScrollFrame frame(child, 460, margin, row.centre);
        showAt(frame, QSize(1000, 600));
        EXPECT_EQ(child->geometry().top(), row.expectedTop) << row.name;
        EXPECT_EQ(child->geometry().height(), row.contentHeight) << row.name;
        // Unlike in ResponsivePageFrame, the margin lies outside the maximum width: the child gets
        // the full 460.
        EXPECT_EQ(child->geometry().width(), 460) << row.name;
        // A scroll bar, when shown, narrows the visible width.
        EXPECT_EQ(child->geometry().left(), (frame.viewport()->width() - 460) / 2) << row.name;
        const QScrollBar* bar = frame.verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, row.scrolls) << row.name;
        if (row.scrolls) {
            // The scrolled widget holds the content and both margins of 24, so 1000 becomes 1048.
            EXPECT_EQ(frame.widget()->height(), row.contentHeight + 48) << row.name;
        }
    }
}

TEST(ResponsiveScrollFrame, NarrowWindowGivesTheChildTheWidthInsideTheMargin)
{
    QWidget* child = block(100);
    ResponsiveScrollFrame frame(child, 520, QMargins(16, 16, 16, 16));
    showAt(frame, QSize(400, 300));
    // 400 - 32 = 368 is less than 520, so the window sets the width. The top at 16 also shows that
    // content is not centred unless asked for.
    EXPECT_EQ(child->geometry(), QRect(16, 16, 368, 100));
}

TEST(ResponsiveScrollFrame, WrappedTextGetsTheHeightItNeedsAtTheColumnWidth)
{
    auto* label = new QLabel(QString("A line of guidance that wraps. ").repeated(60));
    label->setWordWrap(true);
    ResponsiveScrollFrame frame(label, 300, QMargins(10, 10, 10, 10));
    showAt(frame, QSize(800, 200));
    EXPECT_EQ(label->width(), 300);
    EXPECT_EQ(label->height(), label->heightForWidth(300));
    // The text is long enough to outgrow the window's height of 200, so it must scroll instead of
    // being squeezed.
    EXPECT_GT(frame.verticalScrollBar()->maximum(), 0);
}

TEST(CompactAppBarIcon, IsNarrowAndDisabledWithoutAnAction)
{
    int pressed = 0;
    CompactAppBarIcon icon("Daily summary", QApplication::style()->standardIcon(QStyle::SP_FileIcon),
                           [&] { ++pressed; });
    EXPECT_EQ(icon.size(), QSize(38, 56));
    EXPECT_EQ(icon.toolTip(), "Daily summary");
    EXPECT_TRUE(icon.isEnabled());
    icon.click();
    EXPECT_EQ(pressed, 1);

    // An empty function takes the action away and disables the button, and click() on a disabled
    // button does nothing, so the count stays at 1.
    icon.setOnPressed({});
    EXPECT_FALSE(icon.isEnabled());
    icon.click();
    EXPECT_EQ(pressed, 1);

    // The constructor follows the same rule as setOnPressed: no action, not enabled.
    CompactAppBarIcon idle("Close all open cycles", QIcon(), {});
    EXPECT_FALSE(idle.isEnabled());
}

} // namespace

} // namespace layout_frames_test
