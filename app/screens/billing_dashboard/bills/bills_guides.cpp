/*
 * Builds the help texts of the bills page as plain GuideInfo values, each with a title, a
 * one-sentence summary and three tips in the order written. The functions keep no state and make a
 * new value on each call. The bills section passes the date filter guide to its showGuide(), which
 * shows it in place of the date action while guide mode is on.
 */
#include "screens/billing_dashboard/bills/bills_guides.h"

namespace billing_bills {

using billing_dashboard_screen::GuideInfo;

GuideInfo billsPageGuide()
{
    return {QStringLiteral("Bills Guide"),
            QStringLiteral("This screen reviews saved bills, collections and GTC transfer records."),
            {QStringLiteral("Use date filters to inspect current or older billing days."),
             QStringLiteral("Swap is for correcting a wrong saved payment type and creates a log."),
             QStringLiteral("Credit bills use orange color so pending money is visible quickly.")}};
}

// From, To and Clear all hand over this one sheet, so its wording has to fit each of them.
GuideInfo billsDateFilterGuide()
{
    return {QStringLiteral("Bills Date Filter"),
            QStringLiteral("Filters paid bills, credit bills, collection bills and GTC records by date range."),
            {QStringLiteral("Without a From/To filter, Bills shows only the active billing date."),
             QStringLiteral("Use this to check older bills or a custom date range."),
             QStringLiteral("Totals above the list update according to the selected range.")}};
}

GuideInfo paymentSwapGuide()
{
    return {QStringLiteral("Swap Bill Payment"),
            QStringLiteral("Corrects a saved bill when it was accidentally saved as the wrong payment type."),
            {QStringLiteral("You can swap Cash, UPI, split Cash/UPI, or Credit."),
             QStringLiteral("The app creates a bill swap log so the change can be audited later."),
             QStringLiteral("Use this only for correction, not for normal billing.")}};
}

} // namespace billing_bills
