#pragma once

#include "services/windows_print_service/windows_print_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain text as one RAW job for a thermal printer: initialise, left offset,
// the text with CR LF line ends, then feed and cut. Internal to the print
// access.
namespace windows_print_detail {

// The 4 bytes of a GS dot command: 29, command, dots low, dots high (dots
// clamped to 0..65535).
std::vector<std::uint8_t> rawEscPosDotCommand(std::uint8_t command, long long dots);

// The printable width is the paper's (384 dots on 58 mm, 576 on 80 mm) and
// the text goes out in the printer's single-byte code page, so what it
// cannot print shows as "?" rather than as mojibake of UTF-8 bytes.
std::vector<std::uint8_t> rawTextBytes(std::string_view text, const WindowsPrintOptions& options);

} // namespace windows_print_detail
