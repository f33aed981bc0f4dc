#pragma once

#include <string>
#include <string_view>

// Receipts count the length of a text in UTF-16 code units, as the printer
// settings and the designer do, so texts are cut and padded in that form.
namespace utf16_text {

// Invalid UTF-8 bytes become U+FFFD.
std::u16string fromUtf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

// Upper case for ASCII and the Latin-1 letters; other characters are kept.
std::u16string toUpper(std::u16string_view text);
std::string toUpperUtf8(std::string_view text);

// Blank, tab, line breaks and the other C0 white space, and the Unicode
// spaces that pasted texts carry (no-break space, line separator...).
bool isWhiteSpace(char16_t unit);

// The first `count` code units (all when shorter).
std::string leftUnits(std::string_view text, std::size_t count);
std::size_t unitLength(std::string_view text);

} // namespace utf16_text
