#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text for a single-byte (ISO 8859-1) thermal printer.
namespace thermal_text {

// The text with what ISO 8859-1 cannot hold replaced: the rupee sign by
// "Rs", en and em dashes by "-", curly quotes by straight ones, and any other
// character above U+00FF by "?" (a character beyond the basic plane counts
// once). UTF-8 in and out.
std::string safeText(std::string_view text);

// One byte per character of a text safeText has made safe.
std::vector<std::uint8_t> latin1Bytes(std::string_view safeText);

} // namespace thermal_text
