/*
 * Turns a token or a set of totals into text lines for a receipt. auditToken first gathers the
 * plain body, then, given a frame word, wraps and pads each body line and puts a letter at both
 * ends. summary builds its lines in one pass, from figures the caller has already worked out.
 */
#include "services/token/token_print_lines.h"

#include "services/printer_service/receipt_text_kit.h"
#include "utils/billing_formatters.h"

#include <algorithm>

namespace token_print_lines {

namespace {

PrintLine text(const std::string& content, int align = 0, int weight = 0)
{
    return printer_detail::receiptTextLine(content, align, 1, weight);
}

std::string itemText(const TokenItem& item)
{
    // A cancelled item is still printed, marked in front: quantity 2 of Rum gives "X Rum x2", two
    // spaces and the price.
    return (item.canceled ? "X " : "") + item.liquor + " x" + std::to_string(item.quantity) + "  "
           + billing_formatters::formatRupees(item.price);
}

// Characters, not bytes: names may be written in any script.
std::size_t codePoints(std::string_view text)
{
    // A UTF-8 continuation byte has the top bits 10, so counting the other bytes counts each
    // character once.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The text cut into pieces of at most `width` characters.
std::vector<std::string> wrap(const std::string& text, std::size_t width)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (text[i] & 0xC0) != 0x80;
        // Cutting only where a character starts keeps its bytes together. The cut waits for the
        // character after a full piece, so with width 8 ten letters give 8 and 2, and exactly
        // eight give one piece.
        if (starts && count == width) {
            pieces.push_back(std::move(piece));
            piece.clear();
            count = 0;
        }
        piece += text[i];
        count += starts;
    }
    // Pushed even when empty, so an empty line still yields one piece and gets its frame.
    pieces.push_back(std::move(piece));
    return pieces;
}

} // namespace

std::vector<PrintLine> auditToken(const TokenEntry& entry, const std::string& title, const std::string& frameWord,
                                  const std::string& storeName, int lineWidth)
{
    std::vector<PrintLine> body;
    if (!storeName.empty())
        body.push_back(text(storeName, 1, 1));
    body.push_back(text(title, 1, 1));
    body.push_back(text("Token: " + entry.tokenId));
    body.push_back(text(billing_formatters::formatDateTime(entry.time)));
    // Four columns are left for the frame: a letter and a space on each side.
    body.push_back(text(std::string(std::size_t(std::max(lineWidth - 4, 4)), '-')));
    for (const TokenItem& item : entry.items)
        body.push_back(text(itemText(item)));
    for (const TokenModification& modification : entry.modifications) {
        body.push_back(text("ADDED AFTER SAVE", 0, 1));
        body.push_back(text("MT " + modification.mtCode + " " + billing_formatters::formatDateTime(modification.time)));
        for (const TokenItem& item : modification.items)
            body.push_back(text(itemText(item)));
    }
    body.push_back(text("TOTAL: " + billing_formatters::formatRupees(entry.activeTotal()), 0, 1));
    // Returning here also keeps the modulo below from dividing by zero.
    if (frameWord.empty())
        return body;
    // The frame word's letters run down both edges of the copy.
    const std::size_t inner = std::size_t(std::max(lineWidth - 4, 8));
    std::vector<PrintLine> framed;
    for (const PrintLine& line : body) {
        for (const std::string& piece : wrap(line.content, inner)) {
            // The index counts framed lines, not body lines, so wrapped pieces carry the word on.
            const char letter = frameWord[framed.size() % frameWord.size()];
            // Cannot go below zero, as wrap keeps a piece within inner. With lineWidth 32, inner
            // is 28; a centred piece of 11 characters leaves room 17, split into 8 before and 9
            // after.
            const std::size_t room = inner - codePoints(piece);
            const std::size_t before = line.align == 1 ? room / 2 : 0;
            PrintLine out = line;
            out.content = std::string(1, letter) + " " + std::string(before, ' ') + piece
                          + std::string(room - before, ' ') + " " + std::string(1, letter);
            // The centring is already done with spaces and must not be applied a second time.
            out.align = 0;
            framed.push_back(std::move(out));
        }
    }
    return framed;
}

std::vector<PrintLine> summary(const std::vector<std::pair<std::string, int>>& itemQuantities,
                               const std::string& scopeLabel, int tokenCount, double totalAmount,
                               const std::string& storeName, const BillingDateTime& printedAt, int lineWidth)
{
    std::vector<PrintLine> lines;
    if (!storeName.empty())
        lines.push_back(text(storeName, 1, 1));
    lines.push_back(text("TOKEN SUMMARY", 1, 1));
    lines.push_back(text(billing_formatters::formatDateTime(printedAt), 1));
    lines.push_back(text("Scope: " + scopeLabel));
    lines.push_back(text("Tokens: " + std::to_string(tokenCount)));
    lines.push_back(text(std::string(std::size_t(std::max(lineWidth, 8)), '-')));
    for (const auto& [name, quantity] : itemQuantities)
        lines.push_back(text(name + " x " + std::to_string(quantity)));
    lines.push_back(text(std::string(std::size_t(std::max(lineWidth, 8)), '-')));
    lines.push_back(text("Total: " + billing_formatters::formatRupees(totalAmount), 0, 1));
    return lines;
}

} // namespace token_print_lines
