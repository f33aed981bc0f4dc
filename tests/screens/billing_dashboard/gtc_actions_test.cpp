/*
 * Drives the dashboard's GTC actions, which move stock from godown to counter, and checks what
 * they leave behind. The screen tests share one path: seed a store with a draft in slot 0, open
 * the screen with a recording printer, run the action, wait for it to settle, then compare the
 * snack bar and open drafts with the store reloaded from file. Printed output is read back by
 * decoding the recorded ESC/POS bytes. The last test needs no screen and passes drafts straight to
 * the function that builds a transfer, to check its refusal messages.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/logic/gtc_transfer.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/escpos_decoder.h"
#include "support/recording_print_service.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace gtc_actions_test {

using billing_home::BillDraft;
using billing_home::BillItem;

namespace {

// The default mode "pack" is what the moving tests use; the refusal test passes "loose" to get a
// product that a GTC turns down.
BillingRecordPtr<BillingProduct> stockProduct(std::string id, std::string name, double godown, double counter,
                                              std::string mode = "pack")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = 30;
    p.godownStock = godown;
    p.counterStock = counter;
    p.stockMode = std::move(mode);
    return std::make_shared<const BillingProduct>(p);
}

BillItem line(std::string id, std::string name, int quantity)
{
    return BillItem({.productId = std::move(id), .productName = std::move(name), .quantity = quantity, .rate = 30});
}

class GtcActionsTest : public pelmar_test::DashboardFixture
{
protected:
    // Builds the store each screen test starts from. The draft goes in through its stored form, so
    // the screen picks it up as a saved draft of slot 0. Call this before openWithPrinter().
    void seedTransfer(std::vector<BillItem> items, std::vector<BillingRecordPtr<BillingProduct>> products)
    {
        BillDraft draft(0);
        draft.items = std::move(items);
        BillingStoreSnapshot::Changes changes;
        changes.drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>(draft.toStoredDraft())});
        changes.products = makeRecordList(std::move(products));
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }
    // The recording service is put in place before the caller can start an action, so print jobs
    // end up in printer_->rawJobs.
    BillingDashboardScreen& openWithPrinter()
    {
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58 Thermal"));
        BillingDashboardScreen& screen = open();
        screen.setPrinterService(service_);
        return screen;
    }
    // Waits for the action's future first and then for the fixture to go idle, so that checks
    // after it see the settled state. A timeout is recorded as a failure but does not stop the
    // test.
    void finish(QFuture<void> action)
    {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return action.isFinished(); }));
        waitIdle();
    }

    // Must stay declared above service_, whose initializer uses it. Both hold the same object,
    // which lets a test read the jobs the service sent.
    std::shared_ptr<pelmar_test::RecordingPrintService> printer_ = std::make_shared<pelmar_test::RecordingPrintService>();
    std::shared_ptr<PrinterService> service_ = std::make_shared<PrinterService>(printer_);
};

TEST_F(GtcActionsTest, SavedTransferMovesStockWithOneMovementPerLine)
{
    // Cola is entered on two separate lines (4 + 1 = 5), and chips asks for 2 with only 1 in the
    // godown.
    seedTransfer({line("cola", "Cola", 4), line("chips", "Chips", 2), line("cola", "Cola", 1)},
                 {stockProduct("cola", "Cola", 20, 3), stockProduct("chips", "Chips", 1, 0)});
    BillingDashboardScreen& screen = openWithPrinter();
    finish(screen.saveSelectedGtc(true));
    EXPECT_EQ(currentSnackBarText(&screen), "GTC saved and printed.");
    EXPECT_EQ(screen.drafts().count(0), 0u);
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    std::vector<std::string> rows;
    for (const std::string& text : pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).texts())
        rows.push_back(text);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "SAVED GTC"), rows.end());
    // Print merges both cola lines into one row: 20 before, 5 moved, 15 left.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "COLA            20    [5]    15"), rows.end())
        << ::testing::PrintToString(rows);

    // Reading the file again checks what was persisted, not what the screen holds in memory.
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.gtcTransfers->size(), 1u);
    const BillingGtcTransfer& transfer = *(*stored.gtcTransfers)[0];
    // Unlike the printed rows, the stored transfer keeps the two cola lines apart, and so do the
    // movements below.
    EXPECT_EQ(transfer.items.size(), 3u);
    // Looks up by id, so the checks do not depend on product order. The result is dereferenced
    // without an end check, so pass only seeded ids.
    const auto product = [&](const std::string& id) {
        return *std::find_if(stored.products->begin(), stored.products->end(),
                             [&](const BillingRecordPtr<BillingProduct>& p) { return p->id == id; });
    };
    // Both cola lines count: 20 - 5 = 15 in the godown and 3 + 5 = 8 at the counter.
    EXPECT_DOUBLE_EQ(product("cola")->godownStock, 15);
    EXPECT_DOUBLE_EQ(product("cola")->counterStock, 8);
    // The godown may go below zero; it is not checked against the move.
    EXPECT_DOUBLE_EQ(product("chips")->godownStock, -1);
    EXPECT_DOUBLE_EQ(product("chips")->counterStock, 2);
    ASSERT_EQ(stored.stockMovements->size(), 3u);
    for (const BillingRecordPtr<BillingStockMovement>& movement : *stored.stockMovements) {
        EXPECT_EQ(movement->reason, "GTC #" + transfer.id);
        EXPECT_EQ(movement->fromLocation, "godown");
        EXPECT_EQ(movement->toLocation, "counter");
    }
    EXPECT_TRUE(stored.drafts->empty());
}

TEST_F(GtcActionsTest, LinesTypedWhileTheTransferSavesStayOpen)
{
    seedTransfer({line("cola", "Cola", 4)},
                 {stockProduct("cola", "Cola", 20, 3), stockProduct("chips", "Chips", 10, 0)});
    BillingDashboardScreen& screen = openWithPrinter();
    screen.selectSlot(0);
    // The future is kept and not waited on, so the items added next arrive before finish() lets
    // the save complete.
    QFuture<void> saving = screen.saveSelectedGtc(false);
    // Entered while the save runs: one more unit of the moved line and a new
    // line.
    screen.addItemToSelectedSlot(line("cola", "Cola", 1), "manual");
    screen.addItemToSelectedSlot(line("chips", "Chips", 2), "manual");
    finish(saving);
    EXPECT_EQ(currentSnackBarText(&screen), "GTC saved.");
    ASSERT_EQ(screen.drafts().count(0), 1u);
    // The save takes away only what it moved: cola stood at 4 + 1 = 5, less 4 leaves 1, and the
    // chips line stays whole.
    const BillDraft& left = screen.drafts().at(0);
    ASSERT_EQ(left.items.size(), 2u);
    EXPECT_EQ(left.items[0].productName(), "Cola");
    EXPECT_EQ(left.items[0].quantity(), 1);
    EXPECT_EQ(left.items[1].productName(), "Chips");
    EXPECT_EQ(left.items[1].quantity(), 2);

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.gtcTransfers->size(), 1u);
    // The transfer holds the quantity from when the save began, without the later unit.
    EXPECT_DOUBLE_EQ((*stored.gtcTransfers)[0]->totalQuantity(), 4);
    ASSERT_EQ(stored.drafts->size(), 1u);
    EXPECT_EQ((*stored.drafts)[0]->slotNumber, 0);
    ASSERT_EQ((*stored.drafts)[0]->items.size(), 2u);
    EXPECT_DOUBLE_EQ((*stored.drafts)[0]->items[0].quantity, 1);
    EXPECT_DOUBLE_EQ((*stored.drafts)[0]->items[1].quantity, 2);
}

// Printing a draft must leave the draft open, record no transfer and keep the godown at 20.
TEST_F(GtcActionsTest, DraftPrintChangesNothing)
{
    seedTransfer({line("cola", "Cola", 4)}, {stockProduct("cola", "Cola", 20, 3)});
    BillingDashboardScreen& screen = openWithPrinter();
    finish(screen.printSelectedGtcDraft());
    EXPECT_EQ(currentSnackBarText(&screen), "Draft GTC printed. Stock is not changed.");
    EXPECT_EQ(screen.drafts().count(0), 1u);
    std::vector<std::string> rows = pelmar_test::decodeEscPos(printer_->rawJobs.at(0).bytes).texts();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "GTC #DRAFT"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "PRINT ONLY - NOT SAVED"), rows.end());
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_TRUE(stored.gtcTransfers->empty());
    EXPECT_DOUBLE_EQ((*stored.products)[0]->godownStock, 20);
}

TEST_F(GtcActionsTest, RefusalsNameTheLine)
{
    BillDraft draft(0);
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({stockProduct("rice", "Rice", 10, 0, "loose")});
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);
    const BillingDateTime now = BillingDateTime::now();
    // std::get throws when the result does not hold a string, so a draft that is wrongly accepted
    // fails the test too.
    EXPECT_EQ(std::get<std::string>(billing_home::buildGtcTransfer(draft, "x", now, store)),
              "Add at least one GTC item first.");
    draft.items = {line("", "Soap", 1)};
    EXPECT_EQ(std::get<std::string>(billing_home::buildGtcTransfer(draft, "x", now, store)),
              "GTC item \"Soap\" is not a product.");
    // Rice is in the store with 10 in the godown, enough for the 1 asked, so the refusal comes
    // from its "loose" mode and not from a shortage.
    draft.items = {line("rice", "Rice", 1)};
    EXPECT_EQ(std::get<std::string>(billing_home::buildGtcTransfer(draft, "x", now, store)),
              "Use stock product for GTC: Rice.");
}

} // namespace

} // namespace gtc_actions_test
