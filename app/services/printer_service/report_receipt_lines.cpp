/*
 * Builds the text receipts of the party list and the sold items report. Both begin with the store
 * header, print the rows in the order received and end with three line feeds. The item and party
 * counts come from the rows, while the sales totals are taken from the caller and not added up
 * here.
 */
#include "services/printer_service/report_receipt_lines.h"

#include "models/billing_date_time.h"
#include "services/printer_service/active_print_profile.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

namespace {

std::string upper(std::string_view text)
{
    return utf16_text::toUpperUtf8(text);
}

// The party list places this near the top with one feed; the sold items report ends with it and
// three.
PrintLine printedOn(const BillingDateTime& printedAt, int align, int feeds)
{
    return receiptTextLine("Printed " + formatReceiptDate(printedAt), align, feeds);
}

} // namespace

std::vector<PrintLine> billingPartyListLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             const std::vector<BillingPartyPrintRow>& rows,
                                             std::string_view filterLabel, std::string_view title,
                                             const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&profile);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    lines.push_back(receiptTextLine(fitReceiptText(upper(title), width), 1, 1, 2));
    const std::string filter = text_utils::trim(filterLabel);
    // A blank filter adds no line.
    if (!filter.empty())
        appendPrintLines(lines, wrappedReceiptTextLines(filter, 2, width));
    lines.push_back(receiptTextLine("Parties: " + std::to_string(rows.size())));
    lines.push_back(printedOn(printedAt, 0, 1));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    int number = 0;
    for (const BillingPartyPrintRow& row : rows) {
        // The number is raised before use, so parties count from 1. It is part of the wrapped text
        // and takes up room on the line: "1. " costs three characters of the width.
        appendPrintLines(lines,
                         wrappedReceiptTextLines(std::to_string(++number) + ". " + upper(row.name), 2, width, 0, 1, 1));
        const std::string phone = text_utils::trim(row.phone);
        if (!phone.empty())
            lines.push_back(receiptTextLine("Mob: " + phone));
        appendPrintLines(lines, wrappedReceiptTextLines(row.metricText, 2, width));
    }
    // The date is already printed above, so this closing separator carries the final feeds.
    lines.push_back(receiptTextLine(separatorLine(width), 1, 3));
    return lines;
}

// Nothing is sorted or ranked here. The caller must pass the rows in order of demand with their
// ranks filled in, because the receipt states that order in print.
std::vector<PrintLine> billingSoldItemsLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             std::string_view periodLabel,
                                             const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                             double totalQuantity, const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&profile);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    lines.push_back(receiptTextLine("SOLD ITEMS REPORT", 1, 1, 2));
    lines.push_back(receiptTextLine("Period: " + std::string(periodLabel)));
    lines.push_back(receiptTextLine("Items: " + std::to_string(rows.size())));
    // Amounts use the quantity form, so 1500 prints as "Rs 1500" and 1500.5 as "Rs 1500.50".
    appendReceiptTextLines(lines,
                           twoColumnReceiptLines("Qty " + formatBillingQuantity(totalQuantity),
                                                 "Rs " + formatBillingQuantity(totalAmount), width),
                           0, 1, 1);
    lines.push_back(receiptTextLine("Sorted by demand qty"));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    for (const BillingSalesPrintRow& row : rows) {
        // Weight follows the stored rank, not the position, so two rows sharing rank 1 would both
        // print heavier.
        appendPrintLines(lines, wrappedReceiptTextLines("#" + std::to_string(row.rank) + " " + upper(row.name), 2,
                                                        width, 0, 1, row.rank == 1 ? 2 : 1));
        appendReceiptTextLines(lines, twoColumnReceiptLines("Qty " + formatBillingQuantity(row.quantity),
                                                            "Bills " + std::to_string(row.billCount), width));
        // The guard avoids dividing by zero; a quantity of zero or less shows an average of 0. An
        // amount of 250 over 4 pieces prints "Avg 62.50".
        const double average = row.quantity > 0 ? row.amount / row.quantity : 0;
        appendReceiptTextLines(lines, twoColumnReceiptLines("Amount Rs " + formatBillingQuantity(row.amount),
                                                            "Avg " + formatBillingQuantity(average), width));
    }
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    lines.push_back(printedOn(printedAt, 1, 3));
    return lines;
}

} // namespace printer_detail
