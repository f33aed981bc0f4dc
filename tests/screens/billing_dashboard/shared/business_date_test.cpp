/*
 * Checks the rules for the billing day: which day a store load settles on, how a record gets its
 * date and time, what the date picker may offer, and when a closed day blocks a change. Most cases
 * hand in a fixed "now", so the results do not depend on the day the tests run. The rules with
 * several inputs are laid out as tables, and the case name is printed with a failure. Two small
 * builders supply the store snapshots and drafts that the functions read.
 */
#include "screens/billing_dashboard/shared/logic/business_date.h"

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace business_date_test {

using namespace billing_dashboard_screen;

namespace {

// The closing time is simply set to the business date, since these tests tell closes apart by
// business date and id.
BillingRecordPtr<BillingDayClose> dayClose(const std::string& id, const BillingDateTime& businessDate)
{
    BillingDayClose close;
    close.id = id;
    close.businessDate = businessDate;
    close.closedAt = businessDate;
    return std::make_shared<const BillingDayClose>(close);
}

// Starts from the empty snapshot and replaces just the list of closes. They are passed on in the
// order given, which the test for two closes on one day relies on.
BillingStoreSnapshot storeWithCloses(std::vector<BillingRecordPtr<BillingDayClose>> closes)
{
    return BillingStoreSnapshot::empty().copyWith({.dayCloses = makeRecordList(std::move(closes))});
}

// The dashboard's drafts: slot number to how many lines its draft holds.
billing_home::BillDraftMap draftsWithLines(std::initializer_list<std::pair<int, int>> slotLines)
{
    billing_home::BillDraftMap drafts;
    for (const auto& [slot, lines] : slotLines) {
        // A slot with 0 lines still gets a draft, which is how the tests build an opened but empty
        // bill.
        billing_home::BillDraft draft(slot);
        for (int line = 0; line < lines; ++line)
            draft.items.emplace_back(billing_home::BillItemFields{
                .productId = "p" + std::to_string(line), .productName = "Tea", .rate = 15});
        drafts.emplace(slot, std::move(draft));
    }
    return drafts;
}

} // namespace

// An open bill keeps the stored day, so that its date does not change under it, and the day is
// written again on each load. Without open bills, the first load of a run moves to today and
// stores it, while later loads change nothing in the store. For example, a stored 13 March with no
// bills gives 15 March on the first load and 13 March on the next.
TEST(BusinessDate, ResolutionAtStoreLoad)
{
    // Has a time of day on purpose: the expected dates have none, so a result that kept 10:30
    // would fail.
    const BillingDateTime today = BillingDateTime::local(2026, 3, 15, 10, 30);
    const BillingDateTime todayDate = BillingDateTime::local(2026, 3, 15);
    const BillingDateTime twoDaysBack = BillingDateTime::local(2026, 3, 13);
    struct Case
    {
        const char* name;
        std::optional<std::string> stored;
        bool hasActiveBills;
        // True once an earlier load in the same run has settled the date.
        bool resolvedThisRun;
        BillingDateTime expectedDate;
        // Whether the caller is told to write the date back, which is checked apart from the date
        // itself.
        bool expectedStore;
    };
    const Case cases[] = {
        {"first start, nothing stored", std::nullopt, false, false, todayDate, true},
        {"first load of a run moves to today", "2026-03-13", false, false, todayDate, true},
        {"later load of the run keeps the stored day", "2026-03-13", false, true, twoDaysBack, false},
        {"later load without a stored day", std::nullopt, false, true, todayDate, false},
        {"open bill keeps the stored day", "2026-03-13", true, false, twoDaysBack, true},
        {"open bill keeps it on later loads too", "2026-03-13", true, true, twoDaysBack, true},
        {"open bill without a stored day", std::nullopt, true, false, todayDate, true},
        {"unreadable stored day counts as none", "yesterday", true, false, todayDate, true},
        {"stored date-time reads as its day", "2026-03-13T18:45:00.000", true, true, twoDaysBack, true},
    };
    for (const Case& c : cases) {
        const ActiveBillingDateResolution resolution =
            resolveActiveBillingDate(c.stored, c.hasActiveBills, c.resolvedThisRun, today);
        EXPECT_EQ(resolution.date, c.expectedDate) << c.name;
        EXPECT_EQ(resolution.store, c.expectedStore) << c.name;
    }
}

// Slot 0 is the transfer slot and counts like the others. What makes a bill active is at least one
// line: a draft with none does not count, and one filled draft among empty ones is enough.
TEST(BusinessDate, ActiveBillsIncludeTheTransferSlot)
{
    EXPECT_FALSE(hasActiveBills(draftsWithLines({})));
    EXPECT_FALSE(hasActiveBills(draftsWithLines({{4, 0}})));
    EXPECT_TRUE(hasActiveBills(draftsWithLines({{0, 1}})));
    EXPECT_TRUE(hasActiveBills(draftsWithLines({{2, 0}, {3, 2}})));
}

// The day comes from the first argument and the clock from the second, down to the microseconds,
// so 12 March and 14:05:09 on 15 March give 12 March, 14:05:09.
TEST(BusinessDate, RecordStampsTakeTheDayAndTheClock)
{
    const BillingDateTime stamp =
        dateWithTimeOf(BillingDateTime::local(2026, 3, 12), BillingDateTime::local(2026, 3, 15, 14, 5, 9, 120, 45));
    EXPECT_EQ(stamp, BillingDateTime::local(2026, 3, 12, 14, 5, 9, 120, 45));
    EXPECT_FALSE(stamp.isUtc());

    // This one takes the time from the real clock, so only the day can be checked. 29 February
    // shows that a leap day is kept as it is.
    const BillingDateTime now = dateWithCurrentTime(BillingDateTime::local(2024, 2, 29, 23, 0));
    EXPECT_EQ(now.year(), 2024);
    EXPECT_EQ(now.month(), 2);
    EXPECT_EQ(now.day(), 29);

    EXPECT_EQ(dateOnly(BillingDateTime::local(2026, 3, 12, 23, 59, 59, 999)), BillingDateTime::local(2026, 3, 12));
}

// The range runs from 1 January two years back up to today, so 15 March 2026 gives 1 January 2024
// as its first day. Both ends are plain days without a time.
TEST(BusinessDate, PickerRangeAndInitialDay)
{
    const BillingDateRange range = billingDatePickerRange(BillingDateTime::local(2026, 3, 15, 9, 41));
    EXPECT_EQ(range.first, BillingDateTime::local(2024, 1, 1));
    EXPECT_EQ(range.last, BillingDateTime::local(2026, 3, 15));

    struct Case
    {
        const char* name;
        BillingDateTime date;
        BillingDateTime expected;
    };
    // A date outside the range moves to the nearer end, and one inside loses its time. Today at
    // 23:59 is later than the end of the range, which is midnight, but must still come out as
    // today.
    const Case cases[] = {
        {"later than today", BillingDateTime::local(2026, 3, 20), BillingDateTime::local(2026, 3, 15)},
        {"before the first day", BillingDateTime::local(2023, 12, 31), BillingDateTime::local(2024, 1, 1)},
        {"inside the range, as its day", BillingDateTime::local(2025, 7, 4, 16, 20), BillingDateTime::local(2025, 7, 4)},
        {"today late in the day", BillingDateTime::local(2026, 3, 15, 23, 59), BillingDateTime::local(2026, 3, 15)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampToBillingDateRange(c.date, range), c.expected) << c.name;
}

TEST(BusinessDate, DateSetMessage)
{
    // The day is padded to two digits and the month is shortened to three letters.
    EXPECT_EQ(billingDateSetMessage(BillingDateTime::local(2026, 3, 5)), "Billing date set to 05 Mar 2026.");
}

// Closes are matched by calendar day, whatever the time. 5 March has two of them, and the one that
// comes first in the list is expected.
TEST(BusinessDate, ClosedDayIsTheFirstDayCloseOfThatDay)
{
    const BillingStoreSnapshot store = storeWithCloses({
        dayClose("march-4", BillingDateTime::local(2026, 3, 4, 22, 0)),
        dayClose("march-5-first", BillingDateTime::local(2026, 3, 5, 21, 0)),
        dayClose("march-5-second", BillingDateTime::local(2026, 3, 5, 23, 0)),
    });
    struct Case
    {
        const char* name;
        BillingDateTime when;
        // Null stands for a day that is still open.
        const char* expectedId;
    };
    const Case cases[] = {
        {"same day, other time", BillingDateTime::local(2026, 3, 5, 8, 15), "march-5-first"},
        {"another closed day", BillingDateTime::local(2026, 3, 4), "march-4"},
        {"open day", BillingDateTime::local(2026, 3, 6, 0, 0, 1), nullptr},
    };
    for (const Case& c : cases) {
        const BillingRecordPtr<BillingDayClose> found = closedDayFor(store, c.when);
        if (c.expectedId) {
            // Has to stop the test when nothing was found, because the next line reads through the
            // pointer.
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(found->id, c.expectedId) << c.name;
        } else {
            EXPECT_FALSE(found) << c.name;
        }
        // The yes or no question must agree with the search above for each case, so the two cannot
        // drift apart.
        EXPECT_EQ(isBusinessDateClosed(store, c.when), c.expectedId != nullptr) << c.name;
    }
    EXPECT_FALSE(isBusinessDateClosed(BillingStoreSnapshot::empty(), BillingDateTime::local(2026, 3, 5)));
}

// An open day passes whether or not admin control is on. A closed day is refused outright without
// it, as there is no PIN to ask for, and with it leads to a permission request.
TEST(BusinessDate, ClosedDayUnlock)
{
    const BillingStoreSnapshot store = storeWithCloses({dayClose("c", BillingDateTime::local(2026, 3, 5, 22, 0))});
    struct Case
    {
        const char* name;
        BillingDateTime when;
        bool adminEnabled;
        ClosedDayUnlock::Step step;
        // Completed from the caller's action, so "save expense" becomes "save expense on closed
        // day 05 Mar 2026".
        const char* permissionActionText;
        // Also filled in when permission is to be asked, so that the caller has the text ready in
        // case the request is turned down.
        const char* refusalMessage;
    };
    const Case cases[] = {
        {"open day, admin off", BillingDateTime::local(2026, 3, 6, 10, 0), false, ClosedDayUnlock::Step::unlocked, "",
         ""},
        {"open day, admin on", BillingDateTime::local(2026, 3, 6, 10, 0), true, ClosedDayUnlock::Step::unlocked, "",
         ""},
        {"closed day, admin off", BillingDateTime::local(2026, 3, 5, 10, 0), false, ClosedDayUnlock::Step::refused,
         "", "Closed day 05 Mar 2026 is locked. Turn on Admin Control to unlock corrections."},
        {"closed day, admin on", BillingDateTime::local(2026, 3, 5, 10, 0), true,
         ClosedDayUnlock::Step::askPermission, "save expense on closed day 05 Mar 2026",
         "Closed day 05 Mar 2026 is locked."},
    };
    for (const Case& c : cases) {
        const ClosedDayUnlock unlock = closedDayUnlockFor(store, c.when, "save expense", c.adminEnabled);
        EXPECT_EQ(unlock.step, c.step) << c.name;
        EXPECT_EQ(unlock.permissionActionText, c.permissionActionText) << c.name;
        EXPECT_EQ(unlock.refusalMessage, c.refusalMessage) << c.name;
    }
}

} // namespace business_date_test
