/*
 * Settles which day the billing side works on and decides whether records dated on a day may still
 * be changed. Loading goes through the resolution of the stored key, picking goes through the
 * range and the clamp, and saving asks the closed-day functions first. Days are handled as local
 * midnights, and day closes are matched by their date key. The functions only compute: the caller
 * stores the date, remembers that the run has resolved it and shows the texts.
 */
#include "screens/billing_dashboard/shared/logic/business_date.h"

#include "models/billing_formatters.h"

namespace billing_dashboard_screen {

BillingDateTime dateOnly(const BillingDateTime& dateTime)
{
    return BillingDateTime::local(dateTime.year(), dateTime.month(), dateTime.day());
}

BillingDateTime dateWithTimeOf(const BillingDateTime& date, const BillingDateTime& clock)
{
    return BillingDateTime::local(date.year(), date.month(), date.day(), clock.hour(), clock.minute(),
                                  clock.second(), clock.millisecond(), clock.microsecond());
}

BillingDateTime dateWithCurrentTime(const BillingDateTime& date)
{
    // The clock is turned to local time first, because its hour and minute are copied into a local
    // date as they stand.
    return dateWithTimeOf(date, BillingDateTime::now().toLocal());
}

ActiveBillingDateResolution resolveActiveBillingDate(const std::optional<std::string>& storedKey,
                                                     bool hasActiveBills, bool resolvedThisRun,
                                                     const BillingDateTime& today)
{
    // A missing key and an unreadable one both end up empty here, so the two cases share the
    // fallback to today.
    const std::optional<BillingDateTime> stored =
        storedKey ? billing_formatters::parseDateKey(*storedKey) : std::nullopt;
    const BillingDateTime storedOrToday = stored ? *stored : dateOnly(today);
    // Open bills belong to the day they were started on, so they keep it.
    if (hasActiveBills)
        return {storedOrToday, true};
    // Only the first load of a run moves to today: reopening billing mode
    // later keeps a date the user chose meanwhile.
    if (resolvedThisRun)
        return {storedOrToday, false};
    // With 3 March stored, no open bills and today being 5 March, the first load answers 5 March
    // and asks for it to be stored.
    return {dateOnly(today), true};
}

BillingDateRange billingDatePickerRange(const BillingDateTime& today)
{
    // On 5 March 2026 the range runs from 1 January 2024 to 5 March 2026, both ends included.
    return {BillingDateTime::local(today.year() - 2, 1, 1), dateOnly(today)};
}

BillingDateTime clampToBillingDateRange(const BillingDateTime& date, const BillingDateRange& range)
{
    // The time is dropped first, so a day inside the range comes back as midnight, like the ends
    // of the picker range.
    const BillingDateTime day = dateOnly(date);
    if (day < range.first)
        return range.first;
    if (day > range.last)
        return range.last;
    return day;
}

std::string billingDateSetMessage(const BillingDateTime& date)
{
    return "Billing date set to " + billing_formatters::formatDateOnly(date) + ".";
}

std::string billingDateNotStoredMessage(const BillingDateTime& date)
{
    return "Billing date not saved. Billing on " + billing_formatters::formatDateOnly(date) + " for now.";
}

BillingRecordPtr<BillingDayClose> closedDayFor(const BillingStoreSnapshot& store, const BillingDateTime& dateTime)
{
    // Comparing keys leaves the time of day out: a close stamped 22:00 also covers a record made
    // at 09:15 that day.
    const std::string key = billing_formatters::dateKey(dateTime);
    for (const BillingRecordPtr<BillingDayClose>& dayClose : *store.dayCloses)
        if (billing_formatters::dateKey(dayClose->businessDate) == key)
            return dayClose;
    return nullptr;
}

bool isBusinessDateClosed(const BillingStoreSnapshot& store, const BillingDateTime& dateTime)
{
    return closedDayFor(store, dateTime) != nullptr;
}

ClosedDayUnlock closedDayUnlockFor(const BillingStoreSnapshot& store, const BillingDateTime& dateTime,
                                   std::string_view actionText, bool adminEnabled)
{
    const BillingRecordPtr<BillingDayClose> dayClose = closedDayFor(store, dateTime);
    // An open day returns the default value, whose step is unlocked and whose texts are empty.
    if (!dayClose)
        return {};
    const std::string closedDate = billing_formatters::formatDateOnly(dayClose->businessDate);
    if (!adminEnabled)
        return {ClosedDayUnlock::Step::refused, {},
                "Closed day " + closedDate + " is locked. Turn on Admin Control to unlock corrections."};
    // For the action "save collection" the permission text reads "save collection on closed day 05
    // Mar 2026".
    return {ClosedDayUnlock::Step::askPermission, std::string(actionText) + " on closed day " + closedDate,
            "Closed day " + closedDate + " is locked."};
}

} // namespace billing_dashboard_screen
