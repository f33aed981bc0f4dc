#pragma once

// The texts of the audit log screens: summaries above each list and the
// lines of each entry. Pure functions of the records they are given.

#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace billing_logs {

// Two summary lines above a list.
struct SummaryLines
{
    std::string first;
    std::string second;
};

// "Note: {note}" with the note trimmed; empty when the trimmed note is.
std::string noteLine(const std::string& note);

// --- Bill swaps ----------------------------------------------------------------

// "Bill #12 swapped".
std::string billSwapTitle(const BillSwapLogEntry& entry);
// The bill's current total without the tip: "Rs 250.00".
std::string billSwapAmount(const BillSwapLogEntry& entry);
// "{swap time} | Slot {slot} | Bill date {bill date}".
std::string billSwapDetail(const BillSwapLogEntry& entry);
// The payment before and after: "Cash -> Credit / Unpaid".
std::string billSwapChange(const BillSwapLogEntry& entry);

// --- Sales returns and exchanges -----------------------------------------------

SummaryLines salesReturnSummary(const RecordPtrs<BillingSalesReturn>& returns);
// "Bill #7 returned" or, for an exchange, "Bill #7 exchanged".
std::string salesReturnTitle(const BillingSalesReturn& salesReturn);
// A return: "-Rs {total}". An exchange: its net difference as "+Rs 20.00",
// "Rs 0.00" or "-Rs 20.00".
std::string salesReturnAmount(const BillingSalesReturn& salesReturn);
// "{time} | Return {n} lines | Qty {q}", " | Exchange {m} lines" for an
// exchange, then " | " and the settlement label when one is given.
std::string salesReturnDetail(const BillingSalesReturn& salesReturn, const std::string& settlementLabel);
// "Return: A 1, B 2 | Exchange: C 1": the first two lines of each part; a
// part without lines is left out.
std::string salesReturnPreview(const BillingSalesReturn& salesReturn);

// --- Kitchen KOT cancellations ---------------------------------------------------

SummaryLines kotCancelSummary(const RecordPtrs<BillingKotCancelLog>& logs);

// One of the two groups of the KOT cancel log.
struct KotCancelGroupKind
{
    std::string title;
    std::string description;
    std::string emptyTitle;
    std::string emptyMessage;
    // The ARGB accent colour.
    std::uint32_t accent = 0;
    // How much of a log counts in this group; a log counts when above 0.
    std::function<std::int64_t(const BillingKotCancelLog&)> quantityOf;
};
// Already sent to the kitchen, then not yet sent.
const std::vector<KotCancelGroupKind>& kotCancelGroups();
// The logs of a group in the given order, and their quantity in it.
RecordPtrs<BillingKotCancelLog> kotCancelGroupLogs(const KotCancelGroupKind& group,
                                                   const RecordPtrs<BillingKotCancelLog>& logs);
// "{count} | Qty {sum}".
std::string kotCancelGroupBadge(const KotCancelGroupKind& group, const RecordPtrs<BillingKotCancelLog>& groupLogs);
// "{time} | Slot {slot} | {kotType} KOT".
std::string kotCancelDetail(const BillingKotCancelLog& log);
// "Bill quantity {previous} -> {new}".
std::string kotCancelQuantityChange(const BillingKotCancelLog& log);

// --- Supplier returns --------------------------------------------------------------

// "UPI refund", "Cash refund", else "Due adjustment".
std::string purchaseReturnRefundLabel(const BillingPurchaseReturn& purchaseReturn);
SummaryLines purchaseReturnSummary(const RecordPtrs<BillingPurchaseReturn>& returns);
// "{supplier} Inv {invoice}", or "{supplier} return" without an invoice.
std::string purchaseReturnTitle(const BillingPurchaseReturn& purchaseReturn);
// "-Rs {total}".
std::string purchaseReturnAmount(const BillingPurchaseReturn& purchaseReturn);
// "{time} | {n} lines | Qty {q} | {refund label}".
std::string purchaseReturnDetail(const BillingPurchaseReturn& purchaseReturn);
// The first three lines as "{name} {qty}", joined by ", ".
std::string purchaseReturnPreview(const BillingPurchaseReturn& purchaseReturn);
// The record id cut to 8 characters, upper case.
std::string shortRecordId(const std::string& id);

// The lines of the details dialog.
struct PurchaseReturnDetails
{
    struct Row
    {
        std::string left;
        std::string right;
    };
    std::string returnId;
    std::string date;
    std::string supplier;
    std::string originalInvoice;
    std::string mode;
    std::string stock;
    std::vector<Row> lines;
    // "Goods", and "Input tax reversed" when above 0.
    std::vector<Row> amounts;
    std::string returnTotal;
    // The refund and due adjustment lines that apply.
    std::vector<std::string> settlements;
    // Empty when the note is blank.
    std::string note;
};
PurchaseReturnDetails purchaseReturnDetails(const BillingPurchaseReturn& purchaseReturn);

} // namespace billing_logs
