/*
 * Converts between UTF-8 and UTF-16, and upper-cases, measures and cuts text by UTF-16 units. The
 * functions that take UTF-8 for this decode it first and encode again where they return text.
 * Damaged input does not stop a conversion: what cannot be read becomes U+FFFD and reading goes
 * on.
 */
#include "utils/utf16_text.h"

namespace utf16_text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c)
{
    // Beyond U+FFFF the value is split over two units. U+1F600 less 0x10000 is 0xF600: its upper
    // bits 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    // One reservation is enough, as no sequence yields more units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // refused before it is read.
        bool valid = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // A value must use its shortest form: C0 80 decodes to 0, which is below 0x80, and is
        // refused.
        const bool overlong = (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        // Only the lead byte is skipped, so a good character after a broken one survives: E2 41
        // gives U+FFFD and then "A".
        if (!valid || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of `i` passes over the second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string toUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& unit : out) {
        // Covers ASCII and the Latin-1 letters whose capital lies 32 below, as 0xE9 to 0xC9. 0xF7
        // is the division sign and would turn into the multiplication sign. The number of units
        // stays the same.
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - 32);
        else if ((unit >= 0xE0 && unit <= 0xFE && unit != 0xF7))
            unit = static_cast<char16_t>(unit - 32);
    }
    return out;
}

std::string toUpperUtf8(std::string_view text)
{
    return toUtf8(toUpper(fromUtf8(text)));
}

bool isWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == 0xA0 || unit == 0x1680
           || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F
           || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

std::string leftUnits(std::string_view text, std::size_t count)
{
    const std::u16string units = fromUtf8(text);
    // Text that fits is returned byte for byte, so damaged bytes in it are kept; only a cut text
    // passes through both conversions.
    if (units.size() <= count)
        return std::string(text);
    return toUtf8(std::u16string_view(units).substr(0, count));
}

std::size_t unitLength(std::string_view text)
{
    // Units are neither bytes nor characters: "é" counts 1 for its two bytes, U+1F600 counts 2 for
    // its four.
    return fromUtf8(text).size();
}

} // namespace utf16_text
