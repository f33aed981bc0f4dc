/*
 * Lays out a bill as a list of print lines for a 58 mm or 80 mm receipt. billingReceiptLines
 * drives the work: it fixes the line width once, hands over to the shop's custom template if one
 * is in use, and otherwise appends header, items, amounts, payment code and footer in printing
 * order. The smaller functions each return the lines of one part, and an empty list when that part
 * doesn't apply, so the caller can append them without checking. Optional parts follow the
 * profile's switches, and no state is kept between calls.
 */
#include "services/printer_service/bill_receipt_lines.h"

#include "models/billing_bill_records.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/custom_receipt_template.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

namespace printer_detail {

// A 58 mm two-column figure or an 80 mm "Label: Rs 0.00" line; one too long
// for the line puts its amount on a line of its own under the label.
std::vector<PrintLine> receiptAmountLines(bool is58, int width, std::string_view shortLabel,
                                          std::string_view longText, double value, int weight, int align80,
                                          std::string_view sign)
{
    // The sign is used on 58 mm paper only; on 80 mm a minus must already stand in the long text,
    // so a caller with a negative figure has to give both.
    std::vector<PrintLine> lines;
    if (is58) {
        appendReceiptTextLines(lines, twoColumnReceiptLines(shortLabel, std::string(sign) + compactMoney(value), width),
                               0, 1, weight);
        return lines;
    }
    const std::string text = std::string(longText) + twoDecimalMoney(value);
    if (static_cast<int>(utf16_text::unitLength(text)) <= width)
        return {receiptTextLine(text, align80, 1, weight)};
    // The amount starts at its currency, with the minus sign in front of it.
    std::size_t amountAt = longText.rfind("Rs ");
    // "Discount: -Rs " has "Rs " at position 11 and a minus at 10, so the cut moves back to 10:
    // "Discount:" goes on the first line and the amount with "-Rs " on the next. Without a
    // currency the whole text is the label and the number stands alone.
    if (amountAt == std::string_view::npos)
        amountAt = longText.size();
    else if (amountAt > 0 && longText[amountAt - 1] == '-')
        --amountAt;
    const std::string label = text_utils::trim(longText.substr(0, amountAt));
    if (!label.empty())
        lines.push_back(receiptTextLine(fitReceiptText(label, width), align80, 1, weight));
    // The amount takes alignment 2 whatever align80 says, which sets it apart from its label.
    lines.push_back(receiptTextLine(std::string(longText.substr(amountAt)) + twoDecimalMoney(value), 2, 1, weight));
    return lines;
}

std::vector<PrintLine> billTableHeaderLines(const BillingPrintProfile& profile, int width)
{
    std::vector<PrintLine> lines;
    const std::vector<std::string> labels = billTableHeaderValues(profile);
    // Column widths and alignment come from the same calls as in tableItemLines; changing them in
    // one place only would put the headings out of line with the figures.
    appendReceiptTextLines(lines,
                           receiptTableWrappedRows(1, billTableRightAligned(profile), labels,
                                                   billTableWidthsForProfile(width, profile),
                                                   profile.showItemSerial ? 1 : 0, width, labels),
                           0, 1, 1);
    return lines;
}

std::string receiptSlotText(const BillingBill& bill, std::string_view slotLabel)
{
    const std::string trimmed = text_utils::trim(slotLabel);
    // A blank label falls back to the slot number, so slot 7 prints as "S7".
    return trimmed.empty() ? "S" + std::to_string(bill.slotNumber) : trimmed;
}

// Writes the name first, with the figures below it. It takes plain values, not a bill line, so it
// doesn't depend on the record they come from. The index counts from 0 and prints from 1: index 0
// puts "1. " before the name.
std::vector<PrintLine> classicItemLines(std::string_view productName, double quantity, double rate, int index,
                                       const BillingPrintProfile& profile, int width)
{
    const bool is58 = profile.is58mm();
    std::string name = printItemName(productName, profile);
    if (profile.showItemSerial)
        name = std::to_string(index + 1) + ". " + name;
    std::vector<PrintLine> lines = wrappedReceiptTextLines(name, is58 ? 2 : 3, width, 0, 1, 1);
    // The quantity is always shown, while rate and amount each follow their own switch. The amount
    // is quantity times rate, so 2 at 50 is written from 100, before any bill discount.
    std::vector<std::string> figures = {"Qty " + formatBillingQuantity(quantity)};
    if (profile.showItemRate)
        figures.push_back("Rate " + compactMoney(rate));
    if (profile.showItemTotal)
        figures.push_back("Amt " + compactMoney(quantity * rate));
    appendReceiptTextLines(lines, receiptFigureLines(figures, width), 2);
    return lines;
}

std::vector<PrintLine> classicBillItemLines(const BillingBillItem& line, int index, const BillingPrintProfile& profile,
                                            int width)
{
    return classicItemLines(line.productName, line.quantity, line.rate, index, profile, width);
}

// The cells must follow the columns of billTableHeaderValues for the same profile, since widths,
// alignment and the serial column's shift are worked out from the profile and not from the cells.
std::vector<PrintLine> tableItemLines(const std::vector<std::string>& cells, const BillingPrintProfile& profile,
                                      int width)
{
    std::vector<PrintLine> lines;
    appendReceiptTextLines(lines, receiptTableWrappedRows(profile.is58mm() ? 2 : 3, billTableRightAligned(profile), cells,
                                                          billTableWidthsForProfile(width, profile),
                                                          profile.showItemSerial ? 1 : 0, width,
                                                          billTableHeaderValues(profile)));
    return lines;
}

// Builds the one extra line under an item in the detailed layout. Category "Snacks" with HSN code
// "2106" and no GST or VAT gives "Snacks | HSN 2106".
std::vector<PrintLine> detailedItemLines(std::string_view category, std::string_view hsnCode,
                                        std::string_view taxCategory, double taxRate, double cessRate,
                                        const BillingPrintProfile& profile, int width)
{
    if (!profile.useDetailedItemLayout())
        return {};
    std::vector<std::string> parts;
    const std::string trimmedCategory = text_utils::trim(category);
    // "General" in any letter case says nothing about the item, so it is left out like a blank
    // category.
    if (!trimmedCategory.empty() && text_utils::toLowerAscii(trimmedCategory) != "general")
        parts.push_back(trimmedCategory);
    const std::string hsn = text_utils::trim(hsnCode);
    if (!hsn.empty())
        parts.push_back("HSN " + hsn);
    // The match is exact and in small letters; any other tax category adds no tax label.
    if (taxCategory == "gst" || taxCategory == "vat")
        parts.push_back(taxRateLabel(taxCategory, taxRate, cessRate));
    if (parts.empty())
        return {};
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : " | ") + part;
    // The parts share a single line fitted to the width, so a long category can cost the parts
    // after it their room.
    return {receiptTextLine(fitReceiptText(joined, width))};
}

std::vector<PrintLine> detailedBillItemLines(const BillingBillItem& line, const BillingPrintProfile& profile,
                                             int width)
{
    return detailedItemLines(line.category, line.hsnCode, line.taxCategory, line.taxRate, line.cessRate, profile,
                             width);
}

std::vector<PrintLine> billQrLines(const BillingBill& bill, const std::optional<std::string>& qrData,
                                   const BillingPrintProfile& profile)
{
    if (!qrData || text_utils::trim(*qrData).empty())
        return {};
    const bool is58 = profile.is58mm();
    // The line's text is the data to encode, not words to print; the type set next is what marks
    // it as a QR code.
    PrintLine code = receiptTextLine(text_utils::trim(*qrData), 1);
    code.type = "qrcode";
    code.size = receiptQrModuleSize(profile);
    // Includes the tip, so the caption asks for the same sum as the receipt's payable figure.
    const double payable = bill.total + bill.waiterTip;
    if (is58)
        return {code, receiptTextLine("Pay Rs " + compactMoney(payable), 1)};
    const std::string amount = "Rs " + twoDecimalMoney(payable);
    // A narrow line set on wide paper takes the amount on a line of its own.
    if (static_cast<int>(utf16_text::unitLength("Scan to pay " + amount)) > billingLineWidth(&profile))
        return {code, receiptTextLine("Scan to pay", 1), receiptTextLine(amount, 1, 3)};
    return {code, receiptTextLine("Scan to pay " + amount, 1, 3)};
}

std::vector<PrintLine> billingReceiptLines(const BillingBill& bill, const BillingPrintProfile& profile,
                                           std::string_view slotText, std::string_view storeLabel,
                                           std::string_view title, const std::optional<std::string>& qrData)
{
    const int width = billingLineWidth(&profile);
    // The custom template replaces the whole built-in layout, its header and footer included. Only
    // the payment code is added after it, so the switches tested further down have no effect on
    // this path.
    if (profile.useCustomReceiptTemplate()) {
        std::vector<PrintLine> lines =
            buildCustomBillingReceiptLines(bill, profile, width, slotText, storeLabel, title);
        appendPrintLines(lines, billQrLines(bill, qrData, profile));
        return lines;
    }
    const bool is58 = profile.is58mm();
    const std::string separator = separatorLine(width);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel, true);

    // Holds the bill number, the slot or both, such as "#12 S3"; the space is added only when a
    // number comes first.
    std::string meta;
    if (profile.showBillNumber)
        meta = "#" + std::to_string(bill.billNumber);
    if (profile.showSlotLabel)
        meta += (meta.empty() ? "" : " ") + std::string(slotText);
    const std::string upperTitle = utf16_text::toUpperUtf8(title);
    // Narrow paper saves a line by putting the title and the bill's details side by side; wide
    // paper gives the title its own line.
    if (is58) {
        lines.push_back(
            receiptTextLine(meta.empty() ? upperTitle : twoColumnReceiptLine(upperTitle, meta, width), 0, 1, 1));
    } else {
        lines.push_back(receiptTextLine(upperTitle, 1, 1, 2));
        if (!meta.empty())
            lines.push_back(receiptTextLine(meta));
    }
    if (profile.showBillDateTime)
        lines.push_back(receiptTextLine(formatReceiptDate(bill.createdAt) + " " + formatReceiptTime(bill.createdAt)));
    const std::string party = text_utils::trim(bill.partyName.value_or(std::string()));
    if (profile.showPartyName && !party.empty())
        lines.push_back(receiptTextLine(fitReceiptText("Party: " + party, width)));
    lines.push_back(receiptTextLine(separator, 1));

    // The classic layout labels each figure itself, so column headings are printed only for the
    // table.
    if (!profile.useClassicItemLayout())
        appendPrintLines(lines, billTableHeaderLines(profile, width));
    for (std::size_t i = 0; i < bill.items.size(); ++i) {
        const BillingBillItem& item = bill.items[i];
        const int index = static_cast<int>(i);
        if (profile.useClassicItemLayout())
            appendPrintLines(lines, classicBillItemLines(item, index, profile, width));
        else
            appendPrintLines(lines, tableItemLines(billItemTableValues(item, index, profile), profile, width));
        // Comes right after the item's own lines in either layout, and adds nothing unless the
        // detailed layout is on.
        appendPrintLines(lines, detailedBillItemLines(item, profile, width));
    }
    lines.push_back(receiptTextLine(separator, 1));

    const int align = is58 ? 0 : 2;
    // Passes on the paper and width shared by the amounts below, so each call names only its
    // texts, value and emphasis.
    const auto appendAmount = [&](std::string_view shortLabel, std::string_view longText, double value, int weight,
                                  int align80, std::string_view sign = "") {
        appendPrintLines(lines, receiptAmountLines(is58, width, shortLabel, longText, value, weight, align80, sign));
    };
    appendAmount("SUB", "Subtotal: Rs ", bill.subtotal, 0, align);
    // The discount is held as a positive amount, and its minus is given twice: in the long text
    // for 80 mm and as the sign for 58 mm.
    if (bill.discountAmount > 0)
        appendAmount("DISC", "Discount: -Rs ", bill.discountAmount, 0, align, "-");
    appendPrintLines(lines, billingReceiptTaxLines(bill, is58, width, separator, profile.showTaxBreakup));
    // A tip splits the total in three: a bill of 500 with a tip of 20 prints 500, 20 and a payable
    // 520. Weight 2 goes to the last figure, the one to be paid, just as it goes to the total when
    // there is no tip.
    if (bill.waiterTip > 0) {
        appendAmount("BILL TOTAL", "Bill Total: Rs ", bill.total, 0, align);
        appendAmount("TIP", "Waiter Tip: Rs ", bill.waiterTip, 0, align);
        appendAmount("PAYABLE", "PAYABLE: Rs ", bill.total + bill.waiterTip, 2, align);
    } else {
        appendAmount("TOTAL", "TOTAL: Rs ", bill.total, 2, align);
    }
    // Only the ways of paying that were used are listed, so a bill with no payment goes straight
    // on to its status.
    if (bill.cashPaid > 0)
        appendAmount("CASH", "Cash: Rs ", bill.cashPaid, 0, 0);
    if (bill.upiPaid > 0)
        appendAmount("UPI", "UPI: Rs ", bill.upiPaid, 0, 0);
    if (profile.showPaymentStatus)
        lines.push_back(receiptTextLine(paymentStatusForPrint(bill), 1, 1, 2));
    // Placed after the amounts and status but before the footer, which has to stay the last thing
    // appended.
    appendPrintLines(lines, billQrLines(bill, qrData, profile));
    appendPrintLines(lines, billingFooterLines(is58 ? "Thank you" : "Thank you for your business", is58,
                                               is58 ? 1 : 2, profile, width));
    return lines;
}

} // namespace printer_detail
