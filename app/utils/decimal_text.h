#pragma once

#include <string>

// Numbers written as text with a decimal point whatever the process locale.
// The Qt side sets the C library's numeric locale from the user's settings,
// so under a language that writes a decimal comma "%.2f" gives "250,00": a
// payment link asking for that amount, a shared bill or a stored key would
// read wrong. Every amount, rate or size that is stored, printed, shared or
// linked is written through here.
namespace decimal_text {

// `value` with exactly `decimals` digits after a point, rounded as printf
// does in the C locale (the exact binary value, ties to even), a leading "-"
// when negative and no grouping: fixed(2.5, 2) is "2.50".
std::string fixed(double value, int decimals);

} // namespace decimal_text
