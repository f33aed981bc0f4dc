#include "utils/money_rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    // glibc's "%.2f" rounds the exact binary value correctly but breaks exact
    // ties to even. An exact tie at the third decimal means 100 * value ends
    // in .5 exactly, which a binary real can hold only when 8 * value is an
    // odd whole number; only then is the result decided here.
    const double eight = value * 8.0;
    if (eight == std::trunc(eight) && std::fmod(std::fabs(eight), 2.0) == 1.0) {
        const double cents = std::trunc(std::fabs(value) * 100.0) + 1.0;
        // Division is correctly rounded, so this is the same real that reading
        // the written text back gives.
        return std::copysign(cents, value) / 100.0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::strtod(text, nullptr);
}

} // namespace money_rounding
