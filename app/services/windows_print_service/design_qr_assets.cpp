/*
 * Prepares a design for the page printers. printableDesign is the full path: it parses the JSON
 * text, lets materializeDesignerAssets work on a copy and then filters the picture paths. The QR
 * matrix is computed here because the print script can only fill squares, not encode text.
 * Problems with the design's shape or its QR text leave as exceptions.
 */
#include "services/windows_print_service/design_qr_assets.h"

#include "services/windows_print_service/printable_path.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include "services/print_design/design_qr_matrix.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace windows_print_detail {

namespace {

std::string textOf(const BillingJson& element, const char* key, const char* fallback)
{
    // A missing key and a JSON null both give the fallback; a number is turned into its JSON text,
    // so 12 becomes "12".
    const auto found = element.find(key);
    if (found == element.end() || found->is_null())
        return fallback;
    if (found->is_string())
        return found->get<std::string>();
    return found->dump();
}

} // namespace

BillingJson buildQrDesignerPayload(std::string_view text)
{
    // The encoder gives no matrix when the text is too long, which becomes an exception here.
    const std::optional<DesignQrMatrix> matrix = DesignQrMatrix::encode(text);
    if (!matrix)
        throw std::runtime_error("QR text is too long for a QR code.");
    BillingJson rows = BillingJson::array();
    for (const std::vector<int>& row : matrix->rows())
        rows.push_back(row);
    return BillingJson{{"qrQuietZone", 4}, {"qrModuleCount", matrix->size()}, {"qrModules", std::move(rows)}};
}

BillingJson materializeDesignerAssets(const BillingJson& design)
{
    BillingJson result = design;
    BillingJson elements = BillingJson::array();
    const auto found = design.find("elements");
    if (found != design.end() && !found->is_null()) {
        if (!found->is_array())
            throw std::runtime_error("Design elements are not a list.");
        for (const BillingJson& element : *found) {
            if (!element.is_object())
                throw std::runtime_error("Design element is not an object.");
            BillingJson copy = element;
            const std::string text = text_utils::trim(textOf(element, "text", ""));
            if (textOf(element, "type", "text") == "qrcode" && !text.empty()) {
                // The trimmed text is encoded, while the element's own "text" stays as it was. QR
                // entries already in the design are overwritten.
                const BillingJson payload = buildQrDesignerPayload(text);
                for (const auto& [key, value] : payload.items())
                    copy[key] = value;
            }
            elements.push_back(std::move(copy));
        }
    }
    // Written even when "elements" was missing or null, so printableDesign can loop over an array
    // in every case.
    result["elements"] = std::move(elements);
    return result;
}

BillingJson printableDesign(const std::string& json)
{
    const BillingJson decoded = outside_json::parse(json);
    if (!decoded.is_object())
        throw std::runtime_error("Design is not a JSON object.");
    BillingJson design = materializeDesignerAssets(decoded);
    for (BillingJson& element : design["elements"]) {
        // A picture path that is not a string is left as it is.
        const auto path = element.find("imagePath");
        if (path != element.end() && path->is_string())
            *path = printable_path::localFileOrEmpty(path->get<std::string>());
    }
    return design;
}

} // namespace windows_print_detail
