#pragma once

#include "services/print_design/design_page_assembly.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// The page the template designer shows: a layout filled with fixed sample
// values and sample table rows, in the concrete form the designed-receipt
// builders produce, so the canvas draws it with the page renderer. Internal
// to the designer; tests include it.
namespace print_template_designer_screen {

using Json = nlohmann::ordered_json;
using TableHeader = design_page_assembly::TableColumn;
using PlaceholderMap = design_page_assembly::PlaceholderMap;

struct PreviewDocument
{
    double pageWidth = 0;
    // The layout's height, raised to fit what the preview places.
    double pageHeight = 0;
    Json elements = Json::array();
};

// The 30 sample values, in filling order.
const PlaceholderMap& previewSampleValues();
// The link the preview's QR codes show (the sample of "{qr_data}").
const std::string& previewSampleLink();
// The three sample bill lines (serial, item, qty, rate, line_total, unit,
// hsn, tax_rate).
const std::vector<PlaceholderMap>& previewSampleBillRows();
// The columns and sample rows of a table type; empty for other types.
const std::vector<TableHeader>& previewTableHeaders(std::string_view tableType);
const std::vector<std::vector<std::string>>& previewTableRows(std::string_view tableType);

// The text with every placeholder of the sample values filled; `extra` is
// laid over the samples first (a present key changes in place, a new one
// goes last).
std::string applyPreviewTokens(const std::string& text, const PlaceholderMap& extra = {});

// A layout object, normalised or not, to its preview. Never fails.
PreviewDocument buildPreviewDocument(const Json& layout);

} // namespace print_template_designer_screen
