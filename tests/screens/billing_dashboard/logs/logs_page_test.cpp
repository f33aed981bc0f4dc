/*
 * Drives the logs page and the log screens behind its cards with real clicks and key presses, and
 * checks the texts they show. Most tests build a LogsSection through Page, whose callbacks record
 * opened screens and guides and answer date picks, or build a log screen directly. The
 * LogsDashboardPage tests seed a store instead, open the whole dashboard and go to page 5. Widgets
 * are found by object name, so a renamed widget breaks these tests. Clicks and keys need a shown
 * window, and keys also need it to be active.
 */
#include "screens/billing_dashboard/controller/dashboard_logs_page.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/active_date_log_banner.h"
#include "screens/billing_dashboard/logs/kot_cancel_log_screen.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "screens/billing_dashboard/logs/purchase_return_log_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include "audit_log_test_records.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace logs_page_test {

using namespace billing_logs;
using namespace billing_dashboard_screen;
using namespace logs_test;

namespace {

// A missing label is recorded as a failure but the test goes on with an empty text, so one wrong
// name does not hide the later checks.
QString labelText(const QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

// Unlike labelText(), a name that matches nothing gives an empty list and no failure, so callers
// compare with the full expected list.
QStringList allTexts(const QWidget* parent, const char* name)
{
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>(QString::fromLatin1(name)))
        texts << label->text();
    return texts;
}

// A failed ASSERT leaves this function but not the calling test. Callers therefore check what the
// click should have caused.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget->window(), pelmar_test::kHangLimitMs));
    // Laid out first: a click counts only inside the entry.
    ASSERT_TRUE(pelmar_test::waitUntil([widget] { return widget->height() > 8; }));
    // The point is 8 pixels in from the top left corner, which is why the height has to be more
    // than 8 first.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, 8));
}

// The logs page on its own, with the screens it opens kept for the test.
struct Page
{
    // Tests fill this in before open(). A change made afterwards is handed over with setInputs().
    LogsSectionInputs inputs;
    std::unique_ptr<LogsSection> section;
    // Owns the opened screens. Being declared after the section, they are destroyed before it.
    std::vector<std::unique_ptr<QWidget>> opened;
    std::vector<GuideInfo> guides;
    // The answer to the next date pick. Left empty, it stands for a pick that gave no date.
    std::optional<BillingDateTime> nextPick;

    // The callbacks hold this object's address, so a Page has to stay where it was constructed.
    Page()
    {
        // The 5th of March at 14:07. The page names its range by the date alone, so the time does
        // not appear in the expected titles.
        inputs.activeDate = day(5, 14, 7);
        inputs.openScreen = [this](QWidget* screen) { opened.emplace_back(screen); };
        inputs.showGuide = [this](const GuideInfo& info) { guides.push_back(info); };
        inputs.pickDate = [this](QWidget*, const QString&, const BillingDateTime&) { return nextPick; };
    }

    // Has to run before cardCount() and openCard(), which both look inside the section. It shows
    // the window because click() waits for it to be exposed.
    LogsSection& open()
    {
        section = std::make_unique<LogsSection>(inputs);
        section->resize(1000, 900);
        section->show();
        return *section;
    }

    // The count label has the same object name in the cards, so the search starts at the card's
    // frame and not at the section.
    QString cardCount(const char* card) const
    {
        auto* frame = section->findChild<QFrame*>(QString::fromLatin1(card));
        EXPECT_NE(frame, nullptr) << card;
        return frame ? labelText(frame, "logTypeCardCount") : QString();
    }

    // Returns the newest screen opened so far. After an earlier card, a click that opens nothing
    // would return the earlier screen, so callers check the title. The pointer remains owned by
    // the Page.
    QWidget* openCard(const char* card)
    {
        click(section->findChild<QFrame*>(QString::fromLatin1(card)));
        return opened.empty() ? nullptr : opened.back().get();
    }
};

// On the active date, 5 March, this gives two swaps of one bill, one sales return, one supplier
// return and two KOT cancel logs. Product changes and GTC logs are left out, so their counts are
// 0.
AuditLogRecords sampleRecords()
{
    AuditLogRecords records;
    records.bills = makeRecordList<BillingBill>(
        {swappedBill(3, "2026-03-04T11:00:00.000", {"2026-03-05T12:00:00.000", "2026-03-05T08:00:00.000"})});
    // The return of 2 March lies outside the active date and is counted when the range is widened.
    // The total of 10.40 shows up as "Rs 10" in the summary chip.
    records.salesReturns = makeRecordList<BillingSalesReturn>(
        {salesReturn("2026-03-05T10:00:00.000", 10.40, {returnLine("Tea", 2)}),
         salesReturn("2026-03-02T10:00:00.000", 99, {returnLine("Old", 1)})});
    records.purchaseReturns = makeRecordList<BillingPurchaseReturn>(
        {purchaseReturn("pr1", "2026-03-05T09:00:00.000", "cash", {returnLine("Rice", 3, 40)})});
    // Together these are 2 + 0 made and 1 + 2 not made, the "made 2 / not made 3" of the chip.
    records.kotCancelLogs = makeRecordList<BillingKotCancelLog>(
        {kotLog("2026-03-05T12:30:00.000", 2, 1), kotLog("2026-03-05T12:00:00.000", 0, 2, "Tea")});
    return records;
}

} // namespace

// Walks one page through the active date, a single day, a longer range and back, and then gives it
// new records.
TEST(LogsPage, CardsAndChipsFollowTheRange)
{
    Page page;
    page.inputs.records = sampleRecords();
    LogsSection& section = page.open();
    auto* card = section.findChild<DateRangeFilterCard*>("dateRangeFilterCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), "05 Mar 2026 active date");
    EXPECT_FALSE(card->clearButton()->isVisible());
    // Swaps are counted by log and not by bill, so the one bill counts as 2. The supplier amount
    // comes from the line, 3 x 40 = 120.
    EXPECT_EQ(card->chips(), (QStringList{"2 swap logs", "1 return logs", "1 supplier return logs", "0 change logs",
                                          "0 GTC logs", "2 KOT cancel logs", "Return Qty 2 | Rs 10",
                                          "Supplier Return Qty 3 | Rs 120", "KOT made 2 / not made 3",
                                          "GTC Qty 0"}));
    EXPECT_EQ(page.cardCount("billSwapLogCard"), "2 logs");
    EXPECT_EQ(page.cardCount("salesReturnLogCard"), "1 logs");
    EXPECT_EQ(page.cardCount("gtcLogCard"), "0 logs");
    EXPECT_EQ(labelText(section.findChild<QFrame*>("billSwapLogCard"), "logTypeCardDescription"),
              "Payment type corrections made in 05 Mar 2026 active date only.");

    // A from date alone filters that single day: the title repeats 2 March while the other button
    // still reads "To". The return of that day is counted, and the swaps of 5 March drop out.
    page.nextPick = day(2, 0);
    section.pickFromDate();
    EXPECT_EQ(card->title(), "02 Mar 2026 - 02 Mar 2026");
    EXPECT_EQ(page.cardCount("salesReturnLogCard"), "1 logs");
    EXPECT_EQ(page.cardCount("billSwapLogCard"), "0 logs");
    EXPECT_EQ(card->fromButton()->text(), "02 Mar 2026");
    EXPECT_EQ(card->toButton()->text(), "To");

    // The pick is midnight, yet the return made at 10:00 on 5 March is counted. The end date
    // covers its whole day, which gives 2 returns.
    page.nextPick = day(5, 0);
    section.pickToDate();
    EXPECT_EQ(page.cardCount("salesReturnLogCard"), "2 logs");
    section.clearFilter();
    EXPECT_EQ(card->title(), "05 Mar 2026 active date");

    // A later save reaches the page through new inputs.
    LogsSectionInputs next = page.inputs;
    // The rest of the copied inputs is unchanged, so the new count can come from nothing but the
    // emptied KOT list.
    next.records.kotCancelLogs = makeRecordList<BillingKotCancelLog>();
    section.setInputs(next);
    EXPECT_EQ(page.cardCount("kotCancelLogCard"), "0 logs");
}

// The page can be destroyed while its date picker is open. Both pick methods must then return
// without touching their own object again.
TEST(LogsPage, PageRemovedWhileADateIsPickedChangesNothing)
{
    for (const bool from : {true, false}) {
        Page page;
        page.inputs.records = sampleRecords();
        page.open();
        // Answers with a real date, not an empty one, so the code after the pick has something it
        // would apply to the deleted page.
        page.inputs.pickDate = [&page](QWidget*, const QString&, const BillingDateTime&) {
            page.section.reset();
            return std::optional<BillingDateTime>(day(2, 0));
        };
        page.section->setInputs(page.inputs);
        // Taken as a plain pointer because the unique_ptr is emptied during the call. It must not
        // be used once the pick has returned.
        LogsSection* section = page.section.get();
        if (from)
            section->pickFromDate();
        else
            section->pickToDate();
        // Shows that the callback really ran. Without this, a page that did not ask for a date
        // would pass too.
        EXPECT_EQ(page.section, nullptr);
    }
}

// Opens the six logs from one page and compares titles, totals and entry order with the sample
// records. The title check also proves that the click opened a new screen.
TEST(LogsPage, EachCardOpensItsScreenNewestFirstWithTheBanner)
{
    Page page;
    page.inputs.records = sampleRecords();
    page.open();

    QWidget* swaps = page.openCard("billSwapLogCard");
    ASSERT_NE(swaps, nullptr);
    EXPECT_EQ(labelText(swaps, "logScreenTitle"), "Bill Swap Log (2)");
    EXPECT_EQ(labelText(swaps, "activeDateLogBanner"), "Date range: 05 Mar 2026 active date");
    EXPECT_EQ(allTexts(swaps, "billSwapDetail"),
              (QStringList{"05 Mar 2026 12:00 | Slot 3 | Bill date 04 Mar 2026",
                           "05 Mar 2026 08:00 | Slot 3 | Bill date 04 Mar 2026"}));

    // One record and not two, because the opened screen gets the same date range as the card: the
    // return of 2 March stays out.
    QWidget* returns = page.openCard("salesReturnLogCard");
    EXPECT_EQ(labelText(returns, "logScreenTitle"), "Sales Return Log (1)");
    EXPECT_EQ(labelText(returns, "logScreenHeading"), "1 return records | Qty 2");
    EXPECT_EQ(allTexts(returns, "salesReturnTitle"), QStringList{"Bill #7 returned"});

    QWidget* kot = page.openCard("kotCancelLogCard");
    EXPECT_EQ(labelText(kot, "logScreenTitle"), "Kitchen KOT Cancel Log (2)");
    // A log with both parts appears in both groups. Generated has the 12:30 log with 2. Not
    // generated has the same log with 1 and the 12:00 log with 2, so 2 entries and quantity 3. The
    // tiles below follow that order: -2, then -1 and -2.
    EXPECT_EQ(allTexts(kot, "kotCancelGroupBadge"), (QStringList{"1 | Qty 2", "2 | Qty 3"}));
    EXPECT_EQ(allTexts(kot, "kotCancelQuantity"), (QStringList{"-2 pcs", "-1 pcs", "-2 pcs"}));

    QWidget* purchase = page.openCard("purchaseReturnLogCard");
    EXPECT_EQ(labelText(purchase, "logScreenTitle"), "Purchase Return Log (1)");
    // The refund mode is cash, so the full 120 stands under Cash and the other two amounts are 0.
    EXPECT_EQ(labelText(purchase, "purchaseReturnTotals"), "Returned Rs 120.00 | Cash 120 | UPI 0 | Due adjusted 0");

    // The sample has no records for this log or the next, and the card still opens its screen with
    // a count of 0.
    QWidget* products = page.openCard("productLogCard");
    EXPECT_EQ(labelText(products, "logScreenTitle"), "Product & Security Log (0)");
    QWidget* gtc = page.openCard("gtcLogCard");
    EXPECT_EQ(labelText(gtc, "logScreenTitle"), "GTC Log (0)");
}

// The screens are built directly and are not shown, which is enough for reading labels and finding
// children. No click is made here.
TEST(LogsPage, EmptyScreensShowTheirEmptyStates)
{
    const QString range = QStringLiteral("05 Mar 2026 active date");
    BillSwapLogScreen swaps({}, range, {});
    EXPECT_EQ(labelText(&swaps, "billSwapLogCount"), "0 payment swap records");
    EXPECT_NE(swaps.findChild<InlineEmptyState*>("billSwapLogEmpty"), nullptr);

    SalesReturnLogScreen returns({}, range, {});
    EXPECT_EQ(returns.title(), "Sales Return Log (0)");
    EXPECT_EQ(labelText(&returns, "salesReturnTotals"),
              "Return Rs 0.00 | Refund Cash 0 | Refund UPI 0 | Received Cash 0 | Received UPI 0 | Credit adjusted 0");
    EXPECT_NE(returns.findChild<InlineEmptyState*>("salesReturnLogEmpty"), nullptr);

    KotCancelLogScreen kot({}, range);
    EXPECT_EQ(kot.heading(), "0 cancel records | Qty 0");
    EXPECT_NE(kot.findChild<InlineEmptyState*>("kotCancelLogEmpty"), nullptr);
    // With no logs at all there is one empty state for the screen and no groups. A single log is
    // enough to bring up both groups, as the last case shows.
    EXPECT_TRUE(kot.findChildren<KotCancelLogGroup*>().isEmpty());

    PurchaseReturnLogScreen purchases({}, range);
    EXPECT_EQ(purchases.heading(), "0 supplier return records | Qty 0");
    EXPECT_NE(purchases.findChild<InlineEmptyState*>("purchaseReturnLogEmpty"), nullptr);

    // Only not-generated logs: the first group is empty, the second lists them.
    KotCancelLogScreen pending({kotLog("2026-03-05T12:00:00.000", 0, 2)}, range);
    const QList<KotCancelLogGroup*> groups = pending.findChildren<KotCancelLogGroup*>();
    // Stops the test here if the count is wrong, since both groups are indexed below.
    ASSERT_EQ(groups.size(), 2);
    auto* firstEmpty = groups[0]->findChild<InlineEmptyState*>("kotCancelGroupEmpty");
    ASSERT_NE(firstEmpty, nullptr);
    EXPECT_EQ(firstEmpty->title(), "No generated KOT cancellations");
    EXPECT_EQ(groups[1]->findChildren<QFrame*>("kotCancelTile").size(), 1);
}

// Clicks a tile on three screens. The swap and sales return screens hand the record to a callback,
// while the purchase return screen opens a dialog itself.
TEST(LogsPage, TilesOpenTheirDetails)
{
    std::vector<std::int64_t> openedBills;
    std::vector<std::string> openedReturns;
    const QString range = QStringLiteral("05 Mar 2026 active date");
    const auto bill = swappedBill(3, "2026-03-04T11:00:00.000", {"2026-03-05T12:00:00.000"});
    // An entry pairs a bill with one of its swap logs, and the callback receives the bill of the
    // clicked entry.
    BillSwapLogScreen swaps({{bill, bill->paymentSwapLogs[0]}}, range,
                            [&](QWidget*, const BillingRecordPtr<BillingBill>& b) { openedBills.push_back(b->billNumber); });
    swaps.show();
    click(swaps.findChild<QFrame*>("billSwapLogTile"));
    EXPECT_EQ(openedBills, std::vector<std::int64_t>{3});

    const auto salesReturnRecord = salesReturn("2026-03-05T10:00:00.000", 10, {returnLine("Tea", 1)});
    // The first callback supplies the refund text that ends the detail line, and the second is
    // told which return was clicked.
    SalesReturnLogScreen returns({salesReturnRecord}, range,
                                 {[](const BillingSalesReturn&) { return std::string("Cash refund"); },
                                  [&](QWidget*, const BillingRecordPtr<BillingSalesReturn>& r) {
                                      openedReturns.push_back(r->id);
                                  }});
    returns.show();
    EXPECT_EQ(labelText(&returns, "salesReturnDetail"), "05 Mar 2026 10:00 | Return 1 lines | Qty 1 | Cash refund");
    click(returns.findChild<QFrame*>("salesReturnLogTile"));
    EXPECT_EQ(openedReturns, std::vector<std::string>{salesReturnRecord->id});

    // The invoice number is empty, so the title is just the supplier and "return". The note has
    // spaces around it, which the screen trims.
    PurchaseReturnLogScreen purchases(
        {purchaseReturn("pr1", "2026-03-05T09:00:00.000", "upi", {returnLine("Rice", 3, 40)}, "", " late ")}, range);
    purchases.show();
    QString shownTotal;
    QStringList shownSettlements;
    // Set up before the click that opens the dialog. The texts are copied out because the handler
    // closes the dialog before the checks run.
    pelmar_test::whenShown("purchaseReturnDetailsDialog", [&](QWidget* dialog) {
        shownTotal = labelText(dialog, "purchaseReturnTotal");
        shownSettlements = allTexts(dialog, "purchaseReturnSettlement");
        dialog->findChild<QPushButton*>("purchaseReturnCloseButton")->click();
    });
    click(purchases.findChild<QFrame*>("purchaseReturnLogTile"));
    // The total is worked out from the line, 3 x 40 = 120, and the refund mode "upi" puts it all
    // in a single settlement line.
    EXPECT_EQ(shownTotal, "Return: Rs 120.00");
    EXPECT_EQ(shownSettlements, QStringList{"UPI refund: Rs 120.00"});
    EXPECT_EQ(labelText(&purchases, "purchaseReturnTitle"), "Ravi Traders return");
    EXPECT_EQ(labelText(&purchases, "purchaseReturnNote"), "Note: late");
}

// The key goes where a cashier's would: to the control that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focused = QApplication::focusWidget();
    // Without focus there is nowhere to send the key. The ASSERT ends this function alone, so
    // tests check the focus or the result after pressing.
    ASSERT_NE(focused, nullptr) << "nothing has the focus";
    QTest::keyClick(focused, key, modifiers);
}

// Qt gives a widget keyboard focus when its window is active, so this runs before a test sets or
// reads the focus.
void inFront(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, pelmar_test::kHangLimitMs));
}

// Covers the keyboard path over the cards: Tab in, arrows and End between cards, Enter or Space to
// open, Shift+Tab out.
TEST(LogsPage, TheKeysReachTheCardsAsOneListAndOpenTheCurrentLog)
{
    Page page;
    page.inputs.records = sampleRecords();
    LogsSection& section = page.open();
    inFront(&section);
    section.findChild<QPushButton*>("dateFilterToButton")->setFocus(Qt::TabFocusReason);

    // One Tab from the date filter reaches the first card; Down moves along.
    press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "billSwapLogCard");
    // Two steps down from the swap card pass the sales return card and end on the purchase return
    // card.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "purchaseReturnLogCard");

    // Enter and Space each open that card's log, once.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Comparing the size before and after catches a key that opens the log twice. The test's
        // openScreen stores the screen without showing it, so the focus stays on the card for the
        // second key.
        const std::size_t before = page.opened.size();
        press(key);
        ASSERT_EQ(page.opened.size(), before + 1) << key;
        EXPECT_EQ(labelText(page.opened.back().get(), "logScreenTitle"), "Purchase Return Log (1)");
    }

    // The page built again (a save, a new business date) keeps the card.
    section.setInputs(page.inputs);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "purchaseReturnLogCard");
    press(Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "gtcLogCard");
    // The six cards cost one Tab: Shift+Tab goes straight back to the filter.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "dateFilterToButton");
}

// The same keyboard rules inside a log screen, with the back button as the stop before the
// entries.
TEST(LogsPage, TheKeysMoveAlongALogsEntriesAndOpenTheCurrentOne)
{
    std::vector<std::string> opened;
    const auto first = salesReturn("2026-03-05T11:00:00.000", 40, {returnLine("मसाला चाय", 2, 20)});
    const auto second = salesReturn("2026-03-05T10:00:00.000", 640,
                                    {returnLine(std::string(80, 'W') + " Premium Basmati Rice", 1, 640)});
    // The refund text callback is left empty here, so the screen has to manage without one. The
    // other callback collects the ids, which differ because they are built from the dates.
    SalesReturnLogScreen screen({first, second}, QStringLiteral("05 Mar 2026 active date"),
                                {{}, [&](QWidget*, const BillingRecordPtr<BillingSalesReturn>& r) {
                                     opened.push_back(r->id);
                                 }});
    screen.resize(1024, 768);
    screen.show();
    inFront(&screen);
    screen.findChild<QWidget*>("logScreenBackButton")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    auto tiles = screen.findChildren<QFrame*>("salesReturnLogTile");
    // Checked before the tiles are indexed. The first tile is the 11:00 return and the second the
    // 10:00 one, in the order they were passed in.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), tiles[0]);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), tiles[1]);
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    // Two presses on the second tile give its id twice, one opening per key and none for the first
    // tile.
    EXPECT_EQ(opened, (std::vector<std::string>{second->id, second->id}));
    // Down at the end stays on the last entry, and the list is one Tab stop.
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), tiles[1]);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "logScreenBackButton");
}

// In guide mode a card click and a date pick both lead to an explanation, and neither opens a
// screen or changes the filter.
TEST(LogsPage, GuideModeExplainsInsteadOfActing)
{
    Page page;
    page.inputs.guideMode = true;
    // A date is ready to be picked, so an unchanged filter cannot be put down to an empty pick.
    page.nextPick = day(2, 0);
    LogsSection& section = page.open();
    // Null is a sure sign here because this Page has not opened a screen before.
    EXPECT_EQ(page.openCard("purchaseReturnLogCard"), nullptr);
    section.pickFromDate();
    EXPECT_FALSE(section.filter().isFiltered());
    ASSERT_EQ(page.guides.size(), 2u);
    EXPECT_EQ(page.guides[0].title, "Purchase Return Log");
    EXPECT_EQ(page.guides[1].title, "Logs Date Filter");
}

// Adds nothing to the fixture. It gives the dashboard tests a suite of their own, since GoogleTest
// does not allow TEST and TEST_F in one suite.
class LogsDashboardPage : public pelmar_test::DashboardFixture
{
};

// Follows a KOT cancel log from the seeded store through the dashboard to the section's lists and
// on to the opened screen.
TEST_F(LogsDashboardPage, PageFiveListsTheStoreOfTheBusinessDate)
{
    const BillingDateTime today = BillingDateTime::now();
    BillingStoreSnapshot::Changes changes;
    // Copied out of the const record so that its time can be replaced. The dashboard works with
    // the current date here, and a log from the builder's fixed date would fall outside it.
    BillingKotCancelLog log = *kotLog("2026-03-05T12:00:00.000", 1, 0);
    log.time = today;
    changes.kotCancelLogs = makeRecordList<BillingKotCancelLog>({std::make_shared<const BillingKotCancelLog>(log)});
    // The store is filled before open(), so the dashboard starts with the record in place.
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(5);
    pelmar_test::settle();
    auto* page = screen.findChild<DashboardLogsPage*>("dashboardPage5");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->section()->lists().kotCancelLogs.size(), 1u);
    click(page->section()->findChild<QFrame*>("kotCancelLogCard"));
    // The dashboard opens the log as a window of its own, so it is looked up among the visible top
    // level windows and not among the page's children.
    QWidget* shown = pelmar_test::visibleTopLevel("kotCancelLogScreen");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(labelText(shown, "logScreenTitle"), "Kitchen KOT Cancel Log (1)");
    shown->close();
}

TEST_F(LogsDashboardPage, ASwapTileShowsTheBillAsSavedNotAsTheBillsPageSeesItToday)
{
    // Credit bill #43 of slot 4, Rs 100 of Rs 900 paid, then Rs 80 of it
    // returned against the due; slot 4 has since been named "Garden".
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    // The builder has no arguments for slot or part payment, so the record goes back to JSON, is
    // changed there and is parsed again below.
    BillingJson bill = swappedBill(43, now, {now}, 900)->toJson();
    bill["slotNumber"] = 4;
    bill["cashPaid"] = 100;
    BillingJson returned = salesReturn(now, 80, {returnLine("Tea", 4, 20)})->toJson();
    // The builder ties returns to bill 7. Both the id and the number are changed so that this one
    // belongs to bill 43.
    returned["originalBillId"] = "b43";
    returned["originalBillNumber"] = 43;
    returned["refundMode"] = "credit_adjustment";
    returned["cashRefund"] = 0;
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>({record<BillingBill>(bill)});
    changes.salesReturns = makeRecordList<BillingSalesReturn>({record<BillingSalesReturn>(returned)});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    // The slot name and preset are stored before the dashboard opens, so the renamed slot is
    // already in effect when the tile is clicked.
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingSlotNames", R"({"4":"Garden"})"));
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingBusinessPreset", "restaurant"));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(5);
    pelmar_test::settle();
    auto* page = screen.findChild<DashboardLogsPage*>("dashboardPage5");
    ASSERT_NE(page, nullptr);

    click(page->section()->findChild<QFrame*>("billSwapLogCard"));
    QWidget* logScreen = pelmar_test::visibleTopLevel("billSwapLogScreen");
    ASSERT_NE(logScreen, nullptr);
    QString title;
    QString slot;
    QStringList payment;
    // The three strings outlive the dialog, which is closed by reject() as soon as they are read.
    pelmar_test::whenShown("billDetailsDialog", [&](QWidget* dialog) {
        title = labelText(dialog, "billDetailsDialogTitle");
        slot = labelText(dialog, "billDetailsSlot");
        payment = allTexts(dialog, "billDetailsPaymentLine");
        static_cast<QDialog*>(dialog)->reject();
    });
    click(logScreen->findChild<QFrame*>("billSwapLogTile"));
    logScreen->close();
    // The name stays "Bill 4" although slot 4 is now "Garden". The due is 900 - 100 = 800; taking
    // off the returned 80 as well would give 720.
    EXPECT_EQ(title.toStdString(), "Bill #43 - Bill 4");
    EXPECT_EQ(slot.toStdString(), "Slot: Bill 4 (4)");
    EXPECT_EQ(payment.join(" | ").toStdString(),
              "Status: Credit / Unpaid | Payment: Part Paid Cash | Cash paid: Rs 100.00 | Due: Rs 800.00");
}

// Runs when the environment variable names a folder, and is skipped otherwise. The folder has to
// exist, because saving a pixmap does not create it and the save check would fail.
TEST(LogsPage, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    Page page;
    page.inputs.records = sampleRecords();
    LogsSection& section = page.open();
    section.resize(1000, 900);
    // Lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(section.grab().save(folder + QStringLiteral("/logs_page.png")));
    // The four logs that have sample records. The product and GTC screens would be empty.
    const char* cards[] = {"billSwapLogCard", "salesReturnLogCard", "purchaseReturnLogCard", "kotCancelLogCard"};
    for (const char* card : cards) {
        QWidget* screen = page.openCard(card);
        ASSERT_NE(screen, nullptr);
        screen->resize(1000, 800);
        // Page keeps opened screens without showing them, so that is done here before the grab.
        screen->show();
        QTest::qWait(100);
        EXPECT_TRUE(screen->grab().save(folder + QStringLiteral("/%1.png").arg(QString::fromLatin1(card))));
    }
    // returnLine() sets no tax fields, so they are added by hand. The picture then has a taxed
    // line next to a plain one.
    BillingJson taxed = returnLine("Oil", 2, 100);
    taxed["taxIncluded"] = false;
    taxed["taxAmount"] = 10;
    PurchaseReturnDetailsDialog details(
        *purchaseReturn("abcdefghijk", "2026-03-05T09:15:00.000", "credit_adjustment", {taxed, returnLine("Salt", 1, 20)},
                        "", "damaged packs"));
    details.show();
    QTest::qWait(100);
    EXPECT_TRUE(details.grab().save(folder + QStringLiteral("/purchase_return_details.png")));
}

// The seeded return belongs to bill 7, but the store holds bill 12 alone. Its details dialog has
// to open even when the original bill is not there.
TEST_F(LogsDashboardPage, SwapAndReturnTilesOpenTheBillsPagesDetails)
{
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>({swappedBill(12, now, {now})});
    changes.salesReturns = makeRecordList<BillingSalesReturn>({salesReturn(now, 40, {returnLine("Tea", 2, 20)})});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(5);
    pelmar_test::settle();
    auto* page = screen.findChild<DashboardLogsPage*>("dashboardPage5");
    ASSERT_NE(page, nullptr);

    // Opens the card's screen, clicks its first tile and answers whether the
    // details dialog showed; the screen is handed to `inspect` first.
    const auto tileOpens = [&](const char* card, const char* screenName, const char* tile, const char* dialogName,
                               const std::function<void(QWidget*)>& inspect) {
        click(page->section()->findChild<QFrame*>(card));
        QWidget* logScreen = pelmar_test::visibleTopLevel(QString::fromLatin1(screenName));
        // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded
        // and the function returns by hand before the null pointer is used.
        EXPECT_NE(logScreen, nullptr) << screenName;
        if (!logScreen)
            return false;
        if (inspect)
            inspect(logScreen);
        // Stays false unless the handler has run by the time the click returns. The handler closes
        // the dialog so that it does not stay open over the log screen.
        bool shown = false;
        pelmar_test::whenShown(QString::fromLatin1(dialogName), [&](QWidget* dialog) {
            shown = true;
            static_cast<QDialog*>(dialog)->reject();
        });
        click(logScreen->findChild<QFrame*>(tile));
        logScreen->close();
        return shown;
    };
    EXPECT_TRUE(tileOpens("billSwapLogCard", "billSwapLogScreen", "billSwapLogTile", "billDetailsDialog", {}));
    EXPECT_TRUE(tileOpens("salesReturnLogCard", "salesReturnLogScreen", "salesReturnLogTile", "salesReturnDetailsDialog",
                          [](QWidget* logScreen) {
                              // Compares just the end of the line, since it starts with the
                              // current time. The refund text comes from the dashboard here and
                              // not from a callback of the test.
                              EXPECT_TRUE(labelText(logScreen, "salesReturnDetail")
                                              .endsWith(" | Return 1 lines | Qty 2 | Cash refund"));
                          }));
}

} // namespace logs_page_test
