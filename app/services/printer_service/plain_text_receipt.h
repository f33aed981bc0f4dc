#pragma once

#include "services/windows_print_service/print_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Receipt lines as plain text, for printers that take no ESC/POS bytes.
// Internal to the print service.
namespace printer_detail {

// Lines separated by "\n", aligned on `width` clamped to 32..80; without a
// width, on the longest content (at least 32).
std::string printLinesToPlainText(const std::vector<PrintLine>& lines, std::optional<int> width);
// Never cuts: a text at least as long as the width is returned unchanged.
std::string alignPlainLine(std::string_view text, int align, int width);
// The content without trailing white space; a QR line shows "[QR] " and its
// text instead of a symbol.
std::string plainLineContent(const PrintLine& line);

} // namespace printer_detail
