#pragma once

// Times on the present day and the day before, for the bills page tests,
// whose default range is the active business date (today).

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "models/billing_date_time.h"

namespace bills_test {

inline BillingDateTime today(int hour, int minute = 0)
{
    const BillingDateTime day = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    return BillingDateTime::local(day.year(), day.month(), day.day(), hour, minute);
}

inline BillingDateTime yesterday(int hour)
{
    const BillingDateTime day =
        billing_dashboard_screen::dateOnly(today(12).addMicroseconds(-24LL * 3600 * 1000 * 1000));
    return BillingDateTime::local(day.year(), day.month(), day.day(), hour);
}

} // namespace bills_test
