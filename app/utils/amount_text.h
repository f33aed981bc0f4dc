#pragma once

#include <optional>
#include <string_view>

// Amounts typed into the payment, tip, split, credit and collection dialogs.
namespace amount_text {

// What an amount field holds when its text is a negative number: a refused
// entry, which the dialog reports instead of using.
inline constexpr double kRefusedAmount = -1;

// The number a field's text holds, blanks around it ignored: plain decimal
// notation with an optional sign and exponent. None for empty text, anything
// else, and values that are not finite ("nan", "inf", overflow).
std::optional<double> parseDecimal(std::string_view text);

// The lenient reading of the payment dialogs: empty or unreadable text counts
// as 0, a negative number is kRefusedAmount, anything else is rounded to two
// decimals (halves away from zero).
double readEnteredAmount(std::string_view text);

} // namespace amount_text
