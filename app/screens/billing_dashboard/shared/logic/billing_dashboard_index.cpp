#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"

#include "screens/billing_dashboard/shared/logic/billing_dashboard_bill_pass.h"

#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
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

// What a party still has open: charges less payments less deductions, never
// below 0.
double openBalance(const std::string& id, const BillingAmountById& deductions, const BillingAmountById& charges,
                   const BillingAmountById& payments)
{
    const double balance = amountOr0(charges, id) - amountOr0(payments, id) - amountOr0(deductions, id);
    return std::max(0.0, balance);
}

// What each party still has open. Every party named anywhere gets an entry,
// so a settled one reads 0 rather than missing.
BillingAmountById positiveBalanceMap(const BillingAmountById& deductions, const BillingAmountById& charges,
                                     const BillingAmountById& payments)
{
    BillingAmountById balances;
    balances.reserve(charges.size() + payments.size() + deductions.size());
    for (const BillingAmountById* source : {&charges, &payments, &deductions}) {
        for (const auto& entry : *source) {
            if (balances.contains(entry.first))
                continue;
            balances.emplace(entry.first, openBalance(entry.first, deductions, charges, payments));
        }
    }
    return balances;
}

// Most sold first, then by name; ties beyond that keep the catalogue order so
// the list does not shuffle between rebuilds. The positions of the first
// kPopularProductCount of `candidates` (positions in `products`).
std::vector<std::size_t> mostSold(const BillingRecords<BillingProduct>& products,
                                  const detail::BillingDashboardBillPass& pass, const std::vector<double>& sold,
                                  const std::vector<std::size_t>& candidates)
{
    struct Ranked
    {
        double sold;
        std::string name;
        std::size_t position;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(candidates.size());
    for (const std::size_t i : candidates)
        ranked.push_back({sold[pass.keyOfProduct(i)], text_utils::toLowerAscii(products[i]->name), i});
    const std::size_t count = std::min(BillingDashboardIndex::kPopularProductCount, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(),
                      [](const Ranked& a, const Ranked& b) {
                          if (a.sold != b.sold)
                              return a.sold > b.sold;
                          if (a.name != b.name)
                              return a.name < b.name;
                          return a.position < b.position;
                      });
    std::vector<std::size_t> positions;
    positions.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        positions.push_back(ranked[i].position);
    return positions;
}

std::vector<std::size_t> allPositions(std::size_t count)
{
    std::vector<std::size_t> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = i;
    return positions;
}

std::vector<BillingRecordPtr<BillingProduct>> productsAt(const BillingRecords<BillingProduct>& products,
                                                         const std::vector<std::size_t>& positions)
{
    std::vector<BillingRecordPtr<BillingProduct>> chosen;
    chosen.reserve(positions.size());
    for (const std::size_t position : positions)
        chosen.push_back(products[position]);
    return chosen;
}

template <class T>
bool sameList(const BillingRecordList<T>& a, const BillingRecordList<T>& b)
{
    return a == b;
}

// How many records `list` puts before every record of `base` when it was
// made from `base` by `prependRecords` (0 for `base` itself).
template <class T>
std::optional<std::size_t> recordsPutBefore(const BillingRecordList<T>& list, const BillingRecordList<T>& base)
{
    if (list == base)
        return 0;
    const auto* origin = std::get_deleter<BillingRecordListOrigin>(list);
    if (!origin || !list || !base || !sameListObject(origin->base, base))
        return std::nullopt;
    if (list->size() != base->size() + origin->prepended)
        return std::nullopt;
    return origin->prepended;
}

// The same products in the same places under the same names: the keys of a
// bill pass over one list hold for the other. A list made from `before` by
// `replaceRecords` (a sale's counter stock) is compared at the replaced
// places only.
bool sameProductNames(const BillingRecordList<BillingProduct>& beforeList,
                      const BillingRecordList<BillingProduct>& afterList)
{
    const BillingRecords<BillingProduct>& before = *beforeList;
    const BillingRecords<BillingProduct>& after = *afterList;
    if (before.size() != after.size())
        return false;
    const auto sameAt = [&](std::size_t i) { return before[i] == after[i] || before[i]->name == after[i]->name; };
    const auto* origin = std::get_deleter<BillingRecordListReplacement>(afterList);
    if (origin && sameListObject(origin->base, beforeList))
        return std::all_of(origin->positions.begin(), origin->positions.end(), sameAt);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!sameAt(i))
            return false;
    return true;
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
    static const BillingDashboardIndex kEmpty(std::make_shared<const Data>());
    return kEmpty;
}

BillingDashboardIndex BillingDashboardIndex::fromStore(const BillingStoreSnapshot& snapshot)
{
    return BillingDashboardIndexBuilder(snapshot).finish();
}

BillingDashboardIndex BillingDashboardIndex::updatedFor(const BillingStoreSnapshot& snapshot) const
{
    if (std::optional<BillingDashboardIndex> updated = withBillsAdded(snapshot))
        return std::move(*updated);
    return fromStore(snapshot);
}

// The sums of the full build are kept, and the new bills are the last ones
// its walk (oldest first) would add: adding them to the sums gives the very
// figures a rebuild gives, to the last bit.
std::optional<BillingDashboardIndex> BillingDashboardIndex::withBillsAdded(const BillingStoreSnapshot& snapshot) const
{
    const Data& old = *data_;
    const BillingStoreSnapshot& source = old.source;
    if (!old.pass || !sameList(snapshot.salesReturns, source.salesReturns) ||
        !sameList(snapshot.collections, source.collections) || !sameList(snapshot.purchases, source.purchases) ||
        !sameList(snapshot.purchaseReturns, source.purchaseReturns) ||
        !sameList(snapshot.supplierPayments, source.supplierPayments) ||
        !sameList(snapshot.gtcTransfers, source.gtcTransfers) ||
        !sameList(snapshot.kotCancelLogs, source.kotCancelLogs) ||
        !sameList(snapshot.productLogs, source.productLogs))
        return std::nullopt;
    const std::optional<std::size_t> added = recordsPutBefore(snapshot.bills, source.bills);
    if (!added || !snapshot.products || !sameProductNames(source.products, snapshot.products))
        return std::nullopt;

    auto data = std::make_shared<Data>(old);
    data->source = snapshot;
    const BillingRecords<BillingBill>& bills = *snapshot.bills;
    data->pass->read(bills, bills.size() - *added, bills.size(),
                     {data->sold, data->borrowerCharges, data->logDateKeys});

    for (std::size_t i = 0; i < *added; ++i) {
        const BillingBill& bill = *bills[i];
        if (bill.partyId && data->borrowerCharges.contains(*bill.partyId))
            data->borrowerOutstanding[*bill.partyId] =
                openBalance(*bill.partyId, {}, data->borrowerCharges, data->borrowerPayments);
    }

    // Sums that only grew keep every product outside the old list behind
    // it, unless that product's own sum grew: those and the old list are
    // ranked again. A sum that fell (a line of negative quantity) ranks
    // every product again.
    const BillingRecords<BillingProduct>& products = *snapshot.products;
    bool onlyGrew = true;
    std::vector<std::size_t> candidates = old.popularPositions;
    for (std::size_t i = 0; i < products.size() && onlyGrew; ++i) {
        const std::uint32_t key = data->pass->keyOfProduct(i);
        const double now = data->sold[key];
        const double before = old.sold[key];
        if (now == before || (std::isnan(now) && std::isnan(before)))
            continue;
        onlyGrew = now > before;
        if (std::find(old.popularPositions.begin(), old.popularPositions.end(), i) == old.popularPositions.end())
            candidates.push_back(i);
    }
    if (!onlyGrew)
        candidates = allPositions(products.size());
    data->popularPositions = mostSold(products, *data->pass, data->sold, candidates);
    data->popularProducts = productsAt(products, data->popularPositions);
    return BillingDashboardIndex(std::move(data));
}

double BillingDashboardIndex::borrowerOutstandingFor(const BillingParty& party) const
{
    return amountOr0(data_->borrowerOutstanding, party.id);
}

bool BillingDashboardIndex::hasLogsForDate(const BillingDateTime& date) const
{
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

BillingDashboardIndexBuilder::TotalsBesideBills
BillingDashboardIndexBuilder::totalsBesideBills(const BillingStoreSnapshot& snapshot)
{
    TotalsBesideBills totals;

    for (const BillingRecordPtr<BillingCollection>& collection : *snapshot.collections) {
        if (!collection->borrowerId.empty())
            totals.borrowerPayments[collection->borrowerId] += collection->amount;
    }

    BillingAmountById supplierCharges;
    for (const BillingRecordPtr<BillingPurchase>& purchase : *snapshot.purchases) {
        if (purchase->supplierId.empty())
            continue;
        const double total = purchase->total();
        totals.supplierPurchaseTotal[purchase->supplierId] += total;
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

BillingDashboardIndexBuilder::BillingDashboardIndexBuilder(BillingStoreSnapshot snapshot)
    : snapshot_(std::move(snapshot)),
      pass_(std::make_shared<const detail::BillingDashboardBillPass>(
          *snapshot_.products, billing_returns::salesReturnDueAdjustedByOriginalBillId(*snapshot_.salesReturns))),
      sold_(pass_->keyCount(), 0.0),
      data_(std::make_shared<BillingDashboardIndex::Data>())
{
}

BillingDashboardIndexBuilder::~BillingDashboardIndexBuilder() = default;
BillingDashboardIndexBuilder::BillingDashboardIndexBuilder(BillingDashboardIndexBuilder&&) noexcept = default;
BillingDashboardIndexBuilder&
BillingDashboardIndexBuilder::operator=(BillingDashboardIndexBuilder&&) noexcept = default;

bool BillingDashboardIndexBuilder::step()
{
    if (done_)
        return true;
    const BillingRecords<BillingBill>& bills = *snapshot_.bills;
    if (nextBill_ < bills.size()) {
        // The next pause comes after the first multiple of 500 from here on,
        // never after bill 0.
        const std::size_t roundedUp = (nextBill_ + kBillsBetweenPauses - 1) / kBillsBetweenPauses;
        const std::size_t pauseAfter = std::max<std::size_t>(roundedUp, 1) * kBillsBetweenPauses;
        const std::size_t end = std::min(bills.size(), pauseAfter + 1);
        pass_->read(bills, nextBill_, end, {sold_, borrowerCharges_, data_->logDateKeys});
        nextBill_ = end;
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
        const BillingRecords<BillingBill>& bills = *snapshot_.bills;
        std::optional<TotalsBesideBills> besideBills;
        pass_->readInChunks(bills, nextBill_, bills.size(), {sold_, borrowerCharges_, data_->logDateKeys},
                            [&besideBills, this] { besideBills = totalsBesideBills(snapshot_); });
        nextBill_ = bills.size();
        finishAfterBills(std::move(*besideBills));
        done_ = true;
    }
    return BillingDashboardIndex(data_);
}

void BillingDashboardIndexBuilder::finishAfterBills(TotalsBesideBills besideBills)
{
    BillingDashboardIndex::Data& data = *data_;
    for (std::string& day : besideBills.logDateKeys)
        data.logDateKeys.insert(std::move(day));
    data.supplierPurchaseTotal = std::move(besideBills.supplierPurchaseTotal);
    data.supplierPayable = std::move(besideBills.supplierPayable);

    const BillingRecords<BillingProduct>& products = *snapshot_.products;
    data.popularPositions = mostSold(products, *pass_, sold_, allPositions(products.size()));
    data.popularProducts = productsAt(products, data.popularPositions);

    data.borrowerOutstanding = positiveBalanceMap({}, borrowerCharges_, besideBills.borrowerPayments);
    data.source = snapshot_;
    data.pass = pass_;
    data.sold = std::move(sold_);
    data.borrowerCharges = std::move(borrowerCharges_);
    data.borrowerPayments = std::move(besideBills.borrowerPayments);
}

} // namespace billing_dashboard
