// A view that moves to a widget just grown reads the places the next paint
// shows: every level of layouts between the widget and the window, and the
// scroll area round them, has had its turn.

#include "components/settled_layouts.h"
#include "support/wait_until.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace settled_layouts_test {

namespace {

constexpr int kViewHeight = 200;
constexpr int kLevels = 5;

// A scrolling page whose only content sits `kLevels` boxes deep, each with
// a layout of its own, under a header that fills the view.
struct DeepPage
{
    QWidget window;
    QScrollArea* area;
    QWidget* deepest;

    DeepPage()
    {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        column->addWidget(area);
        auto* content = new QWidget;
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(0);
        auto* header = new QWidget(content);
        header->setFixedHeight(kViewHeight);
        contentColumn->addWidget(header);
        QWidget* box = content;
        for (int level = 0; level < kLevels; ++level) {
            auto* inner = new QWidget(box);
            auto* innerColumn = new QVBoxLayout(inner);
            innerColumn->setContentsMargins(0, 0, 0, 0);
            box->layout()->addWidget(inner);
            box = inner;
        }
        deepest = new QWidget(box);
        deepest->setFixedHeight(10);
        box->layout()->addWidget(deepest);
        area->setWidget(content);
        window.resize(300, kViewHeight);
        window.show();
    }
};

} // namespace

TEST(SettledLayouts, AScrollAreaReachesAWidgetGrownManyLevelsDownWithoutATurnOfTheEventLoop)
{
    DeepPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    ASSERT_EQ(page.area->verticalScrollBar()->maximum(), 10);

    for (const int height : {300, 40, 700}) {
        SCOPED_TRACE(height);
        page.deepest->setFixedHeight(height);
        settleLayouts();
        EXPECT_EQ(page.area->verticalScrollBar()->maximum(), height);
        EXPECT_EQ(page.deepest->mapTo(page.area->widget(), QPoint(0, 0)).y(), kViewHeight);
        EXPECT_EQ(page.deepest->height(), height);
    }
}

TEST(SettledLayouts, NothingWaitingIsNothingDone)
{
    DeepPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    const QRect before(page.deepest->mapTo(&page.window, QPoint(0, 0)), page.deepest->size());
    settleLayouts();
    EXPECT_EQ(QRect(page.deepest->mapTo(&page.window, QPoint(0, 0)), page.deepest->size()), before);
    EXPECT_EQ(page.area->verticalScrollBar()->maximum(), 10);
}

} // namespace settled_layouts_test
