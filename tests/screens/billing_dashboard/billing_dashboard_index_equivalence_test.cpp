// The dashboard index reads large stores on several threads and adds up what
// they find in bill order, oldest first. These tests hold it to the plain rule: one walk
// over the bills adding each line as it comes, on generated stores of many
// sizes, with quantities whose sums depend on the order they are added in.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_bill_pass.h"
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"
#include "support/record_lists.h"
#include "support/same_amounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <ranges>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace billing_dashboard_index_equivalence_test {

using namespace billing_dashboard;

using pelmar_test::expectSameAmounts;

namespace {

// Taken from the code under test, so that the store sizes below stay on the edges of a chunk if
// its size changes.
constexpr std::size_t kChunk = detail::BillingDashboardBillPass::kBillsPerChunk;

using pelmar_test::listOf;

// A store of `billCount` bills whose every part the index reads: product
// names that differ only in case or blanks, typed lines with stray blanks,
// other cases and unknown names, quantities such as 0.1 and 0.25, credit
// bills with returns against them, swapped payments, and the rest.
BillingStoreSnapshot generatedStore(std::size_t billCount, unsigned seed)
{
    BillingStoreSnapshot snapshot;
    // A fixed seed gives the same store on each run of a build, so a failure can be repeated. Each
    // pick moves the generator on, so a pick added or moved changes everything drawn after it.
    std::mt19937 random(seed);
    // Gives 0 to count - 1. The count must be at least 1, since count - 1 would wrap round for 0.
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const BillingDateTime start = BillingDateTime::local(2023, 1, 1, 9);
    const auto dayAt = [&start](std::size_t day, int minute) {
        // The arithmetic has to be 64 bits wide: day 1 and minute 15 are 1455 minutes, or
        // 87,300,000,000 microseconds, far beyond 32 bits.
        return start.addMicroseconds((static_cast<std::int64_t>(day) * 24 * 60 + minute) * 60'000'000LL);
    };

    // Several products share one key once trimmed and put in lower case, such as "Tea" and "tea ",
    // and so share one sold quantity. That forces ties in the ranking, which the order by name
    // must settle.
    const std::vector<std::string> productNames = {
        "Tea", "tea ", "Masala Chai", " Coffee", "COFFEE", "Samosa", "Idli", "Vada Pav", "Paneer Tikka Family Pack",
        "Lassi\u00A0", "Dosa", "dosa", "Gulab Jamun", "Bun", "Cake", "Dal", "Egg", "Fish", "Ghee", "Honey",
    };
    std::vector<BillingProduct> products;
    for (std::size_t i = 0; i < productNames.size(); ++i) {
        BillingProduct product;
        product.id = "product-" + std::to_string(i);
        product.name = productNames[i];
        products.push_back(std::move(product));
    }
    snapshot.products = listOf(std::move(products));

    // "Unknown Item" and the blank names belong to no product, and their quantities must not be
    // counted anywhere.
    const std::vector<std::string> typedNames = {
        "Tea", "TEA", " tea\t", "masala chai", "Masala Chai  ", "coffee", "\u00A0Coffee", "samosa", "IDLI",
        "vada pav", "Paneer Tikka Family Pack", "paneer tikka family pack ", "lassi", "Dosa", "gulab jamun",
        "bun", "Unknown Item", "", "   ", "Honey\u00A0", "ghee", "\uFEFFIdli",
    };
    // 0.1, 0.2, 0.7 and 1/3 have no exact binary form, so their sums are rounded at each step and
    // depend on the order of adding.
    const std::vector<double> quantities = {0.1, 0.25, 0.2, 1.0 / 3, 0.7, 1, 2, 1.5, 0.05, 3.3};
    const std::vector<double> amounts = {99.99, 100, 12.5, 0.1, 250.75, 33.33, 1e-2, 7};

    std::vector<BillingBill> bills;
    for (std::size_t i = 0; i < billCount; ++i) {
        BillingBill bill;
        bill.id = "bill-" + std::to_string(i);
        bill.billNumber = static_cast<std::int64_t>(i) + 1;
        // Forty bills fall on each day and the minutes run from 0 to 599, so bill 85 is on day 2
        // at minute 85, which is 10:25.
        bill.createdAt = dayAt(i / 40, static_cast<int>(i % 600));
        // From 0 to 6 lines, so bills without any line occur too.
        const std::size_t lines = pick(7);
        for (std::size_t l = 0; l < lines; ++l) {
            BillingBillItem item;
            item.productName = typedNames[pick(typedNames.size())];
            item.quantity = quantities[pick(quantities.size())];
            item.rate = 10;
            bill.items.push_back(std::move(item));
        }
        bill.total = amounts[pick(amounts.size())] * static_cast<double>(1 + pick(5));
        // Two draws in five make an unpaid bill, the kind that can add to a borrower's balance.
        // Its payment is drawn apart from the total and can be larger than it.
        switch (pick(5)) {
        case 0:
        case 1:
            bill.status = "unpaid";
            bill.cashPaid = amounts[pick(amounts.size())] / 3;
            bill.upiPaid = pick(2) == 0 ? 0.1 : 0;
            break;
        case 2:
            bill.status = "paid";
            bill.cashPaid = bill.total;
            break;
        default:
            bill.status = pick(2) == 0 ? "saved" : "printed";
        }
        // A bill without a party comes in two forms, no id at all and an empty one, and neither
        // may open a balance. The rest are spread over 37 borrowers, so in a large store each has
        // many bills to add up.
        switch (pick(6)) {
        case 0:
            break;
        case 1:
            bill.partyId = "";
            break;
        default:
            bill.partyId = "borrower-" + std::to_string(pick(37));
        }
        if (pick(25) == 0) {
            for (std::size_t s = 0, swaps = 1 + pick(2); s < swaps; ++s) {
                BillingPaymentSwapLog swap;
                // From 1 to 30 days after the bill's own day, so the bill and its swaps give
                // different log dates.
                swap.time = dayAt(i / 40 + 1 + pick(30), 15);
                bill.paymentSwapLogs.push_back(swap);
            }
        }
        bills.push_back(std::move(bill));
    }
    snapshot.bills = listOf(std::move(bills));

    std::vector<BillingSalesReturn> returns;
    // An empty store gets no returns, as there is no bill to pick from. The + 2 gives even a store
    // of one bill two returns, both against that bill.
    for (std::size_t i = 0; billCount > 0 && i < billCount / 8 + 2; ++i) {
        BillingSalesReturn salesReturn;
        salesReturn.id = "return-" + std::to_string(i);
        const std::string billId = "bill-" + std::to_string(pick(billCount));
        // About a third of the ids have blanks around them, so matching a return to its bill is
        // also tried on texts that are not equal.
        salesReturn.originalBillId = pick(3) == 0 ? " " + billId + " " : billId;
        salesReturn.total = amounts[pick(amounts.size())] / 2;
        salesReturn.date = dayAt(pick(400), 30);
        returns.push_back(std::move(salesReturn));
    }
    snapshot.salesReturns = listOf(std::move(returns));

    std::vector<BillingCollection> collections;
    for (std::size_t i = 0; i < billCount / 10 + 3; ++i) {
        BillingCollection collection;
        // The ids run to 44 while the bills stop at 36, so some borrowers have payments but no
        // charge.
        collection.borrowerId = pick(9) == 0 ? "" : "borrower-" + std::to_string(pick(45));
        collection.amount = amounts[pick(amounts.size())];
        collections.push_back(std::move(collection));
    }
    snapshot.collections = listOf(std::move(collections));

    std::vector<BillingPurchase> purchases;
    std::vector<BillingSupplierPayment> payments;
    std::vector<BillingPurchaseReturn> purchaseReturns;
    const std::vector<std::string> refundModes = {"cash", "upi", "credit_adjustment"};
    for (std::size_t i = 0; i < billCount / 20 + 3; ++i) {
        // Purchases name suppliers 0 to 11, payments and returns 0 to 13, so the last two can have
        // deductions without a purchase. An empty supplier must be left out of the totals.
        const std::string supplier = pick(10) == 0 ? "" : "supplier-" + std::to_string(pick(12));
        BillingPurchase purchase;
        purchase.supplierId = supplier;
        for (std::size_t l = 0, count = 1 + pick(4); l < count; ++l) {
            BillingPurchaseItem item;
            item.quantity = quantities[pick(quantities.size())];
            item.rate = amounts[pick(amounts.size())];
            purchase.items.push_back(item);
        }
        // Drawn without looking at the lines, so a purchase can be paid beyond its total; the
        // payable must then not go below 0 for it.
        purchase.paidAmount = pick(2) == 0 ? amounts[pick(amounts.size())] : 0;
        purchases.push_back(std::move(purchase));

        BillingSupplierPayment payment;
        payment.supplierId = "supplier-" + std::to_string(pick(14));
        payment.amount = amounts[pick(amounts.size())];
        payments.push_back(std::move(payment));

        BillingPurchaseReturn purchaseReturn;
        purchaseReturn.supplierId = "supplier-" + std::to_string(pick(14));
        BillingPurchaseReturnItem item;
        item.quantity = quantities[pick(quantities.size())];
        item.rate = amounts[pick(amounts.size())];
        purchaseReturn.items.push_back(item);
        purchaseReturn.refundMode = refundModes[pick(refundModes.size())];
        purchaseReturns.push_back(std::move(purchaseReturn));
    }
    snapshot.purchases = listOf(std::move(purchases));
    snapshot.supplierPayments = listOf(std::move(payments));
    snapshot.purchaseReturns = listOf(std::move(purchaseReturns));

    std::vector<BillingProductLog> productLogs;
    std::vector<BillingKotCancelLog> kotLogs;
    std::vector<BillingGtcTransfer> transfers;
    for (std::size_t i = 0; i < billCount / 50 + 2; ++i) {
        BillingProductLog log;
        log.time = dayAt(pick(500), 5);
        productLogs.push_back(std::move(log));
        BillingKotCancelLog cancel;
        cancel.time = dayAt(pick(500), 50);
        kotLogs.push_back(std::move(cancel));
        BillingGtcTransfer transfer;
        transfer.date = dayAt(pick(500), 70);
        transfers.push_back(std::move(transfer));
    }

    snapshot.productLogs = listOf(std::move(productLogs));
    snapshot.kotCancelLogs = listOf(std::move(kotLogs));
    snapshot.gtcTransfers = listOf(std::move(transfers));
    return snapshot;
}

struct PlainIndex
{
    // Points into the snapshot's products, so the snapshot must outlive this result.
    std::vector<const BillingProduct*> popularProducts;
    BillingAmountById borrowerOutstanding;
    BillingAmountById supplierPurchaseTotal;
    BillingAmountById supplierPayable;
    std::set<std::string> logDateKeys;
};

std::string soldKey(std::string_view name)
{
    // " tea\t" and "TEA" both become "tea". Only ASCII letters are put in lower case.
    return text_utils::toLowerAscii(text_utils::trim(name));
}

// Charges less payments less deductions, never below 0, for every party named.
BillingAmountById openBalances(const BillingAmountById& charges, const BillingAmountById& payments,
                               const BillingAmountById& deductions)
{
    // The parties of all three maps are gathered first, so one that has only paid still gets an
    // entry: no charge and a payment of 100 give 0, not a missing party.
    std::set<std::string> parties;
    for (const BillingAmountById* source : {&charges, &payments, &deductions})
        std::ranges::copy(*source | std::views::keys, std::inserter(parties, parties.end()));
    const auto of = [](const BillingAmountById& amounts, const std::string& party) {
        return amounts.contains(party) ? amounts.at(party) : 0.0;
    };
    BillingAmountById balances;
    // The limit is applied once, to the final difference, so the payments count against all the
    // party's charges together.
    for (const std::string& party : parties)
        balances[party] = std::max(0.0, of(charges, party) - of(payments, party) - of(deductions, party));
    return balances;
}

// The rule written as plainly as it reads: one walk over the bills in the
// order they were made, oldest (the last of the list) first.
PlainIndex plainIndex(const BillingStoreSnapshot& snapshot)
{
    PlainIndex index;

    std::unordered_map<std::string, double> sold;
    // Every product's key is entered with 0 before the walk, and a second product with the same
    // key leaves the entry as it is. The ranking below can therefore use at() for each product
    // without a missing key.
    for (const auto& product : *snapshot.products)
        sold.try_emplace(soldKey(product->name), 0.0);
    const billing_returns::DueAdjustedByBillId dueAdjusted =
        billing_returns::salesReturnDueAdjustedByOriginalBillId(*snapshot.salesReturns);
    BillingAmountById borrowerCharges;
    // The order comes from the place in the list and not from createdAt. It matters here because
    // the sums are later compared as they stand, rounding included.
    for (const auto& bill : *snapshot.bills | std::views::reverse) {
        for (const BillingBillItem& item : bill->items) {
            const std::string key = soldKey(item.productName);
            // A line counts only if its name belongs to a product; a blank name is refused even if
            // a product with a blank name had put that key in the map.
            if (const auto found = sold.find(key); !key.empty() && found != sold.end())
                found->second += item.quantity;
        }
        // The party id is optional, so its presence is tested before it is read.
        if (bill->status == "unpaid" && bill->partyId && !bill->partyId->empty())
            borrowerCharges[*bill->partyId] += billing_returns::billOutstandingAfterReturns(*bill, dueAdjusted);
        if (!bill->paymentSwapLogs.empty()) {
            // The bill's own day is logged along with the days of its swaps, but only for a bill
            // that has swaps.
            index.logDateKeys.insert(billing_formatters::dateKey(bill->createdAt));
            for (const BillingPaymentSwapLog& swap : bill->paymentSwapLogs)
                index.logDateKeys.insert(billing_formatters::dateKey(swap.time));
        }
    }

    BillingAmountById borrowerPayments;
    for (const auto& collection : *snapshot.collections) {
        if (!collection->borrowerId.empty())
            borrowerPayments[collection->borrowerId] += collection->amount;
    }
    // No deductions are passed because the sales returns already went into each charge through
    // dueAdjusted; taking them off again would count them twice.
    index.borrowerOutstanding = openBalances(borrowerCharges, borrowerPayments, {});

    BillingAmountById supplierCharges;
    BillingAmountById supplierPayments;
    BillingAmountById supplierDeductions;
    for (const auto& purchase : *snapshot.purchases) {
        if (purchase->supplierId.empty())
            continue;
        index.supplierPurchaseTotal[purchase->supplierId] += purchase->total();
        // The limit applies to each purchase by itself, so an overpaid one does not lower the
        // others: 50 paid with 80 and 100 unpaid leave 100 to pay, not 70.
        supplierCharges[purchase->supplierId] += std::max(0.0, purchase->total() - purchase->paidAmount);
    }
    for (const auto& payment : *snapshot.supplierPayments) {
        if (!payment->supplierId.empty())
            supplierPayments[payment->supplierId] += payment->amount;
    }
    for (const auto& purchaseReturn : *snapshot.purchaseReturns) {
        // Returns refunded by cash or upi leave the payable as it is.
        if (!purchaseReturn->supplierId.empty() && purchaseReturn->refundMode == "credit_adjustment")
            supplierDeductions[purchaseReturn->supplierId] += purchaseReturn->total();
    }
    index.supplierPayable = openBalances(supplierCharges, supplierPayments, supplierDeductions);

    for (const auto& salesReturn : *snapshot.salesReturns)
        index.logDateKeys.insert(billing_formatters::dateKey(salesReturn->date));
    for (const auto& transfer : *snapshot.gtcTransfers)
        index.logDateKeys.insert(billing_formatters::dateKey(transfer->date));
    for (const auto& log : *snapshot.kotCancelLogs)
        index.logDateKeys.insert(billing_formatters::dateKey(log->time));
    for (const auto& log : *snapshot.productLogs)
        index.logDateKeys.insert(billing_formatters::dateKey(log->time));

    std::vector<const BillingProduct*> ranked;
    for (const auto& product : *snapshot.products)
        ranked.push_back(product.get());
    // The most sold come first, then the name in lower case, not trimmed, so " Coffee" comes
    // before "COFFEE". "Dosa" and "dosa" tie on both, and the stable sort keeps them in the order
    // of the product list; an unstable one could swap them.
    std::stable_sort(ranked.begin(), ranked.end(), [&sold](const BillingProduct* a, const BillingProduct* b) {
        const double soldA = sold.at(soldKey(a->name));
        const double soldB = sold.at(soldKey(b->name));
        // An exact comparison, so two sums that differ only by rounding still rank one product
        // above the other. This is how a changed order of adding could show in the popular
        // products.
        if (soldA != soldB)
            return soldA > soldB;
        return text_utils::toLowerAscii(a->name) < text_utils::toLowerAscii(b->name);
    });
    // The smaller of the two sizes is used because growing the list would fill it with null
    // pointers.
    ranked.resize(std::min(ranked.size(), BillingDashboardIndex::kPopularProductCount));
    index.popularProducts = ranked;
    return index;
}


void expectIndexIs(const BillingDashboardIndex& index, const PlainIndex& expected, const std::string& what)
{
    // Products are compared by address and in order, so the index must hand out the snapshot's own
    // objects, not equal copies.
    std::vector<const BillingProduct*> popular;
    for (const auto& product : index.popularProducts())
        popular.push_back(product.get());
    EXPECT_EQ(popular, expected.popularProducts) << what;
    expectSameAmounts(index.borrowerOutstandingByPartyId(), expected.borrowerOutstanding, what + " borrowers");
    expectSameAmounts(index.supplierPurchaseTotalByPartyId(), expected.supplierPurchaseTotal, what + " purchases");
    expectSameAmounts(index.supplierPayableByPartyId(), expected.supplierPayable, what + " payables");
    // Copied into an ordered set so that the order in which the index holds its keys plays no
    // part.
    EXPECT_EQ(std::set<std::string>(index.logDateKeys().begin(), index.logDateKeys().end()), expected.logDateKeys)
        << what;
}

// The sizes stand just below, on and just above the edge of a chunk, and go on to stores of
// several chunks with a short last one. The store with 0 bills still has collections, purchases
// and logs, so the parts that do not come from bills are checked alone.
const std::size_t kStoreSizes[] = {
    0, 1, 7, 499, 500, 501, 1001, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 1, 4 * kChunk + 3, 9 * kChunk + 17,
};

} // namespace

TEST(BillingDashboardIndexEquivalence, RebuildMatchesThePlainRule)
{
    for (const std::size_t size : kStoreSizes) {
        // The seed follows the size, so each size gets a store of its own, and the stepped test
        // builds the same stores again.
        const BillingStoreSnapshot snapshot = generatedStore(size, static_cast<unsigned>(size) + 11);
        expectIndexIs(BillingDashboardIndex::fromStore(snapshot), plainIndex(snapshot),
                      std::to_string(size) + " bills");
    }
}

TEST(BillingDashboardIndexEquivalence, SteppedBuildMatchesThePlainRule)
{
    for (const std::size_t size : kStoreSizes) {
        const BillingStoreSnapshot snapshot = generatedStore(size, static_cast<unsigned>(size) + 11);
        const PlainIndex expected = plainIndex(snapshot);

        BillingDashboardIndexBuilder stepped(snapshot);
        // All the work is in the condition: step() does one part and returns true once nothing is
        // left, so the body stays empty.
        while (!stepped.step()) {
        }
        expectIndexIs(stepped.finish(), expected, std::to_string(size) + " bills in steps");

        // A few steps, then the rest at once, as when the dashboard needs the
        // index before the steps are through.
        BillingDashboardIndexBuilder hurried(snapshot);
        // The count is tested first, so there is no fourth step. A small store may be through
        // before the third, in which case the loop stops, and finish() has to give the right index
        // from either state.
        for (int i = 0; i < 3 && !hurried.step(); ++i) {
        }
        expectIndexIs(hurried.finish(), expected, std::to_string(size) + " bills finished early");
    }
}

// The generated quantities are ones whose sum changes with the order they
// are added in, so the tests above would see lines added out of order.
TEST(BillingDashboardIndexEquivalence, GeneratedQuantitiesDependOnTheOrderOfAdding)
{
    // Large enough to fill several chunks, so the names gather long runs of quantities.
    const BillingStoreSnapshot snapshot = generatedStore(4 * kChunk + 3, 7);
    std::unordered_map<std::string, std::vector<double>> linesByKey;
    for (const auto& bill : *snapshot.bills) {
        // Names that belong to no product are gathered too, as only the arithmetic matters here.
        for (const BillingBillItem& item : bill->items)
            linesByKey[soldKey(item.productName)].push_back(item.quantity);
    }
    bool orderMatters = false;
    for (const auto& [key, lines] : linesByKey) {
        // Adding 0.1, 0.2 and 0.7 from the left gives exactly 1, but from the right it gives a
        // little less than 1, as each partial sum is rounded.
        double forward = 0;
        for (const double quantity : lines)
            forward += quantity;
        double backward = 0;
        for (auto quantity = lines.rbegin(); quantity != lines.rend(); ++quantity)
            backward += *quantity;
        // One name whose two sums differ is enough. Should the quantities above be changed to
        // exact ones such as 0.25 and 0.5, no sum would differ and this test would fail.
        orderMatters = orderMatters || forward != backward;
    }
    EXPECT_TRUE(orderMatters);
}

} // namespace billing_dashboard_index_equivalence_test
