/*
 * Turns a store snapshot into the lookup tables behind the billing dashboard: open balances per
 * borrower and supplier, purchase totals, the days that have log entries, and the most sold
 * products. The builder keeps the snapshot, a bill pass and running sums. Bills are read in slices
 * by repeated step() calls, or all that remain at once by finish(), which may follow any number of
 * steps. Figures that do not depend on bills are worked out apart, and finishAfterBills() joins
 * both halves in the Data object, guarded by done_ so that it runs once. The index handed out
 * refers to that Data and answers by lookup.
 */
#include "screens/billing_dashboard/core/logic/billing_dashboard_index.h"

#include "screens/billing_dashboard/core/logic/billing_dashboard_bill_pass.h"

#include "utils/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace billing_dashboard {

namespace {

double amountOr0(const BillingAmountById& amounts, const std::string& id)
{
    const auto found = amounts.find(id);
    return found == amounts.end() ? 0 : found->second;
}

// What each party still has open: charges less payments less deductions,
// never below 0. Every party named anywhere gets an entry, so a settled one
// reads 0 rather than missing.
BillingAmountById positiveBalanceMap(const BillingAmountById& deductions, const BillingAmountById& charges,
                                     const BillingAmountById& payments)
{
    BillingAmountById balances;
    // An upper bound, since a party named in several maps is counted more than once; it spares
    // rehashing while the map fills.
    balances.reserve(charges.size() + payments.size() + deductions.size());
    for (const BillingAmountById* source : {&charges, &payments, &deductions}) {
        for (const auto& entry : *source) {
            // The first map to name a party already settles its balance from all three, so later
            // mentions are skipped. Charges of 500, payments of 200 and deductions of 50 give 250;
            // payments of 600 against the same charges would give -150, which is stored as 0.
            if (balances.contains(entry.first))
                continue;
            const double balance = amountOr0(charges, entry.first) - amountOr0(payments, entry.first)
                                 - amountOr0(deductions, entry.first);
            balances.emplace(entry.first, std::max(0.0, balance));
        }
    }
    return balances;
}

} // namespace

// ---------------------------------------------------------------------------
// BillingDashboardIndex

double supplierPayableReduction(const BillingPurchaseReturn& purchaseReturn)
{
    return purchaseReturn.refundMode == BillingRefundMode::creditAdjustment ? purchaseReturn.total() : 0.0;
}

BillingDashboardIndex BillingDashboardIndex::empty()
{
    // Built on the first call and shared by later ones; C++ makes the initialisation of a local
    // static safe across threads.
    static const BillingDashboardIndex kEmpty(std::make_shared<const Data>());
    return kEmpty;
}

BillingDashboardIndex BillingDashboardIndex::fromStore(const BillingStoreSnapshot& snapshot)
{
    return BillingDashboardIndexBuilder(snapshot).finish();
}

double BillingDashboardIndex::borrowerOutstandingFor(const BillingParty& party) const
{
    // A party the index does not know reads 0, the same as one that has settled.
    return amountOr0(data_->borrowerOutstanding, party.id);
}

bool BillingDashboardIndex::hasLogsForDate(const BillingDateTime& date) const
{
    // The key must come from the same dateKey() the builder uses for its entries, or the lookup
    // would miss days that are there.
    return data_->logDateKeys.contains(billing_formatters::dateKey(date));
}

// ---------------------------------------------------------------------------
// BillingDashboardIndexBuilder

// What the index takes from everything but the bills. It needs nothing the
// bill pass finds, so finish() works it out while other threads read bills.
struct BillingDashboardIndexBuilder::TotalsBesideBills
{
    BillingAmountById borrowerPayments;
    BillingAmountById supplierPurchaseTotal;
    BillingAmountById supplierPayable;
    // Sales returns, transfers, KOT cancellations, product changes: added
    // after the days the bills give, in this order.
    std::vector<std::string> logDateKeys;
};

// Reads the snapshot and writes to its own result, not to the builder's members. finish() relies
// on this, because the bill pass fills sold_, borrowerCharges_ and data_->logDateKeys in the
// meantime.
BillingDashboardIndexBuilder::TotalsBesideBills
BillingDashboardIndexBuilder::totalsBesideBills(const BillingStoreSnapshot& snapshot)
{
    TotalsBesideBills totals;

    for (const BillingRecordPtr<BillingCollection>& collection : *snapshot.collections) {
        // Records without a borrower id are left out; otherwise they would pile up as one balance
        // under the empty id.
        if (!collection->borrowerId.empty())
            totals.borrowerPayments[collection->borrowerId] += collection->amount;
    }

    BillingAmountById supplierCharges;
    for (const BillingRecordPtr<BillingPurchase>& purchase : *snapshot.purchases) {
        if (purchase->supplierId.empty())
            continue;
        const double total = purchase->total();
        totals.supplierPurchaseTotal[purchase->supplierId] += total;
        // Held at 0 for each purchase, so paying too much on one does not lower what is owed on
        // another. A total of 100 with 150 paid adds 0 here, while the purchase total above still
        // grows by 100.
        supplierCharges[purchase->supplierId] += std::max(0.0, total - purchase->paidAmount);
    }

    BillingAmountById supplierPayments;
    for (const BillingRecordPtr<BillingSupplierPayment>& payment : *snapshot.supplierPayments) {
        if (!payment->supplierId.empty())
            supplierPayments[payment->supplierId] += payment->amount;
    }

    // Only a return set against the supplier's account lowers what is owed;
    // one the supplier refunded in cash or UPI has been settled already.
    BillingAmountById supplierDeductions;
    for (const BillingRecordPtr<BillingPurchaseReturn>& purchaseReturn : *snapshot.purchaseReturns) {
        if (!purchaseReturn->supplierId.empty() && purchaseReturn->refundMode == BillingRefundMode::creditAdjustment)
            supplierDeductions[purchaseReturn->supplierId] += supplierPayableReduction(*purchaseReturn);
    }
    totals.supplierPayable = positiveBalanceMap(supplierDeductions, supplierCharges, supplierPayments);

    std::vector<std::string>& days = totals.logDateKeys;
    days.reserve(snapshot.salesReturns->size() + snapshot.gtcTransfers->size() + snapshot.kotCancelLogs->size()
                 + snapshot.productLogs->size());
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : *snapshot.salesReturns)
        days.push_back(billing_formatters::dateKey(salesReturn->date));
    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : *snapshot.gtcTransfers)
        days.push_back(billing_formatters::dateKey(transfer->date));
    for (const BillingRecordPtr<BillingKotCancelLog>& log : *snapshot.kotCancelLogs)
        days.push_back(billing_formatters::dateKey(log->time));
    for (const BillingRecordPtr<BillingProductLog>& log : *snapshot.productLogs)
        days.push_back(billing_formatters::dateKey(log->time));
    return totals;
}

// Members are initialised in the order the class declares them, whatever this list says. The pass
// reads snapshot_ and sold_ takes its size from the pass, so the declarations must keep snapshot_,
// pass_, sold_ in that order.
BillingDashboardIndexBuilder::BillingDashboardIndexBuilder(BillingStoreSnapshot snapshot)
    : snapshot_(std::move(snapshot)),
      pass_(std::make_unique<const detail::BillingDashboardBillPass>(
          *snapshot_.products, billing_returns::salesReturnDueAdjustedByOriginalBillId(*snapshot_.salesReturns))),
      sold_(pass_->keyCount(), 0.0),
      data_(std::make_shared<BillingDashboardIndex::Data>())
{
}

// Defaulted here, where the bill pass is a complete type, because destroying or replacing the
// unique_ptr needs its full definition.
BillingDashboardIndexBuilder::~BillingDashboardIndexBuilder() = default;
BillingDashboardIndexBuilder::BillingDashboardIndexBuilder(BillingDashboardIndexBuilder&&) noexcept = default;
BillingDashboardIndexBuilder&
BillingDashboardIndexBuilder::operator=(BillingDashboardIndexBuilder&&) noexcept = default;

// Reads one slice of bills and returns false while another call is needed, true once the index is
// complete. Further calls then change nothing.
bool BillingDashboardIndexBuilder::step()
{
    if (done_)
        return true;
    const std::vector<BillingRecordPtr<BillingBill>>& bills = *snapshot_.bills;
    if (nextBill_ < bills.size()) {
        // The next pause comes after the first multiple of 500 from here on,
        // never after bill 0.
        const std::size_t roundedUp = (nextBill_ + kBillsBetweenPauses - 1) / kBillsBetweenPauses;
        // From bill 0 the pause falls after bill 500, so the first slice is bills 0 to 500, 501 in
        // all. The next starts at 501, rounds up to 2 and ends after bill 1000.
        const std::size_t pauseAfter = std::max<std::size_t>(roundedUp, 1) * kBillsBetweenPauses;
        const std::size_t end = std::min(bills.size(), pauseAfter + 1);
        pass_->read(bills, nextBill_, end, {sold_, borrowerCharges_, data_->logDateKeys});
        nextBill_ = end;
        // A slice that reaches its pause point returns even if it took the last bill; with exactly
        // 501 bills, the second call reads none and finishes. A shorter last slice goes on to
        // finish in the same call.
        if (end == pauseAfter + 1)
            return false;
    }
    finishAfterBills(totalsBesideBills(snapshot_));
    done_ = true;
    return true;
}

BillingDashboardIndex BillingDashboardIndexBuilder::finish()
{
    if (!done_) {
        const std::vector<BillingRecordPtr<BillingBill>>& bills = *snapshot_.bills;
        std::optional<TotalsBesideBills> besideBills;
        // Continues from nextBill_, adding to the same sums the steps have filled. The callback
        // must have run by the time readInChunks returns, as the optional is dereferenced right
        // after.
        pass_->readInChunks(bills, nextBill_, bills.size(), {sold_, borrowerCharges_, data_->logDateKeys},
                            [&besideBills, this] { besideBills = totalsBesideBills(snapshot_); });
        nextBill_ = bills.size();
        finishAfterBills(std::move(*besideBills));
        done_ = true;
    }
    return BillingDashboardIndex(data_);
}

// Must run once, after the last bill has been read: it ranks by the final sold_ figures and
// appends to popularProducts, so a second run would list the products twice.
void BillingDashboardIndexBuilder::finishAfterBills(TotalsBesideBills besideBills)
{
    BillingDashboardIndex::Data& data = *data_;
    for (std::string& day : besideBills.logDateKeys)
        data.logDateKeys.insert(std::move(day));
    data.supplierPurchaseTotal = std::move(besideBills.supplierPurchaseTotal);
    data.supplierPayable = std::move(besideBills.supplierPayable);

    // Most sold first, then by name; ties beyond that keep the catalogue
    // order so the list does not shuffle between rebuilds.
    struct Ranked
    {
        double sold;
        std::string name;
        std::size_t position;
    };
    const std::vector<BillingRecordPtr<BillingProduct>>& products = *snapshot_.products;
    std::vector<Ranked> ranked;
    ranked.reserve(products.size());
    // sold_ is indexed by the pass's key rather than by catalogue position, hence keyOfProduct.
    // Names are lowered once here instead of in each comparison.
    for (std::size_t i = 0; i < products.size(); ++i)
        ranked.push_back({sold_[pass_->keyOfProduct(i)], text_utils::toLowerAscii(products[i]->name), i});
    const std::size_t count = std::min(BillingDashboardIndex::kPopularProductCount, ranked.size());
    // Puts just the first count entries in order, which is cheaper than sorting the whole
    // catalogue. partial_sort is not stable, so the comparison of positions is what keeps ties in
    // catalogue order.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(),
                      [](const Ranked& a, const Ranked& b) {
                          if (a.sold != b.sold)
                              return a.sold > b.sold;
                          if (a.name != b.name)
                              return a.name < b.name;
                          return a.position < b.position;
                      });
    data.popularProducts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        data.popularProducts.push_back(products[ranked[i].position]);

    // No deductions are passed for borrowers; what sales returns take off a due was given to the
    // bill pass in the constructor. A borrower with payments but no charges gets 0.
    data.borrowerOutstanding = positiveBalanceMap({}, borrowerCharges_, besideBills.borrowerPayments);
}

} // namespace billing_dashboard
