/*
 * Turns print lines into the ESC/POS byte stream of a thermal printer.
 * buildWindowsThermalReceiptBytes puts the reset, left offset and logo first, then each text or QR
 * line, then the feed and cut; the smaller functions each return the bytes of one step. Pictures
 * need a decoder installed through setDecoder beforehand, kept in a slot shared under a mutex. A
 * failing logo is logged and left out so the receipt still prints, while a QR text that is too
 * long throws to the caller.
 */
#include "services/printer_service/escpos_bytes.h"

#include "services/printer_service/active_print_profile.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/raw_text_bytes.h"
#include "services/windows_print_service/thermal_text.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace thermal_image {

namespace {

std::mutex& decoderMutex()
{
    static std::mutex mutex;
    return mutex;
}

Decoder& decoderSlot()
{
    static Decoder slot;
    return slot;
}

} // namespace

void setDecoder(Decoder decoder)
{
    std::lock_guard lock(decoderMutex());
    decoderSlot() = std::move(decoder);
}

// Returns a copy taken under the lock, so a slow decode runs without holding it and does not block
// setDecoder.
Decoder decoder()
{
    std::lock_guard lock(decoderMutex());
    return decoderSlot();
}

} // namespace thermal_image

namespace printer_detail {

namespace {

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Two-byte numbers go out low byte first: 300 becomes 44 here and 1 from highByte. Bits above the
// sixteenth are lost, so callers must limit the value.
std::uint8_t lowByte(long long value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t highByte(long long value)
{
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int atLeastOnce(int feeds)
{
    return std::max(feeds, 1);
}

} // namespace

std::string thermalSafeText(std::string_view text)
{
    return thermal_text::safeText(text);
}

std::string fitReceiptRawText(std::string_view text, int width)
{
    // Catches zero and negative widths before the cast below would make a negative one huge.
    if (width < 1)
        return {};
    std::u16string units;
    for (const char16_t unit : utf16_text::fromUtf8(text)) {
        if (unit == u'\t')
            units += u"  ";
        else
            units += unit;
    }
    // Trailing white space goes before the cut, so it never counts towards the width, which is
    // measured in UTF-16 units with a tab as two.
    std::size_t end = units.size();
    while (end > 0 && utf16_text::isWhiteSpace(units[end - 1]))
        --end;
    units.resize(std::min<std::size_t>(end, static_cast<std::size_t>(width)));
    return utf16_text::toUtf8(units);
}

// The width and height flags ask for at least double size, and the zoom can raise both. Zoom 1
// with width 1 and height 0 gives {2, 1}; zoom 3 gives {3, 3} whatever the flags.
std::pair<int, int> thermalTextScale(const PrintLine& line)
{
    const int zoom = std::clamp(line.fontZoom, 1, 8);
    return {std::max(zoom, line.width >= 1 ? 2 : 1), std::max(zoom, line.height >= 1 ? 2 : 1)};
}

Bytes escPosAlign(int align)
{
    // Any value other than 1 (centre) or 2 (right) falls back to left.
    return {27, 97, static_cast<std::uint8_t>(align == 1 || align == 2 ? align : 0)};
}

Bytes escPosBold(bool on)
{
    return {27, 69, static_cast<std::uint8_t>(on ? 1 : 0)};
}

Bytes escPosUnderline(bool on)
{
    return {27, 45, static_cast<std::uint8_t>(on ? 1 : 0)};
}

Bytes escPosTextSize(int width, int height)
{
    const int w = std::clamp(width, 1, 8);
    const int h = std::clamp(height, 1, 8);
    // Both factors share one byte, the width in the upper half: 2 by 2 gives 17 and 8 by 8 gives
    // 119.
    return {29, 33, static_cast<std::uint8_t>(16 * (w - 1) + (h - 1))};
}

Bytes escPosFeed(int lines)
{
    if (lines < 1)
        return {};
    // The count is a single byte, so more than 255 lines would wrap round to a small number.
    return {27, 100, static_cast<std::uint8_t>(std::min(lines, 255))};
}

Bytes escPosEmptyLines(int count)
{
    if (count < 1)
        return {};
    return Bytes(static_cast<std::size_t>(count), 10);
}

Bytes escPosDotCommand(std::uint8_t command, long long dots)
{
    return windows_print_detail::rawEscPosDotCommand(command, dots);
}

// Moves the print area right by some characters and narrows it to match. With 576 dots, 48
// characters and offset 2, a character is 12 dots, so the margin is 24 and the remaining width
// 552.
Bytes escPosThermalLeftOffset(int lineWidth, int offsetChars, int paperDots)
{
    const int offset = std::clamp(offsetChars, 0, 12);
    if (offset == 0)
        return {};
    const long long dotsPerChar = std::llround(static_cast<double>(paperDots) / std::max(lineWidth, 24));
    // The margin is capped so that, on paper wider than 128 dots, at least 128 dots stay
    // printable.
    const long long offsetDots =
        std::min<long long>(offset * std::max<long long>(dotsPerChar, 8), std::max(paperDots - 128, 0));
    Bytes bytes = escPosDotCommand(76, offsetDots);
    append(bytes, escPosDotCommand(87, std::max<long long>(paperDots - offsetDots, 128)));
    return bytes;
}

Bytes escPosTextLine(std::string_view text, const PrintLine& line, int lineWidth)
{
    const std::string fitted = fitReceiptRawText(thermalSafeText(text), lineWidth);
    const auto [w, h] = thermalTextScale(line);
    Bytes bytes = escPosAlign(line.align);
    append(bytes, escPosBold(line.weight >= 1));
    append(bytes, escPosUnderline(false));
    append(bytes, escPosTextSize(w, h));
    append(bytes, thermal_text::latin1Bytes(fitted));
    // With linefeed 0 no line break is sent.
    if (line.linefeed >= 1)
        bytes.insert(bytes.end(), static_cast<std::size_t>(line.linefeed), 10);
    // Puts size, bold and underline back to normal so they don't leak into what follows. The
    // alignment stays, which is why text, QR codes and pictures each set their own.
    append(bytes, {29, 33, 0});
    append(bytes, escPosBold(false));
    append(bytes, escPosUnderline(false));
    return bytes;
}

Bytes escPosQrCode(std::string_view text, int align, int moduleSize)
{
    const Bytes data = thermal_text::latin1Bytes(thermalSafeText(text));
    // The store command's length field is 16 bits; no QR symbol holds this
    // much anyway, and a cut payload would encode the wrong text.
    if (data.size() + 3 > 65535)
        throw std::length_error("QR text is too long for the printer.");
    // The length counts the three bytes 49, 80, 48 as well as the text. A text of 300 bytes stores
    // 303, sent as 47 and 1.
    const std::size_t stored = data.size() + 3;
    Bytes bytes = escPosAlign(align);
    // Model, module size and error correction are set before the data is stored, and the last
    // command prints what was stored.
    append(bytes, {29, 40, 107, 4, 0, 49, 65, 50, 0});
    append(bytes, {29, 40, 107, 3, 0, 49, 67, static_cast<std::uint8_t>(std::clamp(moduleSize, 1, 8))});
    append(bytes, {29, 40, 107, 3, 0, 49, 69, 49});
    append(bytes, {29, 40, 107, lowByte(static_cast<long long>(stored)), highByte(static_cast<long long>(stored)), 49,
                   80, 48});
    append(bytes, data);
    append(bytes, {29, 40, 107, 3, 0, 49, 81, 48});
    return bytes;
}

// Packs RGBA pixels, four bytes each and row by row, into one bit per dot where a set bit prints
// black. Throws when the buffer is smaller than the size claims, before any pixel is read.
Bytes escPosRasterImageBytes(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    if (width < 0 || height < 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("Picture pixels do not match its size.");
    if (height > 65535)
        throw std::length_error("Picture is too tall for the printer.");
    // Rounds up to whole bytes: 100 dots take 13 bytes, and the 4 spare bits stay white.
    const int rowBytes = (width + 7) / 8;
    Bytes bytes = {29, 118, 48, 0, lowByte(rowBytes), highByte(rowBytes), lowByte(height), highByte(height)};
    bytes.reserve(bytes.size() + static_cast<std::size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        for (int byteIndex = 0; byteIndex < rowBytes; ++byteIndex) {
            std::uint8_t packed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byteIndex * 8 + bit;
                if (x >= width)
                    continue;
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                const int alpha = rgba[at + 3];
                if (alpha <= 20)
                    continue;
                // Blends the colour over white paper, so faint pixels turn light. Black at alpha
                // 128 becomes 127 and prints; at alpha 60 it becomes 195 and stays white.
                const auto onWhite = [alpha](int c) { return (c * alpha + 255 * (255 - alpha)) / 255; };
                const int luminance =
                    (299 * onWhite(rgba[at]) + 587 * onWhite(rgba[at + 1]) + 114 * onWhite(rgba[at + 2])) / 1000;
                if (luminance < 190)
                    packed |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            bytes.push_back(packed);
        }
    }
    return bytes;
}

std::optional<ThermalImage> decodeThermalImage(const std::vector<std::uint8_t>& fileBytes, int maxWidth)
{
    const int limit = std::max(maxWidth, 8);
    try {
        const thermal_image::Decoder decode = thermal_image::decoder();
        // A missing decoder takes the same path as an unreadable picture: logged, then answered
        // with nullopt.
        if (!decode)
            throw std::runtime_error("no picture decoder is installed");
        std::optional<ThermalImage> image = decode(fileBytes, limit);
        if (!image)
            throw std::runtime_error("the picture could not be read");
        return image;
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Thermal image decode failed: ") + error.what());
    }
    return std::nullopt;
}

Bytes escPosRasterImageFromEncoded(const std::vector<std::uint8_t>& fileBytes, int align, int feedLines,
                                   int maxWidth)
{
    const std::optional<ThermalImage> image = decodeThermalImage(fileBytes, maxWidth);
    // Checks the decoder's result first, because escPosRasterImageBytes throws on a short buffer;
    // here a bad picture just gives no bytes.
    if (!image || image->width <= 0 || image->height <= 0
        || image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4)
        return {};
    Bytes bytes = escPosAlign(align);
    append(bytes, escPosRasterImageBytes(image->rgba, image->width, image->height));
    append(bytes, escPosEmptyLines(feedLines));
    return bytes;
}

Bytes windowsThermalLogoBytes(int paperDots, const BillingPrintProfile* profile)
{
    if (!profile || !profile->hasLogo())
        return {};
    try {
        const std::filesystem::path path = std::filesystem::u8path(text_utils::trim(profile->logoPath));
        // A path that is not an existing regular file is skipped without a log entry, unlike a
        // file that fails to open.
        if (!std::filesystem::is_regular_file(path))
            return {};
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw std::runtime_error("the logo file could not be opened");
        const std::vector<std::uint8_t> fileBytes((std::istreambuf_iterator<char>(file)),
                                                  std::istreambuf_iterator<char>());
        // The setting is held to 40 to 420 dots, then to the paper less 16: a logo width of 500 on
        // 384-dot paper becomes 420, then 368.
        const int target = std::min(std::clamp(profile->logoWidth, 40, 420), paperDots - 16);
        return escPosRasterImageFromEncoded(fileBytes, 1, 1, target);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows thermal logo skipped: ") + error.what());
    }
    return {};
}

Bytes buildWindowsThermalReceiptBytes(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile)
{
    const int paperDots = thermalPaperDotWidth(profile);
    const int lineWidth = plainTextLineWidth(profile).value_or(billingLineWidth(profile));
    // The reset must come first, since it would undo the left offset sent after it.
    Bytes bytes = {27, 64};
    append(bytes, escPosThermalLeftOffset(lineWidth, profile ? profile->thermalLeftOffsetChars : 0, paperDots));
    append(bytes, windowsThermalLogoBytes(paperDots, profile));
    for (const PrintLine& line : lines) {
        // Lines of a type other than "qrcode" and "text" add no bytes.
        if (line.type == "qrcode") {
            const std::string text = thermalSafeText(line.content);
            if (!text.empty())
                append(bytes, escPosQrCode(text, line.align, line.size));
            // A QR line feeds at least once, even when its text is empty and no code is printed.
            append(bytes, escPosEmptyLines(atLeastOnce(line.linefeed)));
        } else if (line.type == "text") {
            const std::string text = thermalSafeText(text_utils::trimRight(line.content));
            if (!text.empty())
                append(bytes, escPosTextLine(text, line, lineWidth));
            else
                append(bytes, escPosEmptyLines(line.linefeed));
        }
    }
    // Without a profile the paper is cut, matching the profile's default. The feed comes first so
    // the last lines clear the cutter.
    if (!profile || profile->thermalAutoCut) {
        append(bytes, escPosFeed(4));
        append(bytes, {29, 86, 66, 0});
    } else {
        append(bytes, escPosFeed(3));
    }
    return bytes;
}

} // namespace printer_detail
