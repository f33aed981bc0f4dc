#pragma once

// What the logs page lists for one date range: the six audit trails of the
// store cut to the range and ordered newest first, and the counts and sums
// shown above them. Pure values; the page recomputes them at every rebuild.

#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <vector>

namespace billing_logs {

template <class T>
using RecordPtrs = std::vector<BillingRecordPtr<T>>;

// The trails as the dashboard holds them (newest first as stored).
struct AuditLogRecords
{
    BillingRecordList<BillingBill> bills = makeRecordList<BillingBill>();
    BillingRecordList<BillingSalesReturn> salesReturns = makeRecordList<BillingSalesReturn>();
    BillingRecordList<BillingPurchaseReturn> purchaseReturns = makeRecordList<BillingPurchaseReturn>();
    BillingRecordList<BillingGtcTransfer> gtcTransfers = makeRecordList<BillingGtcTransfer>();
    BillingRecordList<BillingKotCancelLog> kotCancelLogs = makeRecordList<BillingKotCancelLog>();
    BillingRecordList<BillingProductLog> productLogs = makeRecordList<BillingProductLog>();
};

// One payment swap of a bill. The bill is the stored one as it is now, so
// its number and total are current while the labels come from the log.
struct BillSwapLogEntry
{
    BillingRecordPtr<BillingBill> bill;
    BillingPaymentSwapLog log;
};

struct AuditLogLists
{
    std::vector<BillSwapLogEntry> swaps;
    RecordPtrs<BillingSalesReturn> salesReturns;
    RecordPtrs<BillingPurchaseReturn> purchaseReturns;
    RecordPtrs<BillingProductLog> productLogs;
    RecordPtrs<BillingKotCancelLog> kotCancelLogs;
    RecordPtrs<BillingGtcTransfer> gtcTransfers;
};

// A swap belongs to the span when its bill was created in it or the swap was
// made in it; every other trail by its own record time.
AuditLogLists auditLogLists(const AuditLogRecords& records, const billing_dashboard_screen::DateSpan& span);

// The chips of the page's date card, in order: the six counts, the returned
// quantity and amount of sales returns and of supplier returns (each only
// when there are any), the KOT cancellation split and the transferred
// quantity.
std::vector<std::string> auditLogChips(const AuditLogLists& lists);

// The sum of the quantities of a record's lines.
template <class Item>
double lineQuantity(const std::vector<Item>& items)
{
    double quantity = 0;
    for (const Item& item : items)
        quantity += item.quantity;
    return quantity;
}

// The sum of the quantities of every line of the records.
template <class Record>
double returnedQuantity(const RecordPtrs<Record>& records)
{
    double quantity = 0;
    for (const auto& record : records)
        quantity += lineQuantity(record->items);
    return quantity;
}

// An amount rounded to whole rupees, without "Rs ": "1250".
std::string wholeAmountText(double amount);

} // namespace billing_logs
