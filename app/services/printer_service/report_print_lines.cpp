/*
 * Lays out two reports for the printer: a ledger as receipt lines, and a stock report either as a
 * text table or as the JSON of a designed page. The stock path starts with a smaller-font copy of
 * the print profile, which both stock builders expect to be given. The text layouts take their
 * line width from the profile and build their lines from top to bottom. No state is kept between
 * calls.
 */
#include "services/printer_service/report_print_lines.h"

#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/custom_receipt_template.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

namespace {

// The four figure columns take 4 × 6 characters plus 4 blanks, 28 in total. A line under 36
// characters therefore can't hold the table beside a name of 8.
constexpr int kStockFigureWidth = 6;
constexpr int kStockFigureColumns = 4;
constexpr int kStockNameMinimum = 8;

} // namespace

std::vector<PrintLine> billingLedgerLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                          const BillingLedgerDocument& ledger, const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&profile);
    std::vector<PrintLine> lines = buildBillingHeaderLines(profile, storeLabel);
    // Upper-cased before fitting, so the width is measured on the text that prints.
    lines.push_back(receiptTextLine(fitReceiptText(utf16_text::toUpperUtf8(ledger.title), width), 1, 1, 2));
    appendPrintLines(lines, wrappedReceiptTextLines(ledger.name, 2, width, 0, 1, 1));
    lines.push_back(receiptTextLine("Period: " + ledger.periodLabel, 0, 1, 0));
    lines.push_back(receiptTextLine(separatorLine(width), 1, 1, 0));
    for (const BillingLedgerPrintRow& row : ledger.rows) {
        lines.push_back(receiptTextLine(row.dateText, 0, 1, 0));
        lines.push_back(receiptTextLine(fitReceiptText(row.title, width), 0, 1, 1));
        // Trimmed first, so a detail of blanks adds no line.
        const std::string detail = text_utils::trim(row.detail);
        if (!detail.empty())
            appendPrintLines(lines, wrappedReceiptTextLines(detail, 2, width, 0, 1, 0));
        // Both sides print even when one is zero: a debit of 12.5 with no credit gives "Dr 12.50"
        // and "Cr 0" under the default labels.
        appendReceiptTextLines(lines, twoColumnReceiptLines(ledger.debitLabel + " " + formatBillingQuantity(row.debit),
                                                            ledger.creditLabel + " " + formatBillingQuantity(row.credit),
                                                            width));
        // Wrapped, not cut: the balance is a figure.
        appendPrintLines(lines, wrappedReceiptTextLines("Bal: " + row.balanceText, 2, width));
    }
    lines.push_back(receiptTextLine(separatorLine(width), 1, 1, 0));
    appendPrintLines(lines, wrappedReceiptTextLines("Closing: " + ledger.closingText, 2, width, 0, 1, 2));
    lines.push_back(receiptTextLine("Printed " + formatReceiptDate(printedAt), 1, 3, 0));
    return lines;
}

// The order must match the cells built in billingStockReportLines, the widths and the
// right-aligned indexes. The same texts also label the figures when these move below the name.
std::vector<std::string> stockTableHeaderValues()
{
    return {"ITEM NAME", "OP", "REC", "SALE", "CLO"};
}

// Indexes count from 0. The name, column 0, is left out and so may be cut, while the figures stay
// whole.
std::set<int> stockTableRightAligned()
{
    return {1, 2, 3, 4};
}

std::vector<int> stockTableWidthsForProfile(int lineWidth)
{
    // One blank between each two of the five columns.
    const int name = std::max(kStockNameMinimum, lineWidth - kStockFigureColumns * kStockFigureWidth - 4);
    // A line of 50 gives a name of 22, and 22 + 24 + 4 fills it exactly. A line of 30 gives the
    // minimum 8, a table 36 wide, so receiptTableRows moves the figures under the name.
    return {name, kStockFigureWidth, kStockFigureWidth, kStockFigureWidth, kStockFigureWidth};
}

// Works on a copy and leaves the caller's profile as it was. Apply it once per print, since a
// second pass takes off another 6 points.
BillingPrintProfile stockPrintProfileWithSmallerFont(const BillingPrintProfile& profile)
{
    BillingPrintProfile stock = profile;
    stock.windowsPrintMode = "windowsGraphics";
    // A size of 12 becomes 6; 10 would become 4 and is raised to 5; 30 would become 24 and is held
    // at 16.
    stock.windowsFontSize = std::clamp(profile.windowsFontSize - 6, 5.0, 16.0);
    // A profile already set wider keeps its own width: on 80 mm paper 42 becomes 50, but 64 stays
    // 64.
    stock.lineWidthChars = std::max(profile.lineWidthChars, profile.is58mm() ? 38 : 50);
    stock.marginLeft = stock.marginRight = stock.marginTop = stock.marginBottom = 0;
    return stock;
}

std::vector<PrintLine> billingStockReportLines(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                               const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                               const BillingDateTime& printedAt)
{
    const int width = billingLineWidth(&stockProfile);
    const std::vector<int> widths = stockTableWidthsForProfile(width);
    const std::set<int> right = stockTableRightAligned();
    const PrintLine separator = receiptTextLine(separatorLine(width), 1, 1, 0);

    std::vector<PrintLine> lines;
    lines.push_back(receiptTextLine(fitReceiptText(utf16_text::toUpperUtf8(title), width), 1, 1, 2));
    lines.push_back(receiptTextLine(fitReceiptText(rangeLabel, width), 0, 1, 0));
    lines.push_back(receiptTextLine("Items: " + std::to_string(rows.size()), 0, 1, 0));
    lines.push_back(separator);
    const std::vector<std::string> labels = stockTableHeaderValues();
    appendReceiptTextLines(lines, receiptTableRows(labels, widths, right, width, labels), 0, 1, 1);
    lines.push_back(separator);
    for (const BillingStockPrintRow& row : rows) {
        const std::string name = printItemName(row.name, stockProfile);
        // A figure of 7 characters, such as "1234567", doesn't fit its column of 6, so that row
        // prints the name alone with the figures below it.
        appendReceiptTextLines(
            lines, receiptTableRows({name, row.opening, row.received, row.sold, row.closing}, widths, right, width, labels));
        lines.push_back(separator);
    }
    lines.push_back(receiptTextLine("Printed " + formatReceiptDate(printedAt), 1, 3, 0));
    return lines;
}

std::string stockReportDesignJson(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                  const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                  const BillingDateTime& printedAt)
{
    DesignedReceiptProfile designed = designedReceiptProfile(stockProfile);
    // Set after the conversion, so the page uses the stock layout of the profile passed in.
    designed.stockReportTemplate = stockProfile.stockReportTemplate;
    std::vector<DesignedStockRow> designedRows;
    designedRows.reserve(rows.size());
    // Filled by position: the four figures must keep this order. Names go in as stored, without
    // the printItemName step of the text table.
    for (const BillingStockPrintRow& row : rows)
        designedRows.push_back({row.name, row.opening, row.received, row.sold, row.closing});
    return DesignedReceiptBuilders::buildStockReportJson(designed, rangeLabel, designedRows, title, printedAt);
}

} // namespace printer_detail
