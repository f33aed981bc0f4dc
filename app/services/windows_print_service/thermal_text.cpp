/*
 * Prepares text for a printer that takes one byte per character. safeText decodes UTF-8 to UTF-16,
 * replaces what does not fit and encodes UTF-8 again; latin1Bytes then narrows each unit to a
 * byte.
 */
#include "services/windows_print_service/thermal_text.h"

#include "utils/utf16_text.h"

namespace thermal_text {

std::string safeText(std::string_view text)
{
    const std::u16string units = utf16_text::fromUtf8(text);
    std::u16string safe;
    safe.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        switch (unit) {
        case 0x20B9:
            safe += u"Rs";
            continue;
        case 0x2013:
        case 0x2014:
            safe += u'-';
            continue;
        case 0x201C:
        case 0x201D:
            safe += u'"';
            continue;
        case 0x2018:
        case 0x2019:
            safe += u'\'';
            continue;
        default:
            break;
        }
        // A surrogate pair is two units but one character: skipping its second half leaves one "?"
        // for an emoji instead of two. An unpaired half also becomes one "?".
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF)
            ++i;
        safe += unit < 256 ? unit : u'?';
    }
    return utf16_text::toUtf8(safe);
}

std::vector<std::uint8_t> latin1Bytes(std::string_view safeText)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(safeText.size());
    // After safeText the "?" branch is not reached; it covers callers that skip that step.
    for (const char16_t unit : utf16_text::fromUtf8(safeText))
        bytes.push_back(unit < 256 ? static_cast<std::uint8_t>(unit) : static_cast<std::uint8_t>('?'));
    return bytes;
}

} // namespace thermal_text
