#pragma once

#include "models/billing_json.h"

#include <string>
#include <string_view>

// What the page printers add to a concrete design before drawing it.
// Internal to the print access.
namespace windows_print_detail {

// The QR entries of one text: "qrQuietZone" 4, "qrModuleCount" n and
// "qrModules", n rows of n integers (1 dark, 0 light): byte mode, error
// correction level M, the smallest version that holds the text. Throws
// std::runtime_error when the text does not fit a QR code.
BillingJson buildQrDesignerPayload(std::string_view text);

// A copy of the design object with the QR matrix added to every "qrcode"
// element whose trimmed text is not blank. Throws std::runtime_error for an
// element that is not an object or a QR text that does not fit.
BillingJson materializeDesignerAssets(const BillingJson& design);

// The design text as the page printers take it: decoded (it must be a JSON
// object), QR matrices added, and every picture path that is not a local
// file emptied. Throws with the decoder's message for a text that is not
// JSON.
BillingJson printableDesign(const std::string& json);

} // namespace windows_print_detail
