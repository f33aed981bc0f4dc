/*
 * Turns the raw numbers of a print profile into values inside fixed ranges. Each getter computes
 * its answer on every call and leaves the stored field as it was.
 */
#include "services/windows_print_service/windows_print_options.h"

#include <algorithm>
#include <cmath>

namespace {

int clampMargin(int margin)
{
    return std::clamp(margin, 0, 80);
}

} // namespace

double WindowsPrintOptions::safeFontSize() const
{
    // A NaN font size would reach the text script as "NaN".
    if (std::isnan(fontSize))
        return 9.0;
    // Infinities are clamped to 5 or 16 here; NaN is handled first because std::clamp would pass
    // it through.
    return std::clamp(fontSize, 5.0, 16.0);
}

std::string WindowsPrintOptions::safePaperSize() const
{
    // Only the exact text "80mm" selects the wide paper; "80 mm" or an empty value gives "58mm".
    return paperSize == "80mm" ? "80mm" : "58mm";
}

int WindowsPrintOptions::safeMarginLeft() const
{
    return clampMargin(marginLeft);
}

int WindowsPrintOptions::safeMarginRight() const
{
    return clampMargin(marginRight);
}

int WindowsPrintOptions::safeMarginTop() const
{
    return clampMargin(marginTop);
}

int WindowsPrintOptions::safeMarginBottom() const
{
    return clampMargin(marginBottom);
}

int WindowsPrintOptions::safeLogoWidth() const
{
    return std::clamp(logoWidth, 40, 420);
}

int WindowsPrintOptions::safeThermalLeftOffsetChars() const
{
    return std::clamp(thermalLeftOffsetChars, 0, 12);
}
