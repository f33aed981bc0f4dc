// Every dashboard page, in both appearances, at the window sizes of common
// shop screens: nothing a person would see as broken, such as a control past
// the part of the window that holds it, one no scrolling reaches, or a text
// cut without an ellipsis. With PELMAR_SCREENSHOT_DIR set, each page is also
// saved there as a PNG.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/layout_faults.h"
#include "support/shown_glyphs.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dashboard_layout_test {

using namespace pelmar_test;

namespace {

// The common screens filled, and the 1280 x 720 window of a larger screen.
std::vector<WindowSize> windowSizes()
{
    // The shop sizes come first and the larger screen's window last, so front() in the layout test
    // is a shop window.
    std::vector<WindowSize> sizes(kShopWindows.begin(), kShopWindows.end());
    sizes.push_back(kWindowOfALargerScreen);
    return sizes;
}

// The records refer to each other by id, so ids must be changed together: bill i sells product "p"
// plus i, credit bills belong to party c1, and the purchase comes from supplier s1. The whole
// store is written as JSON and turned into a snapshot by fromJson at the end.
BillingStoreSnapshot shopStore()
{
    // The clock is read once, so the bills, the purchase and the draft all carry the same moment.
    const BillingDateTime now = BillingDateTime::now();
    const std::string today = now.toIsoString();
    BillingJson products = BillingJson::array();
    const char* categories[] = {"Tea & Coffee", "Snacks", "Cold Drinks", "Bakery", "Grocery Staples"};
    // The remainders mix ordinary and awkward rows. Product 12, for instance, has no barcode, 1
    // piece at the counter against a minimum of 5, none in the godown and a tax rate of 5, while
    // product 1 has a barcode, 26 at the counter and 100 in the godown. Each of the five
    // categories gets eight products, and every seventh name is longer.
    for (int i = 0; i < 40; ++i) {
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", "Product number " + std::to_string(i) + (i % 7 == 0 ? " family pack" : "")},
                            {"category", categories[i % 5]},
                            {"barcode", i % 3 == 0 ? std::string() : "89012345" + std::to_string(1000 + i)},
                            {"salePrice", 10 + i * 7},
                            {"purchasePrice", 8 + i * 5},
                            {"counterStock", i % 6 == 0 ? 1 : 25 + i},
                            {"godownStock", i % 4 == 0 ? 0 : 100},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10},
                            {"tokenEnabled", i % 2 == 0},
                            {"taxRate", i % 3 == 0 ? 5 : 18}});
    }
    BillingJson bills = BillingJson::array();
    // Bills 3, 7 and 11, counted from zero, are on credit. Bill 3 has number 4, slot 1 and a total
    // of 225, is unpaid with no cash, and names party c1; the others are paid in full and leave
    // the party empty.
    for (int i = 0; i < 12; ++i) {
        const bool credit = i % 4 == 3;
        // A double keeps the halved rate exact: bill 1 totals 155, so two pieces at 77.5 add up to
        // it again.
        const double total = 120 + i * 35;
        bills.push_back({{"id", "b" + std::to_string(i)},
                         {"billNumber", i + 1},
                         {"slotNumber", 1 + i % 3},
                         {"createdAt", today},
                         {"items",
                          {{{"productId", "p" + std::to_string(i)},
                            {"productName", "Product number " + std::to_string(i)},
                            {"category", categories[i % 5]},
                            {"quantity", 2},
                            {"rate", total / 2}}}},
                         {"subtotal", total},
                         {"total", total},
                         {"status", credit ? "unpaid" : "paid"},
                         {"cashPaid", credit ? 0.0 : total},
                         {"partyId", credit ? "c1" : ""},
                         {"partyName", credit ? "Ramesh & Sons Traders" : ""}});
    }
    // Rates agree with the product list: the purchase takes p1 at its purchase price of 13, and
    // the draft takes p2 at 24 and p5 at 45, their sale prices. The draft comes to 3 x 24 + 45 =
    // 117 before its discount of 20. The next bill number, 13, follows the twelve bills above.
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", "Ramesh & Sons Traders"}, {"phone", "9876543210"}, {"type", "customer"}},
          {{"id", "s1"}, {"name", "Sri Lakshmi Wholesale Distributors"}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale Distributors"},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 24}, {"rate", 13}}}}}}},
        {"drafts",
         {{{"id", "d1"},
           {"slotNumber", 1},
           {"updatedAt", today},
           {"discountType", "amount"},
           {"discountValue", 20},
           {"items",
            {{{"productId", "p2"}, {"productName", "Product number 2"}, {"quantity", 3}, {"rate", 24}},
             {{"productId", "p5"}, {"productName", "Product number 5 with a rather long name"}, {"quantity", 1},
              {"rate", 45}}}}}}},
        {"nextBillNumber", 13},
    };
    return BillingStoreSnapshot::fromJson(json);
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class DashboardLayoutTest : public DashboardFixture
{
};

// One screen is opened once and then resized and switched through every combination of appearance,
// size and page. Faults are reported without stopping, so a single run lists them for all
// combinations.
TEST_F(DashboardLayoutTest, EveryPageFitsTheCommonWindowSizesInBothAppearances)
{
    seed(shopStore());
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // Saving an image does not create missing folders, so the folder is made before the first page
    // is saved.
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const std::vector<WindowSize> sizes = windowSizes();
    BillingDashboardScreen& screen = open(sizes.front().width, sizes.front().height);
    for (const bool light : {true, false}) {
        // As the running program has it: the application theme follows the
        // appearance.
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const WindowSize& size : sizes) {
            screen.resize(size.width, size.height);
            // Qt does not let a widget shrink below its minimum size, so a dashboard that needs
            // more room than this window stays larger than asked and fails here.
            EXPECT_EQ(screen.size(), QSize(size.width, size.height)) << size.name << ": the dashboard's least size fits";
            for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
                screen.selectBottomIndex(page);
                waitIdle();
                // Runs the event loop briefly, so that pending layout and paint events are handled
                // before positions are measured.
                QTest::qWait(20);
                const std::string where = std::string(size.name) + (light ? " light" : " dark") + " page "
                                          + std::to_string(page);
                for (const std::string& fault : layoutFaults(&screen))
                    ADD_FAILURE() << where << ": " << fault;
                if (page == 3) {
                    // The category and search row is in sight whole.
                    QWidget* filters = screen.findChild<QWidget*>("productsFilterRow");
                    // The row is used through this pointer below, so a missing row ends the test
                    // here.
                    ASSERT_NE(filters, nullptr);
                    EXPECT_TRUE(filters->isVisible()) << where;
                    EXPECT_FALSE(shownThroughScrollArea(filters)) << where;
                    // The position is taken in the screen's coordinates, and the rectangle must
                    // lie wholly inside: a row reaching even a few pixels past an edge fails.
                    // mapTo ignores clipping by parents in between, so this check alone would not
                    // notice a row cut off by a scroll area; the line above covers that.
                    const QRect placed(filters->mapTo(&screen, QPoint(0, 0)), filters->size());
                    EXPECT_TRUE(screen.rect().contains(placed)) << where;
                }
                // Layout faults do not prevent the picture, so a faulty page can be looked at. The
                // name joins size, appearance and page, such as "-light-page3.png" after the size,
                // so no combination overwrites another.
                if (!shots.isEmpty())
                    screen.grab().save(QStringLiteral("%1/%2-%3-page%4.png")
                                           .arg(shots, QString::fromLatin1(size.name),
                                                light ? QStringLiteral("light") : QStringLiteral("dark"))
                                           .arg(page));
            }
        }
    }
}

// The check itself: on this machine's fonts it sees an emoji as undrawn and
// a check mark as an icon, and passes shop texts in Latin and Devanagari,
// figures and the rupee sign.
TEST(ShownGlyphsTest, SeesUndrawnCharactersAndIconCharactersButPassesShopText)
{
    // The window is never shown. It owns the widgets created below and deletes them when the test
    // ends.
    QWidget window;
    auto* emoji = new QPushButton(QStringLiteral("\U0001F37D  KOT"), &window);
    // Object names matter here, because the expected fault texts begin with them.
    emoji->setObjectName("emojiButton");
    auto* tick = new QLabel(QStringLiteral("POS-58  \u2714"), &window);
    tick->setObjectName("tickLabel");
    auto* shop = new QLabel(QStringLiteral("\u0926\u0941\u0915\u093E\u0928 Tea & Coffee \u20B9 1,234.50 \u2212 5 \u2026 \u2022"),
                            &window);
    shop->setObjectName("shopLabel");
    auto* field = new QLineEdit(&window);
    // The icon stands in the placeholder, not in the text, so this field covers a separate path
    // with its own wording in the fault.
    field->setPlaceholderText(QStringLiteral("\u21BB Search"));
    field->setObjectName("searchField");

    // Only the characters that cannot be drawn come back, not the whole text. This one lies beyond
    // U+FFFF and takes two QChars, which must stay together.
    EXPECT_EQ(undrawableCharacters(emoji->text(), emoji->font()), QStringLiteral("\U0001F37D"));
    EXPECT_EQ(undrawableCharacters(shop->text(), shop->font()), QString());
    // The check mark and the left arrow count as icons; the rupee sign, the minus sign and the
    // single angle quote are ordinary text.
    EXPECT_TRUE(isIconCharacter(0x2714));
    EXPECT_TRUE(isIconCharacter(0x2190));
    EXPECT_FALSE(isIconCharacter(0x20B9));
    EXPECT_FALSE(isIconCharacter(0x2212));
    EXPECT_FALSE(isIconCharacter(0x203A));

    const std::vector<std::string> faults = glyphFaults(&window);
    // The entries are read by index below, so a wrong count must stop the test. The emoji gives
    // two faults, the tick and the placeholder one each, and the shop text none.
    ASSERT_EQ(faults.size(), 4u);
    // Faults follow the order in which the widgets were created, and for one character the undrawn
    // fault comes before the icon fault.
    EXPECT_EQ(faults[0], "emojiButton \"\U0001F37D  KOT\" holds U+1F37D, which no font here draws (\"\U0001F37D  KOT\")");
    EXPECT_EQ(faults[1], "emojiButton \"\U0001F37D  KOT\" holds U+1F37D, an icon written as a character (\"\U0001F37D  KOT\")");
    EXPECT_EQ(faults[2], "tickLabel \"POS-58  \u2714\" holds U+2714, an icon written as a character (\"POS-58  \u2714\")");
    EXPECT_EQ(faults[3], "searchField placeholder holds U+21BB, an icon written as a character (\"\u21BB Search\")");
}

// Every page draws every character of its texts, and its icons are images,
// in the general store and in the restaurant, whose checkout bar differs.
TEST_F(DashboardLayoutTest, EveryPageDrawsEveryCharacterAndShowsItsIconsAsImages)
{
    seed(shopStore());
    for (const char* preset : {"general", "restaurant"}) {
        // Set before the screen is opened, so that it starts under this preset.
        EXPECT_TRUE(PreferenceStore::instance()->setString("billingBusinessPreset", preset));
        BillingDashboardScreen& screen = open(kShopWindows[2].width, kShopWindows[2].height);
        // Pages once built stay in the window: each fault is told once.
        std::set<std::string> told;
        for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
            screen.selectBottomIndex(page);
            waitIdle();
            // insert reports true only for a text not yet in the set, so a fault that stays in the
            // window is listed under the first page that showed it. The set is new for each
            // preset, so the same fault can appear once for both.
            for (const std::string& fault : glyphFaults(&screen))
                if (told.insert(fault).second)
                    ADD_FAILURE() << preset << " page " << page << ": " << fault;
        }
        // Ends this screen before the next preset opens its own.
        closeScreen();
    }
}

// The pages opened over the dashboard: party lists, the purchase entry and
// every log.
TEST_F(DashboardLayoutTest, EveryPageOpenedOverTheDashboardDrawsEveryCharacterAndShowsItsIconsAsImages)
{
    using billing_logs::LogType;
    seed(shopStore());
    BillingDashboardScreen& screen = open(kShopWindows[2].width, kShopWindows[2].height);
    // Returns an action to run later, so building the table opens nothing. The type is captured by
    // value because the parameter is gone by the time the action runs.
    const auto openLog = [&screen](LogType type) {
        return [&screen, type] {
            // The page is selected before the search, so that the logs section is there to be
            // found.
            screen.selectBottomIndex(5);
            auto* logs = screen.findChild<billing_logs::LogsSection*>();
            // A failed assertion leaves only this lambda, not the test; the wait in the loop below
            // then fails as well and names the log.
            ASSERT_NE(logs, nullptr);
            logs->openLog(type);
        };
    };
    // Each name is the one the opened window is looked up by. Both party lists share a name, so
    // one must be closed before the other opens.
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"partyListScreen", [&screen] { screen.openPartyList("borrower"); }},
        {"partyListScreen", [&screen] { screen.openPartyList("supplier"); }},
        {"purchaseEntryScreen", [&screen] { screen.openPurchaseEntry(); }},
        {"billSwapLogScreen", openLog(LogType::BillSwap)},
        {"salesReturnLogScreen", openLog(LogType::SalesReturn)},
        {"purchaseReturnLogScreen", openLog(LogType::PurchaseReturn)},
        {"productLogScreen", openLog(LogType::Product)},
        {"kotCancelLogScreen", openLog(LogType::KotCancel)},
        {"gtcLogScreen", openLog(LogType::Gtc)},
    };
    for (const auto& [name, openPage] : pages) {
        openPage();
        QWidget* shown = nullptr;
        // The condition stores the window it finds, so shown is not null once the wait succeeds.
        // If the time runs out, the test ends before the pointer is used.
        ASSERT_TRUE(pelmar_test::waitUntil(
            [&] { return (shown = visibleTopLevel(QString::fromLatin1(name))) != nullptr; }))
            << name << " does not open";
        waitIdle();
        for (const std::string& fault : glyphFaults(shown))
            ADD_FAILURE() << name << ": " << fault;
        // Closing and then running the event loop keeps this window from being found again by the
        // next entry's lookup.
        shown->close();
        QTest::qWait(20);
    }
}

} // namespace

} // namespace dashboard_layout_test
