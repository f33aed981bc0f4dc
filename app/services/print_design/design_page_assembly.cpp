/*
 * Turns a decoded design layout plus document values into concrete page JSON. A builder constructs
 * a PageAssembler with its tables, calls walk, may append more elements, and calls write last. The
 * walk first records how far tables outgrow their boxes, then places elements using those
 * overflows, so shiftFor gives useful answers only after it. Produced elements and the running
 * height collect in the assembler until write reads them; the stored layout itself stays
 * unchanged.
 */
#include "services/print_design/design_page_assembly.h"

#include "services/print_design/billing_print_design_template.h"

#include <algorithm>

namespace design_page_assembly {

namespace {

// Searches from the front, which is what makes the first of two equal keys count. The pointer
// leads into the caller's map, and null means unknown, so an empty value still counts as found.
const std::string* placeholderValue(const PlaceholderMap& values, std::string_view key)
{
    for (const auto& [name, value] : values)
        if (name == key)
            return &value;
    return nullptr;
}

} // namespace

std::string fillPlaceholders(std::string_view text, const PlaceholderMap& values, const PlaceholderMap& more)
{
    std::string filled;
    std::size_t from = 0;
    // For "Due {total}" with total 50, open is 4 and close is 10: "Due " and "50" are appended and
    // from becomes 11.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view key = text.substr(open + 1, close - open - 1);
        const std::string* value = placeholderValue(values, key);
        if (!value)
            value = placeholderValue(more, key);
        // The search resumes just after this brace, not after the closing one, so "{a{total}"
        // still gets its inner key filled and keeps "{a" as written.
        if (!value)
            continue;
        filled.append(text, from, open - from);
        filled += *value;
        from = close + 1;
        open = close;
    }
    filled.append(text, from);
    return filled;
}

// Works on its own copy of the base, so the caller's map stays as it was. A key that occurs twice
// in `over` ends with its later value, since the second finds the entry the first left.
PlaceholderMap overlay(PlaceholderMap base, const PlaceholderMap& over)
{
    for (const auto& [key, value] : over) {
        const auto it = std::find_if(base.begin(), base.end(), [&](const auto& entry) { return entry.first == key; });
        if (it != base.end())
            it->second = value;
        else
            base.emplace_back(key, value);
    }
    return base;
}

// The fractions of a type add up to 1, so its columns fill the element's width exactly; keep that
// when changing one. The returned reference points to static data and stays valid.
const std::vector<TableColumn>& tableColumns(std::string_view tableType)
{
    static const std::vector<TableColumn> bill = {
        {"Item", 0.58, "left"}, {"Qty", 0.16, "right"}, {"Rate", 0.13, "right"}, {"Amt", 0.13, "right"}};
    static const std::vector<TableColumn> returned = {
        {"ITEM", 0.58, "left"}, {"QTY", 0.14, "right"}, {"RATE", 0.14, "right"}, {"AMT", 0.14, "right"}};
    static const std::vector<std::pair<std::string_view, std::vector<TableColumn>>> columns = {
        {"itemsTable", bill},
        {"stockTable",
         {{"ITEM NAME", 0.44, "left"},
          {"OP", 0.14, "right"},
          {"REC", 0.14, "right"},
          {"SALE", 0.14, "right"},
          {"CLO", 0.14, "right"}}},
        {"returnItemsTable", returned},
        {"exchangeItemsTable", returned},
        {"kotItemsTable", {{"ITEM", 0.78, "left"}, {"QTY", 0.22, "right"}}},
        {"gtcTable", {{"ITEM", 0.52, "left"}, {"G", 0.16, "right"}, {"OUT", 0.16, "right"}, {"C", 0.16, "right"}}},
        {"tokenItemsTable", {{"ITEM", 0.58, "left"}, {"QTY", 0.16, "right"}, {"AMT", 0.26, "right"}}},
        {"tokenSummaryTable", {{"ITEM", 0.76, "left"}, {"QTY", 0.24, "right"}}},
    };
    static const std::vector<TableColumn> none;
    for (const auto& [type, list] : columns)
        if (type == tableType)
            return list;
    return none;
}

// The height is read from the member because the parameter has already been moved from; this
// relies on layout_ being declared before runningHeight_. The layout must hold a numeric
// pageHeight.
PageAssembler::PageAssembler(Json layout, double elementMargin, double tableEndMargin, std::vector<TableContent> tables)
    : layout_(std::move(layout))
    , elementMargin_(elementMargin)
    , tableEndMargin_(tableEndMargin)
    , tables_(std::move(tables))
    , runningHeight_(layout_["pageHeight"].get<double>())
{
}

double PageAssembler::pageWidth() const
{
    return layout_["pageWidth"].get<double>();
}

// The height never shrinks, so a short document keeps the layout's own page height.
void PageAssembler::raiseHeight(double bottom)
{
    runningHeight_ = std::max(runningHeight_, bottom);
}

const TableContent* PageAssembler::tableFor(const std::string& type) const
{
    for (const TableContent& table : tables_)
        if (table.type == type)
            return &table;
    return nullptr;
}

// Expects the y of the layout, not one already shifted. A box from 100 to 140 with 100 units of
// rows overflows by 60: an element at 140 moves to 200, one at 139 stays. Overflows of several
// tables above add up.
double PageAssembler::shiftFor(double y) const
{
    double shift = 0;
    for (const auto& [bottom, overflow] : overflows_)
        if (bottom <= y)
            shift += overflow;
    return shift;
}

Json PageAssembler::textCell(double x, double y, double w, double h, const std::string& text, double fontSize,
                             const std::string& align, bool bold, const std::string& color)
{
    Json cell = Json::object();
    cell["type"] = "text";
    cell["x"] = x;
    cell["y"] = y;
    cell["w"] = w;
    cell["h"] = h;
    cell["text"] = text;
    cell["fontSize"] = fontSize;
    cell["align"] = align;
    cell["bold"] = bold;
    cell["color"] = color;
    return cell;
}

void PageAssembler::expandTable(const Json& element, const TableContent& table)
{
    const double x = element["x"].get<double>();
    const double y = element["y"].get<double>() + shiftFor(element["y"].get<double>());
    const double w = element["w"].get<double>();
    const double rowHeight = element["rowHeight"].get<double>();
    const double fontSize = element["fontSize"].get<double>();
    const std::string color = element["color"].get<std::string>();

    // A row with fewer values than columns gets empty cells, and surplus values are dropped. With
    // w 200 and the bill columns, cells start 0, 116, 148 and 174 to the right of x.
    const auto addRow = [&](double rowY, bool header, const std::vector<std::string>* values) {
        double left = x;
        for (std::size_t column = 0; column < table.columns.size(); ++column) {
            const TableColumn& columnStyle = table.columns[column];
            const double width = w * columnStyle.fraction;
            const std::string text = header ? columnStyle.title
                                     : column < values->size() ? (*values)[column]
                                                               : std::string();
            append(textCell(left, rowY, width, rowHeight, text, fontSize, columnStyle.align, header, color));
            raiseHeight(rowY + rowHeight + elementMargin_);
            left += width;
        }
    };
    addRow(y, true, nullptr);
    // The header takes the first slot, hence k + 1: with y 100 and rowHeight 20, the first data
    // row lies at 120.
    for (std::size_t k = 0; k < table.rows.size(); ++k)
        addRow(y + rowHeight * static_cast<double>(k + 1), false, &table.rows[k]);
    raiseHeight(y + rowHeight * static_cast<double>(table.rows.size() + 1) + tableEndMargin_);
}

// `skip` sees normalized elements and is asked again in the second pass, so it must answer the
// same both times.
void PageAssembler::walk(const PlaceholderMap& values, const std::function<bool(const Json&)>& skip)
{
    std::vector<Json> elements;
    for (const Json& each : layout_["elements"])
        elements.push_back(BillingPrintDesignTemplate::normalizeElement(each));

    overflows_.clear();
    // Overflows are collected before anything is placed, because a table may stand later in the
    // list than the elements below it. Skipped tables push nothing, and a table shorter than its
    // box pulls nothing up.
    for (const Json& element : elements) {
        const TableContent* table = tableFor(element["type"].get<std::string>());
        if (table == nullptr || (skip && skip(element)))
            continue;
        const double rowsEnd = element["rowHeight"].get<double>() * static_cast<double>(table->rows.size() + 1);
        const double overflow = rowsEnd - element["h"].get<double>();
        if (overflow > 0)
            overflows_.emplace_back(element["y"].get<double>() + element["h"].get<double>(), overflow);
    }

    for (Json& element : elements) {
        if (skip && skip(element))
            continue;
        const std::string type = element["type"].get<std::string>();
        if (const TableContent* table = tableFor(type)) {
            expandTable(element, *table);
            continue;
        }
        if (type == "text" || type == "field" || type == "qrcode")
            element["text"] = fillPlaceholders(element["text"].get<std::string>(), values);
        const double y = element["y"].get<double>() + shiftFor(element["y"].get<double>());
        element["y"] = y;
        raiseHeight(y + element["h"].get<double>() + elementMargin_);
        append(std::move(element));
    }
}

std::string PageAssembler::write() const
{
    Json page = Json::object();
    page["pageWidth"] = pageWidth();
    page["pageHeight"] = runningHeight_;
    page["elements"] = elements_;
    // Invalid UTF-8 in a name is written as the replacement character; the default handler would
    // throw instead.
    return page.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace design_page_assembly
