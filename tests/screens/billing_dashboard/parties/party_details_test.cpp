/*
 * Drives the party details dialog through the whole dashboard with a seeded store, through a party
 * list whose hooks record what they are given, and on its own with hand-made records, down to the
 * rows of a printed receipt. Small builders make bills, collections and purchases with fixed
 * dates, so screen texts can be compared literally. Opening the dialog holds the test until it
 * closes, so a whenShown callback has to be registered beforehand; it does the checks and then
 * clicks a button that ends the dialog. Results that arrive later are polled with waitUntil.
 */
#include "components/report_printing.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "components/navigation/app_navigator.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/parties/logic/party_ledger_texts.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"
#include "screens/billing_dashboard/parties/party_list_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/receipt_print_fixture.h"
#include "support/record_lists.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPromise>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace party_details_test {

using namespace billing_parties;
using pelmar_test::clickButton;
using pelmar_test::whenShown;

namespace {

// The day number alone orders the records in March 2026. The default hour is what puts 10:00 into
// the expected date texts.
BillingDateTime day(int d, int hour = 10)
{
    return BillingDateTime::local(2026, 3, d, hour);
}

// The single line has quantity 1 and the total as its rate, so lines, subtotal and total agree. No
// money received is set, so the full total is owed unless a test sets cashPaid itself.
BillingBill creditBill(std::string id, std::int64_t number, double total, BillingDateTime created)
{
    BillingBill bill;
    bill.id = std::move(id);
    bill.billNumber = number;
    bill.status = "unpaid";
    bill.partyId = "b1";
    bill.partyName = "Meena";
    bill.total = total;
    bill.subtotal = total;
    bill.createdAt = created;
    BillingBillItem line;
    line.productName = "Tea";
    line.quantity = 1;
    line.rate = total;
    bill.items = {line};
    return bill;
}

// The payment mode is left at its default, which the ledger and the payment history show as Cash.
BillingCollection collection(std::string id, double amount, BillingDateTime date)
{
    BillingCollection c;
    c.id = std::move(id);
    c.borrowerId = "b1";
    c.borrowerName = "Meena";
    c.amount = amount;
    c.date = date;
    return c;
}

// With quantity 1 the purchase is worth exactly its rate, so rate minus paid is what stays
// payable: 1000 with 300 paid leaves 700.
BillingPurchase creditPurchase(double rate, double paid, BillingDateTime date)
{
    BillingPurchase p;
    p.id = "pur-1";
    p.supplierId = "s1";
    p.supplierName = "Ravi Traders";
    p.paymentMode = "credit";
    p.paidAmount = paid;
    p.invoiceNumber = "INV-7";
    p.date = date;
    BillingPurchaseItem line;
    line.productId = "rice";
    line.productName = "Rice";
    line.quantity = 1;
    line.rate = rate;
    p.items = {line};
    return p;
}

using pelmar_test::listOf;

// Keeps the order in which findChildren meets the labels. The tests compare whole lists, so they
// check the row order as well as the texts.
QStringList labelTexts(QWidget* root, const char* name)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// A missing label is reported by name and gives an empty text, so the test goes on instead of
// dereferencing null. EXPECT is needed here because gtest's ASSERT macros work only in functions
// returning void.
QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

// Waits for the guide sheet of that title, then closes every sheet.
bool guideSheetShownAndDismissed(const QString& title)
{
    // The list keeps growing over the polls and may hold a title twice, which does no harm because
    // only its presence counts.
    QStringList sheets;
    const bool shown = pelmar_test::waitUntil([&] {
        for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
            if (auto* sheet = qobject_cast<billing_dashboard_screen::GuideInfoSheet*>(widget); sheet && sheet->isVisible())
                sheets << sheet->info().title;
        return sheets.contains(title);
    });
    // Runs even when the title was not found, so that a wrong sheet does not stay open over the
    // steps that follow.
    for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
        if (auto* sheet = qobject_cast<billing_dashboard_screen::GuideInfoSheet*>(widget))
            sheet->reject();
    return shown;
}

// Gives these tests the dashboard fixture: seed() fills the store first, then open() returns the
// screen that works on it.
class PartyDetailsFlowTest : public pelmar_test::DashboardFixture
{
};

// Follows one borrower from the list into the dialog, through a collection saved there, and back
// into the dialog to see the lower balance.
TEST_F(PartyDetailsFlowTest, BorrowerDetailsShowFiguresLedgerAndHistoryThenCollect)
{
    BillingStoreSnapshot::Changes changes;
    changes.parties = listOf<BillingParty>({{"b1", "Meena", "98450", "borrower"}});
    // The newer bill is listed first on purpose: the history must come out oldest first and the
    // ledger newest first, so neither can merely copy the input order.
    changes.bills = listOf<BillingBill>({creditBill("bill-2", 2, 500, day(6)), creditBill("bill-1", 1, 300, day(5))});
    changes.collections = listOf<BillingCollection>({collection("col-1", 400, day(7))});
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);
    seed(store);
    BillingDashboardScreen& screen = open();
    screen.openPartyList("borrower");
    auto* borrowers = qobject_cast<PartyListScreen*>(pelmar_test::visibleTopLevel("partyListScreen"));
    ASSERT_NE(borrowers, nullptr);

    // Set inside the callback and tested after the dialog has closed. Without it the test could
    // pass although the dialog had not appeared.
    bool checked = false;
    whenShown("partyDetailsDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Meena");
        EXPECT_EQ(labelText(dialog, "partyDetailsKind"), "Borrower");
        EXPECT_EQ(labelText(dialog, "partyDetailsPhone"), "98450");
        // Bills of 500 and 300 less the collection of 400 leave 400 outstanding.
        EXPECT_EQ(labelText(dialog, "partyDetailsTotal"), "Outstanding credit: Rs 400.00");
        EXPECT_EQ(labelText(dialog, "partyDetailsFigures"), "Total bills Rs 800.00 | Collected Rs 400.00");
        // Newest first, each with the balance after it.
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowLabel"), (QStringList{"Collected", "Borrowed", "Borrowed"}));
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowTitle"),
                  (QStringList{"Collection", "Credit bill #2", "Credit bill #1"}));
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowAmount"), (QStringList{"Rs 400.00", "Rs 500.00", "Rs 300.00"}));
        // Balances build up from the oldest entry, 300, then 300 + 500 = 800, then 800 - 400 =
        // 400, and are shown in reverse.
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowBalance"),
                  (QStringList{"Balance Rs 400.00", "Balance Rs 800.00", "Balance Rs 300.00"}));
        // The history runs oldest first because money clears the oldest bill first: of the 400
        // collected, 300 closes bill 1 and the remaining 100 goes to bill 2, which still owes 400.
        EXPECT_EQ(labelTexts(dialog, "billPaymentHistoryBill"), (QStringList{"Bill #1", "Bill #2"}));
        EXPECT_EQ(labelTexts(dialog, "billPaymentHistoryState"), (QStringList{"Cleared", "Pending"}));
        EXPECT_EQ(labelTexts(dialog, "billPaymentHistoryFigures"),
                  (QStringList{"05 Mar 2026 10:00 | Bill Rs 300.00 | Paid Rs 300.00 | Balance Rs 0.00",
                               "06 Mar 2026 10:00 | Bill Rs 500.00 | Paid Rs 100.00 | Balance Rs 400.00"}));
        EXPECT_EQ(labelTexts(dialog, "billPaymentHistoryAllocations"),
                  (QStringList{"07 Mar 2026 Cash Rs 300", "07 Mar 2026 Cash Rs 100"}));
        EXPECT_EQ(dialog->findChild<QPushButton*>("partyDetailsPrintButton")->text(), "Ledger");
        EXPECT_NE(dialog->findChild<QPushButton*>("partyDetailsReminderButton"), nullptr);
        // Paying is a supplier action, so a borrower's dialog has no such button at all, not even
        // a disabled one.
        EXPECT_EQ(dialog->findChild<QPushButton*>("partyDetailsPayButton"), nullptr);

        // No printer is chosen: the service says so and the dialog stays.
        clickButton(dialog, "partyDetailsPrintButton");
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(dialog) == "Ledger print failed."; }));
        EXPECT_TRUE(dialog->isVisible());

        // Sharing hands the text to the share sheet and leaves the dialog open.
        QStringList shared;
        // Subject goes in before text, so two shares give four entries: subjects at 0 and 2, texts
        // at 1 and 3.
        setShareTextHandler([&](const QString& text, const QString& subject) { shared << subject << text; });
        clickButton(dialog, "partyDetailsShareButton");
        clickButton(dialog, "partyDetailsReminderButton");
        // The handler refers to the local list, so it has to be removed before this callback
        // returns. It goes before the ASSERT below, which would leave the callback early on
        // failure.
        setShareTextHandler({});
        ASSERT_EQ(shared.size(), 4);
        EXPECT_EQ(shared[0], "Meena ledger");
        // Share texts drop the paise from whole amounts, so the dialog's Rs 400.00 reads Rs 400
        // here.
        EXPECT_TRUE(shared[1].startsWith("PELMAR Borrower Ledger\nParty: Meena\nPhone: 98450\nOutstanding: Rs 400\n"));
        EXPECT_TRUE(shared[1].endsWith("07 Mar 2026 | Collected | Collection | Cash | Rs 400 | Bal Rs 400"));
        EXPECT_EQ(shared[2], "Payment reminder");
        EXPECT_TRUE(shared[3].startsWith("Hello Meena,\nGentle reminder: your outstanding balance is Rs 400."));
        EXPECT_TRUE(dialog->isVisible());

        // Registered before the Collect click that brings this dialog up. The field starts with
        // the full outstanding amount, and 150 replaces it to make a partial collection.
        whenShown("borrowerCollectionDialog", [](QWidget* collect) {
            auto* amount = collect->findChild<QLineEdit*>("collectionAmountField");
            EXPECT_EQ(amount->text(), "400.00");
            amount->setText("150");
            clickButton(collect, "collectionSaveButton");
        });
        // Reached only when the ASSERT above has passed, so the flag also shows that the checks
        // were not cut short.
        checked = true;
        clickButton(dialog, "partyDetailsCollectButton");
    });
    borrowers->openPartyDetails(*store.parties->at(0));
    EXPECT_TRUE(checked);
    waitIdle();
    // The store had one collection; the second appears once the save has gone through.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.store().collections->size() == 2; }));
    // The new collection is expected at the front of the store's list, ahead of the seeded one.
    EXPECT_DOUBLE_EQ(screen.store().collections->front()->amount, 150);
    // The party comes from the snapshot taken before the save, yet the answer follows the list's
    // current records: 800 - 400 - 150 = 250.
    EXPECT_DOUBLE_EQ(borrowers->data().outstandingOf(*store.parties->at(0)), 250);

    // Opened again, the dialog reads the list's own updated copies.
    whenShown("partyDetailsDialog", [](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, "partyDetailsTotal"), "Outstanding credit: Rs 250.00");
        clickButton(dialog, "partyDetailsCloseButton");
    });
    // Passes the old party record again, so a figure of 250 can only come from the records the
    // list holds now.
    borrowers->openPartyDetails(*store.parties->at(0));
    borrowers->close();
}

// Checks the cards of the parties page with one borrower and no money owed, then the banner that
// appears with guide mode and the sheet it opens.
TEST_F(PartyDetailsFlowTest, PartiesPageCountsPartiesAndShowsTheGuideBanner)
{
    BillingStoreSnapshot::Changes changes;
    changes.parties = listOf<BillingParty>({{"b1", "Meena", "", "borrower"}});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    // Bottom index 2 is the parties page, whose widget is named dashboardPage2.
    screen.selectBottomIndex(2);
    QWidget* page = screen.findChild<QWidget*>("dashboardPage2");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(page, "partiesBorrowersCardBadge"), "1 parties");
    EXPECT_EQ(labelText(page, "partiesBorrowersCardAmount"), "Outstanding Rs 0.00");
    EXPECT_EQ(labelText(page, "partiesSuppliersCardBadge"), "0 parties");
    EXPECT_EQ(labelText(page, "partiesSuppliersCardAmount"), "Payable Rs 0.00 | Purchased Rs 0.00");
    EXPECT_EQ(page->findChild<billing_dashboard_screen::GuideModeBanner*>(), nullptr);

    screen.setGuideMode(true);
    billing_dashboard_screen::GuideModeBanner* banner = nullptr;
    // Searches the widgets of that name afresh and takes the banner from a visible one, so the
    // page pointer fetched before the switch is not relied on.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        for (QWidget* shown : screen.findChildren<QWidget*>("dashboardPage2"))
            if (shown->isVisible())
                banner = shown->findChild<billing_dashboard_screen::GuideModeBanner*>();
        return banner != nullptr;
    }));
    ASSERT_NE(banner, nullptr);
    QTest::mouseClick(banner->findChild<QLabel*>("guideModeBannerText"), Qt::LeftButton);
    EXPECT_TRUE(guideSheetShownAndDismissed("Parties Guide"));
    screen.setGuideMode(false);
}

// Taps the same supplier card under two conditions, a refused permission and guide mode, and
// expects the list to stay shut in both. The borrower card in between shows that the list does
// open when it is allowed.
TEST_F(PartyDetailsFlowTest, SupplierListAsksItsPermissionAndGuideModeOnlyExplains)
{
    // Admin control on without a PIN; staff may see parties but not suppliers.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingStaffPermissions",
                                           R"({"viewParties": true, "viewSuppliers": false})"));
    BillingStoreSnapshot::Changes changes;
    changes.parties = listOf<BillingParty>({{"b1", "Meena", "98450", "borrower"}, {"s1", "Ravi", "", "supplier"}});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(2);
    const auto shownPage = [&]() -> QWidget* {
        for (QWidget* page : screen.findChildren<QWidget*>("dashboardPage2"))
            if (page->isVisible())
                return page;
        return nullptr;
    };
    // Looks through all widgets of the application, not just the children of the screen, and skips
    // lists that are hidden or already closed.
    const auto shownList = [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "partyListScreen" && widget->isVisible())
                return qobject_cast<PartyListScreen*>(widget);
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type requires.
        return static_cast<PartyListScreen*>(nullptr);
    };
    // Waits for a visible page before each click. An ASSERT that fails in here ends only this
    // lambda, not the test that called it.
    const auto tap = [&](const char* card) {
        QWidget* page = nullptr;
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return (page = shownPage()) != nullptr; }));
        QWidget* target = page->findChild<QWidget*>(card);
        ASSERT_NE(target, nullptr) << card;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20));
    };

    tap("partiesSuppliersCard");
    // Read straight after the click without waiting, so the refusal must be shown while the click
    // is being handled.
    EXPECT_EQ(currentSnackBarText(&screen), "Set an admin PIN first.");
    EXPECT_EQ(shownList(), nullptr);

    // The borrower list asks nothing more than the page did.
    tap("partiesBorrowersCard");
    PartyListScreen* borrowers = nullptr;
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return (borrowers = shownList()) != nullptr; }));
    // Closed so that the later check for no visible list speaks about the supplier card alone.
    borrowers->close();

    screen.setGuideMode(true);
    tap("partiesSuppliersCard");
    EXPECT_TRUE(guideSheetShownAndDismissed("Suppliers"));
    EXPECT_EQ(shownList(), nullptr);
    screen.setGuideMode(false);
}

// Collects what the dialog hands to its hooks. The hooks keep a plain pointer to it, so it must
// outlive the list; the tests declare it first. Shares are stored as text, then subject.
struct Recorded
{
    std::vector<std::pair<QString, QString>> shares;
    std::vector<printer_detail::BillingLedgerDocument> prints;
};

// Replaces the outside world of the list: permission is granted, the time is fixed at 9 March,
// shares are noted, and a print is noted and answered at once with success.
PartyListHooks recordingHooks(Recorded* recorded)
{
    PartyListHooks hooks;
    hooks.requireStaffPermission = [](std::string_view, const QString&) { return true; };
    hooks.now = [] { return day(9); };
    hooks.details.shareText = [recorded](QWidget*, const QString& text, const QString& subject) {
        recorded->shares.emplace_back(text, subject);
    };
    hooks.details.printLedger = [recorded](QWidget*, const printer_detail::BillingLedgerDocument& ledger) {
        recorded->prints.push_back(ledger);
        return billing_dashboard_screen::readyFuture(true);
    };
    return hooks;
}

// A supplier with no records has Pay and Return present but disabled and no reminder button.
// Printing is refused before the hook is reached, while sharing still works and says that there
// are no entries.
TEST(PartyDetailsDialogTest, SupplierWithoutRecordsOffersNeitherPayNorReturn)
{
    PartyListData data;
    data.parties = {{"s1", "Ravi Traders", "", "supplier"}};
    Recorded recorded;
    PartyListScreen list(data, recordingHooks(&recorded));
    list.show();
    // Nothing payable: the pill and the summary balance are green.
    pelmar_test::settle();
    EXPECT_EQ(labelText(&list, "partyTileAmount"), "Payable Rs 0");
    EXPECT_TRUE(list.findChild<QLabel*>("partyTileAmount")->styleSheet().contains("#0F7B5F"));
    EXPECT_EQ(labelText(&list, "partyListBalanceValue"), "Rs 0");
    EXPECT_TRUE(list.findChild<QLabel*>("partyListBalanceValue")->styleSheet().contains("#0F7B5F"));
    whenShown("partyDetailsDialog", [](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, "partyDetailsKind"), "Supplier");
        EXPECT_EQ(dialog->findChild<QLabel*>("partyDetailsPhone"), nullptr);
        EXPECT_EQ(labelText(dialog, "partyDetailsTotal"), "Total purchases: Rs 0.00");
        EXPECT_EQ(labelText(dialog, "partyDetailsFigures"), "Paid Rs 0.00 | Returned Rs 0.00 | Payable Rs 0.00");
        EXPECT_EQ(labelText(dialog, "partyDetailsLedgerEmpty"), "No purchase or payment entries for this supplier.");
        EXPECT_FALSE(dialog->findChild<QPushButton*>("partyDetailsPayButton")->isEnabled());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("partyDetailsReturnButton")->isEnabled());
        EXPECT_EQ(dialog->findChild<QPushButton*>("partyDetailsReminderButton"), nullptr);
        EXPECT_EQ(dialog->findChild<QPushButton*>("partyDetailsPrintButton")->text(), "Statement");
        clickButton(dialog, "partyDetailsPrintButton");
        EXPECT_EQ(currentSnackBarText(dialog), "No ledger entries to print.");
        clickButton(dialog, "partyDetailsShareButton");
        clickButton(dialog, "partyDetailsCloseButton");
    });
    list.openPartyDetails(data.parties[0]);
    EXPECT_TRUE(recorded.prints.empty());
    // The size is asserted first because the checks below index into the vector.
    ASSERT_EQ(recorded.shares.size(), 1u);
    EXPECT_EQ(recorded.shares[0].first, "PELMAR Supplier Statement\nParty: Ravi Traders\nPayable: Rs 0\n\nNo ledger entries.");
    EXPECT_EQ(recorded.shares[0].second, "Ravi Traders statement");
}

// One part-paid purchase gives two ledger lines. The dialog must stay open after printing and
// after the reminder, since both are clicked in the same visit.
TEST(PartyDetailsDialogTest, SupplierPrintsSharesAndRemindsWhileOpen)
{
    PartyListData data;
    data.parties = {{"s1", "Ravi Traders", "98450", "supplier"}};
    data.purchases = listOf<BillingPurchase>({creditPurchase(1000, 300, day(5))});
    Recorded recorded;
    PartyListScreen list(data, recordingHooks(&recorded));
    list.show();
    whenShown("partyDetailsDialog", [](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, "partyDetailsFigures"), "Paid Rs 300.00 | Returned Rs 0.00 | Payable Rs 700.00");
        // Purchase and payment have the same time, and the payment counts as the later line.
        // Newest first therefore shows Paid with 700 above Purchased with 1000.
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowLabel"), (QStringList{"Paid", "Purchased"}));
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowDetail"), (QStringList{"Part credit", "1 items | Part credit"}));
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowBalance"), (QStringList{"Payable Rs 700.00", "Payable Rs 1000.00"}));
        EXPECT_TRUE(dialog->findChild<QPushButton*>("partyDetailsPayButton")->isEnabled());
        EXPECT_TRUE(dialog->findChild<QPushButton*>("partyDetailsReturnButton")->isEnabled());
        clickButton(dialog, "partyDetailsPrintButton");
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(dialog) == "Ledger sent to printer."; }));
        clickButton(dialog, "partyDetailsReminderButton");
        EXPECT_TRUE(dialog->isVisible());
        clickButton(dialog, "partyDetailsCloseButton");
    });
    list.openPartyDetails(data.parties[0]);
    ASSERT_EQ(recorded.prints.size(), 1u);
    const printer_detail::BillingLedgerDocument& ledger = recorded.prints[0];
    EXPECT_EQ(ledger.name, "Ravi Traders");
    EXPECT_EQ(ledger.title, "Supplier Statement");
    EXPECT_EQ(ledger.periodLabel, "All saved entries");
    EXPECT_EQ(ledger.closingText, "Rs 700.00 payable");
    EXPECT_EQ(ledger.debitLabel, "Dr");
    // The Reminder click accounts for the one share, since the Share button is not used here.
    ASSERT_EQ(recorded.shares.size(), 1u);
    EXPECT_EQ(recorded.shares[0].second, "Supplier payment reminder");
    EXPECT_EQ(recorded.shares[0].first,
              "Hello Ravi Traders,\nAs per our PELMAR records, payable balance is Rs 700. Please confirm the statement.");
}

// Holds the print job open until the dialog is gone, then completes it. The late result must
// neither reach the closed dialog nor put a message on the window behind it.
TEST(PartyDetailsDialogTest, ClosedWhilePrintingShowsNoMessage)
{
    PartyLedgerRecords records;
    records.party = {"b1", "Meena", "", "borrower"};
    records.collections = {collection("col-1", 100, day(5))};
    QWidget context;
    context.show();
    // The test owns the promise, so it decides when printing ends. It is started before the dialog
    // opens, so the future handed out belongs to a running job.
    QPromise<bool> job;
    PartyDetailsHooks hooks;
    hooks.printLedger = [&](QWidget*, const printer_detail::BillingLedgerDocument&) { return job.future(); };
    job.start();
    whenShown("partyDetailsDialog", [](QWidget* dialog) {
        // A collection alone leaves nothing owed: no reminder.
        EXPECT_EQ(dialog->findChild<QPushButton*>("partyDetailsReminderButton"), nullptr);
        // The collection has no bill to set against, so the account stands at minus 100, which is
        // shown as 0.00.
        EXPECT_EQ(labelTexts(dialog, "ledgerFlowBalance"), (QStringList{"Balance Rs 0.00"}));
        clickButton(dialog, "partyDetailsPrintButton");
        // Edit closes the dialog while the print is still pending, and the dialog returns "edit"
        // to its caller.
        clickButton(dialog, "partyDetailsEditButton");
    });
    EXPECT_EQ(showPartyDetailsDialog(&context, records, hooks), std::optional<std::string>("edit"));
    job.addResult(true);
    job.finish();
    // Runs the event loop for a moment so that anything still waiting on the future gets its
    // chance to act before the check.
    QTest::qWait(20);
    EXPECT_EQ(currentSnackBarText(&context), "");
}

// Lends the tests a print service, reached as service_, and the receipts it produced in decoded
// form.
class PartyLedgerPrintTest : public pelmar_test::ReceiptPrintFixture
{
};

// Prints from the dialog through the real ledger printing and compares the receipt row by row.
TEST_F(PartyLedgerPrintTest, BorrowerLedgerPrintsEveryLineWithItsBalance)
{
    PartyLedgerRecords records;
    records.party = {"b1", "Meena", "98450", "borrower"};
    BillingBill bill = creditBill("bill-1", 12, 1000, day(5, 9));
    // Money received at the sale lowers the debt from the start: the bill enters the ledger as
    // 1000 - 400 = 600, and the collection of 250.50 leaves 349.50.
    bill.cashPaid = 400;
    records.creditBills = {bill};
    records.collections = {collection("col-1", 250.5, day(6, 18))};

    QWidget context;
    context.show();
    PartyDetailsHooks hooks;
    hooks.printLedger = [&](QWidget* dialog, const printer_detail::BillingLedgerDocument& ledger) {
        return printBillingLedger(service_, dialog, BillingPrintProfile{}, ledger);
    };
    whenShown("partyDetailsDialog", [](QWidget* dialog) {
        clickButton(dialog, "partyDetailsPrintButton");
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(dialog) == "Ledger sent to printer."; }));
        clickButton(dialog, "partyDetailsCloseButton");
    });
    showPartyDetailsDialog(&context, records, hooks);

    const std::vector<std::string> rows = printedRows();
    // Rows may come before the ledger title, so the comparison starts at the title. Its presence
    // is asserted because the range below is built from that iterator.
    const auto title = std::find(rows.begin(), rows.end(), "BORROWER LEDGER");
    ASSERT_NE(title, rows.end());
    const std::vector<std::string> ledgerRows(title, rows.end());
    // Unlike the dialog, paper runs oldest first. Debit and credit stand at the two ends of a row
    // as wide as the dashed rule.
    const std::vector<std::string> expected = {
        "BORROWER LEDGER",
        "Meena",
        "Period: All saved entries",
        "--------------------------------",
        "05 Mar 2026 09:00",
        "Credit bill #12",
        "1 items",
        "Dr 600                      Cr 0",
        "Bal: Rs 600.00 due",
        "06 Mar 2026 18:00",
        "Collection",
        "Cash",
        "Dr 0                   Cr 250.50",
        "Bal: Rs 349.50 due",
        "--------------------------------",
        "Closing: Rs 349.50 due",
    };
    // The extra row is the closing "Printed" line. Its text after that word is not fixed, so it is
    // left out of the comparison and only its beginning is checked.
    ASSERT_EQ(ledgerRows.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(ledgerRows.begin(), ledgerRows.end() - 1), expected);
    EXPECT_EQ(ledgerRows.back().rfind("Printed ", 0), 0u);
    // Titles and the closing stand out.
    const std::vector<pelmar_test::EscPosDecoded::Line> lines = onlyReceipt().lines;
    for (const pelmar_test::EscPosDecoded::Line& line : lines)
        if (line.text == "Credit bill #12" || line.text == "Closing: Rs 349.50 due") {
            EXPECT_TRUE(line.bold) << line.text;
        }
}

} // namespace

} // namespace party_details_test
