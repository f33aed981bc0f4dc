/*
 * Describes the built-in print pages as tables of rows and turns them into JSON layout text. The
 * first call of builtIn walks allKinds, takes a table for each kind from tableOf and passes it
 * through layoutText and elementText into a map that later calls just read. The row helpers leave
 * fields at their defaults where a type has no use for them, and elementText goes by the type name
 * to decide which fields reach the text. Braces in texts such as {shop_name} are ordinary
 * characters here and are copied unchanged. A new kind needs an entry in allKinds, tableOf and
 * preferenceKey.
 */
#include "services/print_design/billing_print_design_layouts.h"

#include "services/print_design/billing_print_design_template.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Kind = BillingPrintDesignLayouts::Kind;

enum class Align
{
    left,
    center,
    right,
};

// One row of a layout's element table. Which keys the text carries follows
// from the type: lines only their geometry, tables their font and row
// height, the QR code its text, texts their text, font, boldness (when set)
// and alignment.
struct ElementRow
{
    // The pointers own nothing and the characters are not copied until elementText runs, so a row
    // must be given literals or text that outlives it.
    const char* id;
    const char* type;
    // Same unit as the page size: a line at x 12 with w 360 ends at 372 on a page 384 wide,
    // leaving 12 free on both sides.
    int x, y, w, h;
    const char* text = "";
    // Zero means not set. Lines and QR codes are written without this key, so the zero stays out
    // of the text and normalizeElement fills in 11.
    int fontSize = 0;
    bool bold = false;
    Align align = Align::left;
    int rowHeight = 0;
};

struct LayoutTable
{
    int width;
    int height;
    // The order of the rows is the order of the elements in the text, and normalize keeps it.
    // Neither step checks that a row fits inside height or clears its neighbours.
    std::vector<ElementRow> rows;
};

ElementRow text(const char* id, int x, int y, int w, int h, const char* text, int font, bool bold, Align align)
{
    // Values go in by position, so this list must follow the field order of ElementRow; two
    // swapped int fields would still compile.
    return {id, "text", x, y, w, h, text, font, bold, align, 0};
}

ElementRow line(const char* id, int x, int y, int w)
{
    return {id, "line", x, y, w, 1};
}

// The last argument is the height of one row, not a number of rows: the 22 of the bill's table is
// written as rowHeight.
ElementRow table(const char* id, const char* type, int x, int y, int w, int h, int font, int rows)
{
    return {id, type, x, y, w, h, "", font, false, Align::left, rows};
}

// Column values for the tables below: B and N fill the bold argument of text(), while L, C and R
// fill its alignment.
constexpr bool B = true;
constexpr bool N = false;
constexpr Align L = Align::left;
constexpr Align C = Align::center;
constexpr Align R = Align::right;

// The bill and the estimate differ in their title and total texts only.
LayoutTable billTable(const char* title, const char* total)
{
    // Positions are absolute, so one change moves others. The items table ends at 202 + 260 = 462
    // and the next line sits at 486; growing the table by more than 24 means shifting all rows
    // below it, and the footer already ends at 664 of 680.
    return {384, 680, {
        text("shop", 18, 16, 348, 32, "{shop_name}", 18, B, C),
        text("address", 18, 50, 348, 28, "{address}", 10, N, C),
        text("mobile", 18, 76, 348, 24, "Mobile: {mobile}", 10, N, C),
        line("line_top", 12, 106, 360),
        text("title", 16, 116, 180, 24, title, 12, B, L),
        text("slot", 210, 116, 156, 24, "{slot}", 12, B, R),
        text("datetime", 16, 142, 350, 22, "{date} {time}", 10, N, L),
        text("party", 16, 164, 350, 22, "Party: {party}", 10, N, L),
        line("line_items", 12, 192, 360),
        table("items", "itemsTable", 16, 202, 350, 260, 10, 22),
        line("line_total", 12, 486, 360),
        text("subtotal", 16, 500, 350, 22, "Subtotal  {subtotal}", 11, N, R),
        text("discount", 16, 524, 350, 22, "Discount  {discount}", 11, N, R),
        text("tax", 16, 548, 350, 22, "Tax  {total_tax}", 11, N, R),
        text("total", 16, 574, 350, 30, total, 16, B, R),
        text("status", 16, 610, 350, 28, "{payment_status}", 12, B, C),
        text("footer", 16, 640, 350, 24, "{footer}", 10, N, C),
    }};
}

LayoutTable salesReturnTable()
{
    // Two item tables share the page: the first ends at 254 + 220 = 474, before the line at 488,
    // and the second at 526 + 140 = 666, before the line at 680. The title ends at 236, just short
    // of the return id at 244.
    return {384, 840, {
        text("shop", 18, 16, 348, 32, "{shop_name}", 18, B, C),
        text("address", 18, 50, 348, 28, "{address}", 10, N, C),
        text("mobile", 18, 76, 348, 24, "Mobile: {mobile}", 10, N, C),
        line("line_top", 12, 106, 360),
        text("title", 16, 116, 220, 24, "{title}", 12, B, L),
        text("meta", 244, 116, 122, 24, "{return_id}", 11, B, R),
        text("datetime", 16, 142, 350, 22, "{date} {time}", 10, N, L),
        text("bill", 16, 164, 350, 22, "Original Bill #{bill_no}", 10, N, L),
        text("party", 16, 186, 350, 22, "Party: {party}", 10, N, L),
        line("line_return", 12, 216, 360),
        text("return_label", 16, 228, 350, 22, "RETURN ITEMS", 11, B, C),
        table("return_items", "returnItemsTable", 16, 254, 350, 220, 10, 22),
        line("line_exchange", 12, 488, 360),
        text("exchange_label", 16, 500, 350, 22, "EXCHANGE ITEMS", 11, B, C),
        table("exchange_items", "exchangeItemsTable", 16, 526, 350, 140, 10, 22),
        line("line_total", 12, 680, 360),
        text("return_total", 16, 694, 350, 22, "Return Value  {return_total}", 11, N, R),
        text("exchange_total", 16, 718, 350, 22, "Exchange Total  {exchange_total}", 11, N, R),
        text("difference", 16, 742, 350, 22, "Difference  {difference_label}", 11, B, R),
        text("status", 16, 770, 350, 24, "{payment_status}", 12, B, C),
        text("footer", 16, 800, 350, 22, "{footer}", 10, N, C),
    }};
}

LayoutTable stockReportTable()
{
    return {384, 760, {
        text("title", 16, 16, 352, 28, "{title}", 16, B, C),
        text("range", 16, 48, 352, 22, "{range_label}", 10, N, L),
        text("count", 16, 72, 352, 22, "Items: {item_count}", 10, N, L),
        line("line_top", 12, 102, 360),
        table("stock_table", "stockTable", 16, 114, 352, 560, 9, 20),
        line("line_bottom", 12, 688, 360),
        text("printed", 16, 700, 352, 22, "Printed {printed_at}", 10, N, C),
        text("footer", 16, 726, 352, 20, "{footer}", 9, N, C),
    }};
}

LayoutTable kotTable()
{
    return {384, 540, {
        text("shop", 18, 16, 348, 30, "{shop_name}", 18, B, C),
        text("title", 16, 56, 352, 28, "{title}", 16, B, C),
        text("slot", 16, 90, 352, 22, "{slot}", 12, B, L),
        text("datetime", 16, 116, 352, 22, "{date} {time}", 10, N, L),
        line("line_top", 12, 146, 360),
        table("kot_items", "kotItemsTable", 16, 158, 350, 300, 11, 24),
        line("line_bottom", 12, 472, 360),
        text("footer", 16, 486, 352, 22, "{footer}", 10, N, C),
    }};
}

LayoutTable gtcTable()
{
    return {384, 620, {
        text("shop", 18, 16, 348, 30, "{shop_name}", 18, B, C),
        text("title", 16, 56, 352, 26, "{title}", 15, B, C),
        text("subtitle", 16, 86, 352, 22, "GODOWN -> COUNTER", 11, B, C),
        text("gtc_id", 16, 114, 352, 22, "GTC #{gtc_id}", 10, N, L),
        text("datetime", 16, 138, 352, 22, "{date} {time}", 10, N, L),
        line("line_top", 12, 168, 360),
        table("gtc_table", "gtcTable", 16, 180, 352, 340, 10, 22),
        line("line_total", 12, 534, 360),
        text("total_out", 16, 548, 352, 22, "Total Out  {total_out}", 11, B, R),
        text("footer", 16, 576, 352, 20, "{footer}", 9, N, C),
    }};
}

LayoutTable tokenReceiptTable()
{
    // The QR row is written out because it needs a text but no font. Its x of 134 plus half its
    // width of 116 is 192, the middle of the page, so x and w must change together.
    return {384, 620, {
        text("shop", 18, 16, 348, 30, "{shop_name}", 18, B, C),
        text("datetime", 16, 56, 352, 22, "{date} {time}", 10, N, L),
        text("title", 16, 84, 352, 24, "TOKEN", 14, B, C),
        text("token_id", 16, 114, 352, 22, "{token_id}", 11, B, C),
        {"token_qr", "qrcode", 134, 144, 116, 116, "{qr_data}"},
        line("line_top", 12, 272, 360),
        table("token_items", "tokenItemsTable", 16, 284, 352, 220, 10, 22),
        line("line_total", 12, 518, 360),
        text("total", 16, 532, 352, 24, "TOTAL  {total_amount}", 13, B, R),
        text("footer", 16, 566, 352, 22, "{footer}", 10, N, C),
    }};
}

LayoutTable tokenSummaryTable()
{
    return {384, 620, {
        text("shop", 18, 16, 348, 30, "{shop_name}", 18, B, C),
        text("title", 16, 56, 352, 26, "TOKEN SUMMARY", 15, B, C),
        text("scope", 16, 88, 352, 22, "{summary_label}", 10, N, L),
        text("datetime", 16, 112, 352, 22, "{date} {time}", 10, N, L),
        text("count", 16, 136, 352, 22, "Tokens: {token_count}", 10, N, L),
        line("line_top", 12, 166, 360),
        table("summary_items", "tokenSummaryTable", 16, 178, 352, 340, 10, 22),
        line("line_total", 12, 532, 360),
        text("total", 16, 546, 352, 24, "TOTAL  {total_amount}", 13, B, R),
        text("footer", 16, 580, 352, 20, "{footer}", 9, N, C),
    }};
}

LayoutTable tableOf(Kind kind)
{
    // Without a default label, compilers can warn when a new Kind has no case. The return after
    // the switch covers a value outside the enumerators.
    switch (kind) {
    case Kind::billReceipt: return billTable("{title} #{bill_no}", "TOTAL  {payable}");
    case Kind::estimate: return billTable("ESTIMATE #{bill_no}", "PAYABLE  {payable}");
    case Kind::salesReturn: return salesReturnTable();
    case Kind::stockReport: return stockReportTable();
    case Kind::kot: return kotTable();
    case Kind::gtc: return gtcTable();
    case Kind::tokenReceipt: return tokenReceiptTable();
    case Kind::tokenSummary: return tokenSummaryTable();
    }
    return billTable("{title} #{bill_no}", "TOTAL  {payable}");
}

std::string elementText(const ElementRow& row)
{
    // ordered_json writes keys in the order they were added, so these assignments fix the order in
    // the text. The bill's first line becomes
    // {"id":"line_top","type":"line","x":12,"y":106,"w":360,"h":1}.
    Json element = Json::object();
    element["id"] = row.id;
    element["type"] = row.type;
    element["x"] = row.x;
    element["y"] = row.y;
    element["w"] = row.w;
    element["h"] = row.h;
    // The view makes the comparisons below compare characters; on the raw pointers, == would
    // compare addresses.
    const std::string_view type = row.type;
    if (type == "line")
        return element.dump();
    // This is the same list normalizeType accepts. A misspelt table name would fall through, be
    // written without a row height and turn into a text element when normalised.
    if (BillingPrintDesignTemplate::isTableType(type)) {
        element["fontSize"] = row.fontSize;
        element["rowHeight"] = row.rowHeight;
        return element.dump();
    }
    element["text"] = row.text;
    if (type == "qrcode")
        return element.dump();
    element["fontSize"] = row.fontSize;
    if (row.bold)
        element["bold"] = true;
    element["align"] = row.align == Align::center ? "center" : row.align == Align::right ? "right" : "left";
    return element.dump();
}

// The frame is put together by hand so that each element stays on one line. The result is not what
// encode gives for the same page: numbers are whole, unset keys are left out and a line break
// follows the last brace, so the two cannot be compared as text.
std::string layoutText(const LayoutTable& table)
{
    std::string out = "{\n";
    out += "  \"pageWidth\": " + std::to_string(table.width) + ",\n";
    out += "  \"pageHeight\": " + std::to_string(table.height) + ",\n";
    out += "  \"elements\": [\n";
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        out += "    " + elementText(table.rows[i]);
        // JSON allows no comma after the last element. Adding to i, rather than subtracting from
        // size(), also avoids unsigned wrap-around on an empty table.
        out += i + 1 < table.rows.size() ? ",\n" : "\n";
    }
    out += "  ]\n}\n";
    return out;
}

} // namespace

const std::string& BillingPrintDesignLayouts::builtIn(Kind kind)
{
    // Built once and never changed, so every use (stored default, fallback,
    // reset) sees the same characters.
    static const std::map<Kind, std::string> texts = [] {
        std::map<Kind, std::string> built;
        for (const Kind each : allKinds)
            built.emplace(each, layoutText(tableOf(each)));
        return built;
    }();
    // The map lives until the program ends, so the reference can be kept. A value that is not in
    // allKinds makes at() throw std::out_of_range.
    return texts.at(kind);
}

// The keys follow no pattern that could be derived from the kind, so they are spelled out.
// Renaming one would leave a layout saved under the old key unread.
std::string_view BillingPrintDesignLayouts::preferenceKey(Kind kind)
{
    switch (kind) {
    case Kind::billReceipt: return "billingPrinterDesignerReceiptTemplate";
    case Kind::estimate: return "billingPrinterEstimateReceiptTemplate";
    case Kind::salesReturn: return "billingPrinterSalesReturnTemplate";
    case Kind::stockReport: return "billingPrinterStockReportTemplate";
    case Kind::kot: return "billingPrinterKotTemplate";
    case Kind::gtc: return "billingPrinterGtcTemplate";
    case Kind::tokenReceipt: return "billingPrinterTokenReceiptTemplate";
    case Kind::tokenSummary: return "billingPrinterTokenSummaryTemplate";
    }
    return "billingPrinterDesignerReceiptTemplate";
}
