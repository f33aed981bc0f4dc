#pragma once

// Which collections paid which credit bills of a borrower. Collections are
// stored against the borrower, not a bill, so for display each collection,
// oldest first, pays the oldest bills that are still open; a collection may
// be split over bills and a bill paid by several collections. Nothing of
// this is stored.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <vector>

namespace billing_parties {

// One collection's share in one bill.
struct BillCollectionAllocation
{
    BillingCollection collection;
    // Above 0, two decimals.
    double amount = 0;
};

// One credit bill with what was paid on it and what is still open.
struct BillPaymentHistoryRow
{
    BillingBill bill;
    // Received at sale, returned and collected together: the total less the
    // balance, from 0 to the total.
    double paid = 0;
    // Zero or more, two decimals.
    double balance = 0;
    // In the order they were given, oldest collection first.
    std::vector<BillCollectionAllocation> allocations;

    bool isPending() const;
};

// One row per credit bill, oldest bill first. `dueAdjustedByBill` is what
// each bill's returns settled against its due
// (`salesReturnDueAdjustedByOriginalBillId` over the borrower's returns). What is left of a collection after the last open bill goes to
// no bill.
std::vector<BillPaymentHistoryRow>
buildBillPaymentHistoryRows(const std::vector<BillingBill>& bills, const std::vector<BillingCollection>& collections,
                            const billing_returns::DueAdjustedByBillId& dueAdjustedByBill);

// "{created} | Bill Rs {total} | Paid Rs {paid} | Balance Rs {balance}".
std::string billPaymentHistoryFigures(const BillPaymentHistoryRow& row);
// "05 Mar 2025 Cash Rs 300, ..." for the first three allocations, then
// ", +{n} more"; empty without allocations.
std::string billPaymentHistoryAllocations(const BillPaymentHistoryRow& row);

} // namespace billing_parties
