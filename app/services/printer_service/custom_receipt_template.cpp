/*
 * Turns the shop's text template into print lines. buildCustomBillingReceiptLines makes the bill's
 * placeholder map once, expandCustomBillTemplate repeats the item lines per bill item and fills
 * the placeholders, and customTemplateTextLines then strips the leading tags and fits each text to
 * the paper. Tags are read after filling, so a value that lands at the start of a line and begins
 * with "[C]" acts as a tag too. The placeholder values come from designed_receipt_values.
 */
#include "services/printer_service/custom_receipt_template.h"

#include "models/billing_bill_records.h"
#include "services/print_design/designed_receipt_values.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>

namespace printer_detail {

namespace {

// Splits the template at its line breaks, keeping empty lines. "a\r\nb\n" gives "a", "b" and a
// last empty line, because the text after the final break counts as a line.
std::vector<std::string> templateLines(const BillingPrintProfile& profile)
{
    std::string source = profile.customReceiptTemplate;
    // A template of only white space falls back to the default, so the receipt does not come out
    // blank.
    if (text_utils::trimRight(source).empty())
        source = BillingPrintProfile::defaultCustomReceiptTemplate();
    std::string normalised;
    normalised.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r') {
            normalised += '\n';
            // A CR LF pair is one break; without this skip it would add an empty line after each
            // template line.
            if (i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
        } else {
            normalised += source[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = normalised.find('\n', start);
        lines.push_back(normalised.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal and
    // does not throw.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string paymentStatusForPrint(const BillingBill& bill)
{
    return designed_receipt_values::paymentStatusForPrint(bill);
}

ReceiptTokens customBillTokens(const BillingBill& bill, const BillingPrintProfile& profile,
                               std::string_view slotText, std::string_view storeLabel, std::string_view title)
{
    return designed_receipt_values::billPlaceholders(bill, designedReceiptProfile(profile), slotText, storeLabel,
                                                     title);
}

ReceiptTokens customBillItemTokens(const BillingBillItem& line, int index, const BillingPrintProfile& profile)
{
    // The index counts from 0 and must not be negative, since the cast would turn it into a huge
    // number.
    return designed_receipt_values::billItemPlaceholders(line, static_cast<std::size_t>(index),
                                                         designedReceiptProfile(profile));
}

const std::vector<std::string>& defaultCustomBillItemLines()
{
    static const std::vector<std::string> kLines = {"{serial}. {item}", "   {qty} x {rate} = {line_total}"};
    return kLines;
}

std::string applyCustomBillTokens(std::string_view text, const ReceiptTokens& tokens, const ReceiptTokens& more)
{
    return design_page_assembly::fillPlaceholders(text, tokens, more);
}

std::vector<std::string> expandCustomBillTemplate(const BillingBill& bill, const ReceiptTokens& billTokens,
                                                  const BillingPrintProfile& profile)
{
    std::vector<std::string> output;
    std::vector<std::string> block;
    bool inBlock = false;
    // Stays true once a block has been opened, even after it closes, and from then on switches off
    // the "{items}" shorthand.
    bool blockSeen = false;
    // Writes the given lines once per bill item, with the bill's values taking precedence over the
    // item's for a shared key. A bill without items writes nothing.
    const auto expandForEachLine = [&](const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < bill.items.size(); ++i) {
            const ReceiptTokens itemTokens = customBillItemTokens(bill.items[i], static_cast<int>(i), profile);
            for (const std::string& line : lines)
                output.push_back(applyCustomBillTokens(line, billTokens, itemTokens));
        }
    };
    for (const std::string& line : templateLines(profile)) {
        const std::string trimmed = text_utils::trim(line);
        // The marker counts only when it stands alone on its line, blanks aside. A second opening
        // marker before the closing one drops the lines gathered so far.
        if (trimmed == "{{items}}") {
            block.clear();
            inBlock = true;
            blockSeen = true;
        } else if (trimmed == "{{/items}}") {
            // A closing marker with no open block finds an empty list and so prints nothing.
            expandForEachLine(block);
            block.clear();
            inBlock = false;
        } else if (inBlock) {
            block.push_back(line);
        } else if (blockSeen) {
            output.push_back(applyCustomBillTokens(line, billTokens));
        } else if (line.find("{items}") != std::string::npos) {
            // The whole template line gives way to the default item lines, including any text
            // around the placeholder. "Goods {{items}}" also lands here, because it contains
            // "{items}" but is not a marker alone on its line.
            expandForEachLine(defaultCustomBillItemLines());
        } else {
            output.push_back(applyCustomBillTokens(line, billTokens));
        }
    }
    // A block left open runs to the end of the template, so its lines still print for each item.
    if (inBlock && !block.empty())
        expandForEachLine(block);
    return output;
}

namespace {

// A template line without its leading tags, with the alignment and weight
// they ask for.
struct TaggedText
{
    std::string rest;
    int align = 0;
    int weight = 0;
};

TaggedText taggedText(std::string_view text)
{
    // Only the end is trimmed: leading spaces are kept as indentation, and a tag behind them
    // prints as plain text.
    std::string rest = text_utils::trimRight(text);
    int align = 0;
    int weight = 0;
    bool stripped = true;
    // Goes round until no tag is left, so tags work in any order. "[B][C]TOTAL" loses "[B]" in the
    // first round and "[C]" in the second, giving weight 1 and align 1. The last alignment tag
    // read wins.
    while (stripped) {
        stripped = false;
        const auto strip = [&](std::string_view tag) {
            if (!startsWith(rest, tag))
                return false;
            rest.erase(0, tag.size());
            stripped = true;
            return true;
        };
        if (strip("[C]"))
            align = 1;
        if (strip("[R]"))
            align = 2;
        if (strip("[L]"))
            align = 0;
        if (strip("[BB]"))
            weight = 2;
        if (strip("[B]"))
            weight = std::max(weight, 1);
    }
    return {rest, align, weight};
}

// Whether cutting the text to the width would drop a digit.
bool cutDropsADigit(std::string_view text, int width)
{
    std::u16string units = utf16_text::fromUtf8(text_utils::trimRight(text));
    std::u16string expanded;
    // Tabs become two spaces and trailing white space goes, as in fitReceiptRawText; the two must
    // count alike or this check would judge a different cut.
    for (const char16_t unit : units)
        expanded += unit == u'\t' ? std::u16string(u"  ") : std::u16string(1, unit);
    while (!expanded.empty() && utf16_text::isWhiteSpace(expanded.back()))
        expanded.pop_back();
    if (static_cast<int>(expanded.size()) <= width)
        return false;
    // With width 10, "TOTAL 1250.00" would lose ".00", which holds digits, so the answer is true.
    // A long name without digits past the width gives false and is simply cut.
    return std::any_of(expanded.begin() + std::max(width, 0), expanded.end(),
                       [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}

} // namespace

PrintLine customTemplateTextLine(std::string_view text, int width)
{
    const TaggedText tagged = taggedText(text);
    return receiptTextLine(fitReceiptRawText(tagged.rest, width), tagged.align, 1, tagged.weight);
}

std::vector<PrintLine> customTemplateTextLines(std::string_view text, int width)
{
    const TaggedText tagged = taggedText(text);
    // Passes the text with its tags, because customTemplateTextLine reads them itself.
    if (!cutDropsADigit(tagged.rest, width))
        return {customTemplateTextLine(text, width)};
    std::vector<PrintLine> lines;
    // Each wrapped piece gets the alignment and weight of the whole line, since the tags were
    // removed before wrapping.
    for (const std::string& line : compactProfileLines(tagged.rest, width))
        lines.push_back(receiptTextLine(fitReceiptRawText(line, width), tagged.align, 1, tagged.weight));
    return lines;
}

std::vector<PrintLine> buildCustomBillingReceiptLines(const BillingBill& bill, const BillingPrintProfile& profile,
                                                      int width, std::string_view slotText,
                                                      std::string_view storeLabel, std::string_view title)
{
    const ReceiptTokens tokens = customBillTokens(bill, profile, slotText, storeLabel, title);
    std::vector<PrintLine> lines;
    for (const std::string& text : expandCustomBillTemplate(bill, tokens, profile))
        appendPrintLines(lines, customTemplateTextLines(text, width));
    return lines;
}

} // namespace printer_detail
