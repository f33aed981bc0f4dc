#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/thermal_image.h"
#include "services/windows_print_service/print_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The ESC/POS byte stream of a thermal receipt printer. The bytes are the
// contract with the printer: a wrong byte prints garbage on paper. Internal
// to the print service.
namespace printer_detail {

using Bytes = std::vector<std::uint8_t>;

// The whole receipt: initialise, left offset, logo, the lines, feed and cut.
// Without a profile the defaults of a profile-less job apply.
Bytes buildWindowsThermalReceiptBytes(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile);

Bytes escPosTextLine(std::string_view text, const PrintLine& line, int lineWidth);
Bytes escPosQrCode(std::string_view text, int align, int moduleSize);
Bytes escPosAlign(int align);
Bytes escPosBold(bool on);
Bytes escPosUnderline(bool on);
Bytes escPosTextSize(int width, int height);
Bytes escPosFeed(int lines);
Bytes escPosEmptyLines(int count);
Bytes escPosDotCommand(std::uint8_t command, long long dots);
Bytes escPosThermalLeftOffset(int lineWidth, int offsetChars, int paperDots);
// `rgba` holds width × height RGBA pixels with straight alpha; each is
// blended onto white once before the threshold.
Bytes escPosRasterImageBytes(const std::vector<std::uint8_t>& rgba, int width, int height);

// thermal_text::safeText, the text a single-byte printer can print.
std::string thermalSafeText(std::string_view text);
// Tabs as two blanks, the end trimmed, cut to `width` characters.
std::string fitReceiptRawText(std::string_view text, int width);
// The width and height factors of a line (1..8 each).
std::pair<int, int> thermalTextScale(const PrintLine& line);

std::optional<ThermalImage> decodeThermalImage(const std::vector<std::uint8_t>& fileBytes, int maxWidth);
Bytes escPosRasterImageFromEncoded(const std::vector<std::uint8_t>& fileBytes, int align, int feedLines,
                                   int maxWidth);
Bytes windowsThermalLogoBytes(int paperDots, const BillingPrintProfile* profile);

} // namespace printer_detail
