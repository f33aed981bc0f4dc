/*
 * Cuts the stored audit trails down to a date span, then words the counts and sums of what is
 * left. The chips are computed from the finished lists alone, so their figures cover the same
 * records the lists hold. Swaps need a loop of their own because they are stored inside bills; the
 * other five trails share one template that is told how to read a record's time.
 */
#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include "models/stock_quantity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace billing_logs {

namespace {

using billing_dashboard_screen::DateSpan;

// The records of a trail whose time lies in the span, newest first.
template <class T, class TimeOf>
RecordPtrs<T> inSpanNewestFirst(const BillingRecordList<T>& records, const DateSpan& span, TimeOf timeOf)
{
    // The list itself must exist, since it is dereferenced at once. AuditLogRecords starts each
    // trail as an empty list, so a trail that was never set simply gives no records.
    RecordPtrs<T> result;
    for (const BillingRecordPtr<T>& record : *records)
        if (span.contains(timeOf(*record)))
            result.push_back(record);
    // The comparison has its sides swapped to sort in descending order. Being stable, the sort
    // leaves records with equal times in their stored order.
    std::stable_sort(result.begin(), result.end(),
                     [&](const auto& a, const auto& b) { return timeOf(*b) < timeOf(*a); });
    return result;
}

std::string count(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what;
}

} // namespace

AuditLogLists auditLogLists(const AuditLogRecords& records, const DateSpan& span)
{
    AuditLogLists lists;
    for (const BillingRecordPtr<BillingBill>& bill : *records.bills) {
        // Worked out once per bill, as it admits all swaps of that bill whatever their own time. A
        // bill of 30 March swapped on 2 April is listed for a March span through the bill and for
        // an April span through the swap.
        const bool billInSpan = span.contains(bill->createdAt);
        for (const BillingPaymentSwapLog& log : bill->paymentSwapLogs)
            if (billInSpan || span.contains(log.time))
                lists.swaps.push_back({bill, log});
    }
    // The loop collects bill by bill, so the swaps must be sorted across bills by the time of the
    // swap.
    std::stable_sort(lists.swaps.begin(), lists.swaps.end(),
                     [](const BillSwapLogEntry& a, const BillSwapLogEntry& b) { return b.log.time < a.log.time; });
    lists.salesReturns = inSpanNewestFirst(records.salesReturns, span, [](const auto& r) { return r.date; });
    lists.purchaseReturns = inSpanNewestFirst(records.purchaseReturns, span, [](const auto& r) { return r.date; });
    lists.productLogs = inSpanNewestFirst(records.productLogs, span, [](const auto& r) { return r.time; });
    lists.kotCancelLogs = inSpanNewestFirst(records.kotCancelLogs, span, [](const auto& r) { return r.time; });
    lists.gtcTransfers = inSpanNewestFirst(records.gtcTransfers, span, [](const auto& r) { return r.date; });
    return lists;
}

std::vector<std::string> auditLogChips(const AuditLogLists& lists)
{
    using stock_quantity::formatStockQty;
    // These six chips are present even at zero, and their order is the order on the page.
    std::vector<std::string> chips = {
        count(lists.swaps.size(), "swap logs"),
        count(lists.salesReturns.size(), "return logs"),
        count(lists.purchaseReturns.size(), "supplier return logs"),
        count(lists.productLogs.size(), "change logs"),
        count(lists.gtcTransfers.size(), "GTC logs"),
        count(lists.kotCancelLogs.size(), "KOT cancel logs"),
    };
    // The two return chips depend on their lists having records, so the number of chips varies
    // from eight to ten. Callers can't rely on a fixed index after the sixth.
    if (!lists.salesReturns.empty()) {
        double amount = 0;
        for (const auto& salesReturn : lists.salesReturns)
            amount += salesReturn->total;
        chips.push_back("Return Qty " + formatStockQty(returnedQuantity(lists.salesReturns)) + " | Rs "
                        + wholeAmountText(amount));
    }
    if (!lists.purchaseReturns.empty()) {
        double amount = 0;
        for (const auto& purchaseReturn : lists.purchaseReturns)
            amount += purchaseReturn->total();
        chips.push_back("Supplier Return Qty " + formatStockQty(returnedQuantity(lists.purchaseReturns))
                        + " | Rs " + wholeAmountText(amount));
    }
    std::int64_t generated = 0;
    std::int64_t notGenerated = 0;
    for (const auto& log : lists.kotCancelLogs) {
        generated += log->generatedQuantity;
        notGenerated += log->notGeneratedQuantity;
    }
    chips.push_back("KOT made " + std::to_string(generated) + " / not made " + std::to_string(notGenerated));
    double moved = 0;
    for (const auto& transfer : lists.gtcTransfers)
        moved += transfer->totalQuantity();
    chips.push_back("GTC Qty " + formatStockQty(moved));
    return chips;
}

std::string wholeAmountText(double amount)
{
    // NaN and infinity become 0, as they would otherwise print as words. Rounding here sends
    // halves away from zero, so 2.5 gives "3", while "%.0f" alone would usually give "2".
    const double whole = std::isfinite(amount) ? std::round(amount) : 0.0;
    char text[64];
    // Adding 0.0 turns a negative zero into a plain one: -0.4 rounds to -0.0, which would print as
    // "-0".
    std::snprintf(text, sizeof text, "%.0f", whole + 0.0);
    return text;
}

} // namespace billing_logs
