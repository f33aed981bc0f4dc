/*
 * Trims white space and changes or compares ASCII case without consulting a locale. The trims all
 * rest on two views that step inward by the byte length of each white space character found, so a
 * multi-byte one is removed whole. The string versions copy the resulting view.
 */
#include "utils/text_utils.h"

namespace text_utils {

namespace {

// Length of the white space that starts at `at`, 0 when none.
std::size_t spaceAt(std::string_view text, std::size_t at)
{
    // `at` must be inside the text. The cast matters where char is signed: there the byte 0xC2
    // would be negative and match none of the values below.
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA0)
        return 2;
    if (c == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBB
        && static_cast<unsigned char>(text[at + 2]) == 0xBF)
        return 3;
    return 0;
}

// Length of the white space that ends just before `end`, 0 when none.
std::size_t spaceBefore(std::string_view text, std::size_t end)
{
    // `end` must be at least 1.
    const unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    // The byte before must match as well, since 0xA0 also ends other characters: "à" is C3 A0 and
    // has to stay.
    if (c == 0xA0 && end >= 2 && static_cast<unsigned char>(text[end - 2]) == 0xC2)
        return 2;
    if (c == 0xBF && end >= 3 && static_cast<unsigned char>(text[end - 2]) == 0xBB
        && static_cast<unsigned char>(text[end - 3]) == 0xEF)
        return 3;
    return 0;
}

} // namespace

std::string trim(std::string_view text)
{
    return std::string(trimmedView(text));
}

bool isBlank(std::string_view text)
{
    return trimmedView(text).empty();
}

std::string_view trimmedView(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = spaceAt(text, begin);
        if (n == 0)
            break;
        begin += n;
    }
    // For the bytes 20 C2 A0 61 20, `begin` moves to 1 and then 3, and the right trim leaves "a".
    // For blank text `begin` reaches the size, where substr still gives a valid empty view.
    return trimmedRightView(text.substr(begin));
}

std::string trimRight(std::string_view text)
{
    return std::string(trimmedRightView(text));
}

std::string_view trimmedRightView(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t n = spaceBefore(text, end);
        if (n == 0)
            break;
        end -= n;
    }
    return text.substr(0, end);
}

std::string toLowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // Equal lengths also keep `b[i]` in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string toUpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

} // namespace text_utils
