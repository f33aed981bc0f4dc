/*
 * Turns bill items and stock transfers into lists of PrintLine. Kitchen tickets take two steps:
 * kotGroups splits a bill's items by KOT type, then kotSectionLines lays out one group as a
 * section with its own shop header. Transfer slips go through gtcSlipLines, whose rows the caller
 * supplies; gtcRowsFromTransfer makes such rows from the transfer alone. Both layouts take their
 * line width from the print profile, and nothing is kept between calls.
 */
#include "services/printer_service/slip_receipt_lines.h"

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

namespace {

// A slip title is doubled at every zoom: width and height are set even at
// zoom 1, as the shop header does, so the printer gets double size there too.
PrintLine zoomed(PrintLine line, int zoom)
{
    line.width = zoom;
    line.height = zoom;
    // The font zoom is held at 1 or more, while width and height take the zoom as given.
    line.fontZoom = std::max(zoom, 1);
    return line;
}

const char* const kGtcLegend = "G=Godown OUT=Outgoing C=After";

} // namespace

std::vector<KotGroup> kotGroups(const std::vector<BillingBillItem>& items)
{
    std::vector<KotGroup> groups;
    for (const BillingBillItem& item : items) {
        // Trimming serves the blank test only. The key keeps the stored text, so "Bar" and "Bar "
        // form two groups, while blank types join the items stored as "Kitchen".
        const std::string key = text_utils::trim(item.kotType).empty() ? std::string("Kitchen") : item.kotType.str();
        // The search over a vector keeps first-seen order: Bar, Kitchen, Bar gives Bar with two
        // items, then Kitchen with one.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const KotGroup& g) { return g.key == key; });
        // Inserting may move the vector's storage, so the iterator is taken from insert's result
        // and is valid for the push_back below.
        if (group == groups.end())
            group = groups.insert(groups.end(), KotGroup{key, {}});
        group->items.push_back(item);
    }
    return groups;
}

std::vector<PrintLine> kotSectionLines(const KotGroup& group, const BillingPrintProfile& profile,
                                       std::string_view storeLabel, const BillingDateTime& time,
                                       std::string_view slotLabel, long long slotNumber)
{
    const int width = billingLineWidth(&profile);
    const std::string separator = separatorLine(width);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    // Large items alone do not enlarge the title: on 58 mm paper it stays at zoom 1, whereas the
    // item names below follow kotLargeItems on any paper.
    const int titleZoom = profile.kotLargeItems && !profile.is58mm() ? 2 : 1;
    lines.push_back(
        zoomed(receiptTextLine(fitReceiptText("KOT - " + utf16_text::toUpperUtf8(group.key), width), 1, 1, 2),
               titleZoom));
    if (profile.showSlotLabel)
        lines.push_back(
            receiptTextLine(twoColumnReceiptLine(slotLabel, "Slot " + std::to_string(slotNumber), width)));
    if (profile.showBillDateTime)
        lines.push_back(receiptTextLine(formatReceiptDate(time) + " " + formatReceiptTime(time)));
    lines.push_back(receiptTextLine(separator, 1));
    for (const BillingBillItem& item : group.items) {
        std::string name = text_utils::trim(item.productName);
        if (profile.uppercaseItemNames)
            name = utf16_text::toUpperUtf8(name);
        // The quantity follows on a line of its own, so a long name that wraps takes no room from
        // it.
        appendPrintLines(lines, wrappedReceiptTextLines(name, profile.kotLargeItems ? 2 : 1, width, 0, 1,
                                                        profile.kotLargeItems ? 2 : 1));
        lines.push_back(receiptTextLine(" Qty " + formatBillingQuantity(item.quantity)));
    }
    lines.push_back(receiptTextLine(separator, 1, 2));
    return lines;
}

std::vector<int> gtcColumnWidths(int lineWidth)
{
    // The wide set adds up to 39 characters and the narrow one to 28. Heading and rows must use
    // the same set, or the columns no longer line up.
    if (lineWidth > 34)
        return {18, 6, 8, 7};
    return {12, 5, 6, 5};
}

std::vector<BillingGtcStockPrintRow> gtcRowsFromTransfer(const BillingGtcTransfer& transfer)
{
    std::vector<BillingGtcStockPrintRow> rows;
    // The values are positional, in the order name, godown, outgoing, after; the dashes fill the
    // two godown columns.
    for (const BillingGtcItem& item : transfer.items)
        rows.push_back({item.productName, "-", formatBillingQuantity(item.quantity), "-"});
    return rows;
}

std::vector<PrintLine> gtcSlipLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                    const std::vector<BillingGtcStockPrintRow>& rows, std::string_view title,
                                    const BillingGtcTransfer& transfer, const std::optional<std::string>& footer)
{
    const int width = billingLineWidth(&profile);
    const std::string separator = separatorLine(width);
    const std::vector<int> widths = gtcColumnWidths(width);
    const std::set<int> right{1, 2, 3};
    // Trimming first makes a footer of blanks count as none, both for the legend's spacing and for
    // the footer line itself.
    const std::string footerText = footer ? text_utils::trim(*footer) : std::string();
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    lines.push_back(zoomed(receiptTextLine(fitReceiptText(title, width), 1, 1, 2), profile.is58mm() ? 1 : 2));
    lines.push_back(receiptTextLine("GODOWN -> COUNTER", 1));
    lines.push_back(receiptTextLine("GODOWN STOCK OUT", 1, 1, 1));
    lines.push_back(receiptTextLine(fitReceiptText("GTC #" + transfer.id, width)));
    lines.push_back(receiptTextLine(formatReceiptDate(transfer.date) + " " + formatReceiptTime(transfer.date)));
    lines.push_back(receiptTextLine(separator, 1));
    const std::vector<std::string> labels{"Name", "G", "OUT", "C"};
    appendReceiptTextLines(lines, receiptTableRows(labels, widths, right, width, labels), 0, 1, 1);
    lines.push_back(receiptTextLine(separator, 1));
    for (const BillingGtcStockPrintRow& row : rows) {
        // The brackets take two characters of the OUT column, which leaves six for the figure in
        // the wide set and four in the narrow one.
        const std::vector<std::string> cells{utf16_text::toUpperUtf8(row.name), row.godown, "[" + row.outgoing + "]",
                                             row.godownAfter};
        appendReceiptTextLines(lines, receiptTableWrappedRows(profile.is58mm() ? 2 : 3, right, cells, widths, 0, width,
                                                              labels),
                               0, 1, 1);
    }
    lines.push_back(receiptTextLine(separator, 1));
    // The total comes from the transfer, not from the rows, so the caller must pass rows that
    // describe this same transfer.
    lines.push_back(receiptTextLine(
        twoColumnReceiptLine("Total Out", formatBillingQuantity(transfer.totalQuantity()), width), 0, 1, 2));
    // The 3 goes to whichever line ends the slip: the legend when there is no footer, otherwise
    // the footer.
    lines.push_back(receiptTextLine(kGtcLegend, 0, footerText.empty() ? 3 : 1));
    if (!footerText.empty())
        lines.push_back(receiptTextLine(footerText, 1, 3, 2));
    return lines;
}

} // namespace printer_detail
