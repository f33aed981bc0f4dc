// A message never covers the checkout bar: the snack bar a save shows (and
// any longer one), and the overlay message, leave the total, Paid and Credit
// in sight while the next customer's items are scanned, at every window size
// a shop's screen gives.

#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/home_screenshots.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace messages_clear_of_checkout_bar_test {

using namespace pelmar_test;

namespace {

struct SizeCase
{
    const char* name;
    QSize size;
    bool verticalSlots = false;
};

QSize filled(const ShopScreen& screen)
{
    const WindowSize window = filledWindow(screen);
    return {window.width, window.height};
}

// From a 1024 x 600 screen less its task bar and title bar to a full-HD
// window, in each layout of the billing home.
const SizeCase kSizes[] = {
    {"Screen1024x600Filled", {1024, 600 - kTaskBarHeight - kTitleBarHeight}},
    {"Window1024x600", {1024, 600}},
    {"Narrow1024x768", {1024, 768}},
    {"ReverseL1024x768", {1024, 768}, true},
    {"Laptop1280x649", filled(kShopScreens[1])},
    {"Window1280x720", {1280, 720}},
    {"Laptop1366x697", filled(kShopScreens[2])},
    {"Window1366x768", {1366, 768}},
    {"FullHdFilled", filled(kShopScreens[3])},
    {"Window1920x1080", {1920, 1080}},
};

std::string rectText(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x"
           + std::to_string(rect.height());
}

} // namespace

class MessagesClearOfCheckoutBar : public DashboardFixture, public ::testing::WithParamInterface<SizeCase>
{
protected:
    QRect checkoutBarOnScreen()
    {
        auto* home = screen_->findChild<BillingHomePage*>();
        EXPECT_NE(home, nullptr);
        if (!home)
            return {};
        QWidget* bar = home->checkoutBar();
        EXPECT_TRUE(bar->isVisible());
        return {bar->mapToGlobal(QPoint(0, 0)), bar->size()};
    }

    // The snack bar shown on the window, where the screen shows it.
    QRect snackBarOnScreen()
    {
        for (QWidget* bar : screen_->findChildren<QWidget*>("snackBar", Qt::FindDirectChildrenOnly))
            if (bar->isVisible())
                return {bar->mapToGlobal(QPoint(0, 0)), bar->size()};
        ADD_FAILURE() << "no snack bar shows";
        return {};
    }

    void expectClear(const QRect& message, const char* what)
    {
        const QRect bar = checkoutBarOnScreen();
        const QRect window(screen_->mapToGlobal(QPoint(0, 0)), screen_->size());
        EXPECT_FALSE(message.intersects(bar))
            << what << " at " << rectText(message) << " covers the checkout bar at " << rectText(bar);
        EXPECT_TRUE(window.contains(message)) << what << " at " << rectText(message) << " leaves the window "
                                              << rectText(window);
    }

    void shoot(const std::string& when) { shootHome(screen_.get(), "message", when); }
};

TEST_P(MessagesClearOfCheckoutBar, TheSnackBarOfASaveAndTheOverlayMessageLeaveTheCheckoutBarInSight)
{
    const SizeCase& c = GetParam();
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", c.verticalSlots));
    seed(teaShop({teaDraft(1, 2), teaDraft(2, 2)}));
    BillingDashboardScreen& screen = open(c.size.width(), c.size.height());
    ASSERT_NE(productFieldInFront(1), nullptr);

    // The bill of slot 1 saved, paid in cash: its snack bar as the cashier
    // moves to the next customer.
    {
        AnswerWhileAlive paid("paidPaymentModeDialog", [](QWidget* dialog) {
            dialog->findChild<QPushButton*>("paidPaymentCashButton")->click();
        });
        AnswerWhileAlive confirm("saveBillConfirmDialog", [](QWidget* dialog) {
            dialog->findChild<QPushButton*>("saveBillConfirmSaveButton")->click();
        });
        QFuture<bool> saved = screen.saveSelectedBill("paid");
        ASSERT_TRUE(waitUntil([&] { return saved.isFinished(); }));
        ASSERT_TRUE(saved.result());
    }
    waitIdle();
    screen.selectSlot(2);
    waitIdle();
    settle();
    ASSERT_FALSE(currentSnackBarText(&screen).isEmpty());
    expectClear(snackBarOnScreen(), "the snack bar of the save");
    shoot("after a save");

    // A message of three lines and more, as a full disk's.
    showSnackBar(&screen, QStringLiteral("Bill not saved. The disk holding C:\\Users\\Counter PC\\AppData\\Roaming\\"
                                         "Pelmar Billing\\databases is full. Free at least 20 MB on it, then try "
                                         "again."));
    settle();
    expectClear(snackBarOnScreen(), "a long snack bar");
    shoot("a long snack bar");

    // A message shown on another page moves clear as the billing home
    // opens under it, and again as guide mode builds the page anew.
    screen.selectBottomIndex(3);
    waitIdle();
    showSnackBar(&screen, QStringLiteral("Product saved"));
    settle();
    screen.selectBottomIndex(0);
    waitIdle();
    settle();
    expectClear(snackBarOnScreen(), "a snack bar shown before the billing home opened");
    screen.setGuideMode(true);
    settle();
    expectClear(snackBarOnScreen(), "a snack bar as guide mode opens the page anew");
    shoot("guide mode on");
    screen.setGuideMode(false);
    settle();

    showOverlayMessage(&screen, QStringLiteral("No saved product found for this barcode."));
    settle();
    QWidget* overlay = visibleTopLevel(QStringLiteral("overlayMessage"));
    ASSERT_NE(overlay, nullptr);
    expectClear(overlay->frameGeometry(), "the overlay message");
}

INSTANTIATE_TEST_SUITE_P(EverySize, MessagesClearOfCheckoutBar, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

} // namespace messages_clear_of_checkout_bar_test
