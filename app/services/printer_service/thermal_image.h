#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A decoded picture for the thermal printer: 8-bit RGBA rows, top to bottom,
// with straight (not premultiplied) alpha.
struct ThermalImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decoding picture files belongs to the platform's image library, which the
// byte encoder must not depend on; the program installs its decoder here at
// start. A decoder reads the first frame of a PNG, JPEG or BMP file and, when
// it is wider than `maxWidth`, decodes it scaled to that width (the height in
// proportion); it never scales up. It throws or yields none on failure.
namespace thermal_image {

using Decoder = std::function<std::optional<ThermalImage>(const std::vector<std::uint8_t>& fileBytes, int maxWidth)>;

void setDecoder(Decoder decoder);
Decoder decoder();

} // namespace thermal_image
