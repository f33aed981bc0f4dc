#pragma once

// The two rounding rules for money. They differ only on values held just
// below a half cent, and both are kept because stored figures depend on them.
namespace money_rounding {

// Rounds to two decimals by rounding the value times 100 to a whole number,
// halves away from zero: 0.015 gives 0.02. The rule for every amount a
// screen or service computes.
double roundMoney(double value);

// Rounds to two decimals the way writing the value with exactly two decimals
// does, halves away from zero on the exact binary value: 0.125 gives 0.13 but
// 2.675 and 0.015, held just below, give 2.67 and 0.01. The rule of the bill
// received and due amounts and of an exchange's net difference.
double roundTwoDecimalsByText(double value);

} // namespace money_rounding
