/*
 * Reads amounts typed as text. parseDecimal trims, checks the shape with isPlainDecimal and only
 * then converts; readEnteredAmount builds on it and answers with a rounded amount, 0 or
 * kRefusedAmount.
 */
#include "utils/amount_text.h"

#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace amount_text {

namespace {

// Digits with at most one point and at least one digit; then an optional
// exponent. Rules out what the number parser would also take ("inf", hex).
bool isPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    // "5." and ".5" pass, while "." or a lone sign does not.
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        bool exponentDigits = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            exponentDigits = true;
        if (!exponentDigits)
            return false;
    }
    // Anything left over refuses the text, so "12,50" and "1.2.3" fail.
    return i == text.size();
}

} // namespace

std::optional<double> parseDecimal(std::string_view text)
{
    const std::string trimmed = text_utils::trim(text);
    if (!isPlainDecimal(trimmed))
        return std::nullopt;
    std::string_view digits = trimmed;
    // std::from_chars accepts a leading minus but no plus.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A well-formed number can still be out of range, such as "1e999", and is refused here.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double readEnteredAmount(std::string_view text)
{
    const std::optional<double> value = parseDecimal(text);
    // Blank or unreadable text counts as 0; only a readable negative number gives kRefusedAmount.
    // The sign is tested before rounding, so "-0.001" is refused too.
    if (!value)
        return 0;
    if (*value < 0)
        return kRefusedAmount;
    return money_rounding::roundMoney(*value);
}

} // namespace amount_text
