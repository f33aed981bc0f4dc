/*
 * Drives the stock page through its calls, clicks and keys, and compares what it shows and prints
 * with small in-memory stores. Page fills StockSectionInputs with hooks that write into its own
 * vectors, and open() builds the section from them, so a test prepares records and inputs first
 * and opens afterwards. The tests on Page work with a lone section, while those on
 * StockDashboardPage open the whole dashboard and reach the section through the bottom index.
 * Results that may arrive after the call returns are awaited with settle() or waitUntil() before
 * they are checked.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/stock/stock_choice_card.h"
#include "screens/billing_dashboard/stock/purchase_history_report.h"
#include "screens/billing_dashboard/stock/stock_health_strip.h"
#include "screens/billing_dashboard/stock/stock_report_list.h"
#include "screens/billing_dashboard/stock/stock_section.h"
#include "stock_test_records.h"
#include "support/dashboard_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

namespace stock_page_test {

using namespace billing_dashboard_screen;
using namespace stock_test;

namespace {

// Texts and rows are held by value, because the hook gets them by reference and the test reads
// them after the print call has returned.
struct PrintCall
{
    std::string rangeLabel;
    std::vector<BillingStockPrintRow> rows;
    std::string title;
};

// A stock page on business date 5 March 2026 with hooks that record what
// they are asked.
struct Page
{
    // Tests change this before open(). A later change goes in through StockSection::setInputs(),
    // as CategoryThatDisappearsFallsBackToAll does with a copy.
    StockSectionInputs inputs;
    // Answers for the date picker, taken from the front, one for each request. A nullopt entry
    // stands for a cancelled picker.
    std::deque<std::optional<BillingDateTime>> pickedDates;
    std::vector<QString> pickerTitles;
    std::vector<GuideInfo> guides;
    // Entries read "key:action", for example "addPurchase:create a purchase bill", and a refused
    // request is recorded too.
    std::vector<QString> permissions;
    // The hook reads this at each request, so a test can switch it while the section is open.
    bool allow = true;
    // Read by both print hooks at the moment of printing; false makes the following prints report
    // a failure.
    bool printerAnswers = true;
    std::vector<PrintCall> reportPrints;
    std::vector<billing_stock::ProductLedgerPrint> ledgerPrints;
    // Declared last so that it is destroyed first: the hooks write into the members above, which
    // must still exist as long as the section does.
    std::unique_ptr<StockSection> section;

    // The hooks capture this, so a Page has to stay where it was built; after a move they would
    // still point at the old object. Inputs not set here keep their defaults, and a test that
    // needs purchases, drafts or guide mode adds them itself.
    explicit Page(std::vector<BillingRecordPtr<BillingProduct>> products)
    {
        inputs.records.products = makeRecordList(std::move(products));
        inputs.records.activeDate = day(5, 9);
        inputs.showGuide = [this](const GuideInfo& info) { guides.push_back(info); };
        inputs.requireStaffPermission = [this](std::string_view key, const QString& action) {
            // A string_view need not end in a null character, so its length is passed along.
            permissions.push_back(QString::fromUtf8(key.data(), qsizetype(key.size())) + ":" + action);
            return allow;
        };
        inputs.pickDate = [this](QWidget*, const QString& title, const BillingDateTime&) {
            pickerTitles.push_back(title);
            // front() needs an entry, so a test queues an answer for every picker it opens. An
            // unused answer would be handed to the next picker.
            auto picked = pickedDates.front();
            pickedDates.pop_front();
            return picked;
        };
        inputs.printStockReport = [this](const std::string& range, const std::vector<BillingStockPrintRow>& rows,
                                         const std::string& title) {
            reportPrints.push_back({range, rows, title});
            return readyFuture(printerAnswers);
        };
        inputs.printLedger = [this](const billing_stock::ProductLedgerPrint& ledger, const std::string&,
                                    const std::string&, const std::string&) {
            ledgerPrints.push_back(ledger);
            return readyFuture(printerAnswers);
        };
    }

    // The section has no parent widget, so the unique_ptr alone owns it. The keyboard tests must
    // also activate the window, since show() alone does not promise focus.
    StockSection& open()
    {
        section = std::make_unique<StockSection>(inputs);
        section->resize(900, 1200);
        section->show();
        return *section;
    }

    // Searches the whole child tree by object name and type, hidden widgets included, and gives
    // null when nothing matches. It needs open() first, because section is null until then.
    template <class T>
    T* find(const QString& name) const
    {
        return section->findChild<T*>(name);
    }

    DateRangeFilterCard* card() const { return find<DateRangeFilterCard>("dateRangeFilterCard"); }
};

// Every product has 1 in the counter against a counter minimum of 3, so each is low there. A count
// of 2 gives "A item" and "B item" with the ids p0 and p1; names stay letters for counts up to 26.
std::vector<BillingRecordPtr<BillingProduct>> lowProducts(int count)
{
    std::vector<BillingRecordPtr<BillingProduct>> list;
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(1, char('A' + i)) + " item";
        list.push_back(withChanges(product("p" + std::to_string(i), name, 1), [](BillingProduct& p) {
            p.counterMinimumStock = 3;
        }));
    }
    return list;
}

TEST(StockPage, DefaultsOfferClearAndClearRestoresThem)
{
    Page page({product("p1", "Tea", 4, 0, "Drinks"), product("p2", "Rice", 0, 9, "Grains")});
    StockSection& section = page.open();
    EXPECT_TRUE(page.card()->clearButton()->isVisibleTo(&section));
    EXPECT_EQ(page.card()->title(), "05 Mar 2026 active date");
    EXPECT_EQ(page.card()->fromButton()->text(), "From");

    // Dates, category, search, zero stock switch, location and panel all leave their defaults
    // here, so the checks after the click tell what Clear resets from what it keeps.
    page.pickedDates = {day(2, 0), day(4, 0)};
    page.card()->fromButton()->click();
    page.card()->toButton()->click();
    section.selectCategory("Drinks");
    section.setSearchText("tea");
    section.setHideZeroStock(false);
    section.selectLocation("godown");
    section.selectPanel("purchase");
    EXPECT_EQ(page.card()->title(), "02 Mar 2026 - 04 Mar 2026");
    EXPECT_EQ(page.card()->fromButton()->text(), "02 Mar 2026");
    EXPECT_EQ(page.pickerTitles, (std::vector<QString>{"Select stock report from date", "Select stock report to date"}));

    page.card()->clearButton()->click();
    const auto& filter = section.filter();
    EXPECT_FALSE(filter.fromDate);
    EXPECT_FALSE(filter.toDate);
    EXPECT_EQ(filter.category, "All");
    EXPECT_EQ(filter.searchText, "");
    EXPECT_TRUE(filter.hideZeroStock);
    // The text in the field is checked apart from the filter, because resetting only the filter
    // would leave "tea" on the screen.
    EXPECT_EQ(page.find<QLineEdit>("stockSearchField")->text(), "");
    // Location and panel stay.
    EXPECT_EQ(filter.location, "godown");
    EXPECT_EQ(section.panel(), "purchase");
    // On the Purchase panel nothing is filtered now.
    EXPECT_FALSE(page.card()->clearButton()->isVisibleTo(&section));
    // The filter is the same as in the check before. The Stock panel offers Clear even at the
    // defaults, where hideZeroStock is on, and the Purchase panel does not.
    section.selectPanel("stock");
    EXPECT_TRUE(page.card()->clearButton()->isVisibleTo(&section));
}

TEST(StockPage, FromAfterToMovesToAndToBeforeFromMovesFrom)
{
    Page page({product("p1", "Tea", 4)});
    StockSection& section = page.open();
    // The answers are used in call order. To becomes 3 March, then From becomes 7 March and pulls
    // To along to 7. The third picker is cancelled, and at last To becomes 1 March and pulls From
    // back to 1, so From never ends up after To.
    page.pickedDates = {day(3, 0), day(7, 0), std::nullopt, day(1, 0)};
    section.pickToDate();
    section.pickFromDate();
    EXPECT_EQ(*section.filter().fromDate, day(7, 0));
    EXPECT_EQ(*section.filter().toDate, day(7, 0));
    // A cancelled picker changes nothing.
    section.pickFromDate();
    EXPECT_EQ(*section.filter().fromDate, day(7, 0));
    section.pickToDate();
    EXPECT_EQ(*section.filter().fromDate, day(1, 0));
    EXPECT_EQ(*section.filter().toDate, day(1, 0));
}

// Five products are low, the text names three of them as stock/minimum, and the remaining 5 - 3 =
// 2 become "+2 more". The Alerts tile counts all five, not just the named ones.
TEST(StockPage, BannerListsTheFirstThreeLowItemsAndTheRest)
{
    Page page(lowProducts(5));
    StockSection& section = page.open();
    auto* banner = page.find<QLabel>("stockAlertBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(),
              "Counter Stock alert: 5 items below minimum. A item (1/3), B item (1/3), C item (1/3) +2 more");
    EXPECT_EQ(page.find<StockHealthStrip>("stockHealthStrip")->valueOf("Alerts"), "5");
    EXPECT_EQ(page.find<StockHealthStrip>("stockHealthStrip")->valueOf("Negative"), "0");
    auto* list = page.find<StockReportList>("stockReportList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().size(), 5u);
    // Only counterMinimumStock was changed in lowProducts(), so the counter metrics carry a Min
    // entry of 3 next to the opening stock of 1.
    EXPECT_EQ(StockReportList::metricPairs(list->rows()[0], "counter"),
              (QStringList{"O 1", "R 0", "S 0", "Min 3"}));

    // The godown has no minimum here: no banner.
    section.selectLocation("godown");
    pelmar_test::settle();
    // findChild also finds hidden widgets, so null means that the label has left the section and
    // is not merely invisible.
    EXPECT_EQ(page.find<QLabel>("stockAlertBanner"), nullptr);
}

TEST(StockPage, OneLowItemReadsSingular)
{
    Page page(lowProducts(1));
    page.open();
    EXPECT_EQ(page.find<QLabel>("stockAlertBanner")->text(), "Counter Stock alert: 1 item below minimum. A item (1/3)");
}

// Draft 1 sells 2 Tea and draft 0 moves 1 Milk from godown to counter. The counter total is 10 - 2
// + 2 + 1 = 11 and the godown total is 20 + 3 - 1 = 22, so unsaved drafts already count in both.
TEST(StockPage, TotalsFollowTheLocationAndIncludeTheDrafts)
{
    Page page({product("p1", "Tea", 10, 20), product("p2", "Milk", 2, 3)});
    billing_home::BillDraft bill(1);
    bill.items = {draftLine("p1", 2)};
    billing_home::BillDraft transfer(0);
    transfer.items = {draftLine("p2", 1)};
    // The key decides how a draft is read: the one under 0 shows up as a transfer in the "GTC In"
    // chip, the one under 1 as a sale.
    page.inputs.records.drafts.insert_or_assign(0, transfer);
    page.inputs.records.drafts.insert_or_assign(1, bill);
    StockSection& section = page.open();
    auto* counter = page.find<StockChoiceCard>("counterLocationCard");
    auto* godown = page.find<StockChoiceCard>("godownLocationCard");
    EXPECT_EQ(counter->lines().last(), "11");
    EXPECT_EQ(godown->lines().last(), "22");
    auto* health = page.find<StockHealthStrip>("stockHealthStrip");
    EXPECT_EQ(health->title(), "Counter Stock health");
    EXPECT_EQ(health->valueOf("Total Qty"), "11");
    EXPECT_EQ(page.card()->chips(), (QStringList{"Received 0", "GTC In 1", "Sale 2"}));

    // An earlier span changes neither the cards nor the tile.
    page.pickedDates = {day(1, 0)};
    section.pickFromDate();
    section.selectLocation("godown");
    EXPECT_EQ(health->title(), "Godown Stock health");
    EXPECT_EQ(health->valueOf("Total Qty"), "22");
    EXPECT_EQ(counter->lines().last(), "11");
    // The chips, unlike the cards, do follow the span. With a From date set, the drafted transfer
    // of 1 no longer appears as "GTC Out", although the godown total still has it taken off.
    EXPECT_EQ(page.card()->chips(), (QStringList{"Received 0", "GTC Out 0", "Sale 0"}));
}

// Both ways to print ask under the same permission key and differ only in the action text, so the
// checks compare the last recorded entry as a whole.
TEST(StockPage, PrintFollowsTheVisibleRowsAndReportsTheAnswer)
{
    Page page({product("p1", "Tea", 4, 0, "Drinks"), product("p2", "Rice", 6, 0, "Grains")});
    StockSection& section = page.open();
    // Leaves one row of two, since "rice" matches "Rice" whatever the case. The printed rows must
    // then be that single one and not the full stock.
    section.setSearchText("rice");
    auto* print = page.find<QPushButton>("printStockReportButton");
    ASSERT_TRUE(print->isEnabled());
    print->click();
    pelmar_test::settle();
    ASSERT_EQ(page.reportPrints.size(), 1u);
    EXPECT_EQ(page.reportPrints[0].title, "Counter Stock Report");
    EXPECT_EQ(page.reportPrints[0].rangeLabel, "05 Mar 2026 active date");
    ASSERT_EQ(page.reportPrints[0].rows.size(), 1u);
    EXPECT_EQ(page.reportPrints[0].rows[0].name, "Rice");
    EXPECT_EQ(page.permissions.back(), "printStockReport:print stock report");
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&section) == "Counter Stock report sent to printer."; }));

    page.printerAnswers = false;
    auto* list = page.find<StockReportList>("stockReportList");
    ASSERT_NE(list, nullptr);
    // The list paints its ledger button inside the row, so there is no child widget to click. The
    // test aims at the centre of the button's rectangle in viewport coordinates; row 0 is Rice
    // because of the search.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, StockReportList::ledgerRect(list->rowRect(0)).center());
    pelmar_test::settle();
    ASSERT_EQ(page.ledgerPrints.size(), 1u);
    EXPECT_EQ(page.ledgerPrints[0].name, "Rice (Counter Stock)");
    EXPECT_EQ(page.permissions.back(), "printStockReport:print product stock ledger");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&section) == "Rice ledger print failed."; }));

    // Refused: nothing printed, nothing said by the page.
    page.allow = false;
    print->click();
    // Lets pending events run, so that a print wrongly queued by the click would be recorded
    // before the count is compared.
    QTest::qWait(0);
    EXPECT_EQ(page.reportPrints.size(), 1u);

    // No rows: the button is disabled and the action says why.
    section.setSearchText("zzzz");
    EXPECT_FALSE(page.find<QPushButton>("printStockReportButton")->isEnabled());
    // With no rows the list itself is gone and the empty state stands in its place, so a pointer
    // to the earlier list must not be used from here on.
    EXPECT_EQ(page.find<StockReportList>("stockReportList"), nullptr);
    EXPECT_NE(page.find<QWidget>("stockEmptyState"), nullptr);
}

// From the keyboard the report is one Tab stop: the arrows move the current
// row and Enter or Space press its "Print ledger"; a click beside the icon
// prints nothing.
TEST(StockPage, TheKeysPrintTheLedgerOfTheCurrentRow)
{
    Page page({product("p1", "मसाला चाय " + std::string(60, 'W'), 4, 0, "Drinks"),
               product("p2", "Rice", 6, 0, "Grains")});
    StockSection& section = page.open();
    // Qt gives keyboard focus only within the active window, so the keys are sent after activation
    // has been confirmed. The wait has a limit, so a failure ends the test and does not hang it.
    section.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section, pelmar_test::kHangLimitMs));
    auto* list = page.find<StockReportList>("stockReportList");
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    // Taken from the list itself, so the test does not depend on how the page sorts the two
    // products.
    const std::string second = list->rows()[1].product->name;
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    pelmar_test::settle();
    ASSERT_EQ(page.ledgerPrints.size(), 2u);
    EXPECT_EQ(page.ledgerPrints[0].name, second + " (Counter Stock)");
    EXPECT_EQ(page.ledgerPrints[1].name, second + " (Counter Stock)");
    // A held key prints once.
    QTest::keyPress(list, Qt::Key_Return);
    // QTest sends plain presses only, so the repeat of a held key is built by hand; the last
    // argument marks it as auto-repeat. Of press, repeat and release just the press may print,
    // which takes the count from 2 to 3.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &repeat);
    QTest::keyRelease(list, Qt::Key_Return);
    pelmar_test::settle();
    EXPECT_EQ(page.ledgerPrints.size(), 3u);

    // Lands 100 pixels left of the row's centre, inside the row but off the ledger button, so the
    // count has to stay at 3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center() - QPoint(100, 0));
    pelmar_test::settle();
    EXPECT_EQ(page.ledgerPrints.size(), 3u);
}

// Each of the five calls must add exactly one guide, in call order, and leave filter, permissions
// and printer alone. The expected titles therefore follow the order of the calls.
TEST(StockPage, GuideModeExplainsAndDoesNothingElse)
{
    Page page({product("p1", "Tea", 4)});
    page.inputs.guideMode = true;
    StockSection& section = page.open();
    section.selectLocation("godown");
    section.printStockReport();
    section.printProductLedger(0);
    section.openPurchaseDialog();
    section.clearFilter();
    std::vector<QString> titles;
    for (const GuideInfo& guide : page.guides)
        titles.push_back(guide.title);
    EXPECT_EQ(titles, (std::vector<QString>{"Counter / Godown Stock", "Print Stock Report", "Product Stock Ledger",
                                            "Add Purchase", "Stock Date Filter"}));
    // Index 2 belongs to printProductLedger(0), whose text names the product of that row.
    EXPECT_EQ(page.guides[2].description, "Prints movement flow for Tea in the selected stock location.");
    EXPECT_EQ(section.filter().location, "counter");
    EXPECT_TRUE(page.permissions.empty());
    EXPECT_TRUE(page.reportPrints.empty());
    // The search is never blocked.
    section.setSearchText("zz");
    EXPECT_EQ(section.filter().searchText, "zz");
}

// The two missing things are met in turn: first a store with only a loose product, then one with a
// stock product but no parties. Each gives its own message.
TEST(StockPage, PurchaseNeedsStockProductsAndASupplier)
{
    auto loose = withChanges(product("l", "Loose", 0), [](BillingProduct& p) { p.stockMode = "loose"; });
    Page page({loose});
    StockSection& section = page.open();
    section.openPurchaseDialog();
    // The permission is requested even though the purchase cannot go ahead for lack of products.
    EXPECT_EQ(page.permissions.back(), "addPurchase:create a purchase bill");
    EXPECT_EQ(currentSnackBarText(&section), "Add pack/stock products before adding purchase.");

    Page withStock({product("p1", "Tea", 4)});
    StockSection& second = withStock.open();
    second.openPurchaseDialog();
    EXPECT_EQ(currentSnackBarText(&second), "Add a supplier in Parties first.");
}

TEST(StockPage, PurchaseButtonHandsOverToTheDashboardsPurchaseEntry)
{
    Page page({product("p1", "Tea", 4)});
    int opened = 0;
    // With this hook set, the button calls it in place of the page's own purchase dialog. It has
    // to be in the inputs before open().
    page.inputs.openPurchaseEntry = [&opened] { ++opened; };
    StockSection& section = page.open();
    section.selectPanel("purchase");
    page.find<QPushButton>("purchaseActionButton")->click();
    EXPECT_EQ(opened, 1);
    // The dashboard's action asks its own permission.
    EXPECT_TRUE(page.permissions.empty());
}

TEST(StockPage, PurchasePanelListsThePurchasesOfTheLocationAndSearch)
{
    Page page({product("p1", "Tea", 4)});
    // Only the first purchase fits both the counter and the active date of 5 March: the second
    // lies in the godown, the third a day earlier. With the fixed rate of 10 its 5 pieces make the
    // "Rs 50" chip.
    page.inputs.records.purchases = makeRecordList<BillingPurchase>(
        {purchase(day(5, 10), "counter", "p1", 5, "Ravi Traders", "INV-9"),
         purchase(day(5, 11), "godown", "p1", 2, "Mehta Stores"), purchase(day(4, 11), "counter", "p1", 3, "Old")});
    StockSection& section = page.open();
    section.selectPanel("purchase");
    EXPECT_EQ(section.listedPurchases().size(), 1u);
    EXPECT_EQ(page.card()->chips(), (QStringList{"1 purchases", "Qty 5", "Rs 50"}));
    EXPECT_EQ(page.find<StockChoiceCard>("purchasePanelChoice")->lines().first(), "1 entries");
    EXPECT_EQ(page.find<QLabel>("stockPanelBadge")->text(), "Purchase open");
    EXPECT_EQ(page.find<QLineEdit>("stockSearchField")->placeholderText(), "Search purchase by supplier or item");
    // The search also covers the invoice number, which the placeholder does not mention, and it
    // ignores case.
    section.setSearchText("inv-9");
    EXPECT_EQ(section.listedPurchases().size(), 1u);
    section.setSearchText("mehta");
    EXPECT_EQ(section.listedPurchases().size(), 0u);
    // The search "mehta" stays in force across the change of location, and now the godown purchase
    // matches it.
    section.selectLocation("godown");
    EXPECT_EQ(section.listedPurchases().size(), 1u);
}

// The purchases of the history are one Tab stop: Up and Down move between
// them and Enter or Space show or hide the current one.
TEST(StockPage, TheKeysOpenAndCloseThePurchasesOfTheHistory)
{
    Page page({product("p1", "Tea", 4)});
    page.inputs.records.purchases = makeRecordList<BillingPurchase>(
        {purchase(day(5, 11), "counter", "p1", 5, "श्री लक्ष्मी होलसेल " + std::string(60, 'W'), "INV-9"),
         purchase(day(5, 10), "counter", "p1", 2, "Mehta Stores")});
    StockSection& section = page.open();
    section.selectPanel("purchase");
    section.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section, pelmar_test::kHangLimitMs));
    const QList<PurchaseTile*> tiles = section.findChildren<PurchaseTile*>("purchaseTile");
    ASSERT_EQ(tiles.size(), 2);
    // From here one header at a time takes part in the Tab order, and the arrows pass that role on
    // together with the focus.
    tiles[0]->header()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles[0]->header(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), tiles[1]->header());
    QTest::keyClick(tiles[1]->header(), Qt::Key_Return);
    EXPECT_TRUE(tiles[1]->isExpanded());
    EXPECT_FALSE(tiles[0]->isExpanded());
    QTest::keyClick(tiles[1]->header(), Qt::Key_Space);
    EXPECT_FALSE(tiles[1]->isExpanded());
    // One Tab stop: Tab from the list leaves both headers.
    QTest::keyClick(tiles[1]->header(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), tiles[0]->header());
    EXPECT_NE(QApplication::focusWidget(), tiles[1]->header());
    // Going back with Shift+Tab must land on the second header, the last current one, and not on
    // the first of the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tiles[1]->header());
}

TEST(StockPage, CategoryThatDisappearsFallsBackToAll)
{
    Page page({product("p1", "Tea", 4, 0, "Drinks"), product("p2", "Rice", 6, 0, "Grains")});
    StockSection& section = page.open();
    section.selectCategory("Drinks");
    EXPECT_EQ(section.rows().size(), 1u);
    // The copied hooks still point to the same page, so only the products differ. Were "Drinks"
    // kept as the category, the remaining "Grains" product would be filtered out and the list
    // would be empty.
    StockSectionInputs next = page.inputs;
    next.records.products = makeRecordList<BillingProduct>({product("p2", "Rice", 6, 0, "Grains")});
    section.setInputs(next);
    EXPECT_EQ(section.filter().category, "All");
    EXPECT_EQ(section.rows().size(), 1u);
}

// Adds nothing to the fixture; it gives the dashboard tests a suite name of their own, as TEST_F
// takes the name from the class.
class StockDashboardPage : public pelmar_test::DashboardFixture
{
};

TEST_F(StockDashboardPage, PageFourIsTheStockPage)
{
    BillingDashboardScreen& screen = open();
    waitIdle();
    screen.selectBottomIndex(4);
    pelmar_test::settle();
    auto* page = screen.findChild<DashboardStockPage*>("dashboardPage4");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->section(), nullptr);
}

TEST_F(StockDashboardPage, PurchaseButtonOpensThePurchaseEntry)
{
    // The store gets a stock product and a supplier, the two things
    // PurchaseNeedsStockProductsAndASupplier shows to be required. It is seeded before open(), so
    // the dashboard starts with them.
    BillingParty supplier;
    supplier.id = "s1";
    supplier.name = "Ravi Traders";
    supplier.type = "supplier";
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({product("p1", "Tea", 4)});
    changes.parties = makeRecordList<BillingParty>({std::make_shared<const BillingParty>(supplier)});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    waitIdle();
    screen.selectBottomIndex(4);
    pelmar_test::settle();
    auto* page = screen.findChild<DashboardStockPage*>("dashboardPage4");
    ASSERT_NE(page, nullptr);
    page->section()->selectPanel("purchase");
    auto* button = page->section()->findChild<QPushButton*>("purchaseActionButton");
    ASSERT_NE(button, nullptr);
    button->click();
    QWidget* entry = nullptr;
    // The entry is a window of its own and not a child of the page, so it is looked for among all
    // top-level widgets until it is visible.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "purchaseEntryScreen" && widget->isVisible())
                entry = widget;
        return entry != nullptr;
    }));
    // EXPECT_TRUE lets the test go on after a timeout, so entry can still be null here. Closing it
    // keeps the window from staying open during later tests.
    if (entry)
        entry->close();
}

} // namespace

} // namespace stock_page_test
