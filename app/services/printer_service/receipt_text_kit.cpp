/*
 * Builds the text of a receipt: fitted, wrapped and column-aligned strings, and the print lines
 * made from them for the header, the footer and the tax block. Text is turned into UTF-16 and its
 * white space collapsed before it is fitted, so widths count UTF-16 units and not bytes. Table
 * rows pass one check first: a row that fits is set in columns, otherwise its figures move to rows
 * under the name. The print profile decides which columns and header parts appear, and the paper
 * width sets the wording and the line limits.
 */
#include "services/printer_service/receipt_text_kit.h"

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_date_time.h"
#include "services/billing_tax/billing_tax_service.h"
#include "services/preferences/preference_store.h"
#include "services/print_design/designed_receipt_values.h"
#include "services/printer_service/active_print_profile.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace printer_detail {

namespace {

using utf16_text::fromUtf8;
using utf16_text::toUtf8;

// 40 characters long. At a width of 32 it wraps before "Android", which gives the two lines that
// the footer allows on 58 mm paper.
constexpr std::string_view kPoweredBy = "Powered by Pelmar Billing | Android + PC";
constexpr std::string_view kStoreNameKey = "storeName";

// Every run of white space as one blank, the ends trimmed.
std::u16string collapsed(std::string_view text)
{
    std::u16string out;
    bool pendingBlank = false;
    for (const char16_t unit : fromUtf8(text)) {
        if (utf16_text::isWhiteSpace(unit)) {
            // A blank is only noted here and written when the next visible character comes.
            // Leading white space finds the output empty and is not noted, and trailing white
            // space is never written, so "  a   b " becomes "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank)
            out += u' ';
        pendingBlank = false;
        out += unit;
    }
    return out;
}

// Splits at blanks. Because the text is collapsed first, there is one blank between words and no
// empty word can come out, and blank text gives an empty list.
std::vector<std::u16string> words(std::string_view text)
{
    std::vector<std::u16string> result;
    std::u16string current;
    for (const char16_t unit : collapsed(text)) {
        if (unit == u' ') {
            result.push_back(std::move(current));
            // A moved-from string has no promised content, so it is cleared before the next word
            // is collected.
            current.clear();
        } else {
            current += unit;
        }
    }
    if (!current.empty())
        result.push_back(std::move(current));
    return result;
}

// The width that padding is computed from. The byte size would be wrong for text beyond ASCII: the
// rupee sign takes three bytes in UTF-8 but one UTF-16 unit.
int length(std::string_view text)
{
    return static_cast<int>(utf16_text::unitLength(text));
}

// Blanks in front up to the width; a longer text is left whole.
std::u16string padLeft(const std::u16string& text, int width)
{
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text : std::u16string(w - text.size(), u' ') + text;
}

// Takes over the content by move and sets width, height and zoom from one scale, in place of the
// plain 0, 0 and 1 of receiptTextLine. The zoom stays at 1 or more even for a scale of 0.
PrintLine styledLine(std::string content, int align, int weight, int scale, int linefeed = 1)
{
    PrintLine line = receiptTextLine("", align, linefeed, weight);
    line.content = std::move(content);
    line.width = scale;
    line.height = scale;
    line.fontZoom = std::max(scale, 1);
    return line;
}

} // namespace

// Text of exactly the width is kept whole. Longer text is cut to one less than the width, so its
// last column stays free: 12 characters at a width of 10 become 9. At a width of 1 one character
// is kept, and at 0 or below the result is empty.
std::string fitReceiptText(std::string_view text, int width)
{
    const std::u16string units = collapsed(text);
    if (static_cast<int>(units.size()) <= width)
        return toUtf8(units);
    const int keep = width > 1 ? width - 1 : std::max(width, 0);
    return toUtf8(std::u16string_view(units).substr(0, static_cast<std::size_t>(keep)));
}

// Puts the text in as it stands, neither fitted nor collapsed, so a caller that needs a line
// within the paper width has to fit it first.
PrintLine receiptTextLine(std::string_view text, int align, int linefeed, int weight)
{
    PrintLine line;
    line.type = "text";
    line.content = std::string(text);
    line.size = 0;
    line.align = align;
    line.weight = weight;
    line.width = 0;
    line.height = 0;
    line.fontZoom = 1;
    line.linefeed = linefeed;
    return line;
}

// The right text is fitted first and the left one gets what remains less one blank, so a long
// label is shortened before an amount is. At a width of 20, "Total Tax" (9) and "Rs 45" (5) get a
// gap of 6.
std::string twoColumnReceiptLine(std::string_view left, std::string_view right, int width)
{
    const std::string rightPart = fitReceiptText(text_utils::trim(right), width);
    const int rightLength = length(rightPart);
    const std::string leftPart = fitReceiptText(text_utils::trim(left), std::max(width - rightLength - 1, 1));
    const int gap = std::max(width - length(leftPart) - rightLength, 1);
    return leftPart + std::string(static_cast<std::size_t>(gap), ' ') + rightPart;
}

// Keeps both texts on one line only if they fit with a blank between them. Otherwise the left text
// is wrapped first and the right text follows on lines of its own, pushed to the right edge. A
// single left word wider than the line is cut, while such a right word stays whole, so an amount
// loses no digits.
std::vector<std::string> twoColumnReceiptLines(std::string_view left, std::string_view right, int width)
{
    const std::u16string leftText = collapsed(left);
    const std::u16string rightText = collapsed(right);
    if (static_cast<int>(leftText.size() + 1 + rightText.size()) <= width)
        return {twoColumnReceiptLine(left, right, width)};
    std::vector<std::string> lines;
    for (const std::string& line : compactProfileLines(toUtf8(leftText), width))
        lines.push_back(fitReceiptText(line, width));
    for (const std::string& line : compactProfileLines(toUtf8(rightText), width))
        lines.push_back(toUtf8(padLeft(fromUtf8(line), width)));
    return lines;
}

// A negative width must become 0 before the cast, which would otherwise turn it into an enormous
// length.
std::string separatorLine(int width)
{
    return std::string(static_cast<std::size_t>(std::max(width, 0)), '-');
}

// Fills each line with as many words as fit. "Thank you visit again" at a width of 10 gives "Thank
// you", "visit" and "again", as "visit again" needs 11. A word longer than the width is not split
// but gets a line of its own, so callers that need a hard limit fit the lines afterwards. Blank
// text gives no lines.
std::vector<std::string> compactProfileLines(std::string_view text, int width)
{
    std::vector<std::string> lines;
    std::u16string current;
    for (const std::u16string& word : words(text)) {
        const std::u16string candidate = current.empty() ? word : current + u' ' + word;
        if (static_cast<int>(candidate.size()) > width) {
            // Without this check a first word that is too long would put an empty line ahead of
            // itself.
            if (!current.empty())
                lines.push_back(toUtf8(current));
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.empty())
        lines.push_back(toUtf8(current));
    return lines;
}

std::vector<PrintLine> wrappedReceiptTextLines(std::string_view text, int maximum, int width, int align,
                                               int linefeed, int weight)
{
    std::vector<std::string> wrapped = compactProfileLines(text, width);
    // Lines over the maximum are dropped before the loop below, so that the caller's line feed
    // lands on the last line that is kept. The lines before it advance by one.
    if (static_cast<int>(wrapped.size()) > maximum)
        wrapped.resize(static_cast<std::size_t>(std::max(maximum, 0)));
    std::vector<PrintLine> lines;
    for (std::size_t i = 0; i < wrapped.size(); ++i)
        lines.push_back(receiptTextLine(fitReceiptText(wrapped[i], width), align,
                                        i + 1 == wrapped.size() ? linefeed : 1, weight));
    return lines;
}

// A left-aligned cell comes out at exactly the width, cut or padded. A right-aligned cell is
// padded but never cut, so a long figure keeps its digits and makes the row wider; rowFitsColumns
// is there to find such rows beforehand.
std::string fitReceiptColumn(std::string_view cell, int width, bool rightAligned)
{
    if (width < 1)
        return {};
    std::u16string units = collapsed(cell);
    if (rightAligned)
        return toUtf8(padLeft(units, width));
    const auto w = static_cast<std::size_t>(width);
    if (units.size() > w)
        units.resize(w);
    return toUtf8(units + std::u16string(w - units.size(), u' '));
}

std::string receiptTableLine(const std::vector<std::string>& cells, const std::vector<int>& widths,
                             const std::set<int>& rightAligned)
{
    std::string line;
    // Cells and widths are paired by position, and surplus entries of the longer list are ignored.
    // tableWidth and rowFitsColumns count in the same way and have to stay in step with this.
    const std::size_t count = std::min(cells.size(), widths.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            line += ' ';
        line += fitReceiptColumn(cells[i], widths[i], rightAligned.contains(static_cast<int>(i)));
    }
    return line;
}

namespace {

// The table rows with the name wrapped in its column.
std::vector<std::string> rowsInColumns(int maximum, const std::set<int>& rightAligned,
                                       const std::vector<std::string>& cells, const std::vector<int>& widths,
                                       std::size_t k)
{
    // An index outside either list, or a blank name, gives no wrapped lines. The row is then
    // printed once as it stands, and the index is not used to write below.
    const std::vector<std::string> wrapped =
        k < cells.size() && k < widths.size() ? compactProfileLines(cells[k], widths[k]) : std::vector<std::string>{};
    std::vector<std::string> first = cells;
    if (!wrapped.empty())
        first[k] = wrapped.front();
    std::vector<std::string> rows = {receiptTableLine(first, widths, rightAligned)};
    // The maximum counts the first row too, and name lines beyond it are dropped. The first row is
    // made whatever the maximum is.
    for (std::size_t i = 1; i < wrapped.size() && static_cast<int>(rows.size()) < maximum; ++i) {
        // Only the name column is filled, so the figures are printed once, on the first row.
        std::vector<std::string> continuation(cells.size());
        continuation[k] = wrapped[i];
        rows.push_back(receiptTableLine(continuation, widths, rightAligned));
    }
    return rows;
}

// Adds one blank between neighbouring columns, even beside a column of width 0, just as
// receiptTableLine writes it. Widths of 2, 9, 4, 6 and 7 with four blanks make 32.
int tableWidth(const std::vector<std::string>& cells, const std::vector<int>& widths)
{
    const std::size_t count = std::min(cells.size(), widths.size());
    int total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += std::max(widths[i], 0) + (i > 0 ? 1 : 0);
    return total;
}

// Whether every cell but the name fits its column and the table the line.
bool rowFitsColumns(const std::vector<std::string>& cells, const std::vector<int>& widths, std::size_t k,
                    int lineWidth)
{
    if (tableWidth(cells, widths) > lineWidth)
        return false;
    const std::size_t count = std::min(cells.size(), widths.size());
    // The name is left out because it may be wrapped or cut, which a figure may not. Cells are
    // measured collapsed, the form in which they are printed.
    for (std::size_t i = 0; i < count; ++i)
        if (i != k && static_cast<int>(collapsed(cells[i]).size()) > widths[i])
            return false;
    return true;
}

std::string trimmedRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The figures after column k, under the name: in their columns (widened for
// a longer figure) when that fits the line, else each after its label.
std::vector<std::string> figureRows(const std::vector<std::string>& cells, const std::vector<int>& widths,
                                    const std::set<int>& rightAligned, std::size_t k, int lineWidth,
                                    const std::vector<std::string>& labels)
{
    const std::size_t count = std::min(cells.size(), widths.size());
    // The right edge for the figures is that of the table, or of the line where the table is
    // wider.
    const int room = std::min(tableWidth(cells, widths), lineWidth);
    std::u16string inColumns;
    std::vector<std::string> labelled;
    for (std::size_t i = k + 1; i < count; ++i) {
        const std::u16string figure = collapsed(cells[i]);
        // Both forms are built in one pass: the row in columns and the list of labelled parts.
        // With figures "12", "1250.75" and "15009" and widths 4, 6 and 7, the middle column grows
        // to 7. The row is then 20 long and gets 12 blanks in front to end at column 32.
        const int width = std::max(widths[i], static_cast<int>(figure.size()));
        if (i > k + 1)
            inColumns += u' ';
        inColumns += rightAligned.contains(static_cast<int>(i))
                         ? padLeft(figure, width)
                         : figure + std::u16string(static_cast<std::size_t>(width) - figure.size(), u' ');
        if (figure.empty())
            continue;
        const std::u16string label = i < labels.size() ? collapsed(labels[i]) : std::u16string();
        const std::u16string part = label.empty() ? figure : label + u' ' + figure;
        // A label that would push its figure past the line is left out, and the figure stands
        // alone.
        labelled.push_back(toUtf8(static_cast<int>(part.size()) > lineWidth ? figure : part));
    }
    std::vector<std::string> rows;
    // With nothing but blanks the search returns npos, and adding 1 wraps it to 0. The result is
    // then empty and no figure row is printed.
    const std::u16string trimmed = inColumns.substr(0, inColumns.find_last_not_of(u' ') + 1);
    if (trimmed.empty())
        return rows;
    if (static_cast<int>(trimmed.size()) <= lineWidth) {
        rows.push_back(toUtf8(padLeft(trimmed, room)));
        return rows;
    }
    for (const std::string& line : receiptFigureLines(labelled, lineWidth))
        rows.push_back(toUtf8(padLeft(fromUtf8(line), room)));
    return rows;
}

// A table line that does not fit: the cells up to the name (a serial number
// widened to its length) with blank figures, then the figures under them.
std::vector<std::string> rowsWithFiguresBelow(int maximum, const std::set<int>& rightAligned,
                                              const std::vector<std::string>& cells, const std::vector<int>& widths,
                                              std::size_t k, int lineWidth, const std::vector<std::string>& labels,
                                              bool wrapName)
{
    std::vector<std::string> nameCells = cells;
    std::vector<int> nameWidths = widths;
    // Cells after the name are emptied, since figureRows prints them below. Columns before it grow
    // to their content so that wrapped name lines stay aligned: a serial "123" in a column of 2
    // would push the first name line to column 5, while the next would start at column 4.
    for (std::size_t i = 0; i < nameCells.size(); ++i) {
        if (i > k)
            nameCells[i].clear();
        else if (i < k && i < nameWidths.size())
            nameWidths[i] = std::max(nameWidths[i], static_cast<int>(collapsed(cells[i]).size()));
    }
    std::vector<std::string> rows;
    if (wrapName) {
        // The emptied figure columns still pad the row with blanks. They are trimmed, as they
        // could carry the row past the line width.
        for (std::string& row : rowsInColumns(maximum, rightAligned, nameCells, nameWidths, k))
            rows.push_back(trimmedRight(std::move(row)));
    } else {
        rows.push_back(trimmedRight(receiptTableLine(nameCells, nameWidths, rightAligned)));
    }
    // The original cells and widths are passed here, not the emptied copies. These rows come on
    // top of the maximum, which limits only the name lines.
    for (std::string& row : figureRows(cells, widths, rightAligned, k, lineWidth, labels))
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

std::vector<std::string> receiptTableWrappedRows(int maximum, const std::set<int>& rightAligned,
                                                 const std::vector<std::string>& cells,
                                                 const std::vector<int>& widths, int wrapColumn, int lineWidth,
                                                 const std::vector<std::string>& labels)
{
    // A negative column counts as the first one. The conversion to an unsigned index would
    // otherwise make it huge.
    const auto k = static_cast<std::size_t>(std::max(wrapColumn, 0));
    if (rowFitsColumns(cells, widths, k, lineWidth))
        return rowsInColumns(maximum, rightAligned, cells, widths, k);
    return rowsWithFiguresBelow(maximum, rightAligned, cells, widths, k, lineWidth, labels, true);
}

// Treats the first column as the name but does not wrap it: a first cell that is too long is cut
// to its column. The result is one row, or that row with its figures below.
std::vector<std::string> receiptTableRows(const std::vector<std::string>& cells, const std::vector<int>& widths,
                                          const std::set<int>& rightAligned, int lineWidth,
                                          const std::vector<std::string>& labels)
{
    if (rowFitsColumns(cells, widths, 0, lineWidth))
        return {receiptTableLine(cells, widths, rightAligned)};
    return rowsWithFiguresBelow(1, rightAligned, cells, widths, 0, lineWidth, labels, false);
}

// Packs parts onto lines without ever splitting one. At a width of 16, "Qty 2" and "Rate 150"
// share a line of 14, and "Total 300" starts the next. Empty parts are skipped, and a part wider
// than the line is kept whole on its own.
std::vector<std::string> receiptFigureLines(const std::vector<std::string>& parts, int width)
{
    std::vector<std::string> lines;
    std::u16string current;
    for (const std::string& text : parts) {
        const std::u16string part = collapsed(text);
        if (part.empty())
            continue;
        if (current.empty())
            current = part;
        else if (static_cast<int>(current.size() + 1 + part.size()) <= width)
            current += u' ' + part;
        else {
            lines.push_back(toUtf8(current));
            current = part;
        }
    }
    if (!current.empty())
        lines.push_back(toUtf8(current));
    return lines;
}

// The one list from which widths, header labels and right-aligned positions are derived, so these
// three agree for a given profile. billItemTableValues repeats the same order and the same
// conditions by hand, and a column added here has to be added there as well.
std::vector<ReceiptColumn> billTableColumns(const BillingPrintProfile& profile)
{
    const bool is58 = profile.is58mm();
    std::vector<ReceiptColumn> columns;
    if (profile.showItemSerial)
        columns.push_back({"#", is58 ? 2 : 3, true, false});
    // The width given here is not used by billTableWidthsForProfile, which computes the flexible
    // column from the space left over.
    columns.push_back({"Item", is58 ? 12 : 18, false, true});
    columns.push_back({"Qty", is58 ? 4 : 5, true, false});
    if (profile.showItemRate)
        columns.push_back({"Rate", is58 ? 6 : 7, true, false});
    if (profile.showItemTotal)
        columns.push_back({"Total", is58 ? 7 : 9, true, false});
    return columns;
}

std::vector<int> billTableWidthsForProfile(int width, const BillingPrintProfile& profile)
{
    const std::vector<ReceiptColumn> columns = billTableColumns(profile);
    int fixed = 0;
    for (const ReceiptColumn& column : columns)
        if (!column.flexible)
            fixed += column.width;
    const int gaps = columns.empty() ? 0 : static_cast<int>(columns.size()) - 1;
    std::vector<int> widths;
    // The name column takes what the fixed columns and gaps leave. On 58 mm paper with all columns
    // and a width of 32, that is 32 - 19 - 4 = 9. It never goes below 6: at a width of 24 the
    // table comes to 29, rowFitsColumns refuses it, and the figures move below the name.
    for (const ReceiptColumn& column : columns)
        widths.push_back(column.flexible ? std::max(width - fixed - gaps, 6) : column.width);
    return widths;
}

std::vector<std::string> billTableHeaderValues(const BillingPrintProfile& profile)
{
    std::vector<std::string> labels;
    for (const ReceiptColumn& column : billTableColumns(profile))
        labels.push_back(column.label);
    return labels;
}

std::set<int> billTableRightAligned(const BillingPrintProfile& profile)
{
    std::set<int> indexes;
    const std::vector<ReceiptColumn> columns = billTableColumns(profile);
    // Positions depend on the profile: quantity is column 2 with the serial shown and column 1
    // without it, so fixed indexes would not do.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].rightAligned)
            indexes.insert(static_cast<int>(i));
    return indexes;
}

// Gives the cells in the column order of billTableColumns. The index counts from 0 and is printed
// from 1, and the total is multiplied from the unformatted quantity and rate, not from the printed
// figures.
std::vector<std::string> billItemTableValues(std::string_view productName, double quantity, double rate, int index,
                                             const BillingPrintProfile& profile)
{
    std::vector<std::string> cells;
    if (profile.showItemSerial)
        cells.push_back(std::to_string(index + 1));
    cells.push_back(printItemName(productName, profile));
    cells.push_back(formatBillingQuantity(quantity));
    if (profile.showItemRate)
        cells.push_back(compactMoney(rate));
    if (profile.showItemTotal)
        cells.push_back(compactMoney(quantity * rate));
    return cells;
}

std::vector<std::string> billItemTableValues(const BillingBillItem& line, int index,
                                             const BillingPrintProfile& profile)
{
    return billItemTableValues(line.productName, line.quantity, line.rate, index, profile);
}

std::string printItemName(std::string_view name, const BillingPrintProfile& profile)
{
    return designed_receipt_values::printItemName(name, profile.uppercaseItemNames);
}

std::string formatBillingQuantity(double value)
{
    return designed_receipt_values::formatBillingQuantity(value);
}

// Amounts share the quantity format, so a change to that format shows in prices, totals and tax
// figures too.
std::string compactMoney(double value)
{
    return formatBillingQuantity(value);
}

std::string twoDecimalMoney(double value)
{
    return billing_formatters::formatTwoDecimals(value);
}

double roundReceiptMoney(double value)
{
    return money_rounding::roundMoney(value);
}

std::string formatReceiptDate(const BillingDateTime& dateTime)
{
    return designed_receipt_values::formatReceiptDate(dateTime);
}

std::string formatReceiptTime(const BillingDateTime& dateTime)
{
    return designed_receipt_values::formatReceiptTime(dateTime);
}

// A name that was never stored reads as empty, which formatStoreLabel then replaces with "STORE".
std::string storedStoreName()
{
    return PreferenceStore::instance()->getString(kStoreNameKey).value_or(std::string());
}

std::string getStoreLabel()
{
    return formatStoreLabel(storedStoreName());
}

// Upper-cases the name and spaces it out, with one blank between letters and three between words:
// "My Shop" becomes "* M Y   S H O P *". That more than doubles its length, which matters to
// callers that print it on a narrow line.
std::string formatStoreLabel(std::string_view storeName)
{
    std::string name = text_utils::trim(storeName);
    if (name.empty())
        name = "STORE";
    std::u16string label;
    for (const std::u16string& word : words(utf16_text::toUpperUtf8(name))) {
        if (!label.empty())
            label += u"   ";
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (i > 0)
                label += u' ';
            label += word[i];
            // A character beyond the basic plane stays in one piece.
            if (word[i] >= 0xD800 && word[i] <= 0xDBFF && i + 1 < word.size())
                label += word[++i];
        }
    }
    return "* " + toUtf8(label) + " *";
}

std::vector<PrintLine> buildBillingHeaderLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                               bool largeStoreLabel)
{
    const int width = billingLineWidth(&profile);
    const bool is58 = profile.is58mm();
    std::vector<PrintLine> lines;
    // Without business details the header is at most the store label, with no separators around
    // it, and it is empty if the label is switched off.
    if (!profile.hasBusinessDetails()) {
        if (profile.showStoreUid)
            lines.push_back(receiptTextLine(fitReceiptText(storeLabel, width), 1, 1, largeStoreLabel ? 1 : 0));
        return lines;
    }
    const std::string shopName = text_utils::trim(profile.shopName);
    if (!shopName.empty()) {
        // A name at double size takes two columns a character, so it is enlarged only if it fits
        // half the line: up to 16 characters at a width of 32. A longer name is printed at normal
        // size over the full width.
        const bool large = largeStoreLabel && length(shopName) <= width / 2;
        lines.push_back(receiptTextLine(separatorLine(width), 1, 1, 0));
        lines.push_back(styledLine(fitReceiptText(utf16_text::toUpperUtf8(shopName), large ? width / 2 : width), 1,
                                   2, large ? 2 : 1));
    }
    // On 58 mm paper the address is wrapped two columns short of the line and cut to two lines.
    // Wider paper prints all of its lines.
    std::vector<std::string> addressLines = compactProfileLines(profile.address, is58 ? width - 2 : width);
    if (is58 && addressLines.size() > 2)
        addressLines.resize(2);
    for (const std::string& addressLine : addressLines)
        lines.push_back(receiptTextLine(fitReceiptText(addressLine, width), 1, 1, 1));
    const std::string mobile = text_utils::trim(profile.mobile);
    if (!mobile.empty())
        lines.push_back(receiptTextLine("Mob: " + mobile, 1, 1, 1));
    if (profile.showStoreUid)
        lines.push_back(receiptTextLine((is58 ? "UID: " : "Pelmar UID: ") + std::string(storeLabel), 1, 1, 0));
    // Closes the header whenever there are business details, whereas the separator at the top is
    // printed only with a shop name.
    lines.push_back(receiptTextLine(separatorLine(width), 1, 1, 0));
    return lines;
}

// The shop's own footer replaces the default text, and a blank one counts as not set. The feeds go
// on the last line of that text, ahead of the closing credit, so with no text at all they are not
// used.
std::vector<PrintLine> billingFooterLines(std::string_view defaultText, bool is58, int feeds,
                                          const BillingPrintProfile& profile, int width)
{
    const std::string footer = text_utils::trim(profile.footerText);
    const std::string text = footer.empty() ? std::string(defaultText) : footer;
    std::vector<PrintLine> lines;
    if (!text.empty())
        lines = wrappedReceiptTextLines(text, is58 ? 2 : 3, width, 1, feeds);
    for (PrintLine& line : wrappedReceiptTextLines(kPoweredBy, is58 ? 2 : 1, width, 1, 1))
        lines.push_back(std::move(line));
    return lines;
}

// The category without tax prints its label alone. Otherwise the rate follows, and the cess only
// if there is one: a label "GST" with rates printed as 18 and 1 gives "GST 18%+C 1%".
std::string taxRateLabel(std::string_view category, double taxRate, double cessRate)
{
    const std::string label = BillingTaxCategory::label(category);
    if (BillingTaxCategory::normalize(category) == BillingTaxCategory::none)
        return label;
    std::string text = label + " " + compactMoney(taxRate) + "%";
    if (cessRate > 0)
        text += "+C " + compactMoney(cessRate) + "%";
    return text;
}

std::vector<PrintLine> billingReceiptTaxLines(const BillingBill& bill, bool is58, int width,
                                              std::string_view separator, bool showTaxBreakup)
{
    if (!showTaxBreakup)
        return {};
    const BillingTaxSummary tax = BillingTaxService::buildSummary({bill});
    // Tested after rounding, so a bill whose tax rounds to nothing prints no tax block at all, not
    // even the title.
    if (roundReceiptMoney(tax.taxAmount() + tax.cessAmount()) <= 0)
        return {};
    // With the three gaps these add up to 40 and 32. On a line narrower than its table,
    // receiptTableRows puts the figures under the code.
    const std::vector<int> widths = width > 34 ? std::vector<int>{12, 9, 8, 8} : std::vector<int>{8, 7, 7, 7};
    const std::set<int> right = {1, 2, 3};
    std::vector<PrintLine> lines;
    lines.push_back(receiptTextLine(is58 ? "TAX SUMMARY" : "Tax Summary", is58 ? 0 : 1, 1, 1));
    const std::vector<std::string> labels = {"HSN", "Taxable", "Tax", "Cess"};
    appendReceiptTextLines(lines, receiptTableRows(labels, widths, right, width, labels), 0, 1, 1);
    std::size_t hsnShown = 0;
    for (const BillingTaxHsnRow& row : tax.hsnRows()) {
        // Only printed rows are counted, so rows without tax do not use up the limit. The totals
        // further down come from the whole summary and can therefore exceed the sum of the rows
        // shown.
        if (hsnShown == (is58 ? 4u : 8u))
            break;
        if (row.totalTaxAmount() <= 0)
            continue;
        ++hsnShown;
        const std::string code = row.hsnCode == "Unmapped" ? "-" : row.hsnCode;
        appendReceiptTextLines(lines, receiptTableRows({code, compactMoney(row.taxableValue),
                                                        compactMoney(row.taxAmount), compactMoney(row.cessAmount)},
                                                       widths, right, width, labels));
    }
    std::size_t ratesShown = 0;
    for (const BillingTaxCategoryRow& row : tax.categoryRows()) {
        if (ratesShown == (is58 ? 3u : 6u))
            break;
        // Rounded before the test, so a rate whose tax comes to nothing is not listed with a zero
        // amount.
        const double rowTax = roundReceiptMoney(row.taxAmount + row.cessAmount);
        if (rowTax <= 0)
            continue;
        ++ratesShown;
        appendReceiptTextLines(lines, twoColumnReceiptLines(taxRateLabel(row.taxCategory, row.taxRate, row.cessRate),
                                                            compactMoney(rowTax), width));
    }
    // Narrow paper leaves out the currency prefix, which saves three columns on each total line.
    const auto amount = [is58](double value) { return is58 ? compactMoney(value) : "Rs " + compactMoney(value); };
    lines.push_back(
        receiptTextLine(twoColumnReceiptLine(is58 ? "TAXABLE" : "Taxable Value", amount(tax.taxableValue()), width)));
    lines.push_back(receiptTextLine(twoColumnReceiptLine("GST/VAT", amount(tax.taxAmount()), width)));
    if (tax.cessAmount() > 0)
        lines.push_back(receiptTextLine(twoColumnReceiptLine(is58 ? "CESS" : "Cess", amount(tax.cessAmount()), width)));
    lines.push_back(receiptTextLine(
        twoColumnReceiptLine(is58 ? "TOTAL TAX" : "Total Tax", amount(tax.totalTaxAmount()), width), 0, 1, 1));
    // The caller's separator is printed as given, without fitting it to the width.
    lines.push_back(receiptTextLine(separator, 1, 1, 0));
    return lines;
}

// Takes the lines by value and moves them on, so a caller that is done with its list can move it
// in and avoid copying the texts.
void appendPrintLines(std::vector<PrintLine>& lines, std::vector<PrintLine> more)
{
    lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

void appendReceiptTextLines(std::vector<PrintLine>& lines, const std::vector<std::string>& texts, int align,
                            int linefeed, int weight)
{
    for (const std::string& text : texts)
        lines.push_back(receiptTextLine(text, align, linefeed, weight));
}

} // namespace printer_detail
