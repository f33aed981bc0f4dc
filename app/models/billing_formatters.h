#pragma once

#include "models/billing_date_time.h"

#include <optional>
#include <string>
#include <string_view>

// The date, time and amount texts of the billing screens. Printed ledgers and
// shared bill texts use them too, so their exact form matters beyond the
// screen. They read a date-time's own fields as they are, local or UTC, with
// no conversion between the two.
namespace billing_formatters {

// "09:05": hour (0 to 23) and minute, two digits each.
std::string formatTimeOnly(const BillingDateTime& dateTime);

// "05 Mar 2025": two-digit day, English month abbreviation, full year.
std::string formatDateOnly(const BillingDateTime& dateTime);

// "05 Mar 2025 09:05".
std::string formatDateTime(const BillingDateTime& dateTime);

// The text an amount input field is prefilled with: rounded to two decimals,
// no currency sign, no digit grouping, and no decimals when whole, so a whole
// amount is edited without trailing zeros ("250", "12.50", "0.05").
std::string formatMoneyInput(double amount);

// An amount rounded to two decimals and written with exactly two ("12.50").
std::string formatTwoDecimals(double amount);

// An amount as money is shown: "Rs " and two decimals ("Rs 12.50").
std::string formatRupees(double amount);

// "2024-03-05": the key of the day a date-time falls on. Two date-times are on
// the same day exactly when their keys are equal.
std::string dateKey(const BillingDateTime& dateTime);

// The day (local midnight) of an ISO 8601 date or date-time text, or none
// when the text does not read as one; an empty text reads as none.
std::optional<BillingDateTime> parseDateKey(std::string_view text);

} // namespace billing_formatters
