#pragma once

#include <string>

// What a Windows print call needs of a print profile. Readers use the safe
// getters only: the raw numbers may come from anywhere.
struct WindowsPrintOptions
{
    double fontSize = 9.0;
    std::string paperSize = "58mm";
    int marginLeft = 12;
    int marginRight = 12;
    int marginTop = 12;
    int marginBottom = 12;
    bool logoEnabled = false;
    std::string logoPath;
    int logoWidth = 160;
    bool autoCut = false;
    int thermalLeftOffsetChars = 0;

    // The options of a line list printed without a profile.
    static WindowsPrintOptions defaults() { return {}; }

    double safeFontSize() const;
    std::string safePaperSize() const;
    int safeMarginLeft() const;
    int safeMarginRight() const;
    int safeMarginTop() const;
    int safeMarginBottom() const;
    int safeLogoWidth() const;
    int safeThermalLeftOffsetChars() const;

    bool operator==(const WindowsPrintOptions&) const = default;
};
