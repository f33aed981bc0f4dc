#include "models/billing_formatters.h"

#include "utils/decimal_text.h"
#include "utils/money_rounding.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace billing_formatters {

namespace {

constexpr std::array<const char*, 12> kMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Writes an amount already rounded to two decimals. Such a value lies far
// closer to its two-decimal text than half a cent, so writing it out decides
// no rounding of its own.
std::string writeRounded(double rounded, int decimals)
{
    // A negative amount that rounds to nothing is shown as a plain zero.
    if (rounded == 0.0 || !std::isfinite(rounded))
        rounded = 0.0;
    return decimal_text::fixed(rounded, decimals);
}

} // namespace

std::string formatTimeOnly(const BillingDateTime& dateTime)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", dateTime.hour(), dateTime.minute());
    return text;
}

std::string formatDateOnly(const BillingDateTime& dateTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %d", dateTime.day(),
                  kMonthAbbreviations[static_cast<std::size_t>(dateTime.month() - 1)], dateTime.year());
    return text;
}

std::string formatDateTime(const BillingDateTime& dateTime)
{
    return formatDateOnly(dateTime) + ' ' + formatTimeOnly(dateTime);
}

std::string formatMoneyInput(double amount)
{
    double rounded = money_rounding::roundMoney(amount);
    if (!std::isfinite(rounded))
        rounded = 0.0;
    return writeRounded(rounded, rounded == std::trunc(rounded) ? 0 : 2);
}

std::string formatTwoDecimals(double amount)
{
    return writeRounded(money_rounding::roundMoney(amount), 2);
}

std::string formatRupees(double amount)
{
    return "Rs " + formatTwoDecimals(amount);
}

std::string dateKey(const BillingDateTime& dateTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", dateTime.year(), dateTime.month(), dateTime.day());
    return text;
}

std::optional<BillingDateTime> parseDateKey(std::string_view text)
{
    const std::optional<BillingDateTime> parsed = BillingDateTime::parse(text);
    if (!parsed)
        return std::nullopt;
    return BillingDateTime::local(parsed->year(), parsed->month(), parsed->day());
}

} // namespace billing_formatters
