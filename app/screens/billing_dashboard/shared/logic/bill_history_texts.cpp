/*
 * Turns bill, collection and payment swap records into the strings shown in the history and sent
 * in shared bills. Each function reads only its arguments and returns new strings, so nothing is
 * shared and calls can come in any order. Shared bills write money through formatShareMoney, while
 * rows and details use rupees, apart from the row's discount. The shared bill works out its own
 * due; the row and the payment details print the one they are handed.
 */
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"

#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "models/billing_formatters.h"
#include "utils/decimal_text.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <cmath>

namespace billing_bills {

namespace {

using billing_formatters::formatDateOnly;
using billing_formatters::formatDateTime;
using billing_formatters::formatTimeOnly;
using stock_quantity::formatStockQty;

// Status alone decides: a bill marked unpaid is credit even when cashPaid or upiPaid holds a part
// payment.
bool isCredit(const BillingBill& bill)
{
    return bill.status == BillingBillStatus::unpaid;
}

// A name made only of blanks counts as none, so the shared bill gets no Borrower line with nothing
// after it.
bool hasText(const std::optional<std::string>& text)
{
    return text && !text_utils::trim(*text).empty();
}

} // namespace

std::string billPaymentLabel(const BillingBill& bill)
{
    return billing_home::paymentLabelFor(bill.status, bill.cashPaid, bill.upiPaid);
}

std::string formatShareMoney(double amount)
{
    // The magnitude is rounded and the sign put back later; NaN and infinities become 0.
    const double rounded = std::isfinite(amount) ? money_rounding::roundMoney(std::fabs(amount)) : 0.0;
    // Wholeness is tested after rounding, so 149.999 gives "150" and not "150.00".
    const std::string text = decimal_text::fixed(rounded, rounded == std::trunc(rounded) ? 0 : 2);
    // An amount that rounds to zero loses its minus sign: -0.004 gives "Rs 0".
    return std::string(amount < 0 && rounded != 0 ? "-Rs " : "Rs ") + text;
}

std::string collectionModeLabel(std::string_view paymentMode)
{
    return paymentMode == BillingCollectionMode::upi ? "UPI" : "Cash";
}

std::string buildBillShareText(const BillingBill& bill)
{
    std::string text = "PELMAR Bill #" + std::to_string(bill.billNumber) + "\n";
    text += "Date: " + formatDateTime(bill.createdAt) + "\n";
    text += "Payment: " + billPaymentLabel(bill) + "\n";
    if (hasText(bill.partyName))
        text += "Borrower: " + *bill.partyName + "\n";
    text += "\n";
    double tax = 0;
    for (const BillingBillItem& item : bill.items) {
        // The line amount is worked out here as quantity times rate, with no discount taken off:
        // 1.5 at Rs 50 gives Rs 75.
        text += item.productName + " - Qty " + formatStockQty(item.quantity) + " x " + formatShareMoney(item.rate)
              + " = " + formatShareMoney(item.quantity * item.rate) + "\n";
        // Tax and cess are gathered for the "Tax included" line only; neither is added to the
        // total.
        tax += item.taxAmount + item.cessAmount;
    }
    text += "\n";
    text += "Subtotal: " + formatShareMoney(bill.subtotal) + "\n";
    if (bill.discountAmount > 0)
        text += "Discount: " + formatShareMoney(bill.discountAmount) + "\n";
    if (tax > 0)
        text += "Tax included: " + formatShareMoney(tax) + "\n";
    text += "Total: " + formatShareMoney(bill.total) + "\n";
    // The tip is not part of bill.total: a total of 500 with a tip of 20 prints "Total: Rs 500",
    // then "Payable: Rs 520".
    if (bill.waiterTip > 0) {
        text += "Waiter tip: " + formatShareMoney(bill.waiterTip) + "\n";
        text += "Payable: " + formatShareMoney(bill.total + bill.waiterTip) + "\n";
    }
    if (isCredit(bill)) {
        text += "Balance due: " + formatShareMoney(billing_store_service::billingBillDueAmount(bill)) + "\n";
    } else {
        // Both parts are tested separately, so a split payment prints two lines and a bill with
        // nothing paid prints none.
        if (bill.cashPaid > 0)
            text += "Cash paid: " + formatShareMoney(bill.cashPaid) + "\n";
        if (bill.upiPaid > 0)
            text += "UPI paid: " + formatShareMoney(bill.upiPaid) + "\n";
    }
    // Every line above ends in a newline; trimming drops the last one.
    return text_utils::trim(text);
}

std::string billShareSubject(const BillingBill& bill)
{
    return "Bill #" + std::to_string(bill.billNumber);
}

std::string shortRecordCode(std::string_view id)
{
    // substr cuts its length to what is there, and starting at 0 cannot throw, even for an empty
    // id.
    return text_utils::toUpperAscii(id.substr(0, 8));
}

std::string rupees(double amount)
{
    return billing_formatters::formatRupees(amount);
}

SavedBillRowTexts savedBillRowTexts(const BillingBill& bill, std::string_view slotLabel, double due)
{
    SavedBillRowTexts texts;
    texts.credit = isCredit(bill);
    const std::string label(slotLabel);
    const std::string payment = billPaymentLabel(bill);
    texts.title = "Bill #" + std::to_string(bill.billNumber) + " - " + label;
    // A part-paid credit bill still shows CREDIT here; its payment label appears in the subtitle.
    texts.pill = texts.credit ? "CREDIT" : text_utils::toUpperAscii(payment);
    // The line count is the number of items, not the quantity sold: one item with quantity 3
    // counts as 1.
    texts.subtitle = formatDateTime(bill.createdAt) + " | Slot " + label + " (" + std::to_string(bill.slotNumber)
                   + ") | " + std::to_string(bill.items.size()) + " lines | " + payment;
    if (bill.discountAmount > 0)
        texts.subtitle += " | Disc Rs " + billing_dashboard_screen::wholeRupeesText(bill.discountAmount);
    if (bill.partyName && !bill.partyName->empty())
        texts.subtitle += " | " + *bill.partyName;
    // The due passed in is ignored unless the bill is credit.
    if (texts.credit)
        texts.subtitle += " | Due " + rupees(due);
    texts.amount = rupees(bill.waiterTip > 0 ? bill.total + bill.waiterTip : bill.total);
    return texts;
}

CollectionRowTexts collectionRowTexts(const BillingCollection& collection)
{
    // Filled by position as line, note, amount. All three are strings, so reordering the struct's
    // fields would swap them without a compile error.
    return {formatDateTime(collection.date) + " | " + collection.borrowerName + " | "
                + collectionModeLabel(collection.paymentMode),
            collection.note, rupees(collection.amount)};
}

std::vector<std::string> collectionDetailLines(const BillingCollection& collection)
{
    std::vector<std::string> lines = {
        "Receipt: " + shortRecordCode(collection.id),
        "Date: " + formatDateTime(collection.date),
        "Borrower: " + collection.borrowerName,
        "Payment: " + collectionModeLabel(collection.paymentMode),
        "Amount: " + rupees(collection.amount),
    };
    if (!collection.note.empty())
        lines.push_back("Note: " + collection.note);
    return lines;
}

BillDetailLineTexts billDetailLineTexts(const BillingBillItem& item)
{
    BillDetailLineTexts texts;
    texts.name = item.productName + " x " + formatStockQty(item.quantity);
    // The result is rounded, not cut off, so a stored 2.9999999 ends the expression with 3 rather
    // than 2.
    if (item.quantityChanges.size() > 1)
        texts.quantityExpression = billing_home::formatQuantityExpression(
            item.quantityChanges, static_cast<std::int64_t>(std::llround(item.quantity)));
    texts.amount = rupees(item.quantity * item.rate);
    return texts;
}

std::string billDetailTotalText(const BillingBill& bill)
{
    if (bill.waiterTip > 0)
        return "Payable: " + rupees(bill.total + bill.waiterTip);
    return "Total: " + rupees(bill.total);
}

std::vector<std::string> billDetailPaymentLines(const BillingBill& bill, double due)
{
    std::vector<std::string> lines = {"Status: " + billing_home::billStatusLabel(bill.status)};
    if (bill.partyName && !bill.partyName->empty())
        lines.push_back("Borrower: " + *bill.partyName);
    lines.push_back("Payment: " + billPaymentLabel(bill));
    if (bill.cashPaid > 0 || bill.upiPaid > 0) {
        if (bill.cashPaid > 0)
            lines.push_back("Cash paid: " + rupees(bill.cashPaid));
        if (bill.upiPaid > 0)
            lines.push_back("UPI paid: " + rupees(bill.upiPaid));
        // A credit bill with 200 paid in cash and 300 due lists "Cash paid", then "Due".
        if (isCredit(bill))
            lines.push_back("Due: " + rupees(due));
    }
    return lines;
}

std::string paymentSwapLogLine(const BillingPaymentSwapLog& log)
{
    // Both labels come from the amounts stored in the log, so a later swap does not change how
    // this one reads.
    return formatDateOnly(log.time) + " " + formatTimeOnly(log.time) + " | "
         + billing_home::paymentLabelFor(log.oldStatus, log.oldCashPaid, log.oldUpiPaid) + " -> "
         + billing_home::paymentLabelFor(log.newStatus, log.newCashPaid, log.newUpiPaid);
}

} // namespace billing_bills
