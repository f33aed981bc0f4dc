#pragma once

// Rules every report of the tax, accounting and export services shares.

#include "models/billing_date_time.h"
#include "services/billing_store/billing_record_span.h"

#include <optional>
#include <string_view>

namespace billing_report_rules {

// Reports count exactly "upi" as UPI and every other mode as cash, so money
// of an unknown mode still reaches the drawer figures.
inline bool isUpi(std::string_view paymentMode)
{
    return paymentMode == "upi";
}

// Half-open: not before the start, before the end; an absent bound leaves
// its side open.
inline bool inRange(const BillingDateTime& time, const std::optional<BillingDateTime>& fromInclusive,
                    const std::optional<BillingDateTime>& toExclusive)
{
    if (fromInclusive && time < *fromInclusive)
        return false;
    if (toExclusive && !(time < *toExclusive))
        return false;
    return true;
}

// Local midnight of the day a date-time falls on.
BillingDateTime startOfLocalDay(const BillingDateTime& dateTime);

// A business day is 86,400 seconds from its local midnight.
inline constexpr std::int64_t kBusinessDayMicroseconds = 86'400LL * 1'000'000LL;

// 0 for a negative zero, so no total is ever shown as "-0.00".
inline double withoutNegativeZero(double value)
{
    return value == 0 ? 0.0 : value;
}

// The number of lines of the bills: the rows of a table of bill lines.
inline std::size_t lineCountOf(BillingRecordSpan<BillingBill> bills)
{
    std::size_t lines = 0;
    for (const auto& bill : bills)
        lines += bill->items.size();
    return lines;
}

} // namespace billing_report_rules
