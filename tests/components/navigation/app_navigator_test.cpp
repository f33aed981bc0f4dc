// Where the keys go as pages come and go: a page pushed from the keyboard
// takes them on its first control, and popping it hands them back to the
// control that opened it, never to the page's first one (often a Back, one
// Enter from leaving). And the room pages take: none makes the window larger
// than it is.

#include "components/navigation/app_navigator.h"
#include "components/theme/focus_ring.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace app_navigator_test {

namespace {

// A page with a Back button first, as the shop's pages have, then `cards`.
QWidget* makePage(const QString& name, const QStringList& cards)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    for (const QString& card : QStringList{name + QStringLiteral("Back")} + cards) {
        auto* button = new QPushButton(card, page);
        button->setObjectName(card);
        column->addWidget(button);
    }
    return page;
}

::testing::AssertionResult focusedInRing(const char* name)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->objectName() != QLatin1String(name))
        return ::testing::AssertionFailure()
               << "the keys are on " << (focused ? focused->objectName().toStdString() : std::string("nothing"));
    const QWidget* ring = app_main::shownFocusRing();
    if (!ring || !ring->isVisible() || ring->parentWidget() != focused->parentWidget()
        || !ring->geometry().contains(focused->geometry().adjusted(1, 1, -1, -1)))
        return ::testing::AssertionFailure() << "no ring round " << name;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(AppNavigatorTest, KeysGoToAPushedPagesFirstControlAndBackToTheControlThatOpenedIt)
{
    app_main::installFocusRing(Qt::white);
    AppNavigator navigator;
    navigator.resize(600, 400);
    QWidget* logs = makePage("logs", {"swapLogCard", "productLogCard"});
    navigator.push(logs);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator, pelmar_test::kHangLimitMs));
    auto* card = logs->findChild<QPushButton*>("productLogCard");
    QObject::connect(card, &QPushButton::clicked, &navigator, [&navigator] {
        QWidget* log = makePage("productLog", {"productLogEntry"});
        QObject::connect(log->findChild<QPushButton*>("productLogBack"), &QPushButton::clicked, &navigator,
                         [&navigator] { navigator.pop(); });
        navigator.push(log);
    });
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_EQ(navigator.depth(), 2);
    EXPECT_TRUE(focusedInRing("productLogBack"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return navigator.depth() == 1; }));
    EXPECT_TRUE(focusedInRing("productLogCard"));
}

// The program's window holds the navigator as the host holds it. A page that
// needs more height than the window has gets the window's room, and the
// window stays as large as it was made; a page that fits still keeps the user
// from making the window smaller than the page needs.
TEST(AppNavigatorTest, NoPageMakesTheWindowLargerThanItIs)
{
    QMainWindow window;
    auto* navigator = new AppNavigator;
    window.setCentralWidget(navigator);
    window.resize(800, 500);
    navigator->push(makePage("home", {"billingCard"}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));

    QWidget* tall = makePage("tall", {"tallCard"});
    tall->findChild<QPushButton*>("tallCard")->setMinimumSize(700, 900);
    navigator->push(tall);
    pelmar_test::settle();
    EXPECT_EQ(window.size(), QSize(800, 500));
    EXPECT_LE(window.minimumHeight(), 500);
    EXPECT_EQ(tall->height(), navigator->height()) << "the page has the window's room";

    navigator->pop();
    QWidget* short_ = makePage("short", {"shortCard"});
    short_->findChild<QPushButton*>("shortCard")->setMinimumHeight(300);
    navigator->push(short_);
    pelmar_test::settle();
    EXPECT_EQ(window.size(), QSize(800, 500));
    EXPECT_GE(window.minimumHeight(), 300) << "the page that fits still sets the least height";
    EXPECT_LE(window.minimumHeight(), 500);
}

} // namespace app_navigator_test
