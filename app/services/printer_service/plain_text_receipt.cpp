/*
 * Joins receipt lines into one string: the trimmed content, blanks in front for the alignment,
 * then the line feeds. Lengths are counted in UTF-16 units, so a letter such as é, two bytes in
 * UTF-8, fills one column.
 */
#include "services/printer_service/plain_text_receipt.h"

#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

std::string plainLineContent(const PrintLine& line)
{
    std::string content = text_utils::trimRight(line.content);
    if (line.type == "qrcode")
        return content.empty() ? "[QR]" : "[QR] " + content;
    return content;
}

std::string alignPlainLine(std::string_view text, int align, int width)
{
    const int length = static_cast<int>(utf16_text::unitLength(text));
    if (length >= width)
        return std::string(text);
    if (align == 2)
        return std::string(static_cast<std::size_t>(width - length), ' ') + std::string(text);
    // An odd remainder leaves the extra blank on the right: 5 characters in 32 columns get 27 / 2
    // = 13 blanks in front.
    if (align == 1)
        return std::string(static_cast<std::size_t>((width - length) / 2), ' ') + std::string(text);
    return std::string(text);
}

std::string printLinesToPlainText(const std::vector<PrintLine>& lines, std::optional<int> width)
{
    int chosen = 32;
    if (width) {
        chosen = *width;
    } else {
        for (const PrintLine& line : lines)
            chosen = std::max(chosen, static_cast<int>(utf16_text::unitLength(line.content)));
    }
    const int alignWidth = std::clamp(chosen, 32, 80);
    std::string text;
    for (const PrintLine& line : lines) {
        const std::string content = plainLineContent(line);
        if (!content.empty())
            text += alignPlainLine(content, line.align, alignWidth);
        // A linefeed of 0 still ends the line, and empty content leaves a blank line.
        text.append(static_cast<std::size_t>(std::max(line.linefeed, 1)), '\n');
    }
    return text;
}

} // namespace printer_detail
