#pragma once

#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace billing_dashboard {

namespace detail {
class BillingDashboardBillPass;
}

using BillingAmountById = billing_returns::ReturnedTotalByBillId;

using billing_returns::salesReturnTotalByOriginalBillId;

// What a supplier return takes off the supplier's payable: its total when the
// value is set off against the supplier's due ("credit_adjustment"), nothing
// when the supplier paid it back in cash or UPI.
double supplierPayableReduction(const BillingPurchaseReturn& purchaseReturn);

// A read-only summary of a store snapshot that the dashboard keeps beside it,
// so pages need not walk every bill on each rebuild: the most sold products,
// what borrowers owe, what suppliers billed and are owed, and the business
// days that have audit logs. Never stored; rebuilt when the snapshot changes.
// Copies share the same data.
class BillingDashboardIndex
{
public:
    static constexpr std::size_t kPopularProductCount = 8;

    // No products, empty maps, no log days: what the dashboard shows until
    // its first load finishes.
    static BillingDashboardIndex empty();

    // The whole index in one go, with no pauses. The dashboard uses
    // BillingDashboardIndexBuilder to keep frames flowing on large stores.
    static BillingDashboardIndex fromStore(const BillingStoreSnapshot& snapshot);

    // The index of `snapshot`, equal to fromStore(snapshot). When `snapshot`
    // only puts bills at the head of the bill list this index was built
    // from (by `prependRecords`) and changes product records without
    // renaming or moving them, as a checkout does, only the new bills are
    // read: the cost of a sale does not grow with the store.
    BillingDashboardIndex updatedFor(const BillingStoreSnapshot& snapshot) const;

    // At most 8 products, most sold first; products never sold fill the
    // list when fewer have sold.
    const std::vector<BillingRecordPtr<BillingProduct>>& popularProducts() const { return data_->popularProducts; }
    // Never negative; a party that has settled everything has an entry of 0.
    const BillingAmountById& borrowerOutstandingByPartyId() const { return data_->borrowerOutstanding; }
    const BillingAmountById& supplierPurchaseTotalByPartyId() const { return data_->supplierPurchaseTotal; }
    const BillingAmountById& supplierPayableByPartyId() const { return data_->supplierPayable; }
    // "yyyy-mm-dd" keys of the days with audit log entries.
    const std::unordered_set<std::string>& logDateKeys() const { return data_->logDateKeys; }

    // 0 for a party that never owed anything.
    double borrowerOutstandingFor(const BillingParty& party) const;
    bool hasLogsForDate(const BillingDateTime& date) const;

private:
    friend class BillingDashboardIndexBuilder;

    struct Data
    {
        std::vector<BillingRecordPtr<BillingProduct>> popularProducts;
        BillingAmountById borrowerOutstanding;
        BillingAmountById supplierPurchaseTotal;
        BillingAmountById supplierPayable;
        std::unordered_set<std::string> logDateKeys;

        // What a later index that only adds bills starts from: the snapshot
        // read, the pass that read it, and the sums before they were turned
        // into the figures above.
        BillingStoreSnapshot source;
        std::shared_ptr<const detail::BillingDashboardBillPass> pass;
        // By key of the pass.
        std::vector<double> sold;
        BillingAmountById borrowerCharges;
        BillingAmountById borrowerPayments;
        // Positions in source.products of popularProducts.
        std::vector<std::size_t> popularPositions;
    };

    explicit BillingDashboardIndex(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    std::optional<BillingDashboardIndex> withBillsAdded(const BillingStoreSnapshot& snapshot) const;

    std::shared_ptr<const Data> data_;
};

// Builds the index of a snapshot in steps. Bills are read oldest first (from
// the end of the list), so that a bill put at the head later is added last,
// as updatedFor adds it. The bill pass pauses after every 500th bill (after
// bills 500, 1000, 1500, ... counting from 0 in that order), so the
// dashboard can let the event loop run between steps. The builder keeps its
// own copy of the snapshot, which is immutable, so the result stays
// consistent with it whatever the dashboard does meanwhile. Steps run on the
// calling thread; finish() reads the bills left on several threads, with the
// same result.
class BillingDashboardIndexBuilder
{
public:
    static constexpr std::size_t kBillsBetweenPauses = 500;

    explicit BillingDashboardIndexBuilder(BillingStoreSnapshot snapshot);
    ~BillingDashboardIndexBuilder();
    BillingDashboardIndexBuilder(BillingDashboardIndexBuilder&&) noexcept;
    BillingDashboardIndexBuilder& operator=(BillingDashboardIndexBuilder&&) noexcept;

    // Runs to the next pause or to the end; true once the index is ready.
    bool step();
    bool isDone() const { return done_; }

    // Runs whatever is left without pausing and gives the index.
    BillingDashboardIndex finish();

private:
    struct TotalsBesideBills;

    static TotalsBesideBills totalsBesideBills(const BillingStoreSnapshot& snapshot);
    void finishAfterBills(TotalsBesideBills besideBills);

    BillingStoreSnapshot snapshot_;
    std::size_t nextBill_ = 0;
    bool done_ = false;
    // Owns what the bill pass reads with, so it stays put when the builder
    // moves; the index keeps it for later updates.
    std::shared_ptr<const detail::BillingDashboardBillPass> pass_;
    // By product key of the pass.
    std::vector<double> sold_;
    BillingAmountById borrowerCharges_;
    std::shared_ptr<BillingDashboardIndex::Data> data_;
};

} // namespace billing_dashboard
