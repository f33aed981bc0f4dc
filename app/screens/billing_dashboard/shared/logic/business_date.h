#pragma once

#include "models/billing_date_time.h"
#include "models/billing_payment_records.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>

// The business date is the day new records belong to. It is usually today,
// may be set back to enter late records, and stays on its day across
// restarts while open bills exist. A day that has a day close is locked:
// records dated on it change only after an explicit unlock.
//
// These are the rules; the dashboard controller keeps the business date,
// reads and writes its preference and shows the pickers and messages.
namespace billing_dashboard_screen {

inline constexpr std::string_view kActiveBillingDatePreferenceKey = "billingActiveDate";

inline constexpr std::string_view kChangeBillingDatePermissionKey = "changeBillingDate";
inline constexpr std::string_view kChangeBillingDateActionText = "change billing date";
inline constexpr std::string_view kUnlockClosedDayPermissionKey = "unlockClosedDay";

inline constexpr std::string_view kBillingDatePickerTitle = "Select billing date";
inline constexpr std::string_view kSaveActiveBillsFirstMessage =
    "Save all active bills before changing the billing date.";

// Local midnight of the day the date-time falls on.
BillingDateTime dateOnly(const BillingDateTime& dateTime);

// The year, month and day of `date` with the hour to microsecond of `clock`,
// local. A record made at 14:05 while the business date is three days back
// carries that earlier day at 14:05.
BillingDateTime dateWithTimeOf(const BillingDateTime& date, const BillingDateTime& clock);
// The same with the present clock time: the stamp of a record made now on the
// business date, or on a date the user picked for it.
BillingDateTime dateWithCurrentTime(const BillingDateTime& date);

struct ActiveBillingDateResolution
{
    BillingDateTime date;
    // Whether the date's key is to be written to the preference and the
    // process marked as having resolved its business date.
    bool store = true;
};

// The business date after a store load. With an open bill in any slot
// (the transfer slot too) it stays on the stored day (today when none is
// stored or it is unreadable). Without one it moves to today, but only at
// the first resolution of the process run; later loads in the same run keep
// the stored day and write nothing.
ActiveBillingDateResolution resolveActiveBillingDate(const std::optional<std::string>& storedKey,
                                                     bool hasActiveBills, bool resolvedThisRun,
                                                     const BillingDateTime& today);

// Whether any draft of a map from slot number to draft holds a line.
template <class DraftMap>
bool hasActiveBills(const DraftMap& drafts)
{
    for (const auto& [slot, draft] : drafts)
        if (!draft.isEmpty())
            return true;
    return false;
}

// The days the billing-date and date-filter pickers offer: 1 January of two
// years back up to today.
struct BillingDateRange
{
    BillingDateTime first;
    BillingDateTime last;
};
BillingDateRange billingDatePickerRange(const BillingDateTime& today);
// The day of `date`, moved into the range: a picker opens on it.
BillingDateTime clampToBillingDateRange(const BillingDateTime& date, const BillingDateRange& range);

// "Billing date set to 05 Mar 2026."
std::string billingDateSetMessage(const BillingDateTime& date);
// A chosen date the preference file refused: the dashboard stays on the
// stored one.
inline constexpr std::string_view kBillingDateNotSavedMessage = "Billing date not saved. Please try again.";
// "Billing date not saved. Billing on 05 Mar 2026 for now.": the date a load
// settled on could not be stored, so a later opening in this run may settle
// again.
std::string billingDateNotStoredMessage(const BillingDateTime& date);

// The first day close in list order on the same day as `dateTime`; null when
// the day is open.
BillingRecordPtr<BillingDayClose> closedDayFor(const BillingStoreSnapshot& store, const BillingDateTime& dateTime);
bool isBusinessDateClosed(const BillingStoreSnapshot& store, const BillingDateTime& dateTime);

// What the closed-day guard of a dated save does.
struct ClosedDayUnlock
{
    enum class Step {
        // The day is open: go ahead.
        unlocked,
        // Ask the staff permission kUnlockClosedDayPermissionKey with
        // `permissionActionText`, remembered for the session; show
        // `refusalMessage` when it is refused.
        askPermission,
        // Admin control is off, so no one may change a closed day: show
        // `refusalMessage` and save nothing.
        refused,
    };
    Step step = Step::unlocked;
    std::string permissionActionText;
    std::string refusalMessage;
};
ClosedDayUnlock closedDayUnlockFor(const BillingStoreSnapshot& store, const BillingDateTime& dateTime,
                                   std::string_view actionText, bool adminEnabled);

} // namespace billing_dashboard_screen
