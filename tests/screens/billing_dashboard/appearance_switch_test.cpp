// Tools, then "Switch to light mode" or "Switch to dark mode", on every page
// of billing mode: once the switch has settled, the window holds no pixel in
// a colour only the old appearance has (its grounds, cards, borders, texts),
// custom-painted parts included; a dialog opened after the switch shows the
// new colours too. The screen follows the change as the program's root view
// has it: the theme first, then the screens. With PELMAR_SCREENSHOT_DIR set,
// the pages are saved there as PNGs after each switch.

#include "components/theme/app_theme.h"
#include "models/billing_date_time.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "support/appearance_colours.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/shop_texts.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace appearance_switch_test {

using namespace pelmar_test;

namespace {

// A Devanagari name as long as a supplier's list makes one.
std::string longHindiName()
{
    return repeatedWords(QStringLiteral("बासमती चावल प्रीमियम लंबा दाना पच्चीस किलो"), 120).toStdString();
}

BillingStoreSnapshot shopWithABill()
{
    const std::string today = BillingDateTime::now().toIsoString();
    const std::string hindi = longHindiName();
    const BillingJson json = {
        {"products",
         {{{"id", "p0"}, {"name", hindi}, {"category", "Grocery"}, {"salePrice", 1250}, {"counterStock", 50}},
          {{"id", "p1"}, {"name", "Tea"}, {"category", "Drinks"}, {"salePrice", 15}, {"counterStock", 500}},
          {{"id", "p2"}, {"name", "Masala Dosa"}, {"category", "Food"}, {"salePrice", 90}, {"counterStock", 40}}}},
        {"parties", {{{"id", "c1"}, {"name", hindi}, {"phone", "9876543210"}, {"type", "borrower"}}}},
        {"bills",
         {{{"id", "b0"},
           {"billNumber", 1},
           {"slotNumber", 1},
           {"createdAt", today},
           {"items", {{{"productId", "p1"}, {"productName", "Tea"}, {"quantity", 3}, {"rate", 15}}}},
           {"subtotal", 45},
           {"total", 45},
           {"status", "paid"},
           {"cashPaid", 45}}}},
        {"drafts",
         {{{"id", "d1"},
           {"slotNumber", 1},
           {"updatedAt", today},
           {"items",
            {{{"productId", "p0"}, {"productName", hindi}, {"quantity", 2}, {"rate", 1250}},
             {{"productId", "p1"}, {"productName", "Tea"}, {"quantity", 4}, {"rate", 15}},
             {{"productId", "p2"}, {"productName", "Masala Dosa"}, {"quantity", 1}, {"rate", 90}}}}}}},
        {"nextBillNumber", 2},
    };
    return BillingStoreSnapshot::fromJson(json);
}

class AppearanceSwitchTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        app_main::applyPelmarTheme(false);
        // As the root view: it hears of the change before any screen does.
        follower_ = std::make_unique<QObject>();
        QObject::connect(&AppearanceService::instance(), &AppearanceService::changed, follower_.get(),
                         [] { app_main::applyPelmarTheme(AppearanceService::instance().isLightMode()); });
    }

    void TearDown() override
    {
        DashboardFixture::TearDown();
        follower_.reset();
        AppearanceService::instance().setLightMode(false);
        app_main::applyPelmarTheme(false);
    }

    void settle()
    {
        waitIdle();
        pelmar_test::settle();
    }

    void switchTo(bool light)
    {
        AppearanceService::instance().setLightMode(light);
        settle();
    }

    void saveShot(QWidget* shown, const QString& name)
    {
        const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        EXPECT_TRUE(shown->grab().save(QStringLiteral("%1/appearance-%2.png").arg(shots, name)));
    }

    std::unique_ptr<QObject> follower_;
};

} // namespace

TEST_F(AppearanceSwitchTest, EveryPageShowsOnlyTheNewAppearanceAfterASwitch)
{
    seed(shopWithABill());
    for (const bool startLight : {false, true}) {
        SCOPED_TRACE(startLight ? "from light" : "from dark");
        AppearanceService::instance().setLightMode(startLight);
        BillingDashboardScreen& screen = open(1366, 740);
        const auto expectNewColoursOnly = [&](int page, bool light, const char* how) {
            const std::string where = "page " + std::to_string(page) + (light ? " in light" : " in dark") + how;
            const ColoursLeft left = coloursLeftIn(&screen, coloursOnlyOf(!light));
            EXPECT_TRUE(nothingLeft(left)) << where << ": " << left.describe();
        };
        // Every page built in the old appearance, the switch made on the
        // billing home, then each page visited.
        for (int page = BillingDashboardScreen::kPageCount - 1; page >= 0; --page) {
            screen.selectBottomIndex(page);
            settle();
        }
        switchTo(!startLight);
        for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
            screen.selectBottomIndex(page);
            settle();
            expectNewColoursOnly(page, !startLight, ", switched on the billing home");
        }
        // The switch made on each page.
        for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
            screen.selectBottomIndex(page);
            settle();
            for (const bool light : {startLight, !startLight}) {
                switchTo(light);
                expectNewColoursOnly(page, light, ", switched there");
                saveShot(&screen, QStringLiteral("page%1-%2").arg(page).arg(light ? "light" : "dark"));
            }
        }
        closeScreen();
    }
}

TEST_F(AppearanceSwitchTest, ADialogOpenedAfterASwitchShowsTheNewAppearance)
{
    seed(shopWithABill());
    BillingDashboardScreen& screen = open(1366, 740);
    screen.selectBottomIndex(3);
    settle();
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "to light" : "to dark");
        switchTo(light);
        ColoursLeft left;
        bool shown = false;
        whenShown("productDialog", [&](QWidget* dialog) {
            pelmar_test::settle();
            shown = true;
            left = coloursLeftIn(dialog, coloursOnlyOf(!light));
            saveShot(dialog, QStringLiteral("product-dialog-%1").arg(light ? "light" : "dark"));
            static_cast<QDialog*>(dialog)->reject();
        });
        clickButton(&screen, "addProductButton");
        ASSERT_TRUE(waitUntil([&] { return shown; }));
        settle();
        EXPECT_TRUE(nothingLeft(left)) << left.describe();
    }
}

} // namespace appearance_switch_test
