#pragma once

#include "services/printer_service/thermal_image.h"

// Decodes logo files for the thermal printer with Qt's image readers (PNG,
// JPEG, BMP). The application library installs it when it is loaded, so the
// byte encoder needs no image library of its own.
namespace qt_thermal_image_decoder {

std::optional<ThermalImage> decode(const std::vector<std::uint8_t>& fileBytes, int maxWidth);

} // namespace qt_thermal_image_decoder
