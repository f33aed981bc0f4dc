/*
 * Works out where the host's window goes and turns UTF-16 text into UTF-8. The window functions
 * pass rectangles by value: a logical rectangle is scaled, then fitted to the available area, and
 * a separate step takes the frame margins off a rectangle. Nothing here keeps state, so calls may
 * come in any order.
 */
#include "host_platform.h"

#include <algorithm>

namespace pelmar_host {

namespace {

constexpr int kLogicalX = 10;
constexpr int kLogicalY = 10;
constexpr int kLogicalWidth = 1280;
constexpr int kLogicalHeight = 720;

int scaled(int value, double scale)
{
    // A cast cuts toward zero, as the window's creation does.
    return static_cast<int>(value * scale);
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

WindowRect preferredWindowRect(double scale)
{
    // Position and size both scale: at 1.25 the rectangle is 12, 12, 1600, 900, the 12.5 being cut
    // to 12.
    return {scaled(kLogicalX, scale), scaled(kLogicalY, scale), scaled(kLogicalWidth, scale),
            scaled(kLogicalHeight, scale)};
}

WindowRect initialWindowRect(double scale, const WindowRect& available)
{
    const WindowRect preferred = preferredWindowRect(scale);
    // An empty available area gives nothing to fit into, so the preferred rectangle stands.
    if (available.width <= 0 || available.height <= 0)
        return preferred;
    const int right = available.x + available.width;
    const int bottom = available.y + available.height;
    if (preferred.x >= available.x && preferred.y >= available.y && preferred.x + preferred.width <= right
        && preferred.y + preferred.height <= bottom)
        return preferred;
    WindowRect fitted;
    // Shrinking before placing keeps each clamp's lower bound at or below its upper one, which
    // std::clamp requires. With 1366 by 728 available at 0, 0 and scale 1, the size stays 1280 by
    // 720 and y moves from 10 to 8.
    fitted.width = std::min(preferred.width, available.width);
    fitted.height = std::min(preferred.height, available.height);
    fitted.x = std::clamp(preferred.x, available.x, right - fitted.width);
    fitted.y = std::clamp(preferred.y, available.y, bottom - fitted.height);
    return fitted;
}

WindowRect clientRectInside(const WindowRect& frame, const FrameMargins& margins)
{
    // Margins larger than the frame still leave a client area of one pixel.
    return {frame.x + margins.left, frame.y + margins.top,
            std::max(1, frame.width - margins.left - margins.right),
            std::max(1, frame.height - margins.top - margins.bottom)};
}

// One unpaired surrogate discards the whole text, so the result is then empty, just as for null.
std::string utf8FromUtf16(const char16_t* text)
{
    if (!text)
        return {};
    std::string out;
    for (const char16_t* unit = text; *unit; ++unit) {
        if (isHighSurrogate(*unit)) {
            // Reading one unit ahead stays in bounds, since the terminating zero is no low
            // surrogate.
            if (!isLowSurrogate(unit[1]))
                return {};
            // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
            const char32_t code = 0x10000 + ((char32_t(*unit) - 0xD800) << 10) + (char32_t(unit[1]) - 0xDC00);
            appendUtf8(out, code);
            ++unit;
        } else if (isLowSurrogate(*unit)) {
            return {};
        } else {
            appendUtf8(out, *unit);
        }
    }
    return out;
}

} // namespace pelmar_host
