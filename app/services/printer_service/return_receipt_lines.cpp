/*
 * Builds the text receipt of a sales return, which grows a second item list and a settlement line
 * when it is an exchange. Paper size and item layout are read from the profile at the start and
 * steer the later blocks. Item rows, amounts and footer come from builders declared elsewhere in
 * the print service. Sums are taken from the return record; here they are only rounded, signed and
 * labelled.
 */
#include "services/printer_service/return_receipt_lines.h"

#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "services/print_design/designed_receipt_values.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/bill_receipt_lines.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

namespace printer_detail {

// Cut first, then upper-cased: "ab12cd34ef" gives "AB12CD34".
std::string returnIdText(std::string_view id)
{
    return utf16_text::toUpperUtf8(utf16_text::leftUnits(id, 8));
}

// Passes the fields one by one because detailedItemLines takes plain values, not a return line.
std::vector<PrintLine> detailedSalesReturnItemLines(const BillingSalesReturnItem& line,
                                                    const BillingPrintProfile& profile, int width)
{
    return detailedItemLines(line.category, line.hsnCode, line.taxCategory, line.taxRate, line.cessRate, profile,
                             width);
}

std::vector<PrintLine> salesReturnReceiptLines(const BillingSalesReturn& salesReturn,
                                               const BillingPrintProfile& profile, std::string_view storeLabel)
{
    const int width = billingLineWidth(&profile);
    const bool is58 = profile.is58mm();
    const bool classic = profile.useClassicItemLayout();
    const bool exchange = salesReturn.isExchange();
    // Rounded before its sign is tested below, so a tiny floating-point remainder doesn't turn an
    // even exchange into a payment.
    const double difference = roundReceiptMoney(salesReturn.netExchangeDifference());
    const std::string separator = separatorLine(width);
    const std::string idText = returnIdText(salesReturn.id);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel, true);

    // With both switches on this reads "BILL #12 RTN AB12CD34"; with both off it stays empty and
    // the title stands alone.
    std::string meta;
    if (profile.showBillNumber)
        meta = "BILL #" + std::to_string(salesReturn.originalBillNumber);
    // The blank is added only after a bill number. The std::string is needed because two character
    // pointers can't be added.
    if (profile.showSlotLabel)
        meta += (meta.empty() ? "" : " ") + std::string("RTN ") + idText;
    const std::string title = exchange ? "SALES EXCHANGE" : "SALES RETURN";
    if (is58) {
        // Title and meta share one line here. "SALES RETURN" and "BILL #1234 RTN AB12CD34" already
        // come to 35 characters, more than a line of 32 can hold.
        lines.push_back(receiptTextLine(meta.empty() ? title : twoColumnReceiptLine(title, meta, width), 0, 1, 1));
    } else {
        lines.push_back(receiptTextLine(title, 1, 1, 2));
        if (!meta.empty())
            lines.push_back(receiptTextLine(meta));
    }
    if (profile.showBillDateTime)
        lines.push_back(
            receiptTextLine(formatReceiptDate(salesReturn.date) + " " + formatReceiptTime(salesReturn.date)));
    // Gives the id a line of its own on 58 mm paper, under the bill number switch and not
    // showSlotLabel.
    if (is58 && profile.showBillNumber)
        lines.push_back(receiptTextLine("Return ID: " + idText));
    // A missing party name counts as empty, and one of blanks is trimmed to empty; neither prints.
    const std::string party = text_utils::trim(salesReturn.partyName.value_or(std::string()));
    if (profile.showPartyName && !party.empty())
        lines.push_back(receiptTextLine(fitReceiptText("Party: " + party, width)));
    lines.push_back(receiptTextLine(separator, 1));
    // Column headings belong to the table layout, so the classic layout goes without them.
    if (!classic)
        appendPrintLines(lines, billTableHeaderLines(profile, width));
    if (exchange)
        lines.push_back(receiptTextLine("RETURN ITEMS", 1, 1, 1));
    for (std::size_t i = 0; i < salesReturn.items.size(); ++i) {
        const BillingSalesReturnItem& item = salesReturn.items[i];
        const int index = static_cast<int>(i);
        if (classic)
            appendPrintLines(lines,
                             classicItemLines(item.productName, item.quantity, item.rate, index, profile, width));
        else
            appendPrintLines(lines, tableItemLines(billItemTableValues(item.productName, item.quantity, item.rate,
                                                                       index, profile),
                                                   profile, width));
        appendPrintLines(lines, detailedSalesReturnItemLines(item, profile, width));
    }
    lines.push_back(receiptTextLine(separator, 1));
    const int align = is58 ? 0 : 2;
    // Callers give both wordings of an amount, and is58 is passed along to choose the form. The
    // last argument is a sign for the value; the discount also writes its minus into the long
    // text.
    const auto appendAmount = [&](std::string_view shortLabel, std::string_view longText, double value, int weight,
                                  int align80, std::string_view sign = "") {
        appendPrintLines(lines, receiptAmountLines(is58, width, shortLabel, longText, value, weight, align80, sign));
    };
    appendAmount("RETURN SUB", "Return Subtotal: Rs ", salesReturn.subtotal, 0, align);
    if (exchange) {
        lines.push_back(receiptTextLine("EXCHANGE ITEMS", 1, 1, 1));
        if (!classic)
            appendPrintLines(lines, billTableHeaderLines(profile, width));
        // The index restarts at 0, so the exchange items are numbered separately from the returned
        // ones.
        for (std::size_t i = 0; i < salesReturn.exchangeItems.size(); ++i) {
            const BillingBillItem& item = salesReturn.exchangeItems[i];
            const int index = static_cast<int>(i);
            if (classic)
                appendPrintLines(lines, classicBillItemLines(item, index, profile, width));
            else
                appendPrintLines(lines, tableItemLines(billItemTableValues(item, index, profile), profile, width));
            appendPrintLines(lines, detailedBillItemLines(item, profile, width));
        }
        lines.push_back(receiptTextLine(separator, 1));
        appendAmount("EXCH TOTAL", "Exchange Total: Rs ", salesReturn.exchangeTotal, 0, align);
    }
    if (salesReturn.discountAmount > 0)
        appendAmount("DISC REV", "Discount Reversed: -Rs ", salesReturn.discountAmount, 0, align, "-");
    // In an exchange the total is the value of the goods brought back, not money handed over,
    // hence the other label.
    appendAmount(exchange ? "RETURN VAL" : "REFUND", exchange ? "Return Value: Rs " : "REFUND: Rs ", salesReturn.total, 2,
                 align);
    // The label carries the direction, so the figure prints without a minus: 120 shows as extra
    // paid, and -80 as 80 returned. An even exchange prints a zero DIFF on 58 mm paper and words
    // on wider paper.
    if (exchange) {
        if (difference > 0)
            appendAmount("EXTRA PAID", "Extra Paid: Rs ", difference, 0, align);
        else if (difference < 0)
            appendAmount("RETURNED", "Amount Returned: Rs ", -difference, 0, align);
        else if (is58)
            appendAmount("DIFF", "", 0, 0, align);
        else
            lines.push_back(receiptTextLine("Even Exchange", align));
    }
    // The four payment amounts are tested separately, so a refund split between cash and UPI
    // prints two lines. They pass alignment 0 on both paper sizes, unlike the totals above.
    if (salesReturn.cashRefund > 0)
        appendAmount("CASH", "Cash Refund: Rs ", salesReturn.cashRefund, 0, 0);
    if (salesReturn.upiRefund > 0)
        appendAmount("UPI", "UPI Refund: Rs ", salesReturn.upiRefund, 0, 0);
    if (salesReturn.cashReceived > 0)
        appendAmount("CASH REC", "Cash Received: Rs ", salesReturn.cashReceived, 0, 0);
    if (salesReturn.upiReceived > 0)
        appendAmount("UPI REC", "UPI Received: Rs ", salesReturn.upiReceived, 0, 0);
    if (profile.showPaymentStatus)
        lines.push_back(receiptTextLine(designed_receipt_values::salesReturnStatusForPrint(salesReturn), 1, 1, 2));
    const std::string note = text_utils::trim(salesReturn.note);
    // Tested before the "Note: " prefix is added, so a blank note leaves no bare label.
    if (!note.empty())
        appendPrintLines(lines, wrappedReceiptTextLines("Note: " + note, is58 ? 2 : 4, width));
    appendPrintLines(lines, billingFooterLines("RETURN RECEIPT", is58, is58 ? 1 : 2, profile, width));
    return lines;
}

} // namespace printer_detail
