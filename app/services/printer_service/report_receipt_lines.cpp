#include "services/printer_service/report_receipt_lines.h"

#include "services/billing_store/billing_date_time.h"
#include "services/printer_service/active_print_profile.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

namespace {

constexpr int kStockFixedColumnWidth = 6;

void append(std::vector<PrintLine>& lines, std::vector<PrintLine> more)
{
    for (PrintLine& line : more)
        lines.push_back(std::move(line));
}

std::string upper(std::string_view text)
{
    return utf16_text::toUpperUtf8(text);
}

PrintLine printedOn(const BillingDateTime& printedAt, int align, int feeds)
{
    return receiptTextLine("Printed " + formatReceiptDate(printedAt), align, feeds);
}

} // namespace

std::vector<ReceiptColumn> stockTableColumns()
{
    return {{"ITEM NAME", 0, false, true},
            {"OP", kStockFixedColumnWidth, true, false},
            {"REC", kStockFixedColumnWidth, true, false},
            {"SALE", kStockFixedColumnWidth, true, false},
            {"CLO", kStockFixedColumnWidth, true, false}};
}

std::vector<std::string> stockTableHeaderValues()
{
    std::vector<std::string> labels;
    for (const ReceiptColumn& column : stockTableColumns())
        labels.push_back(column.label);
    return labels;
}

std::set<int> stockTableRightAligned()
{
    return {1, 2, 3, 4};
}

std::vector<int> stockTableWidthsForProfile(int lineWidth, const BillingPrintProfile&)
{
    const std::vector<ReceiptColumn> columns = stockTableColumns();
    int fixed = 0;
    for (const ReceiptColumn& column : columns)
        if (!column.flexible)
            fixed += column.width;
    const int gaps = static_cast<int>(columns.size()) - 1;
    std::vector<int> widths;
    for (const ReceiptColumn& column : columns)
        widths.push_back(column.flexible ? std::max(8, lineWidth - fixed - gaps) : column.width);
    return widths;
}

BillingPrintProfile stockPrintProfileWithSmallerFont(const BillingPrintProfile& profile)
{
    BillingPrintProfile stock = profile;
    stock.windowsPrintMode = "windowsGraphics";
    stock.windowsFontSize = std::clamp(profile.windowsFontSize - 6, 5.0, 16.0);
    stock.lineWidthChars = std::max(profile.lineWidthChars, profile.is58mm() ? 38 : 50);
    stock.marginLeft = 0;
    stock.marginRight = 0;
    stock.marginTop = 0;
    stock.marginBottom = 0;
    return stock;
}

std::vector<PrintLine> billingLedgerLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                          std::string_view name, std::string_view closingText,
                                          std::string_view periodLabel, const std::vector<BillingLedgerPrintRow>& rows,
                                          std::string_view title, const LedgerLabels& labels,
                                          const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&profile);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    lines.push_back(receiptTextLine(fitReceiptText(upper(title), width), 1, 1, 2));
    append(lines, wrappedReceiptTextLines(name, 2, width, 0, 1, 1));
    lines.push_back(receiptTextLine("Period: " + std::string(periodLabel)));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    for (const BillingLedgerPrintRow& row : rows) {
        lines.push_back(receiptTextLine(row.dateText));
        lines.push_back(receiptTextLine(fitReceiptText(row.title, width), 0, 1, 1));
        const std::string detail = text_utils::trim(row.detail);
        if (!detail.empty())
            append(lines, wrappedReceiptTextLines(detail, 2, width));
        lines.push_back(receiptTextLine(twoColumnReceiptLine(labels.debit + " " + formatBillingQuantity(row.debit),
                                                             labels.credit + " " + formatBillingQuantity(row.credit),
                                                             width)));
        lines.push_back(receiptTextLine(fitReceiptText("Bal: " + row.balanceText, width)));
    }
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    append(lines, wrappedReceiptTextLines("Closing: " + std::string(closingText), 2, width, 0, 1, 2));
    lines.push_back(printedOn(printedAt, 1, 3));
    return lines;
}

std::vector<PrintLine> billingStockReportLines(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                               const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                               const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&stockProfile);
    const std::vector<int> widths = stockTableWidthsForProfile(width, stockProfile);
    const std::set<int> right = stockTableRightAligned();
    std::vector<PrintLine> lines;
    lines.push_back(receiptTextLine(fitReceiptText(upper(title), width), 1, 1, 2));
    lines.push_back(receiptTextLine(fitReceiptText(rangeLabel, width)));
    lines.push_back(receiptTextLine("Items: " + std::to_string(rows.size())));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    lines.push_back(receiptTextLine(receiptTableLine(stockTableHeaderValues(), widths, right), 0, 1, 1));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    for (const BillingStockPrintRow& row : rows) {
        std::string name = text_utils::trim(row.name);
        if (stockProfile.uppercaseItemNames)
            name = upper(name);
        lines.push_back(
            receiptTextLine(receiptTableLine({name, row.opening, row.received, row.sold, row.closing}, widths, right)));
        lines.push_back(receiptTextLine(separatorLine(width), 1));
    }
    lines.push_back(printedOn(printedAt, 1, 3));
    return lines;
}

std::vector<PrintLine> billingPartyListLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             const std::vector<BillingPartyPrintRow>& rows,
                                             std::string_view filterLabel, std::string_view title,
                                             const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&profile);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    lines.push_back(receiptTextLine(fitReceiptText(upper(title), width), 1, 1, 2));
    const std::string filter = text_utils::trim(filterLabel);
    if (!filter.empty())
        append(lines, wrappedReceiptTextLines(filter, 2, width));
    lines.push_back(receiptTextLine("Parties: " + std::to_string(rows.size())));
    lines.push_back(printedOn(printedAt, 0, 1));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    int number = 0;
    for (const BillingPartyPrintRow& row : rows) {
        append(lines, wrappedReceiptTextLines(std::to_string(++number) + ". " + upper(row.name), 2, width, 0, 1, 1));
        const std::string phone = text_utils::trim(row.phone);
        if (!phone.empty())
            lines.push_back(receiptTextLine("Mob: " + phone));
        append(lines, wrappedReceiptTextLines(row.metric, 2, width));
    }
    lines.push_back(receiptTextLine(separatorLine(width), 1, 3));
    return lines;
}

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
    lines.push_back(receiptTextLine(twoColumnReceiptLine("Qty " + formatBillingQuantity(totalQuantity),
                                                         "Rs " + formatBillingQuantity(totalAmount), width),
                                    0, 1, 1));
    lines.push_back(receiptTextLine("Sorted by demand qty"));
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    for (const BillingSalesPrintRow& row : rows) {
        append(lines, wrappedReceiptTextLines("#" + std::to_string(row.rank) + " " + upper(row.name), 2, width, 0, 1,
                                              row.rank == 1 ? 2 : 1));
        lines.push_back(receiptTextLine(twoColumnReceiptLine("Qty " + formatBillingQuantity(row.quantity),
                                                             "Bills " + std::to_string(row.billCount), width)));
        const double average = row.quantity > 0 ? row.amount / row.quantity : 0;
        lines.push_back(receiptTextLine(twoColumnReceiptLine("Amount Rs " + formatBillingQuantity(row.amount),
                                                             "Avg " + formatBillingQuantity(average), width)));
    }
    lines.push_back(receiptTextLine(separatorLine(width), 1));
    lines.push_back(printedOn(printedAt, 1, 3));
    return lines;
}

} // namespace printer_detail
