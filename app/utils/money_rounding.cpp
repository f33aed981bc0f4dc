#include "utils/money_rounding.h"

#include "utils/decimal_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace money_rounding {

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return value;
    return std::round(value * 100.0) / 100.0;
}

double roundTwoDecimalsByText(double value)
{
    if (!std::isfinite(value))
        return value;
    // A value already in whole paise is its own rounding; writing and reading
    // text is the slow part of index rebuilds over many bills.
    if (std::fabs(value) < 1e12 && roundMoney(value) == value)
        return value;
    // Writing with two decimals rounds the exact binary value correctly but
    // breaks exact ties to even. An exact tie at the third decimal means 100 * value ends
    // in .5 exactly, which a binary real can hold only when 8 * value is an
    // odd whole number; only then is the result decided here.
    const double eight = value * 8.0;
    if (eight == std::trunc(eight) && std::fmod(std::fabs(eight), 2.0) == 1.0) {
        const double cents = std::trunc(std::fabs(value) * 100.0) + 1.0;
        // Division is correctly rounded, so this is the same real that reading
        // the written text back gives.
        return std::copysign(cents, value) / 100.0;
    }
    // Written and read back with a point whatever the process locale.
    const std::string text = decimal_text::fixed(value, 2);
    double rounded = value;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

} // namespace money_rounding
