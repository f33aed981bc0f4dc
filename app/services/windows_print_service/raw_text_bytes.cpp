/*
 * Builds the raw ESC/POS byte stream for a plain text receipt: printer reset, optional left
 * offset, the text in Latin-1, then feed and cut.
 */
#include "services/windows_print_service/raw_text_bytes.h"

#include "services/windows_print_service/thermal_text.h"

#include <algorithm>

namespace windows_print_detail {

namespace {

// Font A of a thermal printer is 12 dots wide.
constexpr long long kDotsPerCharacter = 12;

std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\nb\r\nc" becomes "a\r\nb\r\nc"; a CR without an LF after it is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows writes the pair
        if (text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> rawEscPosDotCommand(std::uint8_t command, long long dots)
{
    // The command carries the number in two bytes, low byte first, so it must fit 0..65535: 360 is
    // sent as 104, 1.
    const long long clamped = std::clamp(dots, 0LL, 65535LL);
    return {29, command, static_cast<std::uint8_t>(clamped & 0xFF), static_cast<std::uint8_t>(clamped >> 8)};
}

std::vector<std::uint8_t> rawTextBytes(std::string_view text, const WindowsPrintOptions& options)
{
    std::vector<std::uint8_t> bytes = {27, 64};
    const long long paperDots = options.safePaperSize() == "80mm" ? 576 : 384;
    const int offsetChars = options.safeThermalLeftOffsetChars();
    if (offsetChars > 0) {
        const long long offsetDots = offsetChars * kDotsPerCharacter;
        const auto margin = rawEscPosDotCommand(76, offsetDots);
        // The width shrinks by the offset so lines still end on the paper: 2 characters are 24
        // dots, leaving 360 of 384. It never goes below 128.
        const auto width = rawEscPosDotCommand(87, std::max(paperDots - offsetDots, 128LL));
        bytes.insert(bytes.end(), margin.begin(), margin.end());
        bytes.insert(bytes.end(), width.begin(), width.end());
    }
    const std::vector<std::uint8_t> body = thermal_text::latin1Bytes(thermal_text::safeText(withCrLf(text)));
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.insert(bytes.end(), {13, 10});
    // Feeds four lines before the cut; without a cutter two more line ends move the text out.
    if (options.autoCut)
        bytes.insert(bytes.end(), {27, 100, 4, 29, 86, 66, 0});
    else
        bytes.insert(bytes.end(), {13, 10, 13, 10});
    return bytes;
}

} // namespace windows_print_detail
