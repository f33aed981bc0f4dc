#pragma once

#include <string>
#include <string_view>

namespace text_utils {

// Trims white space at both ends: ASCII white space and the UTF-8 no-break
// space and byte-order mark, which pasted and imported texts often carry.
std::string trim(std::string_view text);

// Trims the same white space at the end only.
std::string trimRight(std::string_view text);

// The same two trims as views into the given text, for loops over many
// records that must not allocate per record.
std::string_view trimmedView(std::string_view text);
std::string_view trimmedRightView(std::string_view text);

// Whether the text is empty or white space only, by the same white space.
bool isBlank(std::string_view text);

// ASCII lower case; other bytes are kept.
std::string toLowerAscii(std::string_view text);

// Whether the texts are equal when A to Z are taken as a to z; other bytes
// must match exactly. Nothing is copied.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// ASCII upper case; other bytes are kept.
std::string toUpperAscii(std::string_view text);

} // namespace text_utils
