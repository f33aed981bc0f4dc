#include "screens/billing_dashboard/shared/logic/date_range_filter.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "models/billing_formatters.h"

#include <cstdint>

namespace billing_dashboard_screen {

namespace {

constexpr std::int64_t kDayMicros = 24LL * 60 * 60 * 1000 * 1000;

} // namespace

BillingDateTime effectiveFromDate(const DateRangeFilter& filter, const BillingDateTime& activeDate)
{
    return dateOnly(filter.fromDate.value_or(activeDate));
}

BillingDateTime effectiveToDate(const DateRangeFilter& filter, const BillingDateTime& activeDate)
{
    return dateOnly(filter.toDate.value_or(filter.fromDate.value_or(activeDate)));
}

DateSpan dateRangeSpan(const DateRangeFilter& filter, const BillingDateTime& activeDate)
{
    // Local midnight of the next day, also across a daylight-saving change.
    return {effectiveFromDate(filter, activeDate),
            dateOnly(effectiveToDate(filter, activeDate).addMicroseconds(kDayMicros + kDayMicros / 2))};
}

std::string dateRangeText(const DateRangeFilter& filter, const BillingDateTime& activeDate)
{
    using billing_formatters::formatDateOnly;
    if (!filter.isFiltered())
        return formatDateOnly(activeDate) + " active date";
    return formatDateOnly(effectiveFromDate(filter, activeDate)) + " - "
           + formatDateOnly(effectiveToDate(filter, activeDate));
}

void pickFilterFromDate(DateRangeFilter& filter, const BillingDateTime& picked)
{
    filter.fromDate = picked;
    if (filter.toDate && *filter.toDate < picked)
        filter.toDate = picked;
}

void pickFilterToDate(DateRangeFilter& filter, const BillingDateTime& picked)
{
    filter.toDate = picked;
    if (filter.fromDate && *filter.fromDate > picked)
        filter.fromDate = picked;
}

} // namespace billing_dashboard_screen
