/*
 * Drives the bills page as a user would, through clicks, picked dates, typed searches and keys,
 * and checks the rows, chips, dialogs and snack bars that follow. The fixture seeds a store, opens
 * the dashboard and switches to the page; tests that change a bill then read the store back from
 * its file. Dialogs are answered by handlers that must be registered before the click or key that
 * opens them. Records are dated relative to today and yesterday, and many expectations rest on
 * their newest-first order, so row 0 and row 1 mean particular bills.
 */
#include "components/share_sheet.h"
#include "components/theme/app_theme.h"
#include "components/key_group.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/bills_section.h"
#include "screens/billing_dashboard/bills/collection_history_bill_tile.h"
#include "screens/billing_dashboard/bills/sales_return_history_tile.h"
#include "screens/billing_dashboard/bills/saved_bill_history_tile.h"
#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/bills/bills_test_days.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/held_key.h"
#include "support/keyboard_driver.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace bills_page_test {

using namespace billing_bills;
using pelmar_test::clickButton;
using pelmar_test::whenShown;

namespace {

using bills_test::today;
using bills_test::yesterday;

// The product id is derived from the name, "p-Coffee" for "Coffee", so a test can seed a product
// that belongs to the line. It is built before the name is moved away.
BillingBillItem line(std::string name, double quantity, double rate)
{
    BillingBillItem item;
    item.productId = "p-" + name;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = rate;
    // The logged change is a whole number, so the cast drops any fraction of the quantity.
    item.quantityChanges = {{static_cast<std::int64_t>(quantity), "manual"}};
    return item;
}

// Subtotal and total are worked out from the lines, while cash and UPI are taken as given. A
// "paid" bill gets the time of payment; with any other status it is put on the account of the
// borrower "meena", the party that seededStore() defines.
BillingRecordPtr<BillingBill> bill(std::int64_t number, BillingDateTime createdAt, std::string status,
                                   std::vector<BillingBillItem> items, double cash, double upi, std::int64_t slot = 1)
{
    BillingBill b;
    b.id = "bill-" + std::to_string(number);
    b.billNumber = number;
    b.slotNumber = slot;
    b.createdAt = createdAt;
    // Has to run before the lines are moved into the bill just below.
    for (const BillingBillItem& item : items)
        b.subtotal += item.quantity * item.rate;
    b.items = std::move(items);
    b.total = b.subtotal;
    b.status = std::move(status);
    b.cashPaid = cash;
    b.upiPaid = upi;
    if (b.status == "paid")
        b.paidAt = createdAt;
    else {
        b.partyId = "meena";
        b.partyName = "Meena";
    }
    return std::make_shared<const BillingBill>(b);
}

// Today holds bill 3 (500 on credit), bill 2 (150 in cash) and a collection, which makes 3
// entries. Yesterday holds a return, bill 1, a collection and a transfer, which makes 4. The tests
// count on these numbers and on the hours, which fix the order of the rows.
BillingStoreSnapshot seededStore()
{
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList<BillingParty>(
        {std::make_shared<const BillingParty>(BillingParty{"meena", "Meena", "98450", "borrower"})});
    // Newest first. Tests reach into the stored list by position: 0 is bill 3 and 1 is bill 2.
    changes.bills = makeRecordList<BillingBill>({
        bill(3, today(11), "unpaid", {line("Masala Tea", 2, 100), line("Cake", 1, 300)}, 0, 0, 4),
        bill(2, today(10), "paid", {line("Coffee", 1, 150)}, 150, 0),
        bill(1, yesterday(10), "paid", {line("Samosa", 4, 25)}, 100, 0),
    });
    BillingSalesReturn back;
    back.id = "ret-1";
    // The return is dated yesterday although its bill is of today. That lets a range hold the bill
    // without its return, so the credit chip (500) and the due on the row (400) can be told apart.
    back.date = yesterday(15);
    back.originalBillId = "bill-3";
    back.originalBillNumber = 3;
    BillingSalesReturnItem returned;
    returned.productId = "p-Masala Tea";
    returned.productName = "Masala Tea";
    returned.quantity = 1;
    returned.rate = 100;
    back.items = {returned};
    back.subtotal = 100;
    back.total = 100;
    // Set against the debt rather than paid out, which is why it lowers what bill 3 owes by 100.
    back.refundMode = "credit_adjustment";
    changes.salesReturns = makeRecordList<BillingSalesReturn>({std::make_shared<const BillingSalesReturn>(back)});
    BillingCollection collected;
    collected.id = "1741770300123456";
    collected.date = today(9);
    collected.borrowerId = "meena";
    collected.borrowerName = "Meena";
    collected.amount = 50;
    // Same borrower and amount as today's, so only the id and the date have to change. Together
    // the two make the 100 expected for both days.
    BillingCollection older = collected;
    older.id = "col-2";
    older.date = yesterday(9);
    changes.collections = makeRecordList<BillingCollection>(
        {std::make_shared<const BillingCollection>(collected), std::make_shared<const BillingCollection>(older)});
    BillingGtcTransfer moved;
    moved.id = "gtc-1";
    moved.date = yesterday(8);
    moved.items = {BillingGtcItem{"rice", "Rice", "kg", 2.5}};
    changes.gtcTransfers = makeRecordList<BillingGtcTransfer>({std::make_shared<const BillingGtcTransfer>(moved)});
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// A bill of the screenshot day: slot from its number, "Meena Stores" on credit.
BillingRecordPtr<BillingBill> shotBill(std::int64_t number, BillingDateTime at, std::string status,
                                       std::vector<BillingBillItem> items, double cash, double upi, double tip = 0,
                                       double discount = 0)
{
    // The slot runs from 1 to 6: bill 108 gives 108 % 6 + 1 = 1 and bill 107 gives 6. The shared
    // record is const, so a copy is changed.
    BillingBill b = *bill(number, at, std::move(status), std::move(items), cash, upi, number % 6 + 1);
    b.discountAmount = discount;
    // The subtotal was summed from the lines by bill(), so the discount can be taken off here: 350
    // - 10 = 340 for bill 105.
    b.total = b.subtotal - discount;
    b.waiterTip = tip;
    if (b.status == "unpaid")
        b.partyName = "Meena Stores";
    return std::make_shared<const BillingBill>(b);
}

// Helpers shared by the page tests: one way in, one way to pick a day through the real dialog, and
// two that reduce the page to plain lists that compare easily.
class BillsPageTest : public pelmar_test::DashboardFixture
{
protected:
    // The store is seeded before the screen opens, and the section is looked up only after its
    // tab, index 1, is selected. The default store is seededStore(); pass another to add a closed
    // day, products or drafts.
    BillsSection& openBills(const BillingStoreSnapshot& store = seededStore())
    {
        seed(store);
        BillingDashboardScreen& screen = open();
        screen.selectBottomIndex(1);
        auto* section = screen.findChild<BillsSection*>("billsSection");
        EXPECT_NE(section, nullptr);
        return *section;
    }

    static void pickDay(QPushButton* button, const BillingDateTime& day)
    {
        // Registered before the click below, which is what opens the dialog. The day is captured
        // by value, so the handler does not depend on the caller's variable.
        whenShown("billingDatePickerDialog", [day](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>("billingDateCalendar")
                ->setSelectedDate(QDate(day.year(), day.month(), day.day()));
            clickButton(dialog, "billingDatePickerOkButton");
        });
        button->click();
    }

    // Names the rows by kind, top to bottom. It reads the row widgets that exist, which on a long
    // day are fewer than historyEntries().
    static std::vector<std::string> rowKinds(const BillsSection& section)
    {
        std::vector<std::string> kinds;
        for (QWidget* row : section.historyRows())
            kinds.push_back(row->objectName().toStdString());
        return kinds;
    }

    static QStringList chips(const BillsSection& section) { return section.filterCard()->chips(); }
};

TEST_F(BillsPageTest, DateRangeFiltersEveryKindOfRecord)
{
    BillsSection& section = openBills();
    using Kinds = std::vector<std::string>;
    // Today's bill 3 at 11:00, bill 2 at 10:00 and the collection at 9:00. Nothing of yesterday
    // may show while no date is picked.
    EXPECT_EQ(rowKinds(section),
              (Kinds{"savedBillHistoryTile", "savedBillHistoryTile", "collectionHistoryBillTile"}));
    EXPECT_TRUE(section.filterCard()->title().endsWith(" active date"));
    EXPECT_FALSE(section.filterCard()->clearButton()->isVisible());
    EXPECT_EQ(chips(section).first(), "2 bills");

    // Only From: that single day.
    pickDay(section.filterCard()->fromButton(), yesterday(0));
    // Yesterday from late to early: the return at 15:00, bill 1 at 10:00, the collection at 9:00,
    // the transfer at 8:00. Today's rows are gone, since From alone means a single day.
    EXPECT_EQ(rowKinds(section), (Kinds{"salesReturnHistoryTile", "savedBillHistoryTile", "collectionHistoryBillTile",
                                        "gtcHistoryBillTile"}));
    EXPECT_TRUE(section.filterCard()->clearButton()->isVisible());
    EXPECT_EQ(chips(section).first(), "1 bills");
    EXPECT_TRUE(chips(section).contains("1 GTC | Qty 2.50"));
    EXPECT_TRUE(chips(section).contains("Returns Rs 100.00 (1)"));

    // To after it: both days, newest first.
    pickDay(section.filterCard()->toButton(), today(0));
    // 3 entries of today and 4 of yesterday. The front is bill 3 and the back is the transfer of
    // yesterday at 8:00.
    EXPECT_EQ(section.historyEntries().size(), 7u);
    EXPECT_EQ(rowKinds(section).front(), "savedBillHistoryTile");
    EXPECT_EQ(rowKinds(section).back(), "gtcHistoryBillTile");
    EXPECT_EQ(chips(section).first(), "3 bills");
    EXPECT_TRUE(chips(section).contains("Collections Rs 100.00 (2)"));
    // 500 on credit, 100 of it returned in the range.
    EXPECT_TRUE(chips(section).contains("Credit Rs 400.00"));

    // Drops both dates at once, which brings back the active day and its 3 entries.
    section.filterCard()->clearButton()->click();
    EXPECT_EQ(section.historyEntries().size(), 3u);
    // Without the return in range the credit bill counts whole; its row
    // shows what it owes after every return.
    EXPECT_TRUE(chips(section).contains("Credit Rs 500.00"));
    auto* credit = static_cast<SavedBillHistoryTile*>(section.historyRows()[0]);
    EXPECT_EQ(credit->bill().billNumber, 3);
    // 500 less the return of 100, although that return is not in the listed range.
    EXPECT_EQ(credit->due(), 400);
}

TEST_F(BillsPageTest, SearchFindsBillsByNumberSlotNameAndItem)
{
    BillsSection& section = openBills();
    QLineEdit* search = section.searchField();
    auto* clear = section.findChild<QToolButton*>("billsSearchClearButton");
    // The date filter stays in force while searching: "samosa" is on yesterday's bill and finds
    // nothing. "bill4" finds bill 3 through its slot 4, not through a bill number, and " MASALA "
    // shows that blanks and case are ignored.
    const struct
    {
        const char* query;
        std::vector<std::int64_t> bills;
    } cases[] = {
        {"2", {2}},
        {"bill4", {3}},
        {" MASALA ", {3}},
        {"coffee", {2}},
        {"samosa", {}},
    };
    for (const auto& c : cases) {
        search->setText(QString::fromLatin1(c.query));
        std::vector<std::int64_t> found;
        for (const BillingHistoryEntry& entry : section.historyEntries()) {
            // A search lists bills alone, so an entry of another kind ends the test here, before
            // its missing bill is read.
            ASSERT_TRUE(entry.bill) << c.query;
            found.push_back(entry.bill->billNumber);
        }
        EXPECT_EQ(found, c.bills) << c.query;
        EXPECT_TRUE(clear->isVisible()) << c.query;
        EXPECT_EQ(chips(section).first(), QStringLiteral("%1 bills").arg(c.bills.size())) << c.query;
        EXPECT_EQ(chips(section).at(1), "0 GTC | Qty 0") << c.query;
    }
    // Relies on the last query of the table having found nothing. Keep a case without results at
    // the end when adding others.
    auto* empty = section.findChild<billing_dashboard_screen::InlineEmptyState*>("billsEmptyList");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No saved bills match this search");

    // Blanks keep every kind of record but still offer to clear.
    search->setText("   ");
    EXPECT_EQ(section.historyEntries().size(), 3u);
    EXPECT_TRUE(clear->isVisible());
    clear->click();
    EXPECT_EQ(search->text(), "");
    EXPECT_FALSE(clear->isVisible());
}

TEST_F(BillsPageTest, CountsAndTotalsFollowTheListedRows)
{
    BillsSection& section = openBills();
    // Gross is 500 + 150 = 650. The credit bill counts at its full 500, as the return against it
    // lies outside the day. There are no Tips or Returns chips, so Collections comes last.
    EXPECT_EQ(chips(section),
              (QStringList{"2 bills", "0 GTC | Qty 0", "Gross Rs 650.00", "Discount Rs 0.00 (0)", "Net Rs 650.00",
                           "Paid Rs 150.00", "Credit Rs 500.00", "Cash Rs 150.00", "Online Rs 0.00",
                           "Collections Rs 50.00 (1)"}));
    auto* paid = section.findChild<QWidget*>("billsFlowPaid");
    ASSERT_NE(paid, nullptr);
    // Read from the tool tip, which carries the complete value, rather than from the text drawn in
    // the label.
    EXPECT_EQ(paid->findChild<QLabel*>("billsFlowValue")->toolTip(), "Rs 150");
    // The returns box is absent, not empty, on a day without returns.
    EXPECT_EQ(section.findChild<QWidget*>("billsFlowReturns"), nullptr);

    // The search also takes the collection out of the figures, not just out of the rows: its chip
    // drops from 50 to 0.
    section.searchField()->setText("coffee");
    EXPECT_EQ(chips(section).mid(0, 2), (QStringList{"1 bills", "0 GTC | Qty 0"}));
    EXPECT_EQ(chips(section).last(), "Collections Rs 0.00 (0)");
}

TEST_F(BillsPageTest, DetailsShowTheLinesAndWhatIsDueAfterReturns)
{
    BillsSection& section = openBills();
    auto* credit = static_cast<SavedBillHistoryTile*>(section.historyRows()[0]);
    QStringList lines;
    QStringList payment;
    QString title;
    // The texts are gathered while the dialog is open and checked once it has closed. The handler
    // presses Close last, so that openDetails() can return.
    whenShown("billDetailsDialog", [&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>("billDetailsLineName"))
            lines << label->text();
        for (QLabel* label : dialog->findChildren<QLabel*>("billDetailsPaymentLine"))
            payment << label->text();
        clickButton(dialog, "billDetailsCloseButton");
    });
    credit->openDetails();
    EXPECT_EQ(title, "Bill #3 - Bill4");
    EXPECT_EQ(lines, (QStringList{"Masala Tea x 2", "Cake x 1"}));
    EXPECT_EQ(payment, (QStringList{"Status: Credit / Unpaid", "Borrower: Meena", "Payment: Credit / Unpaid"}));

    // The row names the due after the return made against it.
    auto* subtitle = credit->findChild<QLabel*>("savedBillSubtitle");
    EXPECT_TRUE(subtitle->toolTip().endsWith("| Meena | Due Rs 400.00")) << subtitle->toolTip().toStdString();

    QString shared;
    QString subject;
    // Takes the place of the real sharing for this test. It writes into local variables, so it is
    // taken away again below before they go out of scope.
    setShareTextHandler([&](const QString& text, const QString& s) {
        shared = text;
        subject = s;
    });
    // Sharing leaves the dialog open, so the handler has to close it as well.
    whenShown("billDetailsDialog", [](QWidget* dialog) {
        clickButton(dialog, "billDetailsShareButton");
        clickButton(dialog, "billDetailsCloseButton");
    });
    credit->openDetails();
    setShareTextHandler({});
    EXPECT_EQ(subject, "Bill #3");
    EXPECT_TRUE(shared.startsWith("PELMAR Bill #3\n"));
    EXPECT_TRUE(shared.endsWith("Total: Rs 500\nBalance due: Rs 500"));
}

TEST_F(BillsPageTest, ReturnDetailsListTheReturnedQuantities)
{
    BillsSection& section = openBills();
    // The return is of yesterday, so that day is picked first. At 15:00 it is the newest entry and
    // stands in row 0.
    pickDay(section.filterCard()->fromButton(), yesterday(0));
    // A checked cast, as the kind of row depends on the order: another kind gives null and stops
    // the test.
    auto* returned = qobject_cast<SalesReturnHistoryTile*>(section.historyRows()[0]);
    ASSERT_NE(returned, nullptr);
    // The row shows the amount as money going out, with a minus, while the details below give the
    // plain 100.00.
    EXPECT_EQ(returned->findChild<QLabel*>("salesReturnAmount")->text(), "-Rs 100.00");
    EXPECT_EQ(returned->findChild<QLabel*>("salesReturnSummary")->toolTip(), "Return: Masala Tea 1");
    QStringList lines;
    QStringList amounts;
    QString value;
    whenShown("salesReturnDetailsDialog", [&](QWidget* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>("salesReturnDetailsLineName"))
            lines << label->text();
        for (QLabel* label : dialog->findChildren<QLabel*>("salesReturnDetailsLineAmount"))
            amounts << label->text();
        value = dialog->findChild<QLabel*>("salesReturnDetailsValue")->text();
        clickButton(dialog, "salesReturnDetailsCloseButton");
    });
    returned->openDetails();
    EXPECT_EQ(lines, QStringList{"Masala Tea x 1"});
    EXPECT_EQ(amounts, QStringList{"Rs 100.00"});
    EXPECT_EQ(value, "Refund: Rs 100.00");
}

TEST_F(BillsPageTest, SwapOfCashToUpiStoresTheBillWithOneSwapLog)
{
    BillsSection& section = openBills();
    // Row 1 is bill 2 at 10:00, paid with 150 in cash. The number is asserted first, so a change
    // of the order is not mistaken for a fault in the swap.
    auto* paid = static_cast<SavedBillHistoryTile*>(section.historyRows()[1]);
    ASSERT_EQ(paid->bill().billNumber, 2);
    QString confirmation;
    // The handlers are nested in the order of the dialogs: choosing UPI opens the confirmation, so
    // the answer to that one is registered inside the first handler, before the click.
    whenShown("paymentSwapChoiceDialog", [&](QWidget* dialog) {
        whenShown("paymentSwapConfirmDialog", [&](QWidget* confirm) {
            confirmation = confirm->findChild<QLabel*>("paymentSwapConfirmText")->text();
            clickButton(confirm, "paymentSwapConfirmButton");
        });
        clickButton(dialog, "paymentSwapUpiButton");
    });
    paid->findChild<QToolButton*>("savedBillSwapButton")->click();
    EXPECT_EQ(confirmation, "Change Bill #2 from Cash to UPI?\n\nA swap log will be saved on this bill.");
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(screen_.get()) == "Bill #2 payment swapped."; }));

    // The bill is checked as it was written to the file, after waitIdle(), not as the screen holds
    // it in memory.
    const BillingStoreSnapshot stored = reloadFromFile();
    const BillingBill& swapped = *(*stored.bills)[1];
    EXPECT_EQ(swapped.billNumber, 2);
    EXPECT_EQ(swapped.status, "paid");
    EXPECT_EQ(swapped.cashPaid, 0);
    EXPECT_EQ(swapped.upiPaid, 150);
    ASSERT_EQ(swapped.paymentSwapLogs.size(), 1u);
    // The whole 150 moves from cash to UPI, and the log keeps the old and the new split. Bill 3
    // beside it must have no log.
    EXPECT_EQ(swapped.paymentSwapLogs[0].oldCashPaid, 150);
    EXPECT_EQ(swapped.paymentSwapLogs[0].newUpiPaid, 150);
    EXPECT_EQ((*stored.bills)[0]->paymentSwapLogs.size(), 0u);
}

TEST_F(BillsPageTest, SwapIsRefusedOnAClosedDay)
{
    // Closing the business date of today, with the time cut off, locks bill 2, which was made at
    // 10:00 that day.
    BillingDayClose close;
    close.id = "close-1";
    close.businessDate = billing_dashboard_screen::dateOnly(today(0));
    BillingStoreSnapshot::Changes changes;
    changes.dayCloses = makeRecordList<BillingDayClose>({std::make_shared<const BillingDayClose>(close)});
    // Only the day closes are replaced. The bills of the seeded store remain, so row 1 is still
    // bill 2.
    BillsSection& section = openBills(seededStore().copyWith(changes));
    auto* paid = static_cast<SavedBillHistoryTile*>(section.historyRows()[1]);
    // The choice and the confirmation are both answered as for an accepted swap, so it is the
    // closed day that stops it.
    whenShown("paymentSwapChoiceDialog", [&](QWidget* dialog) {
        whenShown("paymentSwapConfirmDialog",
                  [](QWidget* confirm) { clickButton(confirm, "paymentSwapConfirmButton"); });
        clickButton(dialog, "paymentSwapUpiButton");
    });
    paid->findChild<QToolButton*>("savedBillSwapButton")->click();
    waitIdle();
    EXPECT_TRUE(currentSnackBarText(screen_.get()).endsWith("is locked. Turn on Admin Control to unlock corrections."))
        << currentSnackBarText(screen_.get()).toStdString();

    // Neither the payment nor the log may have reached the file.
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ((*stored.bills)[1]->cashPaid, 150);
    EXPECT_TRUE((*stored.bills)[1]->paymentSwapLogs.empty());
}

TEST_F(BillsPageTest, SwapToTheSamePaymentChangesNothing)
{
    BillsSection& section = openBills();
    auto* paid = static_cast<SavedBillHistoryTile*>(section.historyRows()[1]);
    // Bill 2 is already in cash, so the swap ends at the choice. No handler waits for a
    // confirmation, because none is expected.
    whenShown("paymentSwapChoiceDialog", [](QWidget* dialog) { clickButton(dialog, "paymentSwapCashButton"); });
    paid->findChild<QToolButton*>("savedBillSwapButton")->click();
    // Checked right after the click, with no waiting, since nothing has to be stored first.
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Bill already has this payment type.");
    waitIdle();
    EXPECT_TRUE(reloadFromFile().bills->at(1)->paymentSwapLogs.empty());
}

TEST_F(BillsPageTest, AStoreWithOnlyDraftsShowsThem)
{
    // A store with no records other than one draft in slot 0, worth 2 x 50 = 100. The page then
    // shows its empty state with the open draft named in it.
    BillingDraft draft;
    draft.slotNumber = 0;
    draft.items = {line("Rice", 2, 50)};
    BillingStoreSnapshot::Changes changes;
    changes.drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>(draft)});
    BillsSection& section = openBills(BillingStoreSnapshot::empty().copyWith(changes));
    ASSERT_NE(section.findChild<QWidget*>("billsEmptyState"), nullptr);
    EXPECT_EQ(section.findChild<QLabel*>("billsActiveDraftsLine")->text(), "1 open slot | Rs 100");
    EXPECT_EQ(section.findChild<QLabel*>("billsActiveDraftLabel")->toolTip(), "Stock Transfer");
    // The button leads back to the first tab, index 0, where the draft can be finished.
    clickButton(&section, "billsFinishBillButton");
    EXPECT_EQ(screen_->bottomIndex(), 0);
}

TEST_F(BillsPageTest, TheDraftsCardListsSlotsByNumberWhileTheCounterKeepsTheirOpeningOrder)
{
    // Opened in the order 3, 8, 0; slot 5 is open but holds no line.
    std::vector<BillingRecordPtr<BillingDraft>> stored;
    // The amount follows from the slot: 10 for slot 0, 40 for slot 3, 90 for slot 8. That ties the
    // amounts to the labels by order, and the total to 10 + 40 + 90 = 140.
    for (const int slot : {3, 8, 5, 0}) {
        BillingDraft draft;
        draft.slotNumber = slot;
        if (slot != 5)
            draft.items = {line("Rice", 1, 10.0 * (slot + 1))};
        stored.push_back(std::make_shared<const BillingDraft>(draft));
    }
    BillingStoreSnapshot::Changes changes;
    changes.drafts = makeRecordList<BillingDraft>(std::move(stored));
    // The name has to be in the preferences before the page opens. Slot 8 has none and falls back
    // to "Bill 8".
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingSlotNames", R"({"3":"Terrace"})"));
    BillsSection& section = openBills(BillingStoreSnapshot::empty().copyWith(changes));

    QStringList labels;
    for (const QWidget* label : section.findChildren<QWidget*>("billsActiveDraftLabel"))
        labels << label->toolTip();
    // By slot number, 0, 3, 8, and not in the order of opening. Slot 5 is missing because it holds
    // no line.
    EXPECT_EQ(labels.join(" | ").toStdString(), "Stock Transfer | Terrace | Bill 8");
    QStringList amounts;
    for (const QLabel* amount : section.findChildren<QLabel*>("billsActiveDraftAmount"))
        amounts << amount->text();
    EXPECT_EQ(amounts.join(" | ").toStdString(), "Rs 10 | Rs 40 | Rs 90");
    EXPECT_EQ(section.findChild<QLabel*>("billsActiveDraftsLine")->text(), "3 open slots | Rs 140");

    std::vector<int> counterOrder;
    // The screen's own drafts keep the stored order 3, 8, 0. Sorting the card must not reorder
    // them.
    for (const auto& [slot, draft] : screen_->drafts())
        counterOrder.push_back(slot);
    EXPECT_EQ(counterOrder, (std::vector<int>{3, 8, 0}));
}

// Swaps Bill #2 to credit for a borrower typed into the picker.
static void swapToNewBorrower(SavedBillHistoryTile* paid)
{
    // Three dialogs follow one another: the payment choice, the borrower picker and the
    // confirmation. Each is opened by the last click in the one before, so its handler is
    // registered just ahead of that click. The click that starts the chain comes after all of
    // this.
    whenShown("paymentSwapChoiceDialog", [](QWidget* dialog) {
        whenShown("borrowerPickerDialog", [](QWidget* picker) {
            whenShown("paymentSwapConfirmDialog",
                      [](QWidget* confirm) { clickButton(confirm, "paymentSwapConfirmButton"); });
            pelmar_test::typeInto(picker, "borrowerPickerNameField", "Ravi");
            pelmar_test::typeInto(picker, "borrowerPickerPhoneField", "98765");
            clickButton(picker, "borrowerPickerSaveButton");
        });
        clickButton(dialog, "paymentSwapCreditButton");
    });
    paid->findChild<QToolButton*>("savedBillSwapButton")->click();
}

TEST_F(BillsPageTest, SwapToCreditStoresANewBorrowerWithTheBill)
{
    BillsSection& section = openBills();
    auto* paid = static_cast<SavedBillHistoryTile*>(section.historyRows()[1]);
    swapToNewBorrower(paid);
    // The message marks the end of a successful swap. The file is read only after waitIdle() as
    // well.
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(screen_.get()) == "Bill #2 payment swapped."; }));
    waitIdle();

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.parties->size(), 2u);
    // The new party goes in front of the seeded "Meena", so the first of the two is Ravi.
    const BillingParty& ravi = *stored.parties->front();
    EXPECT_EQ(ravi.name, "Ravi");
    EXPECT_EQ(ravi.type, "borrower");
    const BillingBill& swapped = *(*stored.bills)[1];
    // The bill turns from paid into credit: its cash drops to 0, it names the new party by id and
    // it loses its time of payment.
    EXPECT_EQ(swapped.status, "unpaid");
    EXPECT_EQ(swapped.cashPaid, 0);
    EXPECT_EQ(swapped.partyId, ravi.id);
    EXPECT_FALSE(swapped.paidAt.has_value());
}

TEST_F(BillsPageTest, ARefusedSwapStoresNoBorrower)
{
    // The bill's day is closed and admin control is off: nothing unlocks it.
    BillingDayClose close;
    close.id = "close-1";
    close.businessDate = billing_dashboard_screen::dateOnly(today(0));
    BillingStoreSnapshot::Changes changes;
    changes.dayCloses = makeRecordList<BillingDayClose>({std::make_shared<const BillingDayClose>(close)});
    BillsSection& section = openBills(seededStore().copyWith(changes));
    swapToNewBorrower(static_cast<SavedBillHistoryTile*>(section.historyRows()[1]));
    waitIdle();
    EXPECT_TRUE(currentSnackBarText(screen_.get()).endsWith("is locked. Turn on Admin Control to unlock corrections."))
        << currentSnackBarText(screen_.get()).toStdString();
    // Looked at in memory and in the file: a refused swap must leave no borrower behind in either,
    // although a name and phone were entered before the refusal.
    EXPECT_EQ(screen_->store().parties->size(), 1u);
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ(stored.parties->size(), 1u);
    EXPECT_EQ((*stored.bills)[1]->status, "paid");
    EXPECT_TRUE((*stored.bills)[1]->paymentSwapLogs.empty());
}

TEST_F(BillsPageTest, ANewBorrowerInASwapNeedsThePermissionToAddAParty)
{
    BillsSection& section = openBills();
    billing_dashboard_screen::StaffPermissionMap permissions = billing_dashboard_screen::recommendedStaffPermissions();
    // Swapping is allowed and adding a party is not, so the admin PIN is asked for because of the
    // new borrower. The text of the action line confirms which of the two was missing.
    permissions["swapBills"] = true;
    permissions["manageParties"] = false;
    // Replaced after the page is open, so the new permissions have to take effect on rows that
    // already exist.
    screen_->staffAccess() = billing_dashboard_screen::StaffAccess(true, "1234", permissions);

    // Refused: neither the borrower nor the bill changes.
    QString actionLine;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        actionLine = dialog->findChild<QLabel*>("adminPinActionLine")->text();
        clickButton(dialog, "adminPinCancelButton");
    });
    swapToNewBorrower(static_cast<SavedBillHistoryTile*>(section.historyRows()[1]));
    waitIdle();
    EXPECT_EQ(actionLine, "Required to add a party.");
    EXPECT_EQ(screen_->store().parties->size(), 1u);
    EXPECT_EQ((*screen_->store().bills)[1]->status, "paid");

    // Given: the borrower and the bill that names it are stored together.
    whenShown("adminPinDialog", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("adminPinField")->setText("1234");
        clickButton(dialog, "adminPinUnlockButton");
    });
    swapToNewBorrower(static_cast<SavedBillHistoryTile*>(section.historyRows()[1]));
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(screen_.get()) == "Bill #2 payment swapped."; }));
    waitIdle();
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.parties->size(), 2u);
    EXPECT_EQ(stored.parties->front()->name, "Ravi");
    // The id on the bill must be that of the stored party. A bill saved without its borrower would
    // point to nobody.
    EXPECT_EQ((*stored.bills)[1]->partyId, stored.parties->front()->id);
    EXPECT_EQ((*stored.bills)[1]->status, "unpaid");
}

TEST_F(BillsPageTest, RowButtonsOpenTheReturnAndTheExchange)
{
    // The id matches the one line() derives for "Coffee", so the line of bill 2 has a product with
    // stock behind it.
    BillingProduct coffee;
    coffee.id = "p-Coffee";
    coffee.name = "Coffee";
    coffee.counterStock = 10;
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({std::make_shared<const BillingProduct>(coffee)});
    BillsSection& section = openBills(seededStore().copyWith(changes));
    auto* paid = static_cast<SavedBillHistoryTile*>(section.historyRows()[1]);
    // Set inside the handler. Without it the test would pass even if the button opened no dialog.
    bool returnShown = false;
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        returnShown = true;
        clickButton(dialog, "salesReturnCancelButton");
    });
    paid->findChild<QToolButton*>("savedBillReturnButton")->click();
    EXPECT_TRUE(returnShown);

    // Only paid bills are exchanged: the controller says so for a credit bill.
    auto* credit = static_cast<SavedBillHistoryTile*>(section.historyRows()[0]);
    // No dialog is awaited here: the refusal comes as a snack bar, and the one return in the file
    // must still be the seeded one.
    credit->findChild<QToolButton*>("savedBillExchangeButton")->click();
    EXPECT_EQ(currentSnackBarText(screen_.get()),
              "Exchange is available only for paid bills. Use Return for unpaid bills.");
    waitIdle();
    EXPECT_EQ(reloadFromFile().salesReturns->size(), 1u);
}

// --- The list from the keyboard ----------------------------------------------------

// Five bills of today, newest first #5 to #1, #3 on credit to a borrower
// with a long Devanagari name, all but #4 with Devanagari and long product
// names.
BillingStoreSnapshot fiveBillsOfToday()
{
    // Well over a usual width and in a script of its own, so the keyboard is tried on rows with
    // long and mixed text.
    const std::string longName = "श्री गणेश किराना एवं जनरल स्टोर्स होलसेल और रिटेल विक्रेता मुंबई";
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList<BillingParty>(
        {std::make_shared<const BillingParty>(BillingParty{"meena", longName, "98450", "borrower"})});
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // Counts down so that the list is newest first. The number also sets the hour, 8 + number:
    // bill 5 at 13:00, bill 1 at 9:00.
    for (std::int64_t number = 5; number >= 1; --number) {
        const bool credit = number == 3;
        // 2 x 20 + 640 = 680, the cash paid on the bills that are not on credit. Bill 4 has a
        // single line of the same 680, so its text differs and its total does not.
        std::vector<BillingBillItem> items{line("मसाला चाय", 2, 20),
                                           line(std::string(70, 'W') + " Premium Basmati", 1, 640)};
        if (number == 4)
            items = {line("Filter Coffee", 1, 680)};
        BillingBill b = *bill(number, today(8 + int(number)), credit ? "unpaid" : "paid", items, credit ? 0 : 680, 0,
                              number);
        if (credit)
            b.partyName = longName;
        bills.push_back(std::make_shared<const BillingBill>(b));
    }
    changes.bills = makeRecordList<BillingBill>(bills);
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// The key goes where a cashier's would: to the control that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // Looked up anew for each key, as the one before may have moved the focus. A failed assertion
    // leaves only this helper, so the calling test goes on after it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "nothing has the focus";
    QTest::keyClick(focused, key, modifiers);
}

// Climbs from the widget to the row around it, so a button inside a row counts as that row's bill.
// Returns -1 for null or for a widget outside the bill rows.
std::int64_t billNumberOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* row = qobject_cast<SavedBillHistoryTile*>(w))
            return row->bill().billNumber;
    return -1;
}

TEST_F(BillsPageTest, BillThreesDetailsOpenFromTheKeyboardAndTheListIsOneTabStop)
{
    BillsSection& section = openBills(fiveBillsOfToday());
    backInFront();
    ASSERT_EQ(section.historyRows().size(), 5u);

    // Tab from the search reaches the list at its first bill; the arrows go
    // down to bill #3.
    section.searchField()->setFocus(Qt::TabFocusReason);
    // From the search, one Tab must land on the row of bill 5, the newest, and two Downs then lead
    // to bill 3 in row 2.
    press(Qt::Key_Tab);
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 5);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(billNumberOf(QApplication::focusWidget()), 3);
    EXPECT_EQ(QApplication::focusWidget(), section.historyRows()[2]);

    // Enter and Space each open bill #3's details, once.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Fresh for each of the two keys, so a dialog opened by Return cannot be counted for
        // Space.
        int opened = 0;
        QString title;
        QStringList lines;
        whenShown("billDetailsDialog", [&](QWidget* dialog) {
            ++opened;
            title = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>("billDetailsLineName"))
                lines << label->text();
            clickButton(dialog, "billDetailsCloseButton");
        });
        press(key);
        backInFront();
        EXPECT_EQ(opened, 1) << key;
        EXPECT_TRUE(title.startsWith("Bill #3 - ")) << title.toStdString();
        // value(0) gives an empty string for an empty list, so a dialog without lines fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(lines.value(0), QStringLiteral("मसाला चाय x 2"));
        // The keys are back on the row that opened it.
        EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 3);
    }

    // Right goes to the row's own buttons, Enter presses the current one.
    press(Qt::Key_Right);
    auto* returnButton = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_NE(returnButton, nullptr);
    EXPECT_EQ(returnButton->objectName(), "savedBillReturnButton");
    EXPECT_EQ(billNumberOf(returnButton), 3);
    {
        // Counts the presses of the button itself, whatever dialog it leads to. One Enter must
        // give exactly one click.
        QSignalSpy clicks(returnButton, &QToolButton::clicked);
        // What the return asks next is answered as a cancel.
        pelmar_test::NewWindowCloser closer;
        press(Qt::Key_Return);
        pelmar_test::settle();
        EXPECT_EQ(clicks.count(), 1);
    }
    backInFront();
    ASSERT_EQ(QApplication::focusWidget(), returnButton);

    // The whole list is one Tab stop: Shift+Tab leaves it for the search, and
    // Tab comes back to where the keys were.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), section.searchField());
    press(Qt::Key_Tab);
    // Tab returns to the button inside bill 3's row, not merely to the row or to the top of the
    // list.
    EXPECT_EQ(QApplication::focusWidget(), returnButton);
    // Up from the first bill returns to the search, Down from it enters.
    press(Qt::Key_Home);
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 5);
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), section.searchField());
    press(Qt::Key_Down);
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 5);
}

TEST_F(BillsPageTest, TheKeysKeepTheirBillWhenTheListIsBuiltAgain)
{
    BillsSection& section = openBills(fiveBillsOfToday());
    backInFront();
    // Down enters the list at bill 5 and two more reach bill 3. The two Rights pass the return
    // button and stop at the exchange button.
    section.searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "savedBillExchangeButton");
    ASSERT_EQ(billNumberOf(QApplication::focusWidget()), 3);
    // A search that leaves bill #4 out builds every row anew, bill #3 one
    // place higher.
    section.searchField()->setText(QStringLiteral("मसाला"));
    ASSERT_EQ(section.historyRows().size(), 4u);
    // Bill 4 sells only "Filter Coffee" and drops out, leaving 5, 3, 2, 1. The focus must be on
    // the same button of the same bill, though the widget is a new one.
    EXPECT_EQ(billNumberOf(section.historyRows()[1]), 3);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "savedBillExchangeButton");
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 3);
    // Typed in the search, the list keeps the place Tab comes back to.
    section.searchField()->setFocus(Qt::OtherFocusReason);
    // Puts the cursor at the end with nothing selected, so the blank is added to the search and
    // does not replace it. The same four bills stay listed, but the rows are built again.
    section.searchField()->end(false);
    QTest::keyClicks(section.searchField(), QStringLiteral(" "));
    ASSERT_EQ(section.historyRows().size(), 4u);
    // The focus is now in the search field, so the remembered place is asked of rowKeys() and not
    // of the application.
    EXPECT_EQ(section.rowKeys()->current()->objectName(), "savedBillExchangeButton");
    EXPECT_EQ(billNumberOf(section.rowKeys()->current()), 3);
}

// A busy day of `count` paid bills of today, up to 1,700 of them 50
// seconds apart, newest first #count to #1.
BillingStoreSnapshot dayOfBills(int count)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // The number sets both time and amount: bill 300 comes 15,000 seconds after midnight and has
    // quantity 1 + 300 % 3 = 1, so its 20 in cash covers the total.
    for (int number = count; number >= 1; --number)
        bills.push_back(bill(number, today(0).addMicroseconds(std::int64_t(number) * 50'000'000), "paid",
                             {line("Masala Tea", 1 + number % 3, 20)}, 20.0 * (1 + number % 3), 0));
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>(bills);
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Whether the focused control's row is whole in the page's view.
bool focusInSight(const BillsSection& section)
{
    QWidget* focused = QApplication::focusWidget();
    // Widens from the focused control to its whole row, as a visible button does not mean that the
    // row is in view. Without a row, or with a hidden one, the answer is false.
    QWidget* row = focused;
    while (row && !qobject_cast<SavedBillHistoryTile*>(row))
        row = row->parentWidget();
    if (!row || !row->isVisible())
        return false;
    const QWidget* viewport = section.findChild<QScrollArea*>("billsScroll")->viewport();
    // The row's place is put into the coordinates of the viewport and must fit entirely. A row cut
    // off at the top or bottom edge does not count.
    const QRect place(row->mapTo(viewport, QPoint(0, 0)), row->size());
    return viewport->rect().contains(place);
}

TEST_F(BillsPageTest, EndReachesTheLastBillAndHomeTheFirstOfABusyDay)
{
    BillsSection& section = openBills(dayOfBills(300));
    backInFront();
    section.searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    ASSERT_EQ(billNumberOf(QApplication::focusWidget()), 300);
    // Each step starts where the last one ended. Up after End must give bill 2, which shows that
    // the arrows go on from the bill End reached and not from an earlier place.
    const struct
    {
        Qt::Key key;
        std::int64_t bill;
    } steps[] = {{Qt::Key_End, 1}, {Qt::Key_Home, 300}, {Qt::Key_End, 1}, {Qt::Key_Up, 2}, {Qt::Key_End, 1}};
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(billNumberOf(QApplication::focusWidget()), step.bill) << step.key;
        // Waited for, since the view may follow the focus a little later than the key.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return focusInSight(section); })) << step.key;
    }
    // Only the rows about the view are built, not the day.
    EXPECT_LT(section.historyRows().size(), 60u);
    // Built anew (a search of blanks lists the same bills), the list keeps
    // the keys on the oldest bill, in sight.
    section.searchField()->setText(QStringLiteral(" "));
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 1);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return focusInSight(section); }));
    press(Qt::Key_Up);
    EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 2);
}

TEST_F(BillsPageTest, PageDownAndPageUpMoveTheCurrentBillWithTheView)
{
    BillsSection& section = openBills(dayOfBills(300));
    backInFront();
    QScrollBar* bar = section.findChild<QScrollArea*>("billsScroll")->verticalScrollBar();
    section.searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    ASSERT_EQ(billNumberOf(QApplication::focusWidget()), 300);
    // Down then goes on from where the page took the keys, never back.
    const struct
    {
        Qt::Key key;
        int direction;
        Qt::Key next;
    } pages[] = {{Qt::Key_PageDown, 1, Qt::Key_Down},
                 {Qt::Key_PageDown, 1, Qt::Key_Down},
                 {Qt::Key_PageDown, 1, Qt::Key_Down},
                 {Qt::Key_PageUp, -1, Qt::Key_Up},
                 {Qt::Key_PageUp, -1, Qt::Key_Up}};
    for (const auto& page : pages) {
        // Bill and scroll position are both taken before the key, because the page has to move the
        // two together.
        const std::int64_t before = billNumberOf(QApplication::focusWidget());
        const int view = bar->value();
        press(page.key);
        const std::int64_t after = billNumberOf(QApplication::focusWidget());
        // A page is several bills, newest first: down the list is older.
        EXPECT_GT((before - after) * page.direction, 3) << page.key << " from #" << before;
        EXPECT_GT((bar->value() - view) * page.direction, 0) << page.key;
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return focusInSight(section); })) << page.key;
        press(page.next);
        // One further in the same direction: after PageDown to 294 the Down key gives 293, after
        // PageUp the Up key gives the next higher number.
        EXPECT_EQ(billNumberOf(QApplication::focusWidget()), after - page.direction) << page.next;
    }
}

// PageDown held pages on through the list, each repeat a page further, as
// the arrows held step on, however the keyboard sends its repeats.
TEST_F(BillsPageTest, PageDownHeldGoesOnPagingThroughTheList)
{
    BillsSection& section = openBills(dayOfBills(300));
    backInFront();
    // A held key may arrive as presses marked as repeats, or as a release and a new press each
    // time. The list has to page on under both.
    for (const auto repeats : {pelmar_test::KeyRepeats::Marked, pelmar_test::KeyRepeats::ReleaseAndPress}) {
        SCOPED_TRACE(pelmar_test::describeRepeats(repeats));
        // The list remembers its place from the round before, so Down may enter it far below. Home
        // makes both rounds start at bill 300.
        section.searchField()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        press(Qt::Key_Home);
        ASSERT_EQ(billNumberOf(QApplication::focusWidget()), 300);
        pelmar_test::HeldKey pageDown(Qt::Key_PageDown, repeats);
        pageDown.press(QApplication::focusWidget());
        // Noted after the first press, so that what follows measures the two repeats alone. They
        // must pass more than 6 bills, which a list that stopped paging after the press would not.
        const std::int64_t afterPress = billNumberOf(QApplication::focusWidget());
        pageDown.repeat(2);
        pageDown.release();
        const std::int64_t afterRepeats = billNumberOf(QApplication::focusWidget());
        EXPECT_GT(afterPress - afterRepeats, 6) << "the repeats stopped at #" << afterPress;
    }
}

TEST_F(BillsPageTest, GuideModeBannerAndDateButtonsExplainThePage)
{
    // Done by hand rather than through openBills(), as guide mode has to be on before the page is
    // entered.
    seed(seededStore());
    BillingDashboardScreen& screen = open();
    screen.setGuideMode(true);
    screen.selectBottomIndex(1);
    // Waits for a visible guide sheet, reads its title, then closes whatever sheets are there. The
    // closing matters to the next call, which would otherwise read the old title again.
    const auto sheetTitle = [&] {
        QString title;
        // An empty title tells the caller the sheet never came.
        (void)pelmar_test::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QWidget* sheet : top->findChildren<QWidget*>("guideInfoSheet"))
                    if (sheet->isVisible())
                        title = sheet->findChild<QLabel*>("guideSheetTitle")->text();
            return !title.isEmpty();
        });
        // The sheets are searched for under all top-level windows, as the test does not assume
        // which window holds them.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* sheet : top->findChildren<QWidget*>("guideInfoSheet"))
                sheet->close();
        QTest::qWait(50);
        return title;
    };
    sheetTitle();  // the page's own guide shown on entering it
    auto* banner = screen.findChild<QWidget*>("guideModeBanner");
    ASSERT_NE(banner, nullptr);
    // By now the first sheet is closed, so the title read next can only come from this click on
    // the banner.
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(sheetTitle(), "Bills Guide");
    auto* section = screen.findChild<BillsSection*>("billsSection");
    section->filterCard()->fromButton()->click();
    EXPECT_EQ(sheetTitle(), "Bills Date Filter");
    // The From button explained itself and opened no picker, so the filter is unchanged.
    EXPECT_FALSE(section->filter().from.has_value());
}

// Builds the section on its own, with callbacks that record what it asks for. The counters show
// that guide mode stops an action before any permission or date is requested.
TEST(BillsSectionGuide, GuideModeOnlyExplains)
{
    std::vector<QString> guides;
    int permissionAsks = 0;
    int picks = 0;
    BillsSectionInputs inputs;
    inputs.records.bills = makeRecordList<BillingBill>({bill(1, today(10), "paid", {line("Tea", 1, 10)}, 10, 0)});
    inputs.activeDate = billing_dashboard_screen::dateOnly(today(0));
    inputs.guideMode = true;
    inputs.showGuide = [&](const billing_dashboard_screen::GuideInfo& info) { guides.push_back(info.title); };
    // Grants whatever is asked, so a request would not be noticed by a refusal, only by the count.
    inputs.requireStaffPermission = [&](std::string_view, const QString&) {
        ++permissionAsks;
        return true;
    };
    // Returns the day it is offered, as if the user had pressed OK at once.
    inputs.pickDate = [&](QWidget*, const QString&, const BillingDateTime& day) {
        ++picks;
        return std::optional<BillingDateTime>(day);
    };
    BillsSection section(inputs);
    // Picking either date and clearing the filter share one guide, and the payment swap has its
    // own. Hence the same title three times and then another.
    section.pickFromDate();
    section.pickToDate();
    section.clearFilter();
    section.openPaymentSwap(*inputs.records.bills->front());
    EXPECT_EQ(guides, (std::vector<QString>{"Bills Date Filter", "Bills Date Filter", "Bills Date Filter",
                                            "Swap Bill Payment"}));
    EXPECT_EQ(permissionAsks, 0);
    EXPECT_EQ(picks, 0);
    // The search still works.
    section.searchField()->setText("zzz");
    EXPECT_TRUE(section.historyEntries().empty());

    inputs.guideMode = false;
    // The same section continues with new inputs. The date can be picked now, and the search typed
    // earlier must outlast the change.
    section.setInputs(inputs);
    section.pickFromDate();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(section.filter().from.has_value());
    EXPECT_EQ(section.filter().search, "zzz");
}

TEST_F(BillsPageTest, Screenshots)
{
    // The pictures are made only on request. Without the variable the test is reported as skipped,
    // not as passed.
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    BillingStoreSnapshot::Changes changes;
    // A mixed day for the pictures: UPI and cash, a tip, a part-paid credit bill, a discount and a
    // split payment, each made by shotBill().
    changes.bills = makeRecordList<BillingBill>({
        shotBill(108, today(13, 40), "paid", {line("Veg Biryani", 2, 180), line("Lassi", 2, 60)}, 0, 500, 20),
        shotBill(107, today(12, 55), "unpaid", {line("Basmati Rice 5kg", 1, 640), line("Toor Dal", 2, 130)}, 200, 0),
        shotBill(106, today(12, 10), "paid", {line("Masala Tea", 4, 20)}, 80, 0),
        shotBill(105, today(11, 30), "paid", {line("Paneer Tikka", 1, 260), line("Roti", 6, 15)}, 150, 200, 0, 10),
        shotBill(104, today(10, 5), "paid", {line("Coffee", 2, 45)}, 90, 0),
    });
    BillingSalesReturn r;
    r.id = "1765712000112233";
    r.date = today(13, 5);
    r.originalBillId = "bill-105";
    r.originalBillNumber = 105;
    // Filled for the plain return first, 2 x 15 = 30, and used again below for the exchange. The
    // earlier return keeps its own copy.
    BillingSalesReturnItem ri;
    ri.productName = "Roti";
    ri.quantity = 2;
    ri.rate = 15;
    r.items = {ri};
    r.subtotal = 30;
    r.total = 30;
    r.refundMode = "cash";
    r.cashRefund = 30;
    // Starts as a copy of the cash return, so each field that differs must be set again. The cash
    // refund in particular goes back to 0.
    BillingSalesReturn ex = r;
    ex.id = "1765712000445566";
    ex.date = today(12, 30);
    ex.originalBillId = "bill-104";
    ex.originalBillNumber = 104;
    ri.productName = "Coffee";
    ri.quantity = 1;
    ri.rate = 45;
    ex.items = {ri};
    ex.total = 45;
    ex.subtotal = 45;
    ex.refundMode = "none";
    ex.cashRefund = 0;
    ex.exchangeItems = {line("Cold Coffee", 1, 70)};
    // Goods for 70 against a returned 45 leave 70 - 45 = 25 to pay, received by UPI.
    ex.exchangeTotal = 70;
    ex.upiReceived = 25;
    changes.salesReturns = makeRecordList<BillingSalesReturn>(
        {std::make_shared<const BillingSalesReturn>(r), std::make_shared<const BillingSalesReturn>(ex)});
    BillingCollection c;
    c.id = "1765712000778899";
    c.date = today(11, 50);
    c.borrowerName = "Meena Stores";
    c.amount = 300;
    c.paymentMode = "upi";
    c.note = "Part payment for last week";
    changes.collections = makeRecordList<BillingCollection>({std::make_shared<const BillingCollection>(c)});
    BillingGtcTransfer g;
    g.id = "gtc-1";
    g.date = today(9, 15);
    g.items = {BillingGtcItem{"rice", "Basmati Rice 5kg", "pcs", 6}, BillingGtcItem{"dal", "Toor Dal", "kg", 4.5}};
    changes.gtcTransfers = makeRecordList<BillingGtcTransfer>({std::make_shared<const BillingGtcTransfer>(g)});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    // The mode is set before the screen opens, and the screen is closed after each picture, so
    // neither one is drawn with leftovers of the other.
    for (bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        BillingDashboardScreen& screen = open(1366, 768);
        screen.selectBottomIndex(1);
        // Gives the page time to settle before it is grabbed.
        QTest::qWait(600);
        EXPECT_TRUE(screen.grab().save(folder + QStringLiteral("/bills_page_%1.png").arg(light ? "light" : "dark")));
        closeScreen();
    }
    // The end of a busy day, reached by End, with the keyboard's ring as the
    // program shows it.
    AppearanceService::instance().setLightMode(true);
    // Sets the look for the whole application, not just for this screen, which is why it is undone
    // at the end.
    app_main::applyPelmarTheme(true);
    // 1500 bills 50 seconds apart take 75,000 seconds, under the 86,400 of a day, so all of them
    // are still of today and listed.
    BillsSection& section = openBills(dayOfBills(1500));
    EXPECT_EQ(section.historyEntries().size(), 1500u);
    for (const QSize size : {QSize(1024, 768), QSize(1180, 720), QSize(1366, 768), QSize(1920, 1080)}) {
        screen_->resize(size);
        backInFront();
        // Repeated for each size: the place in the list is reached afresh through the search, Down
        // and End, so the last bill is the current one after the resize too.
        section.searchField()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        press(Qt::Key_End);
        EXPECT_EQ(billNumberOf(QApplication::focusWidget()), 1);
        QTest::qWait(600);
        EXPECT_TRUE(screen_->grab().save(
            folder + QStringLiteral("/bills_page_end_of_1500_%1x%2.png").arg(size.width()).arg(size.height())));
    }
    // Clears the application's style sheet, so tests that run later in this process do not inherit
    // it.
    qApp->setStyleSheet(QString());
}

} // namespace

} // namespace bills_page_test
