#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/windows_print_service/print_line.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class BillingDateTime;
struct BillingBill;
struct BillingBillItem;

// The pieces every text receipt is built from: fitting to the line width,
// columns, word wrap, item tables, number, date and time forms, the store
// label, header, footer and tax block. Lengths count UTF-16 code units.
// Internal to the print service.
namespace printer_detail {

struct ReceiptColumn
{
    std::string label;
    int width = 0;
    bool rightAligned = false;
    // Takes the width the fixed columns leave.
    bool flexible = false;
};

// White space collapsed; cut to W − 1 characters when longer than W (so a
// cut line never fills the last column), to W when W is 1.
std::string fitReceiptText(std::string_view text, int width);
PrintLine receiptTextLine(std::string_view text, int align = 0, int linefeed = 1, int weight = 0);
std::string twoColumnReceiptLine(std::string_view left, std::string_view right, int width);
// The same line when both sides fit it; otherwise the left side word-wrapped
// on its own lines and the right side right-aligned under it, so a figure on
// either side is never cut.
std::vector<std::string> twoColumnReceiptLines(std::string_view left, std::string_view right, int width);
std::string separatorLine(int width);
// Word wrap; a word longer than the width stands alone, uncut.
std::vector<std::string> compactProfileLines(std::string_view text, int width);
std::vector<PrintLine> wrappedReceiptTextLines(std::string_view text, int maximum, int width, int align = 0,
                                               int linefeed = 1, int weight = 0);
void appendPrintLines(std::vector<PrintLine>& lines, std::vector<PrintLine> more);
// Each text as a line of its own, all in the same alignment and weight.
void appendReceiptTextLines(std::vector<PrintLine>& lines, const std::vector<std::string>& texts, int align = 0,
                            int linefeed = 1, int weight = 0);
// One table cell, white space collapsed, padded to the column width. A
// left-aligned cell (a name) longer than the column is cut to its first
// characters. A right-aligned cell holds a figure and is never cut: one
// longer than the column comes back whole, and the row builders below print
// such figures on a line of their own.
std::string fitReceiptColumn(std::string_view cell, int width, bool rightAligned);
std::string receiptTableLine(const std::vector<std::string>& cells, const std::vector<int>& widths,
                             const std::set<int>& rightAligned);
// The rows of one table line whose column `wrapColumn` (the name) wraps over
// at most `maximum` rows. The cells after it are its figures. When every
// other cell fits its column and the table fits `lineWidth`, the rows are the
// table lines with the name wrapped in its column. Otherwise the name rows
// print without figures (a serial number before the name widened when it
// needs more room), and the figures follow on a line of their own under
// them, each as wide as its column or its text, right-aligned to the table's
// width within the line; when even that line is too wide they go over as many
// lines as they need, each figure after its column label. A figure is never
// cut, and no row is wider than `lineWidth` unless one figure alone is.
std::vector<std::string> receiptTableWrappedRows(int maximum, const std::set<int>& rightAligned,
                                                 const std::vector<std::string>& cells,
                                                 const std::vector<int>& widths, int wrapColumn, int lineWidth,
                                                 const std::vector<std::string>& labels);
// The same for a table whose first column is cut, not wrapped: one table line
// when the figures fit, else the first cell alone and the figures under it.
std::vector<std::string> receiptTableRows(const std::vector<std::string>& cells, const std::vector<int>& widths,
                                          const std::set<int>& rightAligned, int lineWidth,
                                          const std::vector<std::string>& labels);
// Parts of one line (a label and its figure each) joined by one blank; when
// they are wider than the width they go over as many lines as they need, a
// part never split (one wider than the width stands alone, whole).
std::vector<std::string> receiptFigureLines(const std::vector<std::string>& parts, int width);

std::vector<ReceiptColumn> billTableColumns(const BillingPrintProfile& profile);
std::vector<int> billTableWidthsForProfile(int width, const BillingPrintProfile& profile);
std::vector<std::string> billTableHeaderValues(const BillingPrintProfile& profile);
std::set<int> billTableRightAligned(const BillingPrintProfile& profile);
// The cells of one bill, exchange or return line (index from 0).
std::vector<std::string> billItemTableValues(std::string_view productName, double quantity, double rate, int index,
                                             const BillingPrintProfile& profile);
std::vector<std::string> billItemTableValues(const BillingBillItem& line, int index,
                                             const BillingPrintProfile& profile);
std::string printItemName(std::string_view name, const BillingPrintProfile& profile);

// No decimals when whole, else exactly 2 ("12", "12.50", "-3").
std::string formatBillingQuantity(double value);
std::string compactMoney(double value);
// Exactly 2 decimals ("12.00").
std::string twoDecimalMoney(double value);
double roundReceiptMoney(double value);
// "05/03/2025" and "09:07:45".
std::string formatReceiptDate(const BillingDateTime& dateTime);
std::string formatReceiptTime(const BillingDateTime& dateTime);

// The store name as stored; empty when none.
std::string storedStoreName();
// The stored store name dressed for printing, read afresh for each document.
std::string getStoreLabel();
// "* V E L N O   M A R T *"; "* S T O R E *" for a blank name.
std::string formatStoreLabel(std::string_view storeName);

std::vector<PrintLine> buildBillingHeaderLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                               bool largeStoreLabel = false);
std::vector<PrintLine> billingFooterLines(std::string_view defaultText, bool is58, int feeds,
                                          const BillingPrintProfile& profile, int width);

// "GST 18%", "GST 28%+C 12%", "No Tax".
std::string taxRateLabel(std::string_view category, double taxRate, double cessRate);
// The tax block of one bill (its own tax summary); empty when switched off
// or without tax.
std::vector<PrintLine> billingReceiptTaxLines(const BillingBill& bill, bool is58, int width,
                                              std::string_view separator, bool showTaxBreakup);

} // namespace printer_detail
