/*
 * Drives the billing dashboard's KOT, token and estimate printing through the real screen, with a
 * recording printer that keeps the raw bytes in place of a device. A scenario seeds one draft in
 * slot 1, opens the screen, starts a print action and waits for it. It then compares the four
 * places that must agree: the printed paper, the snack bar message, the pending quantities on the
 * draft and, for tokens, the stored history. Failures are injected between opening the screen and
 * printing, so the seeded data is already in place when writes begin to fail. Two cases skip the
 * screen and call the marking and QR functions directly.
 */
#include "components/snack_bar.h"
#include "models/token_entry.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/logic/counter_print_data.h"
#include "services/printer_service/printer_service.h"
#include "services/token/token_store_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/escpos_decoder.h"
#include "support/failing_write.h"
#include "support/recording_print_service.h"
#include "support/snack_bar_log.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace print_actions_test {

using billing_home::BillDraft;
using billing_home::BillItem;
using billing_home::SentQuantity;
using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;

namespace {

// A line that goes to the "Kitchen" station. What is still owed to the kitchen is quantity minus
// kotPrinted, so dosa(3, 1) has 2 units pending and dosa(2, 0) has both.
BillItem dosa(int quantity, int kotPrinted)
{
    return BillItem({.productId = "dosa",
                     .productName = "Dosa",
                     .quantity = quantity,
                     .rate = 40,
                     .kotEnabled = true,
                     .kotType = "Kitchen",
                     .kotPrintedQuantity = kotPrinted});
}

// A token line with no matching product in the seeded store, so its QR entry has to spell out
// name, unit, quantity and rate.
BillItem tea(int quantity)
{
    return BillItem({.productId = "tea", .productName = "Masala Tea", .unit = "pcs", .quantity = quantity, .rate = 15,
                     .tokenEnabled = true});
}

// Shares its id with the one product that seedDraft() stores, which has the barcode A12. Its QR
// entry can therefore refer to the barcode instead of the name.
BillItem cola(int quantity)
{
    return BillItem({.productId = "cola", .productName = "Cola", .quantity = quantity, .rate = 30, .tokenEnabled = true});
}

// Goes through toStoredDraft(), so the seeded record has the same form as one the screen would
// save and load itself.
BillingRecordPtr<BillingDraft> storedDraft(int slot, std::vector<BillItem> items)
{
    BillDraft draft(slot);
    draft.items = std::move(items);
    return std::make_shared<const BillingDraft>(draft.toStoredDraft());
}

// The sale price is fixed at 30, the same as the rate of cola().
BillingRecordPtr<BillingProduct> product(std::string id, std::string name, std::string barcode)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.barcode = std::move(barcode);
    p.salePrice = 30;
    return std::make_shared<const BillingProduct>(p);
}

class PrintActionsTest : public pelmar_test::DashboardFixture
{
protected:
    // Replaces the whole store with one draft for slot 1 and the cola product. Call it before
    // openWithPrinter(), which opens the screen and selects that slot.
    void seedDraft(std::vector<BillItem> items)
    {
        BillingStoreSnapshot::Changes changes;
        changes.drafts = makeRecordList<BillingDraft>({storedDraft(1, std::move(items))});
        changes.products = makeRecordList<BillingProduct>({product("cola", "Cola", "A12")});
        changes.nextBillNumber = 42;
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }
    // The printer name is saved before the screen opens, and the recording service is set before
    // anything prints, so the jobs end up in printer_. Slot 1 is selected last because the print
    // actions work on the selected slot.
    BillingDashboardScreen& openWithPrinter()
    {
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58 Thermal"));
        BillingDashboardScreen& screen = open();
        screen.setPrinterService(service_);
        screen.selectSlot(1);
        return screen;
    }
    // Every later write of the open bills fails as a full disk fails it.
    void refuseDraftSaves()
    {
        // An SQLite trigger answers to a single kind of event, hence one trigger for each way of
        // writing. RAISE(ABORT) undoes the statement and hands the error to its caller, while
        // reads go on working.
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            pelmar_test::execSqlOn(databaseFile(), std::string("CREATE TRIGGER refuse_drafts_") + event + " BEFORE "
                                                       + event
                                                       + " ON billing_drafts BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    }
    // Waits first for the action's own future and then for the work it left behind, so a draft
    // save begun by the action has had its turn before the caller looks at the result.
    void finish(QFuture<void> action)
    {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return action.isFinished(); }));
        waitIdle();
    }
    std::vector<std::string> printedRows(std::size_t job = 0) const
    {
        // A job that was never sent gives no rows, so the caller's search for a text fails as an
        // ordinary expectation instead of reading past the end of the list.
        if (printer_->rawJobs.size() <= job)
            return {};
        return pelmar_test::decodeEscPos(printer_->rawJobs[job].bytes).printedTexts();
    }

    // Must stay declared above service_: members are initialised in order of declaration, and
    // service_ is built from this pointer.
    std::shared_ptr<pelmar_test::RecordingPrintService> printer_ = std::make_shared<pelmar_test::RecordingPrintService>();
    std::shared_ptr<PrinterService> service_ = std::make_shared<PrinterService>(printer_);
};

// With 3 ordered and 1 already printed, the paper must ask for 2. The mark then rises to 3, and a
// second print finds nothing to send.
TEST_F(PrintActionsTest, KotSendsOnlyPendingUnitsAndMarksThem)
{
    seedDraft({dosa(3, 1)});
    BillingDashboardScreen& screen = openWithPrinter();
    finish(screen.printSelectedKot());
    const std::vector<std::string> rows = printedRows();
    // The whole row is compared, leading space included, so a row that merely contains "Qty 2"
    // would not match.
    EXPECT_NE(std::find(rows.begin(), rows.end(), " Qty 2"), rows.end());
    EXPECT_EQ(currentSnackBarText(&screen), QString::fromStdString("KOT printed for " + screen.slotLabel(1) + "."));
    EXPECT_EQ(screen.drafts().at(1).items[0].kotPrintedQuantity(), 3);

    finish(screen.printSelectedKot());
    EXPECT_EQ(currentSnackBarText(&screen), "No new KOT items for this slot.");
    // Still the single job of the first print: the refused second one sent nothing to the printer.
    EXPECT_EQ(printer_->rawJobs.size(), 1u);
}

TEST_F(PrintActionsTest, FailedKotLeavesTheLinesPending)
{
    seedDraft({dosa(2, 0)});
    BillingDashboardScreen& screen = openWithPrinter();
    // Both the raw and the text failure are set, so neither way of printing can succeed and hide
    // the other's failure.
    printer_->rawFailure = "Raw failed.";
    printer_->textFailure = "Text failed.";
    finish(screen.printSelectedKot());
    EXPECT_EQ(currentSnackBarText(&screen), QString::fromStdString("KOT print failed for " + screen.slotLabel(1) + "."));
    EXPECT_EQ(screen.drafts().at(1).items[0].kotPendingQuantity(), 2);
}

TEST_F(PrintActionsTest, KotWhoseMarkCannotBeStoredStaysPending)
{
    seedDraft({dosa(2, 0)});
    BillingDashboardScreen& screen = openWithPrinter();
    // Added only now, because the seed itself has to write to billing_drafts.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        pelmar_test::execSqlOn(databaseFile(), std::string("CREATE TRIGGER refuse_drafts_") + event + " BEFORE " +
                                                   event + " ON billing_drafts BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    finish(screen.printSelectedKot());
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&screen) == "KOT printed but draft save failed."; }));
    EXPECT_EQ(printer_->rawJobs.size(), 1u);
    // The paper is out, yet the screen falls back to what is stored: 2 ordered, 0 marked, 2
    // pending.
    EXPECT_EQ(screen.drafts().at(1).items[0].kotPendingQuantity(), 2);
}

TEST_F(PrintActionsTest, UnitsAddedWhileTheKotPrintedStayPending)
{
    BillDraft draft(1);
    draft.items = {dosa(5, 1)};
    // The KOT took 2 units; 2 more were added while it printed.
    billing_home::markKotSent(draft, {SentQuantity{0, "dosa", "Dosa", "Kitchen", 2}});
    EXPECT_EQ(draft.items[0].kotPrintedQuantity(), 3);
    EXPECT_EQ(draft.items[0].kotPendingQuantity(), 2);
    // A station that did not print is not marked.
    billing_home::markKotSent(draft, {SentQuantity{0, "dosa", "Dosa", "Kitchen", 2}}, std::vector<std::string>{"Bar"});
    // Without the list of stations the same call would have raised this to 5. The dosa belongs to
    // "Kitchen", which is not in the list.
    EXPECT_EQ(draft.items[0].kotPrintedQuantity(), 3);
}

TEST_F(PrintActionsTest, ConfirmedTokenIsStoredAndClearsThePendingLines)
{
    seedDraft({tea(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    // Registered before the print starts, because the dialog opens while the action is running and
    // the action waits for its answer.
    whenShown("confirmTokenPrintDialog", [](QWidget* dialog) { clickButton(dialog, "confirmTokenPrintYes"); });
    finish(screen.printSelectedBillingToken());
    EXPECT_EQ(currentSnackBarText(&screen), "Token printed and saved from billing.");
    const std::vector<std::string> rows = printedRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "MASALA TEA x 2"), rows.end());
    EXPECT_EQ(screen.drafts().at(1).items[0].tokenPendingQuantity(), 0);
    const TokenStoreSnapshot tokens = TokenStoreService::load();
    ASSERT_EQ(tokens.entries.size(), 1u);
    EXPECT_EQ(tokens.entries[0]->mode, "From Billing");
    EXPECT_FALSE(tokens.entries[0]->voided);
    // The amount of the line, 2 x 15, not the rate of one unit.
    EXPECT_EQ(tokens.entries[0]->items.at(0).price, 30);
    const pelmar_test::EscPosDecoded paper = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes);
    ASSERT_EQ(paper.qrCodes.size(), 1u);
    // An N entry holds name, unit, quantity and rate, in that order. The space in the name is
    // percent-encoded and the rate has two decimals. The id must be that of the stored entry, or
    // the paper could not be matched to the history.
    EXPECT_EQ(paper.qrCodes[0].data, "PELMAR-SUM1|T:" + tokens.entries[0]->tokenId + "|N,Masala%20Tea,pcs,2,15.00");
    // The SAVED badge follows in the background.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return printer_->rawJobs.size() == 2; }));
}

TEST_F(PrintActionsTest, UnconfirmedTokenIsStoredVoidedAndStaysPending)
{
    seedDraft({tea(1), cola(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    whenShown("confirmTokenPrintDialog", [](QWidget* dialog) { clickButton(dialog, "confirmTokenPrintNo"); });
    finish(screen.printSelectedBillingToken());
    EXPECT_EQ(currentSnackBarText(&screen), "Token saved as VOIDED. Pending items can be printed again.");
    const std::vector<std::string> rows = printedRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "* ITEMS *"), rows.end());
    // A voided token marks nothing as sent, which is what lets the same lines be printed again.
    EXPECT_EQ(screen.drafts().at(1).items[0].tokenPendingQuantity(), 1);
    const TokenStoreSnapshot tokens = TokenStoreService::load();
    ASSERT_EQ(tokens.entries.size(), 1u);
    EXPECT_TRUE(tokens.entries[0]->voided);
    const pelmar_test::EscPosDecoded paper = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes);
    ASSERT_EQ(paper.qrCodes.size(), 1u);
    // The two kinds of entry side by side: the tea has no product record and is written out as N,
    // while the cola is found by its id and shortened to B, barcode and quantity.
    EXPECT_EQ(paper.qrCodes[0].data,
              "PELMAR-SUM1|T:" + tokens.entries[0]->tokenId + "|N,Masala%20Tea,pcs,1,15.00|B,A12,2");
    // The badge is a separate job sent after the action has finished, so it has to be waited for
    // before its rows are read.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return printer_->rawJobs.size() == 2; }));
    EXPECT_EQ(printedRows(1), std::vector<std::string>{"V O I D E D"});
}

// A printed token whose history cannot be written is not shown as kept: the
// message says so, its lines stay pending and no badge follows.
TEST_F(PrintActionsTest, TokenWhoseHistoryCannotBeSavedStaysPending)
{
    seedDraft({tea(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    // A folder standing where the preferences file belongs makes the history write fail. The guard
    // has a name so that it lives until the end of the test; a temporary would be gone before the
    // print starts.
    pelmar_test::FolderInPlace held(dir_.file("prefs.json"));
    whenShown("confirmTokenPrintDialog", [](QWidget* dialog) { clickButton(dialog, "confirmTokenPrintYes"); });
    finish(screen.printSelectedBillingToken());
    EXPECT_EQ(currentSnackBarText(&screen), "Token printed but history save failed.");
    EXPECT_EQ(screen.drafts().at(1).items[0].tokenPendingQuantity(), 2);
    EXPECT_TRUE(TokenStoreService::load().entries.empty());
    EXPECT_EQ(printer_->rawJobs.size(), 1u) << "no status badge";
}

// The token is in the history, but the draft that marks its lines sent cannot
// be stored: the lines stay pending, as the stored draft has them, and the
// message says so, never first that the token was saved.
TEST_F(PrintActionsTest, TokenWhoseDraftMarkCannotBeStoredStaysPending)
{
    seedDraft({tea(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    refuseDraftSaves();
    // Collects the messages from here on. currentSnackBarText() gives just the latest one, so a
    // wrong success message that was soon replaced would go unseen without the log.
    pelmar_test::SnackBarLog shown;
    whenShown("confirmTokenPrintDialog", [](QWidget* dialog) { clickButton(dialog, "confirmTokenPrintYes"); });
    finish(screen.printSelectedBillingToken());
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&screen) == "Token printed but draft save failed."; }));
    EXPECT_FALSE(shown.texts().contains("Token printed and saved from billing.")) << shown.texts().join(" | ").toStdString();
    EXPECT_EQ(screen.drafts().at(1).items[0].tokenPendingQuantity(), 2);
    // The history entry is written even though the draft mark is refused, so the two stores differ
    // here and the message has to say so.
    EXPECT_EQ(TokenStoreService::load().entries.size(), 1u);
    EXPECT_EQ(printer_->rawJobs.size(), 1u) << "no SAVED badge for a token whose lines stay pending";
}

// The control: the mark is stored, and the success is said once.
TEST_F(PrintActionsTest, TokenWhoseDraftMarkIsStoredSaysSavedOnce)
{
    seedDraft({tea(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    pelmar_test::SnackBarLog shown;
    whenShown("confirmTokenPrintDialog", [](QWidget* dialog) { clickButton(dialog, "confirmTokenPrintYes"); });
    finish(screen.printSelectedBillingToken());
    // Comparing the whole list also rules out a repeated message or a second one with other words.
    EXPECT_EQ(shown.texts(), QStringList{"Token printed and saved from billing."});
    EXPECT_EQ(screen.drafts().at(1).items[0].tokenPendingQuantity(), 0);
    // Read back from the store, not from the screen, to show that the mark was really written and
    // not just displayed.
    EXPECT_EQ(BillingStoreService::load().drafts->front()->items.at(0).tokenPrintedQuantity, 2);
}

// A KOT whose mark cannot be stored is said printed but not marked, never
// first as printed alone.
TEST_F(PrintActionsTest, KotWhoseDraftMarkCannotBeStoredIsSaidOnce)
{
    seedDraft({dosa(2, 0)});
    BillingDashboardScreen& screen = openWithPrinter();
    refuseDraftSaves();
    pelmar_test::SnackBarLog shown;
    finish(screen.printSelectedKot());
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&screen) == "KOT printed but draft save failed."; }));
    EXPECT_FALSE(shown.texts().contains(QString::fromStdString("KOT printed for " + screen.slotLabel(1) + ".")))
        << shown.texts().join(" | ").toStdString();
    EXPECT_EQ(screen.drafts().at(1).items[0].kotPendingQuantity(), 2);
}

TEST_F(PrintActionsTest, EstimateWithoutAValidUpiIdPrintsWithoutTheQr)
{
    // Asks for a QR on estimates while no UPI ID is set up, which is the combination that must
    // lead to the skip.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingPrinterQrOnEstimate", true));
    seedDraft({tea(2)});
    BillingDashboardScreen& screen = openWithPrinter();
    whenShown("waiterTipDialog", [](QWidget* dialog) { clickButton(dialog, "waiterTipConfirmButton"); });
    QFuture<void> action = screen.printSelectedEstimate();
    // Checked before finish(), since the message about the finished print replaces this one.
    EXPECT_EQ(currentSnackBarText(&screen), "Estimate QR skipped. Add a valid UPI ID in Printer.");
    finish(action);
    EXPECT_EQ(currentSnackBarText(&screen), "Estimate printed. Slot 1 stays active.");
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_TRUE(pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).qrCodes.empty());
    const std::vector<std::string> rows = printedRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "ESTIMATE"), rows.end());
    // The slot keeps its draft after an estimate; this flag is what changes on it.
    EXPECT_TRUE(screen.drafts().at(1).estimatePrinted);
}

TEST_F(PrintActionsTest, TokenQrEncodesSeparatorsInsideFields)
{
    // The name holds a comma and the unit a bar, the two characters that separate fields and
    // entries in the payload. They must come out as %2C and %7C, or a reader would split the line
    // in the wrong places.
    const std::vector<BillItem> lines{BillItem({.productName = "Tea, Large", .unit = "cup|s", .quantity = 1,
                                                .rate = 12.5, .tokenEnabled = true})};
    EXPECT_EQ(billing_home::billingTokenQrData(lines, "250305090745120", {}),
              "PELMAR-SUM1|T:250305090745120|N,Tea%2C%20Large,cup%7Cs,1,12.50");
    // With no lines there is no payload at all, not one that holds just the token id.
    EXPECT_EQ(billing_home::billingTokenQrData({}, "1", {}), std::nullopt);
}

} // namespace

} // namespace print_actions_test
