/*
 * Words the audit records for the log pages: summaries over a whole list, and the title, amount,
 * detail and preview of a single record. The functions change nothing they are given and return
 * finished strings, which the screens put into labels. Summaries add up the raw values first and
 * format the sums at the end. The KOT part also defines the two groups, whose quantity function
 * serves the filter, the badge and the tiles alike. Supplier returns use one refund label for both
 * the row and the details.
 */
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/logic/stock_report.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_logs {

namespace {

using billing_formatters::formatDateOnly;
using billing_formatters::formatDateTime;
using billing_formatters::formatRupees;
using billing_formatters::formatTwoDecimals;
using stock_quantity::formatStockQty;

// Alpha comes first, then red, green and blue. The group box reads the value with its alpha, so
// the leading FF is what makes the colour opaque.
constexpr std::uint32_t kRed = 0xFFD8452F;
constexpr std::uint32_t kOrange = 0xFFE87922;

// "{name} {qty}" of the first `limit` lines, joined by ", ".
template <class Item>
std::string linePreview(const std::vector<Item>& items, std::size_t limit)
{
    // Lines past the limit are dropped without a mark: with a limit of 2, three items show as the
    // first two. Each piece holds at least a space, so the text is empty only before the first one
    // and the comma test is reliable.
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < limit; ++i) {
        if (!text.empty())
            text += ", ";
        text += items[i].productName + " " + formatStockQty(items[i].quantity);
    }
    return text;
}

// The summary and the details both ask here, so they agree on which returns count against the
// supplier's due.
bool isDueAdjustment(const BillingPurchaseReturn& purchaseReturn)
{
    return purchaseReturn.refundMode == BillingRefundMode::creditAdjustment;
}

} // namespace

std::string noteLine(const std::string& note)
{
    // A note of nothing but blanks trims to empty and gives an empty string, so no bare "Note: "
    // is shown.
    const std::string trimmed = text_utils::trim(note);
    return trimmed.empty() ? std::string() : "Note: " + trimmed;
}

// --- Bill swaps ----------------------------------------------------------------

std::string billSwapTitle(const BillSwapLogEntry& entry)
{
    return "Bill #" + std::to_string(entry.bill->billNumber) + " swapped";
}

std::string billSwapAmount(const BillSwapLogEntry& entry)
{
    return formatRupees(entry.bill->total);
}

// The first time is that of the swap and the last date is that of the bill. Both matter, because
// auditLogLists may have picked the entry for either one.
std::string billSwapDetail(const BillSwapLogEntry& entry)
{
    return formatDateTime(entry.log.time) + " | Slot " + std::to_string(entry.bill->slotNumber) + " | Bill date "
           + formatDateOnly(entry.bill->createdAt);
}

std::string billSwapChange(const BillSwapLogEntry& entry)
{
    // Both sides come from the log entry, so a later swap of the same bill leaves this text as it
    // was.
    const BillingPaymentSwapLog& log = entry.log;
    return billing_home::paymentLabelFor(log.oldStatus, log.oldCashPaid, log.oldUpiPaid) + " -> "
           + billing_home::paymentLabelFor(log.newStatus, log.newCashPaid, log.newUpiPaid);
}

// --- Sales returns and exchanges -----------------------------------------------

SummaryLines salesReturnSummary(const RecordPtrs<BillingSalesReturn>& returns)
{
    // The sums stay unrounded until the text is built. Three cash refunds of 0.40 add up to 1.20
    // and show as "1", where rounding each one first would show "0".
    double quantity = 0;
    double returned = 0;
    double refundCash = 0;
    double refundUpi = 0;
    double receivedCash = 0;
    double receivedUpi = 0;
    double creditAdjusted = 0;
    for (const auto& salesReturn : returns) {
        quantity += lineQuantity(salesReturn->items);
        returned += salesReturn->total;
        refundCash += salesReturn->cashRefund;
        refundUpi += salesReturn->upiRefund;
        receivedCash += salesReturn->cashReceived;
        receivedUpi += salesReturn->upiReceived;
        // The whole total counts as credit here and is also part of the returned sum, so the two
        // figures overlap and must not be added together.
        if (salesReturn->refundMode == BillingRefundMode::creditAdjustment)
            creditAdjusted += salesReturn->total;
    }
    return {std::to_string(returns.size()) + " return records | Qty " + formatStockQty(quantity),
            "Return Rs " + formatTwoDecimals(returned) + " | Refund Cash " + wholeAmountText(refundCash)
                + " | Refund UPI " + wholeAmountText(refundUpi) + " | Received Cash " + wholeAmountText(receivedCash)
                + " | Received UPI " + wholeAmountText(receivedUpi) + " | Credit adjusted "
                + wholeAmountText(creditAdjusted)};
}

std::string salesReturnTitle(const BillingSalesReturn& salesReturn)
{
    return "Bill #" + std::to_string(salesReturn.originalBillNumber)
           + (salesReturn.isExchange() ? " exchanged" : " returned");
}

std::string salesReturnAmount(const BillingSalesReturn& salesReturn)
{
    // A plain return shows its total with a minus. An exchange shows the net difference instead,
    // signed by its direction.
    if (!salesReturn.isExchange())
        return "-" + formatRupees(salesReturn.total);
    // Rounding comes before the sign is chosen, so a remainder that rounds to zero ends up as an
    // unsigned zero, not as "+" or "-" in front of one.
    const double difference = money_rounding::roundMoney(salesReturn.netExchangeDifference());
    if (difference > 0)
        return "+" + formatRupees(difference);
    // The sign is written by hand and the value negated, so the formatter gets a positive number:
    // -40 becomes "-" and the text for 40.
    if (difference < 0)
        return "-" + formatRupees(-difference);
    return formatRupees(0);
}

std::string salesReturnDetail(const BillingSalesReturn& salesReturn, const std::string& settlementLabel)
{
    // The exchange part and the settlement label each bring their own separator, so leaving one
    // out leaves no stray bar. The caller supplies the label, and an empty one is skipped.
    std::string text = formatDateTime(salesReturn.date) + " | Return " + std::to_string(salesReturn.items.size())
                       + " lines | Qty " + formatStockQty(lineQuantity(salesReturn.items));
    if (salesReturn.isExchange())
        text += " | Exchange " + std::to_string(salesReturn.exchangeItems.size()) + " lines";
    if (!settlementLabel.empty())
        text += " | " + settlementLabel;
    return text;
}

std::string salesReturnPreview(const BillingSalesReturn& salesReturn)
{
    std::string text;
    if (!salesReturn.items.empty())
        text = "Return: " + linePreview(salesReturn.items, 2);
    // The explicit std::string is needed: the conditional yields a character pointer, and two of
    // those can't be joined with "+". The bar is left out when there were no returned lines, so
    // the text then starts with "Exchange: ".
    if (salesReturn.isExchange())
        text += (text.empty() ? "" : " | ") + std::string("Exchange: ") + linePreview(salesReturn.exchangeItems, 2);
    return text;
}

// --- Kitchen KOT cancellations ---------------------------------------------------

SummaryLines kotCancelSummary(const RecordPtrs<BillingKotCancelLog>& logs)
{
    std::int64_t quantity = 0;
    std::int64_t generated = 0;
    std::int64_t notGenerated = 0;
    for (const auto& log : logs) {
        quantity += log->quantity;
        // Negative parts count as 0, so one such log can't lower the sum of the others: 3 and -2
        // give 3. The overall quantity is a field of its own and is added as stored.
        generated += std::max<std::int64_t>(log->generatedQuantity, 0);
        notGenerated += std::max<std::int64_t>(log->notGeneratedQuantity, 0);
    }
    return {std::to_string(logs.size()) + " cancel records | Qty " + std::to_string(quantity),
            "KOT generated qty " + std::to_string(generated) + " | KOT not generated qty "
                + std::to_string(notGenerated)};
}

const std::vector<KotCancelGroupKind>& kotCancelGroups()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries are filled by position, and the first four values are all strings:
    // reordering those fields in KotCancelGroupKind would swap texts without a compile error. The
    // order of the entries is the order of the groups on the page.
    static const std::vector<KotCancelGroupKind> groups = {
        {"KOT generated items", "These cancelled items had already been sent to Kitchen KOT.",
         "No generated KOT cancellations", "No already-generated Kitchen KOT items were cancelled in this range.",
         kRed, [](const BillingKotCancelLog& log) { return log.generatedQuantity; }},
        {"KOT not generated items", "These items were removed before Kitchen KOT was generated.",
         "No non-generated KOT cancellations", "No pending Kitchen KOT items were cancelled in this range.", kOrange,
         [](const BillingKotCancelLog& log) { return log.notGeneratedQuantity; }},
    };
    return groups;
}

RecordPtrs<BillingKotCancelLog> kotCancelGroupLogs(const KotCancelGroupKind& group,
                                                   const RecordPtrs<BillingKotCancelLog>& logs)
{
    RecordPtrs<BillingKotCancelLog> result;
    // The order of the logs is kept, so each group stays sorted as the full list was. A log with
    // both quantities above zero is copied into both groups, and one with neither goes into none,
    // so the group counts need not add up to the number of logs.
    std::copy_if(logs.begin(), logs.end(), std::back_inserter(result),
                 [&](const auto& log) { return group.quantityOf(*log) > 0; });
    return result;
}

// Expects logs already filtered for the same group, because the count is simply the size of the
// list. Two logs with 3 and 1 give "2 | Qty 4".
std::string kotCancelGroupBadge(const KotCancelGroupKind& group, const RecordPtrs<BillingKotCancelLog>& groupLogs)
{
    std::int64_t sum = 0;
    for (const auto& log : groupLogs)
        sum += group.quantityOf(*log);
    return std::to_string(groupLogs.size()) + " | Qty " + std::to_string(sum);
}

std::string kotCancelDetail(const BillingKotCancelLog& log)
{
    return formatDateTime(log.time) + " | Slot " + std::to_string(log.slotNumber) + " | " + log.kotType + " KOT";
}

// These are quantities on the bill before and after the change, not the amount cancelled: going
// from 5 to 2 reads "Bill quantity 5 -> 2".
std::string kotCancelQuantityChange(const BillingKotCancelLog& log)
{
    return "Bill quantity " + std::to_string(log.previousQuantity) + " -> " + std::to_string(log.newQuantity);
}

// --- Supplier returns --------------------------------------------------------------

std::string purchaseReturnRefundLabel(const BillingPurchaseReturn& purchaseReturn)
{
    // Only UPI and cash are tested, and any other mode falls through to the due adjustment. A mode
    // added to the enum later would get that label too until it has a case here.
    if (purchaseReturn.refundMode == BillingRefundMode::upi)
        return "UPI refund";
    if (purchaseReturn.refundMode == BillingRefundMode::cash)
        return "Cash refund";
    return "Due adjustment";
}

SummaryLines purchaseReturnSummary(const RecordPtrs<BillingPurchaseReturn>& returns)
{
    double quantity = 0;
    double returned = 0;
    double cash = 0;
    double upi = 0;
    double dueAdjusted = 0;
    for (const auto& purchaseReturn : returns) {
        quantity += lineQuantity(purchaseReturn->items);
        // The total is fetched once and used for both sums. Cash and UPI come from their own
        // fields, so they are added whatever the refund mode says.
        const double total = purchaseReturn->total();
        returned += total;
        cash += purchaseReturn->cashRefund;
        upi += purchaseReturn->upiRefund;
        if (isDueAdjustment(*purchaseReturn))
            dueAdjusted += total;
    }
    return {std::to_string(returns.size()) + " supplier return records | Qty " + formatStockQty(quantity),
            "Returned Rs " + formatTwoDecimals(returned) + " | Cash " + wholeAmountText(cash) + " | UPI "
                + wholeAmountText(upi) + " | Due adjusted " + wholeAmountText(dueAdjusted)};
}

std::string purchaseReturnTitle(const BillingPurchaseReturn& purchaseReturn)
{
    // Without an invoice number the title falls back to the supplier's name and "return", which
    // avoids a dangling "Inv ".
    if (purchaseReturn.originalInvoiceNumber.empty())
        return purchaseReturn.supplierName + " return";
    return purchaseReturn.supplierName + " Inv " + purchaseReturn.originalInvoiceNumber;
}

std::string purchaseReturnAmount(const BillingPurchaseReturn& purchaseReturn)
{
    return "-" + formatRupees(purchaseReturn.total());
}

std::string purchaseReturnDetail(const BillingPurchaseReturn& purchaseReturn)
{
    return formatDateTime(purchaseReturn.date) + " | " + std::to_string(purchaseReturn.items.size()) + " lines | Qty "
           + formatStockQty(lineQuantity(purchaseReturn.items)) + " | " + purchaseReturnRefundLabel(purchaseReturn);
}

std::string purchaseReturnPreview(const BillingPurchaseReturn& purchaseReturn)
{
    // Shows up to three lines, while the sales preview takes up to two from each of its lists.
    return linePreview(purchaseReturn.items, 3);
}

std::string shortRecordId(const std::string& id)
{
    // An id of fewer than eight bytes is returned whole, and an empty one stays empty.
    // "3f9a21bc77" becomes "3F9A21BC".
    return text_utils::toUpperAscii(id.substr(0, std::min<std::size_t>(id.size(), 8)));
}

// Fills the single-line fields first, then the lists of lines, amounts and settlements. A part
// that does not apply is left out of its list or left empty, so the caller can show whatever is
// there.
PurchaseReturnDetails purchaseReturnDetails(const BillingPurchaseReturn& purchaseReturn)
{
    PurchaseReturnDetails details;
    details.returnId = "Return ID: " + shortRecordId(purchaseReturn.id);
    details.date = "Date: " + formatDateTime(purchaseReturn.date);
    details.supplier = "Supplier: " + purchaseReturn.supplierName;
    details.originalInvoice = "Original invoice: "
                              + (purchaseReturn.originalInvoiceNumber.empty() ? std::string("No invoice")
                                                                              : purchaseReturn.originalInvoiceNumber);
    details.mode = "Mode: " + purchaseReturnRefundLabel(purchaseReturn);
    details.stock = "Stock: " + billing_stock::stockLocationLabel(purchaseReturn.stockLocation);
    // Every line of the return is listed here, unlike in the preview, and each carries its own
    // total.
    for (const BillingPurchaseReturnItem& item : purchaseReturn.items)
        details.lines.push_back(
            {item.productName + " x " + formatStockQty(item.quantity) + " " + item.unit, formatRupees(item.total())});
    // The goods row is always the first amount. Input tax follows only when above zero, so a
    // return without tax has a single row.
    details.amounts.push_back({"Goods", formatRupees(purchaseReturn.inventoryCost())});
    const double inputTax = purchaseReturn.inputTaxAmount();
    if (inputTax > 0)
        details.amounts.push_back({"Input tax reversed", formatRupees(inputTax)});
    const double total = purchaseReturn.total();
    details.returnTotal = "Return: " + formatRupees(total);
    // The three checks are independent, so a refund split into 300 cash and 200 UPI gives two
    // rows. With none of them met the list stays empty.
    if (purchaseReturn.cashRefund > 0)
        details.settlements.push_back("Cash refund: " + formatRupees(purchaseReturn.cashRefund));
    if (purchaseReturn.upiRefund > 0)
        details.settlements.push_back("UPI refund: " + formatRupees(purchaseReturn.upiRefund));
    // The row names the full return total, the same value that purchaseReturnSummary adds to its
    // due adjusted sum.
    if (isDueAdjustment(purchaseReturn))
        details.settlements.push_back("Supplier due adjusted: " + formatRupees(total));
    // Trimming only decides whether there is a note to show. The text itself is kept as typed,
    // outer blanks included, which is where this differs from noteLine.
    if (!text_utils::trim(purchaseReturn.note).empty())
        details.note = "Note: " + purchaseReturn.note;
    return details;
}

} // namespace billing_logs
