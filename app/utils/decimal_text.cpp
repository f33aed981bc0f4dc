#include "utils/decimal_text.h"

#include <charconv>

namespace decimal_text {

std::string fixed(double value, int decimals)
{
    // Room for the 309 digits of the largest double, its sign, point and
    // decimals; to_chars never looks at the locale.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        return {};
    return std::string(text, written.ptr);
}

} // namespace decimal_text
