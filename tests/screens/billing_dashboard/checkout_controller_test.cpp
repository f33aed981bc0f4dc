/*
 * Drives the billing dashboard screen through draft edits, checkout, borrower collection and print
 * progress, and compares what it shows in memory with its store snapshot and with the database
 * file read back. A test seeds a store, opens the screen on it, selects a slot and then acts.
 * Dialogs open while the action runs, so their answers are registered with `whenShown` before the
 * call that raises them. Edits change the screen's drafts at once while saves are queued behind
 * them, so `waitIdle` comes before checks on the store or the file. The small builders at the top
 * share one price, which lets the expected totals be worked out from the quantities.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/print_progress_overlay.h"
#include "screens/billing_dashboard/home/logic/print_progress_text.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace checkout_controller_test {

using billing_home::BillDraft;
using billing_home::BillItem;
using pelmar_test::clickButton;
using pelmar_test::labelTexts;
using pelmar_test::typeInto;
using pelmar_test::whenShown;

namespace {

// The price of 10 equals the rate in `penLine`, and 50 in stock with a minimum of 0 keeps an
// ordinary sale clear of the low stock notice. `pen(50, 45)` provokes the notice: selling 10
// leaves 40, which is below 45.
BillingRecordPtr<BillingProduct> pen(double counterStock = 50, double minimum = 0)
{
    BillingProduct p;
    p.id = "pen";
    p.name = "Pen";
    p.salePrice = 10;
    p.counterStock = counterStock;
    p.counterMinimumStock = minimum;
    return std::make_shared<const BillingProduct>(p);
}

// Carries the id of `pen()`, so a checkout takes its units from that product's counter stock. A
// bill of these lines totals ten times the quantity, for example 27 units give 270.
BillItem penLine(int quantity)
{
    return BillItem({.productId = "pen", .productName = "Pen", .quantity = quantity, .rate = 10});
}

// `printed` says how many of the `quantity` units have already gone out on a kitchen ticket; the
// rest are pending. `dosa(4, 2)` therefore has two printed and two pending units, a difference
// that decides whether a reduction needs permission.
BillItem dosa(int quantity, int printed, std::string kotType = "Kitchen")
{
    return BillItem({.productId = "dosa",
                     .productName = "Dosa",
                     .quantity = quantity,
                     .rate = 40,
                     .kotEnabled = true,
                     .kotType = std::move(kotType),
                     .kotPrintedQuantity = printed});
}

// Goes through `BillDraft` and its own conversion, so a seeded row has the same form as one the
// screen would save. An empty `items` is allowed and gives a stored draft without lines, which the
// screen does not open.
BillingRecordPtr<BillingDraft> storedDraft(int slot, std::vector<BillItem> items)
{
    BillDraft draft(slot);
    draft.items = std::move(items);
    return std::make_shared<const BillingDraft>(draft.toStoredDraft());
}

// The record is filled by position, so the values must stay in the member order of `BillingParty`.
// Passing "supplier" as the type makes a party that must not be offered for collection.
BillingRecordPtr<BillingParty> party(std::string id, std::string name, std::string type = "borrower")
{
    return std::make_shared<const BillingParty>(BillingParty{std::move(id), std::move(name), "98450", std::move(type)});
}

// A credit bill that leaves `due` owed by `partyId`.
BillingRecordPtr<BillingBill> creditBill(std::string partyId, double due, int number)
{
    BillingBill bill;
    bill.id = "bill-" + std::to_string(number);
    bill.billNumber = number;
    bill.status = "unpaid";
    // No payment is set on the bill, so its whole total counts as outstanding.
    bill.total = due;
    bill.subtotal = due;
    bill.partyId = partyId;
    // The id doubles as the name here. The collection test expects "Ravi" and not "b2", so the
    // names it sees must come from the party record.
    bill.partyName = partyId;
    return std::make_shared<const BillingBill>(bill);
}

// Keeps the order and any duplicates of the snapshot, so comparing the result checks the sequence
// of the open bills as well as which slots are present.
std::vector<int> storedSlots(const BillingStoreSnapshot& snapshot)
{
    std::vector<int> numbers;
    for (const auto& draft : *snapshot.drafts)
        numbers.push_back(int(draft->slotNumber));
    return numbers;
}

// Adds store seeding and a scripted paid checkout to the dashboard fixture. The confirmation lines
// are kept in the fixture because the dialog that showed them is gone by the time a test compares
// them.
class CheckoutControllerTest : public pelmar_test::DashboardFixture
{
protected:
    // Starts from an empty snapshot, so whatever is not passed in stays empty. Call it before
    // `open()`, since the screen reads its drafts from the store as it opens. Bill number 42 is
    // the default that the expected messages rely on.
    void seedStore(std::vector<BillingRecordPtr<BillingDraft>> drafts,
                   std::vector<BillingRecordPtr<BillingProduct>> products = {pen()}, std::int64_t nextBillNumber = 42)
    {
        BillingStoreSnapshot::Changes changes;
        changes.drafts = makeRecordList(std::move(drafts));
        changes.products = makeRecordList(std::move(products));
        changes.nextBillNumber = nextBillNumber;
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }

    // Runs a paid checkout: `payment` answers "Payment received by?", the
    // confirmation is answered with Save and its lines are kept.
    bool checkoutPaid(std::function<void(QWidget*)> payment)
    {
        // Both answers are registered before the save starts, because the dialogs come up while
        // `saveSelectedBill` is still running.
        whenShown("paidPaymentModeDialog", std::move(payment));
        whenShown("saveBillConfirmDialog", [this](QWidget* dialog) {
            confirmation_ = labelTexts(dialog, "saveBillConfirmLine");
            clickButton(dialog, "saveBillConfirmSaveButton");
        });
        QFuture<bool> saved = screen_->saveSelectedBill("paid");
        waitIdle();
        // Waits for the future before asking for its value, since `result()` blocks the calling
        // thread, which here is also the one that runs the screen.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
        return saved.result();
    }

    // Text lines of the last confirmation dialog a handler read, in display order. Stays empty if
    // that dialog did not open, so tests check the size before they index into it.
    std::vector<std::string> confirmation_;
};

} // namespace

// --- Draft edits -----------------------------------------------------------------

TEST_F(CheckoutControllerTest, SameProductTwiceIsOneLineAndOneStoredDraft)
{
    seedStore({});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(3);
    screen.addItemToSelectedSlot(penLine(2), "manual");
    screen.addItemToSelectedSlot(penLine(1), "quick");
    // The two additions come from different sources, "manual" and "quick", yet merge by product
    // into one line of 2 + 1 = 3. The size is asserted first because the next check indexes the
    // list.
    ASSERT_EQ(screen.drafts().at(3).items.size(), 1u);
    EXPECT_EQ(screen.drafts().at(3).items[0].quantity(), 3);
    waitIdle();
    EXPECT_EQ(storedSlots(screen.store()), std::vector<int>{3});

    // The minus of the last unit removes the line, the draft and its row.
    screen.changeSelectedSlotItemQuantity(0, -3);
    // The draft disappears from memory during the call itself; the row in the file goes with the
    // queued save, hence the wait before reloading.
    EXPECT_EQ(screen.drafts().count(3), 0u);
    waitIdle();
    EXPECT_TRUE(reloadFromFile().drafts->empty());
}

// Reads the map in its own iteration order. That order follows loading and opening rather than
// slot number, so a result such as 3, 2, 1 is meaningful and must not be sorted here.
std::vector<int> slotsInOrder(const billing_home::BillDraftMap& drafts)
{
    std::vector<int> numbers;
    for (const auto& [slot, draft] : drafts)
        numbers.push_back(slot);
    return numbers;
}

TEST_F(CheckoutControllerTest, OpenBillsKeepTheOrderTheyWereLoadedAndOpenedIn)
{
    // Slot 1 is stored without lines.
    seedStore({storedDraft(3, {penLine(1)}), storedDraft(1, {}), storedDraft(2, {penLine(2)})});
    BillingDashboardScreen& screen = open();
    // Slot 1 has no lines and is left out, while 3 and 2 keep their stored sequence.
    EXPECT_EQ(slotsInOrder(screen.drafts()), (std::vector<int>{3, 2}));

    screen.selectSlot(1);
    screen.addItemToSelectedSlot(penLine(1), "manual");
    // Slot 1 joins at the end when it gets its first line; its earlier stored place between 3 and
    // 2 does not count.
    EXPECT_EQ(slotsInOrder(screen.drafts()), (std::vector<int>{3, 2, 1}));
    waitIdle();
    EXPECT_EQ(storedSlots(screen.store()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(storedSlots(reloadFromFile()), (std::vector<int>{3, 2, 1}));
}

// Needs neither a screen nor a database file: it hands a snapshot straight to the function that
// turns stored drafts into the open bills.
TEST(OpenBillOrderTest, ALaterStoredDraftOfASlotReplacesTheEarlierInItsPlace)
{
    // A restored backup may hold two drafts of one slot.
    BillingStoreSnapshot::Changes changes;
    changes.drafts = makeRecordList<BillingDraft>(
        {storedDraft(3, {penLine(1)}), storedDraft(1, {}), storedDraft(2, {penLine(2)}), storedDraft(3, {penLine(4)})});
    const billing_home::BillDraftMap drafts =
        billing_dashboard_screen::detail::draftsFromStore(BillingStoreSnapshot::empty().copyWith(changes));
    // Slot 3 is met first with one pen, slot 1 is skipped as empty, slot 2 follows, and then slot
    // 3 comes again with four pens. The later draft supplies the content but the slot keeps its
    // first position, giving 3, 2 with a quantity of 4.
    EXPECT_EQ(slotsInOrder(drafts), (std::vector<int>{3, 2}));
    EXPECT_EQ(drafts.at(3).items[0].quantity(), 4);
}

TEST_F(CheckoutControllerTest, KitchenReductionsAreLoggedWithTheirFigures)
{
    // Both lines are the same product and differ in their `kotType`, so they stay two lines, and
    // the index passed to each change below picks the kitchen or the bar one.
    seedStore({storedDraft(1, {dosa(4, 0), dosa(3, 0, "Bar")})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    screen.changeSelectedSlotItemQuantity(0, -3); // never printed: needs no permission
    screen.changeSelectedSlotItemQuantity(1, -1); // bar line: no log
    screen.changeSelectedSlotItemQuantity(0, 2);  // raising: no log
    waitIdle();
    // Of the three changes, the first one alone leaves a log: it lowers a kitchen line from 4 to
    // 1, and as nothing was printed all 3 units count as not generated.
    ASSERT_EQ(screen.store().kotCancelLogs->size(), 1u);
    const BillingKotCancelLog& log = *(*screen.store().kotCancelLogs)[0];
    EXPECT_EQ(log.quantity, 3);
    EXPECT_EQ(log.generatedQuantity, 0);
    EXPECT_EQ(log.notGeneratedQuantity, 3);
    EXPECT_EQ(log.previousQuantity, 4);
    // Records the quantity right after the reduction. The line itself has since gone back up to 3,
    // and the log must not follow it.
    EXPECT_EQ(log.newQuantity, 1);
    EXPECT_EQ(log.slotNumber, 1);
    EXPECT_FALSE(log.id.empty());
    EXPECT_TRUE(screen.hasActiveDateLogs()) << "the index is rebuilt with the log";
    EXPECT_EQ(reloadFromFile().kotCancelLogs->size(), 1u);
}

TEST_F(CheckoutControllerTest, TakingBackPrintedKitchenUnitsAsksItsPermission)
{
    // Admin control on without a PIN: every guarded action is refused.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    // Two of the four dosas are printed and two are pending. A reduction uses up the pending units
    // first, so lowering by 3 would reach one printed unit and is refused, while lowering by 1
    // stays within the pending ones.
    seedStore({storedDraft(1, {dosa(4, 2), penLine(2)})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    screen.changeSelectedSlotItemQuantity(0, -3);
    EXPECT_EQ(currentSnackBarText(&screen), "Set an admin PIN first.");
    EXPECT_EQ(screen.drafts().at(1).items[0].quantity(), 4);
    screen.changeSelectedSlotItemQuantity(0, -1); // a pending unit only
    EXPECT_EQ(screen.drafts().at(1).items[0].quantity(), 3);

    // A discount needs its permission; removing one does not.
    screen.updateSelectedSlotDiscount("percent", 10);
    EXPECT_DOUBLE_EQ(screen.drafts().at(1).discountValue, 0);
    // Set directly on the draft to get past the guard just tested; otherwise there would be no
    // discount to remove.
    screen.drafts().at(1).setDiscount("amount", 5);
    screen.updateSelectedSlotDiscount("amount", 0);
    EXPECT_DOUBLE_EQ(screen.drafts().at(1).discountValue, 0);
    waitIdle();
    // The one entry belongs to the reduction by 1. The refused reduction must leave no log.
    EXPECT_EQ(screen.store().kotCancelLogs->size(), 1u);
}

TEST_F(CheckoutControllerTest, GrantsByAdminPinAndTheirSessionMemory)
{
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingAdminPin", "2468"));
    seedStore({storedDraft(1, {dosa(4, 2)})});
    // Shared by the prompts that are meant to succeed; the PIN typed must match the one stored in
    // the preferences above.
    const auto unlock = [](QWidget* dialog) {
        typeInto(dialog, "adminPinField", "2468");
        clickButton(dialog, "adminPinUnlockButton");
    };
    {
        // The block ends the life of this reference before `closeScreen()` runs, so nothing below
        // can use the closed screen.
        BillingDashboardScreen& screen = open();
        screen.selectSlot(1);
        // Printed kitchen units come back only with the admin PIN.
        whenShown("adminPinDialog", unlock);
        screen.changeSelectedSlotItemQuantity(0, -3);
        EXPECT_EQ(screen.drafts().at(1).items[0].quantity(), 1);
        waitIdle();
        ASSERT_EQ(screen.store().kotCancelLogs->size(), 1u);
        // Of the 3 units taken back, 2 were pending and 1 was printed, so the log counts 1 as
        // generated.
        EXPECT_EQ((*screen.store().kotCancelLogs)[0]->generatedQuantity, 1);

        // The discount grant is kept for the rest of the session.
        whenShown("adminPinDialog", unlock);
        screen.updateSelectedSlotDiscount("percent", 10);
        // No second answer is registered: the grant given for 10 percent has to cover this change
        // too. The grant for the kitchen reduction did not carry over to discounts, which is why
        // the prompt was answered again above.
        screen.updateSelectedSlotDiscount("percent", 20);
        EXPECT_DOUBLE_EQ(screen.drafts().at(1).discountValue, 20);
        // Lets the discount of 20 reach the store before the screen closes, as the reopened screen
        // loads it from there.
        waitIdle();
    }
    closeScreen();
    // Billing mode opened again asks again.
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    bool asked = false;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        asked = true;
        clickButton(dialog, "adminPinCancelButton");
    });
    screen.updateSelectedSlotDiscount("amount", 5);
    EXPECT_TRUE(asked);
    // Cancelling the prompt leaves the 20 percent from the earlier session untouched.
    EXPECT_DOUBLE_EQ(screen.drafts().at(1).discountValue, 20);
}

TEST_F(CheckoutControllerTest, FailedDraftSaveSaysWhyAndKeepsTheEdit)
{
    seedStore({storedDraft(1, {penLine(1)})});
    // Installed after seeding, because the seed has to insert its own draft row. From then on
    // SQLite aborts each insert into `billing_drafts`, and the text given to `RAISE` is the reason
    // the snack bar must pass on.
    pelmar_test::execSqlOn(databaseFile(), "CREATE TRIGGER refuse_drafts BEFORE INSERT ON billing_drafts "
                                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    BillingDashboardScreen& screen = open();
    screen.selectSlot(2);
    screen.addItemToSelectedSlot(penLine(1), "manual");
    waitIdle();
    EXPECT_EQ(currentSnackBarText(&screen), "Open bills not saved: disk is full");
    EXPECT_EQ(screen.drafts().count(2), 1u) << "the edit stays in memory";
    // The store snapshot still holds what was last saved, slot 1, although the screen now has
    // slots 1 and 2 open.
    EXPECT_EQ(storedSlots(screen.store()), std::vector<int>{1});
}

// --- Checkout ----------------------------------------------------------------------

TEST_F(CheckoutControllerTest, CashWithTipSavesThePaidBill)
{
    // Ten pens make a total of 100, and selling them takes the stock from 50 to 40, under the
    // minimum of 45. Slot 3 is there to show that the sale closes its own slot and no other.
    seedStore({storedDraft(1, {penLine(10)}), storedDraft(3, {penLine(1)})}, {pen(50, 45)});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    const bool saved = checkoutPaid([](QWidget* dialog) {
        typeInto(dialog, "customWaiterTipField", "20");
        clickButton(dialog, "paidPaymentCashButton");
    });
    ASSERT_TRUE(saved);
    // "Items" counts lines and "Qty" counts units. The tip is not part of the total but is part of
    // the cash received: 100 + 20 = 120.
    EXPECT_EQ(confirmation_, (std::vector<std::string>{"Bill #42 for " + screen.slotLabel(1), "Items: 1", "Qty: 10",
                                                       "Total: Rs 100.00", "Tip: Rs 20.00", "Type: Cash", "Cash received: Rs 120.00",
                                                       "Receipt: Save only"}));
    EXPECT_EQ(currentSnackBarText(&screen),
              "Bill #42 saved as paid. 1 product stock below minimum counter stock.");
    EXPECT_EQ(screen.drafts().count(1), 0u);
    EXPECT_EQ(screen.drafts().count(3), 1u);

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.bills->size(), 1u);
    const BillingBill& bill = *(*stored.bills)[0];
    EXPECT_EQ(bill.billNumber, 42);
    EXPECT_EQ(bill.status, "paid");
    EXPECT_DOUBLE_EQ(bill.cashPaid, 120);
    EXPECT_DOUBLE_EQ(bill.upiPaid, 0);
    EXPECT_DOUBLE_EQ(bill.waiterTip, 20);
    // A bill paid at checkout carries the same moment as its creation and its payment time.
    EXPECT_EQ(bill.paidAt, std::optional<BillingDateTime>(bill.createdAt));
    EXPECT_EQ(bill.staffShiftId, "");
    EXPECT_EQ(stored.nextBillNumber, 43);
    EXPECT_DOUBLE_EQ((*stored.products)[0]->counterStock, 40);
    EXPECT_EQ(storedSlots(stored), std::vector<int>{3});
}

TEST_F(CheckoutControllerTest, CreditWithUpiNowAddsTheNewBorrowerFirst)
{
    BillingStoreSnapshot::Changes changes;
    changes.drafts = makeRecordList<BillingDraft>({storedDraft(1, {penLine(10)})});
    changes.products = makeRecordList<BillingProduct>({pen()});
    // A supplier already in the store shows that the new borrower is put in front of existing
    // parties and not at the end.
    changes.parties = makeRecordList<BillingParty>({party("s1", "Supplier", "supplier")});
    changes.nextBillNumber = 42;
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);

    whenShown("creditBillDialog", [](QWidget* dialog) {
        typeInto(dialog, "creditBillNameField", "Asha");
        typeInto(dialog, "creditBillPhoneField", "98450 12345");
        typeInto(dialog, "creditBillPaidNowField", "30");
        clickButton(dialog, "creditBillModeUpi");
        clickButton(dialog, "creditBillSaveButton");
    });
    whenShown("saveBillConfirmDialog", [this](QWidget* dialog) {
        confirmation_ = labelTexts(dialog, "saveBillConfirmLine");
        clickButton(dialog, "saveBillConfirmSaveButton");
    });
    // "unpaid" leads to the credit dialog in place of the payment mode dialog. Ten pens cost 100
    // and 30 is paid now by UPI, which leaves 70 due.
    screen.saveSelectedBill("unpaid");
    waitIdle();
    EXPECT_EQ(confirmation_, (std::vector<std::string>{"Bill #42 for " + screen.slotLabel(1), "Items: 1", "Qty: 10",
                                                       "Total: Rs 100.00", "Type: Part Paid UPI", "UPI received: Rs 30.00",
                                                       "Due: Rs 70.00", "Borrower: Asha"}));
    EXPECT_EQ(currentSnackBarText(&screen), "Bill #42 saved for Asha. Received Rs 30.00 now, due Rs 70.00.");
    const BillingStoreSnapshot& store = screen.store();
    ASSERT_EQ(store.parties->size(), 2u);
    EXPECT_EQ((*store.parties)[0]->name, "Asha");
    EXPECT_EQ((*store.parties)[0]->type, "borrower");
    // The bill must point at the id the new borrower was stored under, or the outstanding total
    // checked next would not find it.
    EXPECT_EQ((*store.bills)[0]->partyId, (*store.parties)[0]->id);
    EXPECT_DOUBLE_EQ(screen.borrowerOutstandingTotal(*(*store.parties)[0]), 70);
}

// One way for a checkout to fail. `nextBillNumber` is both the seeded value and the value expected
// afterwards, since a failed checkout must not use up a number.
struct FailedCheckoutCase
{
    const char* name;
    std::int64_t nextBillNumber;
    // Run on the store's file before the dashboard opens it; empty: nothing.
    std::string sql;
    // The full snack bar text, including the reason.
    QString message;
};

// A checkout the store refuses, or whose number cannot go on (the one after
// the largest would wrap round), keeps the open bill, the stock and the
// number, and says why.
TEST_F(CheckoutControllerTest, FailedCheckoutKeepsDraftStockAndNumberAndSaysSo)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const FailedCheckoutCase cases[] = {
        {"the store refuses the bill", 42,
         "CREATE TRIGGER refuse_bills BEFORE INSERT ON billing_bills BEGIN SELECT RAISE(ABORT, 'disk is full'); END;",
         QStringLiteral("Bill not saved: disk is full")},
        {"the next bill number is the largest", largest, "",
         QStringLiteral("Bill not saved: bill numbers have reached the largest number a bill can have.")},
    };
    for (const FailedCheckoutCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh database, or the trigger and records of the row before would
        // still be in the file.
        removeStore();
        seedStore({storedDraft(1, {penLine(10)})}, {pen()}, row.nextBillNumber);
        if (!row.sql.empty())
            pelmar_test::execSqlOn(databaseFile(), row.sql);
        BillingDashboardScreen& screen = open();
        screen.selectSlot(1);
        // Both dialogs are answered as in a successful sale, so the failure comes from the save
        // and not from a cancelled payment.
        const bool saved = checkoutPaid([](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), row.message.toStdString());
        EXPECT_EQ(screen.drafts().count(1), 1u);
        EXPECT_EQ(screen.store().nextBillNumber, row.nextBillNumber);
        EXPECT_TRUE(screen.store().bills->empty());
        EXPECT_DOUBLE_EQ((*screen.store().products)[0]->counterStock, 50);

        // The checks above cover the memory of the screen; these repeat them on the file, to catch
        // a save that was partly written.
        const BillingStoreSnapshot stored = reloadFromFile();
        EXPECT_TRUE(stored.bills->empty());
        EXPECT_EQ(stored.nextBillNumber, row.nextBillNumber);
        EXPECT_EQ(storedSlots(stored), std::vector<int>{1});
        EXPECT_DOUBLE_EQ((*stored.products)[0]->counterStock, 50);
    }
}

TEST_F(CheckoutControllerTest, LateDraftSaveDoesNotBringTheSoldBillBack)
{
    seedStore({storedDraft(1, {penLine(2)}), storedDraft(2, {penLine(3)})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
    whenShown("saveBillConfirmDialog",
              [](QWidget* dialog) { clickButton(dialog, "saveBillConfirmSaveButton"); });
    // The returned future is not awaited on purpose. The dialogs are already answered when the
    // call returns, but the save is still queued, which is the gap the next edits fall into.
    screen.saveSelectedBill("paid");
    // Edits queued behind the checkout: one more unit on the sold slot,
    // scanned while the save ran, and a line on another slot.
    screen.addItemToSelectedSlot(penLine(1), "manual");
    screen.selectSlot(2);
    screen.addItemToSelectedSlot(penLine(1), "manual");
    waitIdle();
    ASSERT_EQ(screen.drafts().count(1), 1u);
    EXPECT_EQ(screen.drafts().at(1).items[0].quantity(), 1) << "only the unit added after the sale stays open";
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ(storedSlots(stored), (std::vector<int>{1, 2}));
    ASSERT_EQ(stored.bills->size(), 1u);
    // The bill holds the 2 pens sold and the draft holds the 1 added later. A draft save that
    // still carried the old lines would show 3 here, or bring the sold units back.
    EXPECT_DOUBLE_EQ((*stored.bills)[0]->items[0].quantity, 2);
    EXPECT_EQ((*stored.drafts)[0]->items[0].quantity, 1);
}

TEST_F(CheckoutControllerTest, TwentyChipThenCashOnATwoFiftyBillSavesTwoSeventy)
{
    // 25 pens make 250, and the chip adds a tip of 20, so the cash paid is 270 while the total
    // stays at 250.
    seedStore({storedDraft(1, {penLine(25)})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    ASSERT_TRUE(checkoutPaid([](QWidget* dialog) {
        clickButton(dialog, "tipChip20");
        clickButton(dialog, "paidPaymentCashButton");
    }));
    const BillingBill& bill = *(*screen.store().bills)[0];
    EXPECT_DOUBLE_EQ(bill.total, 250);
    EXPECT_DOUBLE_EQ(bill.cashPaid, 270);
    EXPECT_DOUBLE_EQ(bill.waiterTip, 20);
}

TEST_F(CheckoutControllerTest, UpiSplitAndCancelledDialogsSaveNothing)
{
    seedStore({storedDraft(1, {penLine(27)})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    // Cancel in the split dialog ends the payment.
    whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentUpiButton"); });
    whenShown("upiPaymentSplitDialog", [](QWidget* dialog) { clickButton(dialog, "upiSplitCancelButton"); });
    screen.saveSelectedBill("paid");
    waitIdle();
    EXPECT_TRUE(screen.store().bills->empty());

    // The second round needs its own answers, this time going on to the confirmation and
    // cancelling there.
    whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentUpiButton"); });
    whenShown("upiPaymentSplitDialog", [](QWidget* dialog) {
        typeInto(dialog, "upiSplitCashField", "100");
        clickButton(dialog, "upiSplitContinueButton");
    });
    whenShown("saveBillConfirmDialog", [this](QWidget* dialog) {
        confirmation_ = labelTexts(dialog, "saveBillConfirmLine");
        clickButton(dialog, "saveBillConfirmCancelButton");
    });
    screen.saveSelectedBill("paid");
    waitIdle();
    EXPECT_TRUE(screen.store().bills->empty());
    EXPECT_EQ(screen.drafts().count(1), 1u);
    // The first four lines are the bill, items, quantity and total, so the payment lines start at
    // index 4. With a total of 270 and 100 in cash, the remaining 170 goes to UPI.
    ASSERT_GE(confirmation_.size(), 7u);
    EXPECT_EQ(confirmation_[4], "Type: Split");
    EXPECT_EQ(confirmation_[5], "Cash received: Rs 100.00");
    EXPECT_EQ(confirmation_[6], "UPI received: Rs 170.00");
}

TEST_F(CheckoutControllerTest, TheKeyboardAloneSavesAUpiBillAndEnterOnAFocusedCancelSavesNothing)
{
    seedStore({storedDraft(1, {penLine(27)}), storedDraft(2, {penLine(3)})});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    waitIdle();
    screen.activateWindow();
    // Qt delivers keyboard focus within the active window, so the screen must be active before the
    // product field can take it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    auto* product = screen.findChild<QLineEdit*>("productField");
    ASSERT_NE(product, nullptr);
    product->setFocus();
    // Reaches the button by Tab and does not set the focus directly, so the test fails if the
    // button drops out of the tab order. A failed assertion here leaves the lambda, not the test.
    const auto enterOn = [](QWidget* dialog, const char* buttonName) {
        auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
        ASSERT_NE(button, nullptr) << buttonName;
        dialog->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
        ASSERT_TRUE(pelmar_test::tabTo(dialog, button)) << buttonName;
        QTest::keyClick(button, Qt::Key_Return);
    };
    // Enter goes where the dialog put the focus as it opened.
    const auto enterWhereTheFocusIs = [](QWidget* dialog) {
        dialog->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil(
            [dialog] {
                // Both conditions are needed: for a moment the focus may still lie in the window
                // behind, and Enter would then go to the wrong widget.
                return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget());
            }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    // F9, Tab to "UPI / Split", Enter; Enter in the cash field leaves it all
    // to UPI; Enter saves.
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) { enterOn(dialog, "paidPaymentUpiButton"); });
    whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) { enterWhereTheFocusIs(dialog); });
    whenShown("saveBillConfirmDialog", [&](QWidget* dialog) { enterWhereTheFocusIs(dialog); });
    QTest::keyClick(product, Qt::Key_F9);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !screen.store().bills->empty(); }));
    waitIdle();
    const BillingBill& bill = *(*screen.store().bills)[0];
    EXPECT_EQ(bill.slotNumber, 1);
    // An empty cash field means no cash, so the whole 27 × 10 = 270 is booked as UPI.
    EXPECT_DOUBLE_EQ(bill.upiPaid, 270);
    EXPECT_DOUBLE_EQ(bill.cashPaid, 0);
    EXPECT_EQ(billing_home::paymentLabelFor(bill.status, bill.cashPaid, bill.upiPaid), "UPI");

    // Enter right away pays cash; Tab to Cancel and Enter saves nothing.
    screen.selectSlot(2);
    waitIdle();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    product->setFocus();
    bool asked = false;
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) { enterWhereTheFocusIs(dialog); });
    whenShown("saveBillConfirmDialog", [&](QWidget* dialog) {
        asked = true;
        confirmation_ = labelTexts(dialog, "saveBillConfirmLine");
        enterOn(dialog, "saveBillConfirmCancelButton");
    });
    QTest::keyClick(product, Qt::Key_F9);
    // `asked` turns true while the confirmation is still open, so the wait also requires the
    // dialog to be gone before the store is checked.
    ASSERT_TRUE(pelmar_test::waitUntil(
        [&] { return asked && !pelmar_test::visibleTopLevel("saveBillConfirmDialog"); }));
    waitIdle();
    // The one bill is the UPI sale from the first half.
    EXPECT_EQ(screen.store().bills->size(), 1u);
    EXPECT_EQ(screen.drafts().count(2), 1u);
    ASSERT_GE(confirmation_.size(), 5u);
    EXPECT_EQ(confirmation_[4], "Type: Cash");
}

TEST_F(CheckoutControllerTest, NothingToSaveAndRefusedGuards)
{
    seedStore({});
    BillingDashboardScreen& screen = open();
    screen.selectSlot(1);
    screen.saveSelectedBill("paid");
    EXPECT_EQ(currentSnackBarText(&screen), "Add at least one item before saving.");

    // A closed business day without admin control stays locked.
    screen.addItemToSelectedSlot(penLine(1), "manual");
    waitIdle();
    BillingDayClose close;
    close.id = "close-1";
    // The lock applies to the date being billed, so the close has to carry the screen's active
    // date.
    close.businessDate = screen.activeBillingDate();
    const auto withClose = std::make_shared<const BillingDayClose>(close);
    // The change is passed as a function of the latest snapshot, so it builds on whatever was
    // saved before it, here the draft with one pen.
    screen.saveBillingStore([withClose](const BillingStoreSnapshot& latest) {
        BillingStoreSnapshot::Changes changes;
        changes.dayCloses = makeRecordList<BillingDayClose>({withClose});
        return latest.copyWith(changes);
    });
    waitIdle();
    // No dialog answer is registered, because the guard has to refuse before the credit dialog
    // would open.
    screen.saveSelectedBill("unpaid");
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith("Closed day "));
    EXPECT_EQ(screen.drafts().count(1), 1u);
    EXPECT_TRUE(screen.store().bills->empty());
}

// --- Borrower collection -------------------------------------------------------------

TEST_F(CheckoutControllerTest, CollectionOffersBorrowersByOutstandingAndSaves)
{
    BillingStoreSnapshot::Changes changes;
    // "Paid Up" has no bill and the supplier has one for 300; both must be missing from the offer,
    // one for owing nothing and the other for its type.
    changes.parties = makeRecordList<BillingParty>({party("b1", "Asha"), party("b2", "Ravi"), party("b3", "Meena"),
                                                    party("b4", "Paid Up"), party("s1", "Supplier", "supplier")});
    changes.bills = makeRecordList<BillingBill>({creditBill("b1", 500, 1), creditBill("b2", 1200, 2),
                                                 creditBill("b3", 80, 3), creditBill("s1", 300, 4)});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();

    std::vector<std::string> names;
    for (const auto& option : screen.collectableBorrowers())
        names.push_back(option.borrower.name);
    // Largest debt first: 1200, 500, 80. The picker dialog below must list the same names in the
    // same order.
    EXPECT_EQ(names, (std::vector<std::string>{"Ravi", "Asha", "Meena"}));

    std::vector<std::string> shown;
    whenShown("borrowerCollectionPickerDialog", [&](QWidget* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>("collectionOptionName"))
            shown.push_back(label->text().toStdString());
        const auto rows = dialog->findChildren<QFrame*>("collectionOptionRow");
        ASSERT_FALSE(rows.empty());
        QTest::mouseClick(rows.front(), Qt::LeftButton);
    });
    whenShown("borrowerCollectionDialog", [](QWidget* dialog) {
        auto* amount = dialog->findChild<QLineEdit*>("collectionAmountField");
        // The amount starts at the full outstanding sum. Replacing it with 250 makes a part
        // collection, which leaves 1200 - 250 = 950.
        EXPECT_EQ(amount->text(), "1200.00");
        amount->setText("250");
        clickButton(dialog, "collectionSaveButton");
    });
    screen.openBorrowerCollectionFromHome();
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&screen).startsWith("Collected"); }));
    EXPECT_EQ(shown, names);
    EXPECT_EQ(currentSnackBarText(&screen), "Collected Rs 250.00 from Ravi.");
    ASSERT_EQ(screen.store().collections->size(), 1u);
    // Index 1 is Ravi, counted in the seeded party order and not in the order of the picker.
    EXPECT_DOUBLE_EQ(screen.borrowerOutstandingTotal(*(*screen.store().parties)[1]), 950);
}

TEST_F(CheckoutControllerTest, CollectionWithNobodyOwingOpensNothing)
{
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList<BillingParty>({party("b1", "Asha")});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    // The message is checked straight after the call, without waiting: with nobody to offer,
    // nothing is queued.
    screen.openBorrowerCollectionFromHome();
    EXPECT_EQ(currentSnackBarText(&screen), "No borrower has outstanding credit.");
    EXPECT_EQ(pelmar_test::visibleTopLevel("borrowerCollectionPickerDialog"), nullptr);
}

TEST_F(CheckoutControllerTest, GuardedActionsOpenNothingWhenRefused)
{
    // Admin control on without a PIN; staff may not collect.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    // Collecting is switched off for staff explicitly, so the refusal comes from the guard even
    // though Asha owes 500 and could be offered.
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingStaffPermissions", R"({"collectBorrowers": false})"));
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList<BillingParty>({party("b1", "Asha")});
    changes.bills = makeRecordList<BillingBill>({creditBill("b1", 500, 1)});
    changes.drafts = makeRecordList<BillingDraft>({storedDraft(1, {penLine(2)})});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();
    screen.openBorrowerCollectionFromHome();
    EXPECT_EQ(currentSnackBarText(&screen), "Set an admin PIN first.");
    EXPECT_EQ(pelmar_test::visibleTopLevel("borrowerCollectionPickerDialog"), nullptr);

    // Credit bills are not a staff permission by default.
    screen.selectSlot(1);
    screen.saveSelectedBill("unpaid");
    EXPECT_EQ(pelmar_test::visibleTopLevel("creditBillDialog"), nullptr);
    waitIdle();
    // The seeded credit bill is the one counted; a second would mean the refused checkout was
    // saved anyway.
    EXPECT_TRUE(screen.store().bills->size() == 1u);
}

// --- Print progress --------------------------------------------------------------

TEST_F(CheckoutControllerTest, PrintProgressShowsDuringTheJobAndPassesItsOutcome)
{
    seedStore({});
    BillingDashboardScreen& screen = open();
    // The test holds the promise and so decides when the job ends, which keeps the overlay up long
    // enough to inspect. It is shared because the job and the test body both use it.
    auto job = std::make_shared<QPromise<bool>>();
    bool shownWhileRunning = false;
    QFuture<bool> printed = screen.withPrintProgress<bool>(QString::fromStdString(billing_home::printProgressMessage("KOT", "Kitchen")), [&] {
        shownWhileRunning = screen.printInProgress();
        job->start();
        return job->future();
    });
    // Progress is already on when the call returns, whether or not the job itself has begun.
    EXPECT_TRUE(screen.printInProgress());
    EXPECT_EQ(screen.printProgressMessage(), "Sending KOT to Kitchen...");
    auto* overlay = screen.findChild<billing_dashboard_screen::PrintProgressOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // Covering the whole parent is what keeps the screen beneath out of reach while a job prints.
    EXPECT_EQ(overlay->geometry(), overlay->parentWidget()->rect());
    EXPECT_EQ(overlay->findChild<QFrame*>("printProgressCard")->width(), 360);
    EXPECT_EQ(overlay->findChild<QLabel*>("printProgressTitle")->text(), "Printing");
    EXPECT_EQ(overlay->messageLabel()->text(), "Sending KOT to Kitchen...");
    // The alpha runs from 0 to 255, and 0.42 × 255 is 107.1, which becomes 107.
    EXPECT_EQ(billing_dashboard_screen::PrintProgressOverlay::dimAlpha(), 107) << "42 % in the dark appearance";
    // The job may start after the call returns, and its lambda is what starts the promise, so the
    // result is added after it has run. The lambda also refers to locals of this test and must not
    // outlive them.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return shownWhileRunning; }));
    job->addResult(true);
    job->finish();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return printed.isFinished(); }));
    EXPECT_TRUE(printed.result());
    EXPECT_FALSE(screen.printInProgress());
    EXPECT_FALSE(overlay->isVisible());

    // This job throws before it has a future to return. The progress must still be taken down and
    // the exception must travel through the returned future, where `result()` throws it again.
    QFuture<bool> failed = screen.withPrintProgress<bool>(QStringLiteral("Printing estimate..."), []() -> QFuture<bool> {
        throw std::runtime_error("printer offline");
    });
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return failed.isFinished(); }));
    EXPECT_FALSE(screen.printInProgress());
    EXPECT_THROW(failed.result(), std::runtime_error);
}

} // namespace checkout_controller_test
