/*
 * Composes PrintLine lists with explicit alignment, weight, size and feed. Token and summary
 * layouts push some lines directly and pass those made of a head and a tail through tokenLines,
 * which splits them when they exceed the caller's width. Audit copies take another path:
 * buildAuditContentLines yields plain texts, wrapAuditLine breaks them to the audit width, and
 * applySideWatermark pads and frames each piece before it becomes a line. The functions share
 * constants but no changing state, so they can be called in any order.
 */
#include "services/printer_service/token_receipt_lines.h"

#include "models/token_entry.h"
#include "models/billing_date_time.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <cmath>
#include <cstdio>

namespace printer_detail {

namespace {

// `doubling` sets width and height together, while `zoom` reaches the font zoom alone. An enlarged
// line passes both, as storeLabelLine does with 2 and 3.
PrintLine tokenLine(std::string content, int align, int linefeed = 1, int weight = 0, int doubling = 0, int zoom = 1)
{
    PrintLine line;
    line.content = std::move(content);
    line.align = align;
    line.weight = weight;
    line.width = doubling;
    line.height = doubling;
    line.fontZoom = zoom;
    line.linefeed = linefeed;
    return line;
}

// A token line in one piece when it fits the paper; otherwise its head
// word-wrapped and its tail on a line of its own, so the printer cuts off
// neither the figures at its end nor anything else.
std::vector<PrintLine> tokenLines(std::string_view head, std::string_view joiner, std::string_view tail, int align,
                                  int width, int weight = 0)
{
    std::string whole = std::string(head) + std::string(joiner) + std::string(tail);
    // The length is counted in UTF-16 units, not bytes, so an accented letter does not count
    // twice. "MASALA DOSA", " " and "x 12" make 16 units: one line at width 16, but at 15 the head
    // and the tail part and the joiner is dropped.
    if (static_cast<int>(utf16_text::unitLength(whole)) <= width)
        return {tokenLine(std::move(whole), align, 1, weight)};
    std::vector<PrintLine> lines;
    for (const std::string& line : compactProfileLines(head, width))
        lines.push_back(tokenLine(fitReceiptText(line, width), align, 1, weight));
    // The tail goes out as given, neither wrapped nor fitted, so callers must keep it shorter than
    // the paper.
    lines.push_back(tokenLine(std::string(tail), align, 1, weight));
    return lines;
}

PrintLine storeLabelLine(std::string_view storeLabel)
{
    return tokenLine(std::string(storeLabel), 1, 1, 2, 2, 3);
}

std::string twoDigits(int value)
{
    char buffer[8];
    // Pads 5 to "05". snprintf is bound by the buffer size, so an unexpectedly long number would
    // be cut rather than written past the end.
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string dashedDate(const BillingDateTime& time)
{
    return twoDigits(time.day()) + "-" + twoDigits(time.month()) + "-" + std::to_string(time.year());
}

std::optional<std::string> qrText(const std::optional<std::string>& qrData)
{
    if (!qrData)
        return std::nullopt;
    // The trimmed text is also what the code will hold, so blanks around the data do not change
    // the printed QR.
    std::string trimmed = text_utils::trim(*qrData);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

// The token id line and the QR under it; the id line feeds only when a QR
// text was handed over, even a blank one.
void appendTokenIdAndQr(std::vector<PrintLine>& lines, std::string idText, const std::optional<std::string>& qrData,
                        int qrModuleSize)
{
    lines.push_back(tokenLine(std::move(idText), 1, qrData ? 1 : 0));
    if (const std::optional<std::string> qr = qrText(qrData)) {
        PrintLine code = tokenLine(*qr, 1, 0);
        // The type marks the content as data for a QR code instead of text to print, and the size
        // then counts dots per module.
        code.type = "qrcode";
        code.size = qrModuleSize;
        lines.push_back(std::move(code));
    }
}

// Canceled items keep their line and price and are told apart by the prefix. The printed total is
// taken from the entry's activeTotal(), not summed from these lines.
std::string auditItemText(const TokenItem& item)
{
    return std::string(item.canceled ? "CANCELED - " : "") + item.liquor + " x" + std::to_string(item.quantity) +
           "  Rs " + twoDecimalMoney(item.price);
}

// The parentheses matter: with braces the two values would be read as two characters. The length
// equals the audit width, so wrapAuditLine leaves the rule in one piece; a longer one would be cut
// in two.
const std::string kAuditRule(28, '-');
const std::string kTokenRule(29, '-');

} // namespace

std::string wholeAmount(double value)
{
    const double rounded = std::round(value);
    // 12.5 gives "13" and -12.5 gives "-13". The value must lie within the range of long long,
    // since the cast is undefined beyond it.
    return std::to_string(static_cast<long long>(rounded == 0 ? 0 : rounded));
}

std::vector<PrintLine> singleTokenLines(std::string_view storeLabel, std::string_view itemName, int quantity,
                                        const BillingDateTime& time, std::string_view tokenId, double amount,
                                        const std::optional<std::string>& qrData, int qrModuleSize, int width)
{
    std::vector<PrintLine> lines;
    lines.push_back(storeLabelLine(storeLabel));
    // The full stop and the twelve blanks count towards the width. When the line is too long, the
    // time moves to the next line and the blanks are dropped.
    appendPrintLines(
        lines, tokenLines(formatReceiptDate(time) + ".", std::string(12, ' '), formatReceiptTime(time), 0, width));
    // The quantity is the tail, so a long name wraps while "x 3" stays whole.
    appendPrintLines(lines,
                     tokenLines(utf16_text::toUpperUtf8(itemName), " ", "x " + std::to_string(quantity), 1, width));
    // The amount is printed as passed in; it is not multiplied by the quantity.
    lines.push_back(tokenLine(wholeAmount(amount), 1));
    appendTokenIdAndQr(lines, "*" + std::string(tokenId) + "*", qrData, qrModuleSize);
    return lines;
}

std::vector<PrintLine> multiItemTokenLines(std::string_view storeLabel, const std::vector<TokenItem>& items,
                                           const BillingDateTime& time, std::string_view tokenId,
                                           const std::optional<std::string>& qrData, int qrModuleSize,
                                           int width)
{
    std::vector<PrintLine> lines;
    lines.push_back(storeLabelLine(storeLabel));
    appendPrintLines(lines,
                     tokenLines("Date: " + dashedDate(time), "   ", "Time: " + formatReceiptTime(time), 0, width));
    lines.push_back(tokenLine("* ITEMS *", 1));
    double total = 0;
    for (const TokenItem& item : items) {
        // The price counts as the amount of the whole line, whatever its quantity. The sum is
        // rounded once at the end, so two items of 10.4 print as 10 and 10 with a total of 21.
        total += item.price;
        appendPrintLines(lines, tokenLines(item.liquor, " ",
                                           "x" + std::to_string(item.quantity) + "    " + wholeAmount(item.price), 0,
                                           width));
    }
    lines.push_back(tokenLine(kTokenRule, 1));
    lines.push_back(tokenLine("Total: " + wholeAmount(total), 2));
    appendTokenIdAndQr(lines, "Token ID: " + std::string(tokenId), qrData, qrModuleSize);
    return lines;
}

PrintLine statusBadgeLine(std::string_view word)
{
    // Spacing works on UTF-16 units because a blank put between UTF-8 bytes would break up any
    // letter longer than one byte.
    const std::u16string upper = utf16_text::toUpper(utf16_text::fromUtf8(word));
    std::u16string spaced;
    // The blank goes before each unit except the first, so none trails: five letters become nine
    // units, and an empty word gives an empty line.
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (i > 0)
            spaced += u' ';
        spaced += upper[i];
    }
    return tokenLine(utf16_text::toUtf8(spaced), 1, 1, 1, 1, 2);
}

// Gathers words greedily into `current` and writes it out when the next word does not fit. Runs of
// blanks between words shrink to one. `width` must be at least 1, because with 0 the cutting loop
// below would not end.
std::vector<std::string> wrapAuditLine(std::string_view text, int width)
{
    const std::u16string source = utf16_text::fromUtf8(text_utils::trimRight(text));
    // An empty text still yields one empty line, so a spacing line keeps its place and gets its
    // watermark letters.
    if (source.empty())
        return {std::string()};
    const std::size_t limit = static_cast<std::size_t>(width);
    std::vector<std::string> lines;
    std::u16string current;
    std::size_t at = 0;
    while (at < source.size()) {
        while (at < source.size() && utf16_text::isWhiteSpace(source[at]))
            ++at;
        if (at >= source.size())
            break;
        std::size_t end = at;
        while (end < source.size() && !utf16_text::isWhiteSpace(source[end]))
            ++end;
        std::u16string word = source.substr(at, end - at);
        at = end;
        if (word.size() > limit) {
            // On a fresh line every piece stands alone; after other words the
            // last short piece stays open for the words that follow.
            const bool fresh = current.empty();
            if (!fresh)
                lines.push_back(utf16_text::toUtf8(current));
            current.clear();
            // Using >= takes a last piece of exactly the limit too, leaving nothing over. At limit
            // 5, "ab 1234567 cd" gives "ab", "12345", "67 cd", while "1234567 cd" gives "12345",
            // "67", "cd".
            while (word.size() >= limit) {
                lines.push_back(utf16_text::toUtf8(word.substr(0, limit)));
                word.erase(0, limit);
            }
            if (fresh && !word.empty())
                lines.push_back(utf16_text::toUtf8(word));
            else
                current = word;
            continue;
        }
        // The 1 in the length test below counts the joining blank: at 28, words of 13 and 14 units
        // share a line, but two of 14 do not.
        if (current.empty())
            current = word;
        else if (current.size() + 1 + word.size() <= limit)
            current += u' ' + word;
        else {
            lines.push_back(utf16_text::toUtf8(current));
            current = word;
        }
    }
    // The last line is still open when the text runs out, so it has to be written here.
    if (!current.empty())
        lines.push_back(utf16_text::toUtf8(current));
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// A framed line is 32 units wide: 28 of body plus a letter and a blank on each side. Without a
// watermark word the padded body is returned alone. `index` must not be negative.
std::string applySideWatermark(std::string_view text, std::string_view word, int index)
{
    std::u16string body = utf16_text::fromUtf8(text);
    const std::size_t width = static_cast<std::size_t>(kAuditLineWidth);
    // The cut must come before the padding: the lengths are unsigned, so a longer body would make
    // the difference below wrap round to a huge count.
    if (body.size() > width)
        body.resize(width);
    body.append(width - body.size(), u' ');
    const std::u16string mark = utf16_text::toUpper(utf16_text::fromUtf8(text_utils::trim(word)));
    // This return also keeps the remainder below from dividing by zero.
    if (mark.empty())
        return utf16_text::toUtf8(body);
    const char16_t letter = mark[static_cast<std::size_t>(index) % mark.size()];
    std::u16string framed;
    framed += letter;
    framed += u' ';
    framed += body;
    framed += u' ';
    framed += letter;
    return utf16_text::toUtf8(framed);
}

std::vector<std::string> buildAuditContentLines(const TokenEntry& entry, std::string_view title,
                                                const BillingDateTime& printedAt)
{
    std::vector<std::string> texts;
    texts.push_back(utf16_text::toUpperUtf8(title));
    // The date and time at the top are those of printing; the "Saved" line further down carries
    // the entry's own time.
    texts.push_back("Date: " + formatReceiptDate(printedAt));
    texts.push_back("Time: " + formatReceiptTime(printedAt));
    texts.push_back(kAuditRule);
    texts.push_back("TOKEN ID: " + entry.tokenId);
    texts.push_back("Saved: " + formatReceiptDate(entry.time) + " " + formatReceiptTime(entry.time));
    texts.push_back("Mode: " + entry.mode);
    for (const TokenItem& item : entry.items)
        texts.push_back(auditItemText(item));
    // Each later addition gets its own rule, code and time, which keeps its items apart from those
    // first saved.
    for (const TokenModification& modification : entry.modifications) {
        texts.push_back(kAuditRule);
        texts.push_back("ADDED AFTER SAVE");
        texts.push_back("MT CODE: " + modification.mtCode);
        texts.push_back("Saved: " + formatReceiptDate(modification.time) + " " + formatReceiptTime(modification.time));
        for (const TokenItem& item : modification.items)
            texts.push_back(auditItemText(item));
    }
    texts.push_back(kAuditRule);
    texts.push_back("TOTAL: Rs " + twoDecimalMoney(entry.activeTotal()));
    return texts;
}

std::vector<PrintLine> auditTokenLines(std::string_view storeLabel, const TokenEntry& entry, std::string_view title,
                                       std::string_view watermark, const BillingDateTime& printedAt)
{
    std::vector<std::string> texts = wrapAuditLine(storeLabel);
    // This empty text separates the store label from the content; it is padded and framed like any
    // other line.
    texts.emplace_back();
    // The pieces are taken by non-const reference so that their strings can be moved out of the
    // temporary list.
    for (const std::string& content : buildAuditContentLines(entry, title, printedAt))
        for (std::string& piece : wrapAuditLine(content))
            texts.push_back(std::move(piece));
    std::vector<PrintLine> lines;
    lines.reserve(texts.size());
    // The index counts lines after wrapping, from the store label on, so the watermark reads down
    // both edges without a gap even where a text takes several lines.
    for (std::size_t i = 0; i < texts.size(); ++i)
        lines.push_back(tokenLine(applySideWatermark(texts[i], watermark, static_cast<int>(i)), 0));
    return lines;
}

std::string tokenSummaryHeading(std::string_view storeName)
{
    // Trimming is for the test only; a name with text in it is printed with its blanks as given.
    if (text_utils::trim(storeName).empty())
        return "CYCLE SUMMARY";
    return utf16_text::toUpperUtf8(storeName) + " - CYCLE SUMMARY";
}

std::vector<PrintLine> tokenSummaryLines(std::string_view heading, const BillingDateTime& printedAt,
                                         std::string_view scopeLabel, int tokenCount,
                                         const std::vector<std::pair<std::string, int>>& itemQuantities,
                                         double totalAmount, int width)
{
    std::vector<PrintLine> lines;
    lines.push_back(tokenLine(std::string(heading), 1, 1, 2));
    appendPrintLines(lines, tokenLines("Date: " + dashedDate(printedAt), "   ",
                                       "Time: " + formatReceiptTime(printedAt), 0, width));
    // A blank scope label drops its line altogether, so no bare "Summary:" appears.
    if (!text_utils::trim(scopeLabel).empty())
        lines.push_back(tokenLine("Summary: " + std::string(scopeLabel), 0));
    lines.push_back(tokenLine("Tokens: " + std::to_string(tokenCount), 0));
    lines.push_back(tokenLine(kTokenRule, 1));
    for (const auto& [name, quantity] : itemQuantities)
        appendPrintLines(lines, tokenLines(name, " ", "x " + std::to_string(quantity), 0, width));
    lines.push_back(tokenLine(kTokenRule, 1));
    appendPrintLines(lines, tokenLines("Total Amount:", " ", "Rs " + twoDecimalMoney(totalAmount), 0, width, 1));
    // The closing rule feeds three lines where the others feed one, which leaves space after the
    // end of the summary.
    lines.push_back(tokenLine(kTokenRule, 1, 3));
    return lines;
}

} // namespace printer_detail
