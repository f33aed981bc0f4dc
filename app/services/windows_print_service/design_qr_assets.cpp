#include "services/windows_print_service/design_qr_assets.h"

#include "utils/text_utils.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace windows_print_detail {

namespace {

std::string textOf(const BillingJson& element, const char* key, const char* fallback)
{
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
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!symbol)
        throw std::runtime_error("QR text is too long for a QR code.");
    const int count = symbol->width;
    BillingJson rows = BillingJson::array();
    for (int row = 0; row < count; ++row) {
        BillingJson modules = BillingJson::array();
        for (int col = 0; col < count; ++col)
            modules.push_back(symbol->data[row * count + col] & 1 ? 1 : 0);
        rows.push_back(std::move(modules));
    }
    return BillingJson{{"qrQuietZone", 4}, {"qrModuleCount", count}, {"qrModules", std::move(rows)}};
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
                const BillingJson payload = buildQrDesignerPayload(text);
                for (const auto& [key, value] : payload.items())
                    copy[key] = value;
            }
            elements.push_back(std::move(copy));
        }
    }
    result["elements"] = std::move(elements);
    return result;
}

} // namespace windows_print_detail
