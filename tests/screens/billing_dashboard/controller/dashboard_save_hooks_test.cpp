/*
 * Runs a table of changes through the billing dashboard twice: once while the folder that holds
 * the store has been swapped for an empty one, once after it is back. The small builders make
 * records whose ids refer to one another, shop() joins them into the snapshot that is seeded, and
 * saveHookCases() pairs a change with the message expected on failure and a test that finds the
 * change in a snapshot. The single test body walks the table, so a new save path needs a new row
 * and no new test. The order inside a round matters: seed, open, swap the folder, try, put the
 * folder back, try again.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_store_service.h"
#include "support/dashboard_fixture.h"
#include "support/record_lists.h"
#include "support/wait_until.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dashboard_save_hooks_test {

namespace {

namespace fs = std::filesystem;
using pelmar_test::listOf;

// The one product of the seeded shop. Its id "p1" is what the purchase, the purchase return and
// the open bill's line refer to, so it has to change in all of them together. The rows that add or
// import a product copy it and change the id and the name.
BillingProduct tea()
{
    BillingProduct product;
    product.id = "p1";
    product.name = "Masala Tea";
    product.salePrice = 20;
    product.counterStock = 20;
    product.godownStock = 50;
    return product;
}

// The type is passed on as plain text; the rows here use "supplier" and "borrower". The ids given
// must match those used elsewhere: "s1" in the purchase, the return and the supplier payment, "b1"
// in the credit bill and the collection.
BillingParty party(const std::string& id, const std::string& name, const std::string& type)
{
    BillingParty party;
    party.id = id;
    party.name = name;
    party.type = type;
    return party;
}

// Unpaid, with no payment amounts set, so the whole 120 is owed by "b1". The collection row takes
// 50 of it, which leaves the collection below what is owed.
BillingBill creditBill()
{
    BillingBill bill;
    bill.id = "bill40";
    bill.billNumber = 40;
    bill.total = 120;
    bill.subtotal = 120;
    bill.status = BillingBillStatus::unpaid;
    bill.partyId = BillingSharedText("b1");
    bill.partyName = BillingSharedText("Asha Devi");
    return bill;
}

// Paid wholly in cash: cashPaid equals the total of 60. The row that swaps the payment to UPI
// starts from this same bill, so its id must stay "bill39" for the change to be an update of the
// seeded bill.
BillingBill paidBill()
{
    BillingBill bill;
    bill.id = "bill39";
    bill.billNumber = 39;
    bill.total = 60;
    bill.subtotal = 60;
    bill.status = BillingBillStatus::paid;
    bill.cashPaid = 60;
    bill.paidAt = bill.createdAt;
    return bill;
}

// Ten units at 12 make 120, and paidAmount is the same 120, so nothing is left to pay on it. The
// id is a parameter because "pu1" is seeded and "pu2" is the one the purchase row adds.
BillingPurchase purchase(const std::string& id)
{
    BillingPurchase purchase;
    purchase.id = id;
    purchase.supplierId = "s1";
    purchase.supplierName = "Ravi Traders";
    BillingPurchaseItem item;
    item.productId = "p1";
    item.productName = "Masala Tea";
    item.quantity = 10;
    item.rate = 12;
    purchase.items.push_back(item);
    purchase.paidAmount = 120;
    return purchase;
}

// Used with "e1" for the seeded expense and "e2" for the new one. The delete row passes the "e1"
// record again, built afresh with the same values.
BillingExpense expense(const std::string& id)
{
    BillingExpense expense;
    expense.id = id;
    expense.title = "Milk";
    expense.amount = 300;
    return expense;
}

// A shift as it is at its start: closedAt is left alone here, and the row that closes a shift sets
// it. That row's check looks for a closedAt with a value, so setting one here would break its
// starting condition.
BillingStaffShift shift(const std::string& id)
{
    BillingStaffShift shift;
    shift.id = id;
    shift.staffName = "Meena";
    shift.openingCash = 500;
    return shift;
}

// A shop with a supplier, a borrower owing a credit bill, a paid bill, a
// purchase, an expense and (when asked) an open staff shift.
BillingStoreSnapshot shop(bool withOpenShift)
{
    BillingStoreSnapshot::Changes changes;
    changes.products = listOf<BillingProduct>({tea()});
    changes.parties =
        listOf<BillingParty>({party("s1", "Ravi Traders", "supplier"), party("b1", "Asha Devi", "borrower")});
    changes.bills = listOf<BillingBill>({creditBill(), paidBill()});
    changes.purchases = listOf<BillingPurchase>({purchase("pu1")});
    changes.expenses = listOf<BillingExpense>({expense("e1")});
    // The row that starts a shift checks for a staff shift of any kind, so the list must be empty
    // before it. The row that closes one needs "sh1" to be there already, hence the switch.
    if (withOpenShift)
        changes.staffShifts = listOf<BillingStaffShift>({shift("sh1")});
    // One past the highest seeded bill number, 40.
    changes.nextBillNumber = 41;
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Whether a save the dashboard was asked for ended saved.
QFuture<bool> asSaved(QFuture<void> done)
{
    // A failed future skips the first continuation, and onFailed turns its exception into false.
    // The rows whose dashboard call gives only a QFuture<void> go through here, so that the test
    // can read result() in the same way for all rows without an exception being thrown at it.
    return done.then([] { return true; }).onFailed([] { return false; });
}

// The lists are reached through a pointer and hold pointers to records, so both are dereferenced
// and the test sees the record itself. An empty list gives false, which is what the checks on a
// list without the change rely on.
template <class List, class Test>
bool any(const List& list, Test test)
{
    return std::any_of(list->begin(), list->end(), [&](const auto& item) { return test(*item); });
}

using SnapshotTest = std::function<bool(const BillingStoreSnapshot&)>;

// The snapshot's list `list` holds a record of `id`.
template <class List>
SnapshotTest holdsId(List BillingStoreSnapshot::*list, std::string id)
{
    // The id is captured by value, as the returned function lives on in the table long after the
    // caller's string is gone.
    return [list, id](const BillingStoreSnapshot& s) {
        return any(s.*list, [&](const auto& record) { return record.id == id; });
    };
}

// The snapshot's list `list` holds a record at all.
template <class List>
SnapshotTest holdsAny(List BillingStoreSnapshot::*list)
{
    // Good only for lists the seeded shop leaves empty, such as collections or day closes; on a
    // list with seeded records it would be true before the change was made.
    return [list](const BillingStoreSnapshot& s) { return !(s.*list)->empty(); };
}

// One row of the table. The act is called twice on the same screen, first to fail and then to
// succeed, so it has to build its records anew or leave its captures unchanged.
struct SaveHookCase
{
    const char* name;
    // What the shop asked for, as the page asks the dashboard.
    std::function<QFuture<bool>(BillingDashboardScreen&)> act;
    // What the dashboard says when it cannot be stored; "%1" stands for the
    // reason.
    QString notSaved;
    // Whether a snapshot holds the change.
    SnapshotTest holdsChange;
    // Rows that leave out the last value get a shop with no shift.
    bool withOpenShift = false;
};

std::vector<SaveHookCase> saveHookCases()
{
    // This text has no "%1": the product rows expect a message that does not name the reason, and
    // the test then compares it as it stands.
    const QString generic = QStringLiteral("Billing data could not be saved. The last saved data is kept.");
    using Snapshot = BillingStoreSnapshot;
    return {
        {"a purchase", [](BillingDashboardScreen& s) { return s.savePurchase(purchase("pu2")); },
         QStringLiteral("Purchase not saved: %1"), holdsId(&Snapshot::purchases, "pu2")},
        {"a purchase return",
         [](BillingDashboardScreen& s) {
             // Two of the ten units of the seeded purchase "pu1" go back, at the rate of 12 they
             // were bought for.
             BillingPurchaseReturn back;
             back.id = "pr1";
             back.originalPurchaseId = "pu1";
             back.supplierId = "s1";
             back.supplierName = "Ravi Traders";
             BillingPurchaseReturnItem item;
             item.productId = "p1";
             item.productName = "Masala Tea";
             item.quantity = 2;
             item.rate = 12;
             back.items.push_back(item);
             return s.savePurchaseReturn(back);
         },
         QStringLiteral("Purchase return not saved: %1"), holdsAny(&Snapshot::purchaseReturns)},
        {"a supplier payment",
         [](BillingDashboardScreen& s) {
             BillingSupplierPayment payment;
             payment.id = "sp1";
             payment.supplierId = "s1";
             payment.supplierName = "Ravi Traders";
             payment.amount = 100;
             return s.saveSupplierPayment(payment);
         },
         QStringLiteral("Supplier payment not saved: %1"), holdsAny(&Snapshot::supplierPayments)},
        {"a collection from a borrower",
         [](BillingDashboardScreen& s) {
             BillingCollection collection;
             collection.id = "c1";
             collection.borrowerId = "b1";
             collection.borrowerName = "Asha Devi";
             collection.amount = 50;
             return s.saveCollection(collection);
         },
         QStringLiteral("Collection not saved: %1"), holdsAny(&Snapshot::collections)},
        {"a new party",
         [](BillingDashboardScreen& s) { return asSaved(s.upsertParty(party("s2", "Gupta Dairy", "supplier"))); },
         QStringLiteral("Party not saved: %1"), holdsId(&Snapshot::parties, "s2")},
        {"a party deleted", [](BillingDashboardScreen& s) { return asSaved(s.deleteParty("s1")); },
         QStringLiteral("Party not saved: %1"),
         [](const Snapshot& s) { return !any(s.parties, [](const auto& p) { return p.id == "s1"; }); }},
        {"a day close",
         [](BillingDashboardScreen& s) {
             BillingDayClose close;
             close.id = "dc1";
             close.countedCash = 900;
             return asSaved(s.saveDayClose(close));
         },
         QStringLiteral("Day close not saved: %1"), holdsAny(&Snapshot::dayCloses)},
        {"an expense", [](BillingDashboardScreen& s) { return s.saveExpense(expense("e2")); },
         QStringLiteral("Expense not saved: %1"), holdsId(&Snapshot::expenses, "e2")},
        {"an expense deleted", [](BillingDashboardScreen& s) { return s.deleteExpense(expense("e1")); },
         QStringLiteral("Expense not saved: %1"), [](const Snapshot& s) { return s.expenses->empty(); }},
        {"a staff shift started", [](BillingDashboardScreen& s) { return s.startStaffShift(shift("sh2")); },
         QStringLiteral("Staff shift not saved: %1"), holdsAny(&Snapshot::staffShifts)},
        {"a staff shift closed",
         [](BillingDashboardScreen& s) {
             // Built with the id of the seeded open shift, so that it closes that shift. The
             // trailing true in this row is withOpenShift, which puts "sh1" in the shop.
             BillingStaffShift closing = shift("sh1");
             closing.closedAt = BillingDateTime::now();
             closing.closingCash = 800;
             return s.closeStaffShift(closing);
         },
         QStringLiteral("Staff shift not saved: %1"),
         [](const Snapshot& s) {
             return any(s.staffShifts, [](const auto& shift) { return shift.closedAt.has_value(); });
         },
         true},
        {"a bill's payment swapped to UPI",
         [](BillingDashboardScreen& s) {
             // The 60 moves from cash to UPI and the total stays 60. The check looks for upiPaid
             // of 60, which neither seeded bill has.
             BillingBill swapped = paidBill();
             swapped.cashPaid = 0;
             swapped.upiPaid = 60;
             return s.updateBill(swapped);
         },
         QStringLiteral("Bill not saved: %1"),
         [](const Snapshot& s) { return any(s.bills, [](const auto& b) { return b.upiPaid == 60; }); }},
        {"a new product",
         [](BillingDashboardScreen& s) {
             BillingProduct samosa = tea();
             samosa.id = "p2";
             samosa.name = "Samosa";
             return asSaved(s.upsertProduct(samosa));
         },
         generic, holdsId(&Snapshot::products, "p2")},
        {"a product deleted", [](BillingDashboardScreen& s) { return asSaved(s.deleteProduct("p1")); }, generic,
         [](const Snapshot& s) { return s.products->empty(); }},
        {"a product list imported",
         [](BillingDashboardScreen& s) {
             // The list handed over holds just this coffee and not the seeded tea; the check asks
             // only whether "p3" is there.
             BillingProduct coffee = tea();
             coffee.id = "p3";
             coffee.name = "Filter Coffee";
             return asSaved(s.replaceBillingProducts({std::make_shared<const BillingProduct>(coffee)}));
         },
         generic, holdsId(&Snapshot::products, "p3")},
        {"an open bill's new line",
         [](BillingDashboardScreen& s) {
             s.selectSlot(2);
             return asSaved(s.addItemToSelectedSlot(
                 billing_home::BillItem({.productId = "p1", .productName = "Masala Tea", .quantity = 1, .rate = 20}),
                 "manual"));
         },
         QStringLiteral("Open bills not saved: %1"), holdsAny(&Snapshot::drafts)},
    };
}

class DashboardSaveHooksTest : public pelmar_test::DashboardFixture
{
protected:
    fs::path databases() const { return dir_.file("databases"); }
};

// Every change a page hands the dashboard, made while the store cannot be
// written (the databases folder replaced after the load, as a sync client or
// a hand tidying the folders does): the dashboard says the change was not
// saved, and why; it shows the stored state, not the change; the file is as
// it was. Once the folder is back, the same change is saved and shown.
TEST_F(DashboardSaveHooksTest, AChangeTheStoreCannotWriteIsSaidNotSavedAndNotShown)
{
    const fs::path moved = dir_.file("databases moved aside");
    // The expected reason names two paths: where the file was opened and where it lies after the
    // rename. The file name is the same in both; only the folder differs.
    const std::string reason = "the database file " + databaseFile().string() +
                               " was moved or replaced while it was open; the store is now at " +
                               (moved / databaseFile().filename()).string();
    for (const SaveHookCase& row : saveHookCases()) {
        SCOPED_TRACE(row.name);
        // The row before ended with its change saved, so each row starts over from a freshly
        // seeded shop.
        removeStore();
        seed(shop(row.withOpenShift));
        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        const BillingJson shown = screen.store().toJson();
        // Without this a row whose check is already true on the seeded shop would pass at the end
        // and prove nothing.
        ASSERT_FALSE(row.holdsChange(screen.store()));

        // The rename comes after open(), so the store was loaded from the file that is now moved.
        // An empty folder then takes the old path, so the folder is there but the database file is
        // not in it.
        fs::rename(databases(), moved);
        fs::create_directories(databases());
        QFuture<bool> done = row.act(screen);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return done.isFinished(); }));
        waitIdle();
        EXPECT_FALSE(done.result()) << "a change the store did not take passed for saved";
        // QString::arg warns when the text has no place marker, so it is used only on messages
        // that have one.
        const QString notSaved = row.notSaved.contains(QStringLiteral("%1"))
                                     ? row.notSaved.arg(QString::fromStdString(reason))
                                     : row.notSaved;
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), notSaved.toStdString());
        EXPECT_TRUE(screen.store().toJson() == shown) << "the screen shows a change that is not stored";

        // The replacement folder has to go first, since a folder cannot be renamed onto one that
        // has something in it.
        fs::remove_all(databases());
        fs::rename(moved, databases());
        done = row.act(screen);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return done.isFinished(); }));
        waitIdle();
        EXPECT_TRUE(done.result()) << currentSnackBarText(&screen).toStdString();
        EXPECT_TRUE(row.holdsChange(screen.store()));
        // Read back from the file, as the snapshot on the screen alone would not show that the
        // change was written.
        EXPECT_TRUE(row.holdsChange(reloadFromFile()));
    }
}

} // namespace

} // namespace dashboard_save_hooks_test
