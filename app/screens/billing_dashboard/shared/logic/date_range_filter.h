#pragma once

#include "models/billing_date_time.h"

#include <optional>
#include <string>

namespace billing_dashboard_screen {

// The From and To dates of a page's date filter, as the user chose them.
// Without either the page shows the business date alone; an absent From
// means the business date and an absent To means From. The span runs from
// the start of the first day up to, not including, the start of the day
// after the last, so the whole of the last day belongs to it.
struct DateRangeFilter
{
    std::optional<BillingDateTime> fromDate = std::nullopt;
    std::optional<BillingDateTime> toDate = std::nullopt;

    bool isFiltered() const { return fromDate.has_value() || toDate.has_value(); }
};

// Half-open: a record belongs when its time is not before `from` and is
// before `end`.
struct DateSpan
{
    BillingDateTime from;
    BillingDateTime end;

    bool contains(const BillingDateTime& date) const { return from <= date && date < end; }
};

BillingDateTime effectiveFromDate(const DateRangeFilter& filter, const BillingDateTime& activeDate);
BillingDateTime effectiveToDate(const DateRangeFilter& filter, const BillingDateTime& activeDate);
DateSpan dateRangeSpan(const DateRangeFilter& filter, const BillingDateTime& activeDate);

// "05 Mar 2025 active date" without dates, else "01 Mar 2025 - 05 Mar 2025".
std::string dateRangeText(const DateRangeFilter& filter, const BillingDateTime& activeDate);

// The From date picked: a To date before it moves to the same day.
void pickFilterFromDate(DateRangeFilter& filter, const BillingDateTime& picked);
// The To date picked: a From date after it moves to the same day.
void pickFilterToDate(DateRangeFilter& filter, const BillingDateTime& picked);

} // namespace billing_dashboard_screen
