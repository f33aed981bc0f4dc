/*
 * Builds a dashboard index from small store snapshots and checks the popular products, borrower
 * dues, supplier payables and log days read from it. Helpers make records with few fields set, the
 * records go into a snapshot, and fromStore turns that into an index to query.
 * BillingDashboardIndexBuilder does the same work in steps: step() is repeated until it returns
 * true, and then finish() hands over the index. Balances stop at zero, and several tests tell an
 * id with a zero entry from an id with no entry, since the maps keep that difference while
 * borrowerOutstandingFor returns 0 for both.
 */
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "support/record_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace billing_dashboard_index_test {

using namespace billing_dashboard;

namespace {

// Wraps a record in a shared pointer to const, the form in which product lists hold their entries,
// so what is put into a snapshot can't be altered through it.
template <class T>
BillingRecordPtr<T> share(T record)
{
    return std::make_shared<const T>(std::move(record));
}

BillingRecordPtr<BillingProduct> product(std::string name)
{
    BillingProduct p;
    // The id is built before the name is moved on the next line; in the other order it would be
    // made from a moved-from string.
    p.id = "id-" + name;
    p.name = std::move(name);
    return share(std::move(p));
}

// Sets no product id, so sales counted from these lines can be tied to a product by name alone.
BillingBillItem line(std::string name, double quantity)
{
    BillingBillItem item;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = 10;
    return item;
}

// Bills start as paid, which keeps them out of borrower balances unless a test changes the status.
BillingBill bill(std::string id, std::vector<BillingBillItem> items = {})
{
    BillingBill b;
    b.id = std::move(id);
    b.items = std::move(items);
    b.status = "paid";
    return b;
}

// The received amount goes in as cash; a test that needs UPI money sets it afterwards. The due
// before returns and collections is total minus received.
BillingBill creditBill(std::string id, std::string partyId, double total, double received)
{
    BillingBill b = bill(std::move(id));
    b.status = "unpaid";
    b.partyId = std::move(partyId);
    b.total = total;
    b.cashPaid = received;
    return b;
}

// A return set against its bill's due (a credit adjustment).
BillingSalesReturn salesReturn(std::string originalBillId, double total)
{
    BillingSalesReturn r;
    // Reads the bill id before the next line moves it away.
    r.id = "return-" + originalBillId;
    r.originalBillId = std::move(originalBillId);
    r.total = total;
    r.refundMode = std::string(BillingRefundMode::creditAdjustment);
    return r;
}

BillingCollection collection(std::string borrowerId, double amount)
{
    BillingCollection c;
    c.borrowerId = std::move(borrowerId);
    c.amount = amount;
    return c;
}

// No total is stored. One line of quantity 1 at the wanted rate makes the purchase worth that
// amount, so the index has to add up the lines.
BillingPurchase purchase(std::string supplierId, double total, double paid)
{
    BillingPurchase p;
    p.supplierId = std::move(supplierId);
    BillingPurchaseItem item;
    item.quantity = 1;
    item.rate = total;
    p.items = {item};
    p.paidAmount = paid;
    return p;
}

BillingSupplierPayment supplierPayment(std::string supplierId, double amount)
{
    BillingSupplierPayment p;
    p.supplierId = std::move(supplierId);
    p.amount = amount;
    return p;
}

// The value comes from a single line of quantity 1, as in purchase(), and the refund mode decides
// whether the return touches the payable.
BillingPurchaseReturn purchaseReturn(std::string supplierId, double total, std::string refundMode)
{
    BillingPurchaseReturn r;
    r.supplierId = std::move(supplierId);
    BillingPurchaseReturnItem item;
    item.quantity = 1;
    item.rate = total;
    r.items = {item};
    r.refundMode = std::move(refundMode);
    return r;
}

using pelmar_test::listOf;

// Keeps the order of the list, which is what the popularity tests compare.
std::vector<std::string> namesOf(BillingRecordSpan<BillingProduct> products)
{
    std::vector<std::string> names;
    for (const auto& p : products)
        names.push_back(p->name);
    return names;
}

BillingParty party(std::string id)
{
    BillingParty p;
    p.id = std::move(id);
    return p;
}

} // namespace

TEST(BillingDashboardIndex, EmptyIndex)
{
    const BillingDashboardIndex index = BillingDashboardIndex::empty();
    EXPECT_TRUE(index.popularProducts().empty());
    EXPECT_TRUE(index.borrowerOutstandingByPartyId().empty());
    EXPECT_TRUE(index.supplierPurchaseTotalByPartyId().empty());
    EXPECT_TRUE(index.supplierPayableByPartyId().empty());
    EXPECT_TRUE(index.logDateKeys().empty());
    // An unknown party owes 0; the lookup neither fails nor needs an entry.
    EXPECT_EQ(index.borrowerOutstandingFor(party("anyone")), 0);
}

TEST(BillingDashboardIndex, StoreWithoutBills)
{
    BillingStoreSnapshot snapshot;
    // Nine products for a list of eight. With nothing sold the order is by name regardless of
    // case, so "zeera" is the one that drops out.
    snapshot.products = makeRecordList<BillingProduct>({product("zeera"), product("Bun"), product("apple"),
                                                        product("Milk"), product("cake"), product("Dal"),
                                                        product("egg"), product("Fish"), product("gram")});
    snapshot.collections = listOf<BillingCollection>({collection("b1", 50)});
    snapshot.supplierPayments = listOf<BillingSupplierPayment>({supplierPayment("s1", 80)});

    const BillingDashboardIndex index = BillingDashboardIndex::fromStore(snapshot);
    EXPECT_EQ(namesOf(index.popularProducts()),
              (std::vector<std::string>{"apple", "Bun", "cake", "Dal", "egg", "Fish", "gram", "Milk"}));
    // A collection without a bill still makes an entry, held at 0 rather than -50. The supplier
    // payment of 80 is treated the same way below.
    ASSERT_EQ(index.borrowerOutstandingByPartyId().size(), 1u);
    EXPECT_EQ(index.borrowerOutstandingByPartyId().at("b1"), 0);
    ASSERT_EQ(index.supplierPayableByPartyId().size(), 1u);
    EXPECT_EQ(index.supplierPayableByPartyId().at("s1"), 0);
    // Payments do not count as purchases, so the supplier has a payable entry but no purchase
    // total.
    EXPECT_TRUE(index.supplierPurchaseTotalByPartyId().empty());
}

TEST(BillingDashboardIndex, PopularProductsBySoldQuantity)
{
    BillingStoreSnapshot snapshot;
    snapshot.products = makeRecordList<BillingProduct>(
        {product("Bun"), product("Tea"), product("Coffee"), product("apple"), product("Dal"), product("Egg"),
         product("Fish"), product("Ghee"), product("Honey"), product("Idli")});
    // Names are matched without regard to case or outer blanks: "Tea " and "tea" make 2 + 3 = 5,
    // "Coffee" and "COFFEE" make 1 + 1 = 2. The blank name with 50 and "Unknown" with 40 belong to
    // no product; counted, they would lead the list.
    snapshot.bills = listOf<BillingBill>({
        bill("1", {line("Tea ", 2), line("Coffee", 1), line("  ", 50)}),
        bill("2", {line("tea", 3), line("Idli", 4), line("Unknown", 40)}),
        bill("3", {line("COFFEE", 1), line("Honey", 2)}),
    });

    const BillingDashboardIndex index = BillingDashboardIndex::fromStore(snapshot);
    // Tea 5, Idli 4, then Coffee and Honey with 2 each by name, then the
    // unsold ones by name until eight are listed.
    EXPECT_EQ(namesOf(index.popularProducts()),
              (std::vector<std::string>{"Tea", "Idli", "Coffee", "Honey", "apple", "Bun", "Dal", "Egg"}));
}

TEST(BillingDashboardIndex, BorrowerBalances)
{
    BillingStoreSnapshot snapshot;
    snapshot.bills = listOf<BillingBill>({
        creditBill("bill-1", "b1", 500, 200),
        // A paid bill never adds to a borrower, even when it names one.
        [] {
            BillingBill paid = creditBill("bill-2", "b2", 300, 0);
            paid.status = "paid";
            return paid;
        }(),
        // A bill returned beyond what is due adds nothing.
        creditBill("bill-3", "b3", 100, 0),
        creditBill("bill-4", "", 100, 0),
    });
    // The blanks around " bill-1 " must be trimmed for the return to find its bill. That leaves b1
    // with 500 - 200 - 100 = 200, while bill-3 would reach 100 - 150 = -50 and is held at 0.
    snapshot.salesReturns = listOf<BillingSalesReturn>({salesReturn(" bill-1 ", 100), salesReturn("bill-3", 150)});

    const BillingDashboardIndex owing = BillingDashboardIndex::fromStore(snapshot);
    EXPECT_EQ(owing.borrowerOutstandingFor(party("b1")), 200);
    EXPECT_EQ(owing.borrowerOutstandingFor(party("b2")), 0);
    // The paid bill leaves no entry for b2, whereas b3 keeps one at 0 because its credit bill was
    // counted. The credit bill with a blank party id is left out.
    EXPECT_FALSE(owing.borrowerOutstandingByPartyId().contains("b2"));
    EXPECT_EQ(owing.borrowerOutstandingByPartyId().at("b3"), 0);
    EXPECT_FALSE(owing.borrowerOutstandingByPartyId().contains(""));
    EXPECT_EQ(owing.borrowerOutstandingFor(party("never-owed")), 0);

    // The 250 collected exceeds the 200 owed, so the balance ends at 0 and not at -50. The
    // collection without a borrower must not disturb the result.
    snapshot.collections = listOf<BillingCollection>({collection("b1", 250), collection("", 40)});
    const BillingDashboardIndex settled = BillingDashboardIndex::fromStore(snapshot);
    ASSERT_TRUE(settled.borrowerOutstandingByPartyId().contains("b1"));
    EXPECT_EQ(settled.borrowerOutstandingByPartyId().at("b1"), 0);
}

// The due is built on the received amount rounded to whole paise, not on the raw sum of cash and
// UPI.
TEST(BillingDashboardIndex, BorrowerDueUsesTheBillsReceivedAmount)
{
    struct Case
    {
        const char* name;
        double cash;
        double upi;
        double due;
    };
    // The sum 0.1 + 0.2 is slightly above 0.3 as a double and rounds back to it. 2.675 is held
    // slightly below the half, giving 2.67 and a due of 97.33, while 0.125 is held exactly and
    // goes up to 0.13, giving 99.87.
    const Case cases[] = {
        {"whole rupees", 40, 0, 60},
        {"paise", 12.5, 0.25, 87.25},
        {"a sum just above a whole paisa rounds back", 0.1, 0.2, 99.7},
        {"a value held just below a half paisa rounds down", 2.675, 0, 97.33},
        {"an exact half paisa rounds up", 0.125, 0, 99.87},
        {"nothing received", 0, 0, 100},
    };
    for (const Case& c : cases) {
        BillingBill credit = creditBill("bill", "b1", 100, c.cash);
        credit.upiPaid = c.upi;
        BillingStoreSnapshot snapshot;
        snapshot.bills = listOf<BillingBill>({credit});
        const double due = BillingDashboardIndex::fromStore(snapshot).borrowerOutstandingFor(party("b1"));
        // The first check ties the index to the store's own rounding and the second to a fixed
        // number, so a change of both in the same direction is still noticed.
        EXPECT_DOUBLE_EQ(due, 100 - billing_store_service::billingBillReceivedAmount(credit)) << c.name;
        EXPECT_NEAR(due, c.due, 1e-9) << c.name;
    }
}

TEST(BillingDashboardIndex, PopularTiesGoByLowerCasedName)
{
    BillingStoreSnapshot snapshot;
    // Nothing is sold, so the three tie and the name alone decides. Without lower-casing, "Bun"
    // would come before "apple", since capitals sort ahead of small letters.
    snapshot.products = makeRecordList<BillingProduct>({product("Bun"), product(" Tea"), product("apple")});
    const BillingDashboardIndex index = BillingDashboardIndex::fromStore(snapshot);
    // The leading blank sorts first: names compare as stored, only lower-cased.
    EXPECT_EQ(namesOf(index.popularProducts()), (std::vector<std::string>{" Tea", "apple", "Bun"}));
}

TEST(BillingDashboardIndex, SupplierBalances)
{
    // A return lowers the payable only when it is set against the supplier's
    // due; a cash or UPI refund has settled it already.
    struct Case
    {
        const char* refundMode;
        double payable;
    };
    // For s1, 1000 - 400 paid with the purchase - 100 paid later leaves 500. The return of 150
    // brings that to 350 in the credit_adjustment case alone.
    const Case cases[] = {{"cash", 500}, {"upi", 500}, {"credit_adjustment", 350}};
    for (const Case& c : cases) {
        BillingStoreSnapshot snapshot;
        snapshot.purchases =
            listOf<BillingPurchase>({purchase("s1", 1000, 400), purchase("s2", 200, 500), purchase("", 90, 0)});
        snapshot.supplierPayments = listOf<BillingSupplierPayment>({supplierPayment("s1", 100)});
        snapshot.purchaseReturns = listOf<BillingPurchaseReturn>(
            {purchaseReturn("s1", 150, c.refundMode), purchaseReturn("s3", 20, "credit_adjustment"),
             purchaseReturn("s4", 20, "cash")});

        const BillingDashboardIndex index = BillingDashboardIndex::fromStore(snapshot);
        EXPECT_DOUBLE_EQ(index.supplierPayableByPartyId().at("s1"), c.payable) << c.refundMode;
        // The purchase total is what was bought, so payments and returns leave it at 1000.
        EXPECT_DOUBLE_EQ(index.supplierPurchaseTotalByPartyId().at("s1"), 1000) << c.refundMode;
        // Overpaid purchases and returns alone leave nothing owed.
        EXPECT_EQ(index.supplierPayableByPartyId().at("s2"), 0) << c.refundMode;
        EXPECT_DOUBLE_EQ(index.supplierPurchaseTotalByPartyId().at("s2"), 200) << c.refundMode;
        EXPECT_EQ(index.supplierPayableByPartyId().at("s3"), 0) << c.refundMode;
        // A cash return is settled and makes no entry, while s3's credit adjustment does make one,
        // held at 0. Together with s1 and s2 that gives the size of 3 checked below; the purchase
        // without a supplier is left out.
        EXPECT_FALSE(index.supplierPayableByPartyId().contains("s4")) << c.refundMode;
        EXPECT_FALSE(index.supplierPurchaseTotalByPartyId().contains("")) << c.refundMode;
        EXPECT_EQ(index.supplierPayableByPartyId().size(), 3u) << c.refundMode;
    }
}

TEST(BillingDashboardIndex, LogDates)
{
    BillingBill swapped = bill("swapped");
    swapped.createdAt = BillingDateTime::local(2024, 3, 5, 21, 30);
    BillingPaymentSwapLog swap;
    swap.time = BillingDateTime::local(2024, 3, 8, 9, 0);
    // A swap marks two days, that of the bill and that of the swap, here 5 and 8 March.
    swapped.paymentSwapLogs = {swap};
    BillingBill plain = bill("plain");
    plain.createdAt = BillingDateTime::local(2024, 3, 6, 12);

    // The return names the plain bill but is logged on its own day, 1 April. The bill's day, 6
    // March, must stay without logs.
    BillingSalesReturn returned = salesReturn("plain", 10);
    returned.date = BillingDateTime::local(2024, 4, 1, 10);
    BillingGtcTransfer transfer;
    transfer.date = BillingDateTime::local(2024, 4, 2, 10);
    BillingKotCancelLog cancel;
    cancel.time = BillingDateTime::local(2024, 4, 3, 10);
    BillingProductLog productLog;
    productLog.time = BillingDateTime::local(2024, 4, 4, 10);

    BillingStoreSnapshot snapshot;
    snapshot.bills = listOf<BillingBill>({swapped, plain});
    snapshot.salesReturns = listOf<BillingSalesReturn>({returned});
    snapshot.gtcTransfers = listOf<BillingGtcTransfer>({transfer});
    snapshot.kotCancelLogs = listOf<BillingKotCancelLog>({cancel});
    snapshot.productLogs = listOf<BillingProductLog>({productLog});

    const BillingDashboardIndex index = BillingDashboardIndex::fromStore(snapshot);
    struct Case
    {
        const char* name;
        BillingDateTime date;
        bool hasLogs;
    };
    // The hours differ from those of the records, so a match has to go by local calendar day.
    const Case cases[] = {
        {"day of a bill whose payment was swapped", BillingDateTime::local(2024, 3, 5, 8), true},
        {"day of the swap itself", BillingDateTime::local(2024, 3, 8, 23, 59), true},
        {"day of a bill never swapped", BillingDateTime::local(2024, 3, 6), false},
        {"day of a sales return", BillingDateTime::local(2024, 4, 1), true},
        {"day of a transfer", BillingDateTime::local(2024, 4, 2), true},
        {"day of a KOT cancellation", BillingDateTime::local(2024, 4, 3), true},
        {"day of a product change", BillingDateTime::local(2024, 4, 4), true},
        {"a quiet day", BillingDateTime::local(2024, 4, 5), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.hasLogsForDate(c.date), c.hasLogs) << c.name;
    // Two days from the swapped bill and one each from the return, transfer, cancellation and
    // product change. Keys are written as year-month-day with leading zeros.
    EXPECT_EQ(index.logDateKeys().size(), 6u);
    EXPECT_TRUE(index.logDateKeys().contains("2024-03-05"));
}

TEST(BillingDashboardIndex, BuilderPausesEvery500Bills)
{
    struct Case
    {
        std::size_t bills;
        int pauses;
    };
    // A pause comes between batches of 500 and not after the last one. Exactly 500 bills finish in
    // the first step, 501 need one pause, and 1200 are taken as 500, 500 and 200 with two.
    const Case cases[] = {{0, 0}, {500, 0}, {501, 1}, {1200, 2}, {1501, 3}};
    for (const Case& c : cases) {
        std::vector<BillingBill> bills;
        // Each bill leaves 2 - 1 = 1 due for the same borrower, so the final balance equals the
        // number of bills and shows a bill that was skipped or counted twice at a batch border.
        for (std::size_t i = 0; i < c.bills; ++i)
            bills.push_back(creditBill("bill-" + std::to_string(i), "b1", 2, 1));
        BillingStoreSnapshot snapshot;
        snapshot.bills = listOf<BillingBill>(std::move(bills));

        BillingDashboardIndexBuilder builder(snapshot);
        int pauses = 0;
        // step() returns false while work remains and true on the call that completes it, so the
        // loop body counts pauses, not calls.
        while (!builder.step())
            ++pauses;
        EXPECT_EQ(pauses, c.pauses) << c.bills;
        EXPECT_TRUE(builder.isDone());
        const BillingDashboardIndex index = builder.finish();
        EXPECT_DOUBLE_EQ(index.borrowerOutstandingFor(party("b1")), static_cast<double>(c.bills)) << c.bills;
    }
}

TEST(BillingDashboardIndex, SalesReturnTotalByOriginalBillId)
{
    // The two spellings of bill-1 are trimmed to one key and summed, 100 + 25.5 = 125.5. The zero,
    // the negative and the blank-id returns leave no entry, so just two ids remain.
    const BillingRecordList<BillingSalesReturn> returns = listOf<BillingSalesReturn>({
        salesReturn(" bill-1 ", 100),
        salesReturn("bill-1", 25.5),
        salesReturn("bill-2", 0),
        salesReturn("bill-3", -10),
        salesReturn("   ", 60),
        salesReturn("bill-4", 40),
    });
    const BillingAmountById totals = salesReturnTotalByOriginalBillId(*returns);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_DOUBLE_EQ(totals.at("bill-1"), 125.5);
    EXPECT_DOUBLE_EQ(totals.at("bill-4"), 40);
    EXPECT_TRUE(salesReturnTotalByOriginalBillId({}).empty());
}

} // namespace billing_dashboard_index_test
