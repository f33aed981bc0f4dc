/*
 * Spreads a borrower's collections over the credit bills and turns the result into display text.
 * Each bill starts as a row holding what it still owes after returns; the collections, sorted by
 * date, then drain the rows from the front, and the paid figure is derived from what remains. The
 * text functions only read finished rows. Money is rounded after each subtraction, so double
 * errors do not build up.
 */
#include "screens/billing_dashboard/parties/logic/bill_payment_history.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"

#include <algorithm>

namespace billing_parties {

using money_rounding::roundMoney;

bool BillPaymentHistoryRow::isPending() const
{
    // Balances have two decimals, so 0.01 counts as pending while a smaller remnant of double
    // arithmetic does not.
    return balance > 0.009;
}

std::vector<BillPaymentHistoryRow>
buildBillPaymentHistoryRows(const std::vector<BillingBill>& bills, const std::vector<BillingCollection>& collections,
                            const billing_returns::DueAdjustedByBillId& dueAdjustedByBill)
{
    std::vector<BillPaymentHistoryRow> rows;
    rows.reserve(bills.size());
    for (const BillingBill& bill : bills)
        rows.push_back({bill, 0, roundMoney(billing_returns::billOutstandingAfterReturns(bill, dueAdjustedByBill)), {}});
    // The stable sort keeps bills of the same time in the given order, so equal input gives equal
    // allocations.
    std::stable_sort(rows.begin(), rows.end(), [](const BillPaymentHistoryRow& a, const BillPaymentHistoryRow& b) {
        return a.bill.createdAt < b.bill.createdAt;
    });
    // Sorting pointers leaves the caller's vector untouched and copies a collection only when it
    // is allocated.
    std::vector<const BillingCollection*> ordered;
    ordered.reserve(collections.size());
    for (const BillingCollection& collection : collections)
        ordered.push_back(&collection);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const BillingCollection* a, const BillingCollection* b) { return a->date < b->date; });

    // The balance holds what is still open while collections are spread.
    for (const BillingCollection* collection : ordered) {
        // With rows open at 300 and 500, a collection of 450 puts 300 on the first and 150 on the
        // second, which keeps 350. A later 100 skips the closed first row and brings the second to
        // 250.
        double left = roundMoney(collection->amount);
        if (!(left > 0))
            continue;
        for (BillPaymentHistoryRow& row : rows) {
            const double open = row.balance;
            if (!(open > 0))
                continue;
            const double part = roundMoney(std::min(left, open));
            if (!(part > 0))
                continue;
            row.allocations.push_back({*collection, part});
            row.balance = roundMoney(open - part);
            left = roundMoney(left - part);
            if (!(left > 0))
                break;
        }
    }
    for (BillPaymentHistoryRow& row : rows) {
        const double open = std::max(0.0, row.balance);
        // A bill of 1000 with 350 open counts as 650 paid, whether received at sale, returned or
        // collected. The inner max keeps the upper bound at 0 or more, since std::clamp is
        // undefined when its bounds are reversed.
        row.paid = std::clamp(roundMoney(row.bill.total - open), 0.0, std::max(0.0, row.bill.total));
        row.balance = roundMoney(open);
    }
    return rows;
}

std::string billPaymentHistoryFigures(const BillPaymentHistoryRow& row)
{
    using billing_formatters::formatTwoDecimals;
    return billing_formatters::formatDateTime(row.bill.createdAt) + " | Bill Rs " + formatTwoDecimals(row.bill.total)
         + " | Paid Rs " + formatTwoDecimals(row.paid) + " | Balance Rs " + formatTwoDecimals(row.balance);
}

std::string billPaymentHistoryAllocations(const BillPaymentHistoryRow& row)
{
    constexpr std::size_t kShown = 3;
    std::string text;
    for (std::size_t i = 0; i < row.allocations.size() && i < kShown; ++i) {
        const BillCollectionAllocation& allocation = row.allocations[i];
        if (i > 0)
            text += ", ";
        text += billing_formatters::formatDateOnly(allocation.collection.date) + " "
              + billing_bills::collectionModeLabel(allocation.collection.paymentMode) + " " + formatWholeRupees(allocation.amount);
    }
    // Five allocations give three entries and then ", +2 more".
    if (row.allocations.size() > kShown)
        text += ", +" + std::to_string(row.allocations.size() - kShown) + " more";
    return text;
}

} // namespace billing_parties
