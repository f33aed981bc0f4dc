/*
 * Takes the date parts only after converting to local time, so the midnight belongs to the local
 * day.
 */
#include "services/billing_reports/billing_report_rules.h"

namespace billing_report_rules {

BillingDateTime startOfLocalDay(const BillingDateTime& dateTime)
{
    const BillingDateTime local = dateTime.toLocal();
    return BillingDateTime::local(local.year(), local.month(), local.day());
}

} // namespace billing_report_rules
