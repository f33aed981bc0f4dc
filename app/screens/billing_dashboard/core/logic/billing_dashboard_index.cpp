#include "screens/billing_dashboard/core/logic/billing_dashboard_index.h"

#include "utils/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Asks the processor to start loading memory that will be read soon. A
// macro, since a function holding only prefetches counts as having no effect
// and its calls get optimised away.
#if defined(__GNUC__)
#define PELMAR_PREFETCH(address) __builtin_prefetch(address)
#else
#define PELMAR_PREFETCH(address) ((void)(address))
#endif

namespace billing_dashboard {

namespace {

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text as text_utils::trim leaves it, without copying it in the common
// cases: no white space at the ends, or only ASCII white space. A no-break
// space or byte-order mark at an end takes the full trim into `storage`.
std::string_view trimmedView(std::string_view text, std::string& storage)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isAsciiSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isAsciiSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin < end) {
        const auto first = static_cast<unsigned char>(text[begin]);
        const auto last = static_cast<unsigned char>(text[end - 1]);
        if (first == 0xC2 || first == 0xEF || last == 0xA0 || last == 0xBF) {
            storage = text_utils::trim(text);
            return storage;
        }
    }
    return text.substr(begin, end - begin);
}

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
    balances.reserve(charges.size() + payments.size() + deductions.size());
    for (const BillingAmountById* source : {&charges, &payments, &deductions}) {
        for (const auto& entry : *source) {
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

// Sold quantities by product name, keyed by the name trimmed and lower-cased.
// Only the names of catalogue products are ever read back, so only those are
// counted. Every line of every bill is looked up, so the key is built in one
// reused buffer rather than as a new string per line.
class BillingDashboardIndexBuilder::SoldQuantities
{
public:
    explicit SoldQuantities(const std::vector<BillingRecordPtr<BillingProduct>>& products)
    {
        productKeys_.reserve(products.size());
        for (const BillingRecordPtr<BillingProduct>& product : products) {
            std::string key = text_utils::toLowerAscii(text_utils::trim(product->name));
            const auto [entry, added] = keyIndex_.try_emplace(std::move(key), keyCount_);
            if (added)
                ++keyCount_;
            productKeys_.push_back(&*entry);
        }
        sold_.assign(keyCount_, 0.0);
    }

    void add(std::string_view lineName, double quantity)
    {
        lineName = trimmedView(lineName, buffer_);
        if (lineName.empty())
            return;
        key_.assign(lineName);
        for (char& c : key_) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        if (const auto found = keyIndex_.find(key_); found != keyIndex_.end())
            sold_[found->second] += quantity;
    }

    double soldOf(std::size_t productPosition) const { return sold_[productKeys_[productPosition]->second]; }

private:
    using KeyIndex = std::unordered_map<std::string, std::size_t>;

    KeyIndex keyIndex_;
    std::size_t keyCount_ = 0;
    std::vector<double> sold_;
    // The key entry of each product, by its position in the product list.
    // Entries stay where they are when the map grows; iterators would not.
    std::vector<const KeyIndex::value_type*> productKeys_;
    std::string buffer_;
    std::string key_;
};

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

BillingDashboardIndexBuilder::BillingDashboardIndexBuilder(BillingStoreSnapshot snapshot)
    : snapshot_(std::move(snapshot)),
      returnedByBill_(salesReturnTotalByOriginalBillId(*snapshot_.salesReturns)),
      sold_(std::make_unique<SoldQuantities>(*snapshot_.products)),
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
    const std::vector<BillingRecordPtr<BillingBill>>& bills = *snapshot_.bills;
    while (nextBill_ < bills.size()) {
        const std::size_t position = nextBill_++;
        // The pass waits on memory more than it computes: each bill, its
        // line array and its longer line names are separate allocations
        // reached by one chain of loads. Starting those loads a few bills
        // ahead lets the waits overlap: the bill, then its lines, then names.
        if (position + 12 < bills.size()) {
            const BillingBill* ahead = bills[position + 12].get();
            PELMAR_PREFETCH(&ahead->items);
            PELMAR_PREFETCH(&ahead->status);
            PELMAR_PREFETCH(&ahead->paymentSwapLogs);
        }
        if (position + 6 < bills.size()) {
            for (const BillingBillItem& item : bills[position + 6]->items)
                PELMAR_PREFETCH(&item.productName);
        }
        if (position + 3 < bills.size()) {
            for (const BillingBillItem& item : bills[position + 3]->items) {
                PELMAR_PREFETCH(&item.quantity);
                PELMAR_PREFETCH(item.productName.data());
            }
        }
        const BillingBill& bill = *bills[position];

        for (const BillingBillItem& item : bill.items)
            sold_->add(item.productName, item.quantity);

        if (bill.status == BillingBillStatus::unpaid && bill.partyId && !bill.partyId->empty()) {
            borrowerCharges_[*bill.partyId] += billing_returns::billOutstandingAfterReturns(bill, returnedByBill_);
        }

        if (!bill.paymentSwapLogs.empty()) {
            data_->logDateKeys.insert(billing_formatters::dateKey(bill.createdAt));
            for (const BillingPaymentSwapLog& log : bill.paymentSwapLogs)
                data_->logDateKeys.insert(billing_formatters::dateKey(log.time));
        }

        if (position > 0 && position % kBillsBetweenPauses == 0)
            return false;
    }
    finishAfterBills();
    done_ = true;
    return true;
}

BillingDashboardIndex BillingDashboardIndexBuilder::finish()
{
    while (!step()) {
    }
    return BillingDashboardIndex(data_);
}

void BillingDashboardIndexBuilder::finishAfterBills()
{
    BillingDashboardIndex::Data& data = *data_;

    BillingAmountById borrowerPayments;
    for (const BillingRecordPtr<BillingCollection>& collection : *snapshot_.collections) {
        if (!collection->borrowerId.empty())
            borrowerPayments[collection->borrowerId] += collection->amount;
    }

    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : *snapshot_.salesReturns)
        data.logDateKeys.insert(billing_formatters::dateKey(salesReturn->date));

    BillingAmountById supplierCharges;
    for (const BillingRecordPtr<BillingPurchase>& purchase : *snapshot_.purchases) {
        if (purchase->supplierId.empty())
            continue;
        const double total = purchase->total();
        data.supplierPurchaseTotal[purchase->supplierId] += total;
        supplierCharges[purchase->supplierId] += std::max(0.0, total - purchase->paidAmount);
    }

    BillingAmountById supplierPayments;
    for (const BillingRecordPtr<BillingSupplierPayment>& payment : *snapshot_.supplierPayments) {
        if (!payment->supplierId.empty())
            supplierPayments[payment->supplierId] += payment->amount;
    }

    // Only a return set against the supplier's account lowers what is owed;
    // one the supplier refunded in cash or UPI has been settled already.
    BillingAmountById supplierDeductions;
    for (const BillingRecordPtr<BillingPurchaseReturn>& purchaseReturn : *snapshot_.purchaseReturns) {
        if (!purchaseReturn->supplierId.empty() && purchaseReturn->refundMode == BillingRefundMode::creditAdjustment)
            supplierDeductions[purchaseReturn->supplierId] += supplierPayableReduction(*purchaseReturn);
    }

    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : *snapshot_.gtcTransfers)
        data.logDateKeys.insert(billing_formatters::dateKey(transfer->date));
    for (const BillingRecordPtr<BillingKotCancelLog>& log : *snapshot_.kotCancelLogs)
        data.logDateKeys.insert(billing_formatters::dateKey(log->time));
    for (const BillingRecordPtr<BillingProductLog>& log : *snapshot_.productLogs)
        data.logDateKeys.insert(billing_formatters::dateKey(log->time));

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
    for (std::size_t i = 0; i < products.size(); ++i)
        ranked.push_back({sold_->soldOf(i), text_utils::toLowerAscii(products[i]->name), i});
    const std::size_t count = std::min(BillingDashboardIndex::kPopularProductCount, ranked.size());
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

    data.borrowerOutstanding = positiveBalanceMap({}, borrowerCharges_, borrowerPayments);
    data.supplierPayable = positiveBalanceMap(supplierDeductions, supplierCharges, supplierPayments);
}

} // namespace billing_dashboard
