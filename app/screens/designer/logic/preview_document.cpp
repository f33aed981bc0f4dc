/*
 * Turns a layout into a list of concrete elements filled with sample data, so the designer can
 * show a document without a real bill. buildPreviewDocument normalises the layout, then expands
 * tables into text cells, copies ordinary elements with their placeholders filled, and finally
 * repeats the bill row elements once per sample line. The other functions supply the data: one map
 * of document values, one list of bill rows, and column headers and rows by table type. The sample
 * tables are function-local statics built on first use and returned by reference. The input layout
 * is not changed.
 */
#include "screens/designer/logic/preview_document.h"

#include "services/print_design/billing_print_design_template.h"

#include <algorithm>
#include <utility>

namespace print_template_designer_screen {

namespace {

// The margin left below every placed element when the preview page grows.
constexpr double kMargin = 24;

using Rows = std::vector<std::vector<std::string>>;

Json previewCell(const Json& elements, double x, double y, double w, double h, const std::string& text,
                 double fontSize, const std::string& align, bool bold, const std::string& color)
{
    const Json made = design_page_assembly::PageAssembler::textCell(x, y, w, h, text, fontSize, align, bold, color);
    Json cell = Json::object();
    // The id comes from the number of elements already placed, so the caller has to append each
    // cell before making the next; two cells made at the same list size would share an id.
    cell["id"] = "preview_" + std::to_string(elements.size());
    for (const auto& [key, value] : made.items())
        cell[key] = value;
    return cell;
}

} // namespace

const std::string& previewSampleLink()
{
    static const std::string link = "https://pelmar.example/pay/sample";
    return link;
}

// The figures agree with each other and with the sample rows, so change them together. The bill
// rows 240 + 85 + 160 give the subtotal 485.00, which less 15.00 and plus 24.30 is 494.30. The
// exchange 120.00 less the return 85.00 is the difference 35.00, and the token summary quantities
// 6 + 3 + 2 give 11.
const PlaceholderMap& previewSampleValues()
{
    static const PlaceholderMap values = {
        {"shop_name", "PELMAR STORE"},
        {"address", "12 Market Road, Sample City"},
        {"mobile", "9876543210"},
        {"title", "TAX INVOICE"},
        {"bill_no", "128"},
        {"slot", "S4"},
        {"date", "19/06/2026"},
        {"time", "10:42 PM"},
        {"party", "Walk-in Customer"},
        {"subtotal", "485.00"},
        {"discount", "15.00"},
        {"total_tax", "24.30"},
        {"total", "494.30"},
        {"payable", "494.30"},
        {"payment_status", "PAID"},
        {"footer", "Thank you"},
        {"range_label", "Today"},
        {"item_count", "3"},
        {"printed_at", "19/06/2026 10:42 PM"},
        {"return_id", "RET1024"},
        {"return_total", "85.00"},
        {"exchange_total", "120.00"},
        {"difference_label", "35.00"},
        {"gtc_id", "GTC-18"},
        {"total_out", "3"},
        {"token_id", "TK-204"},
        {"summary_label", "Counter Summary"},
        {"token_count", "11"},
        {"total_amount", "325.00"},
        {"qr_data", previewSampleLink()},
    };
    return values;
}

const std::vector<PlaceholderMap>& previewSampleBillRows()
{
    static const std::vector<PlaceholderMap> rows = [] {
        const std::vector<std::vector<std::string>> cells = {
            {"1", "Sample Item 1", "2", "120.00", "240.00", "", "2208", "5%"},
            {"2", "Sample Item 2", "1", "85.00", "85.00", "", "2208", "5%"},
            {"3", "Sample Item 3", "4", "40.00", "160.00", "", "2208", "5%"},
        };
        // Values are matched to keys by position and without a bounds check, so a row needs at
        // least as many values as there are keys, in this order. The fourth value of the first
        // row, 120.00, is thus its rate and the fifth, 240.00, its line total.
        static const std::vector<std::string> keys = {"serial", "item", "qty",  "rate",
                                                      "line_total", "unit", "hsn", "tax_rate"};
        std::vector<PlaceholderMap> made;
        for (const auto& row : cells) {
            PlaceholderMap map;
            for (std::size_t i = 0; i < keys.size(); ++i)
                map.emplace_back(keys[i], row[i]);
            made.push_back(std::move(map));
        }
        return made;
    }();
    return rows;
}

const std::vector<TableHeader>& previewTableHeaders(std::string_view tableType)
{
    return design_page_assembly::tableColumns(tableType);
}

const Rows& previewTableRows(std::string_view tableType)
{
    static const std::vector<std::pair<std::string_view, Rows>> rows = {
        {"itemsTable",
         [] {
             // Indices 1 to 4 are item, qty, rate and line_total in the key order of
             // previewSampleBillRows. Reordering those keys would silently put the wrong values
             // under this table's headers.
             Rows made;
             for (const PlaceholderMap& row : previewSampleBillRows())
                 made.push_back({row[1].second, row[2].second, row[3].second, row[4].second});
             return made;
         }()},
        {"stockTable",
         {{"Sample Item 1", "10", "2", "5", "7"},
          {"Sample Item 2", "8", "1", "3", "6"},
          {"Sample Item 3", "12", "4", "2", "14"}}},
        {"returnItemsTable", {{"Returned Item", "1", "85.00", "85.00"}, {"Damaged Item", "2", "40.00", "80.00"}}},
        {"exchangeItemsTable", {{"Exchange Item", "1", "110.00", "110.00"}, {"New Item", "1", "120.00", "120.00"}}},
        {"kotItemsTable", {{"Sample Dish 1", "2"}, {"Sample Dish 2", "1"}, {"Sample Dish 3", "4"}}},
        {"gtcTable", {{"Sample Item 1", "10", "2", "8"}, {"Sample Item 2", "8", "1", "7"}}},
        {"tokenItemsTable", {{"Token Item 1", "2", "240.00"}, {"Token Item 2", "1", "85.00"}}},
        {"tokenSummaryTable", {{"Sample Item 1", "6"}, {"Sample Item 2", "3"}, {"Sample Item 3", "2"}}},
    };
    // A static empty list, because the function returns a reference that must stay valid for an
    // unknown table type too.
    static const Rows none;
    for (const auto& [type, list] : rows)
        if (type == tableType)
            return list;
    return none;
}

std::string applyPreviewTokens(const std::string& text, const PlaceholderMap& extra)
{
    // Without extra values the sample map is used directly, which avoids building a combined map
    // for each text.
    if (extra.empty())
        return design_page_assembly::fillPlaceholders(text, previewSampleValues());
    return design_page_assembly::fillPlaceholders(text, design_page_assembly::overlay(previewSampleValues(), extra));
}

PreviewDocument buildPreviewDocument(const Json& layout)
{
    // The loops below index const JSON, which needs the keys to exist. They rely on normalising to
    // supply fields such as repeatMode and rowHeight, so the raw layout must not be read in its
    // place.
    const Json normalized = BillingPrintDesignTemplate::normalize(layout);
    PreviewDocument document;
    document.pageWidth = normalized["pageWidth"].get<double>();
    document.pageHeight = normalized["pageHeight"].get<double>();
    // Raises the page height and never lowers it. On a page 400 high, an element at y 380 with
    // height 30 needs 410 + 24, so the height becomes 434.
    const auto raise = [&](double bottom) { document.pageHeight = std::max(document.pageHeight, bottom); };

    // These pointers lead into `normalized`, which is const and lives to the end of the function.
    // A separate pass collects them because the area may come after its row elements in the list.
    // If there are several areas, the first one counts.
    const Json* area = nullptr;
    std::vector<const Json*> repeats;
    for (const Json& element : normalized["elements"]) {
        if (element["type"] == "billItemsArea" && area == nullptr)
            area = &element;
        if (element["repeatMode"] == "billItems")
            repeats.push_back(&element);
    }

    for (const Json& element : normalized["elements"]) {
        const std::string type = element["type"].get<std::string>();
        // Neither the area nor its row elements are placed in this pass. Row elements appear only
        // through the final block, so in a layout without an area they do not show at all.
        if (type == "billItemsArea" || element["repeatMode"] == "billItems")
            continue;
        if (BillingPrintDesignTemplate::isTableType(type)) {
            const double x = element["x"].get<double>();
            const double y = element["y"].get<double>();
            const double w = element["w"].get<double>();
            const double r = element["rowHeight"].get<double>();
            const double f = element["fontSize"].get<double>();
            const std::string c = element["color"].get<std::string>();
            const std::vector<TableHeader>& columns = previewTableHeaders(type);
            const Rows& rows = previewTableRows(type);
            // Lays out one table row from left to right, a column taking its fraction of the
            // table's width. Null values mean the header row, which shows the column titles in
            // bold. A row with too few values gets empty cells, and surplus values are ignored.
            const auto addRow = [&](double rowY, const std::vector<std::string>* values) {
                double left = x;
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const double width = columns[i].fraction * w;
                    const std::string text = values == nullptr ? columns[i].title
                                             : i < values->size() ? (*values)[i]
                                                                  : std::string();
                    document.elements.push_back(
                        previewCell(document.elements, left, rowY, width, r, text, f, columns[i].align,
                                    values == nullptr, c));
                    raise(rowY + r + kMargin);
                    left += width;
                }
            };
            addRow(y, nullptr);
            // The header takes the first row height, hence k + 1. For a table at y 100 with rows
            // of 20, the sample rows start at 120, 140 and 160.
            for (std::size_t k = 0; k < rows.size(); ++k)
                addRow(y + r * static_cast<double>(k + 1), &rows[k]);
            // With columns present the cells have already raised the page to this same bottom, 180
            // + 24 in that example. This line matters for a table type without columns, which
            // places no cells but still reserves its height.
            raise(y + r * static_cast<double>(rows.size() + 1) + kMargin);
            continue;
        }
        Json copy = element;
        // Other types, such as lines and images, are copied with their text key untouched.
        if (type == "text" || type == "field" || type == "qrcode")
            copy["text"] = applyPreviewTokens(BillingPrintDesignTemplate::textForm(copy["text"]));
        raise(copy["y"].get<double>() + copy["h"].get<double>() + kMargin);
        document.elements.push_back(std::move(copy));
    }

    // The repeated rows show three sample lines; like a long bill's rows they
    // may reach past the page, which the preview does not grow for.
    if (area != nullptr && !repeats.empty()) {
        // The spacing comes from the area, not from the repeated element's own height, so cells of
        // different heights still line up row by row.
        const double rowHeight = (*area)["rowHeight"].get<double>();
        const std::vector<PlaceholderMap>& rows = previewSampleBillRows();
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // Built once per sample row and shared by the cells of that row.
            const PlaceholderMap values = design_page_assembly::overlay(previewSampleValues(), rows[j]);
            for (const Json* repeat : repeats) {
                // The copies keep their source's id, so the id alone does not tell the repeated
                // rows apart in the result. The repeat mode is dropped because a copy already
                // stands for one finished row.
                Json copy = *repeat;
                copy.erase("repeatMode");
                copy["text"] = design_page_assembly::fillPlaceholders(
                    BillingPrintDesignTemplate::textForm(copy["text"]), values);
                // The first row stays where it was designed. With a row height of 22, a cell at y
                // 228 is placed at 228, 250 and 272.
                copy["y"] = copy["y"].get<double>() + static_cast<double>(j) * rowHeight;
                document.elements.push_back(std::move(copy));
            }
        }
    }
    return document;
}

} // namespace print_template_designer_screen
