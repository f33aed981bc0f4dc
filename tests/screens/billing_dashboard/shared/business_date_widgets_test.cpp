/*
 * Runs the date chip, the date pickers and the permission gate as real widgets in a shown window.
 * The pickers and the PIN prompt hold up the call that opens them, so a test first registers with
 * whenShown what to do in the dialog, then makes the call, and checks the collected values once it
 * returns. Messages to the user are read back from the snack bar of the window. The current day is
 * passed in as a constant, which keeps the picker range the same on any date.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/staff_permission_gate.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace business_date_widgets_test {

using namespace billing_dashboard_screen;
using pelmar_test::TempDir;

using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;

namespace {


// An ASSERT leaves only the function it stands in and needs that function to return void, so after
// a missing button the caller carries on.
void click(QWidget* dialog, const char* buttonName)
{
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    button->click();
}

// Answers the prompt the way a user would, by filling the field and pressing the button, so the
// PIN goes through the dialog's own check.
void unlockWith(QWidget* prompt, const QString& pin)
{
    auto* field = prompt->findChild<QLineEdit*>("adminPinField");
    ASSERT_NE(field, nullptr);
    field->setText(pin);
    click(prompt, "adminPinUnlockButton");
}

// A missing label gives an empty text, so the comparison in the test fails with a readable message
// instead of a crash on a null pointer.
QString labelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// The id is made from the date, so closes of different days get different ids without the tests
// naming them.
BillingRecordPtr<BillingDayClose> dayClose(const BillingDateTime& businessDate)
{
    BillingDayClose close;
    close.id = "close-" + businessDate.toIsoString();
    close.businessDate = businessDate;
    close.closedAt = businessDate;
    return std::make_shared<const BillingDayClose>(close);
}

// Includes a time of day, while the pickers are expected to end on the plain day, 15 March 2026.
const BillingDateTime kToday = BillingDateTime::local(2026, 3, 15, 10, 30);

// Gives each test a fresh preference file and a visible window of its own, so no snack bar or
// setting is carried over from another test.
class BusinessDateWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Code that looks up its data folder through these variables ends up in the temporary
        // folder and leaves the user's own settings alone.
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        window_.resize(1280, 800);
        window_.show();
        // Dialogs and clicks need a window that is really on screen. If it does not appear within
        // the limit, the assertion fails SetUp and the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, pelmar_test::kHangLimitMs));
    }

    // Stands in for the owner account: nobody is signed in and each check of an owner fails. Both
    // answers are finished futures, so nothing waits for a network, and the PIN is the one way
    // left to unlock.
    StaffPermissionGate::Calls noOwner()
    {
        StaffPermissionGate::Calls calls;
        calls.signedInEmail = [] { return QtFuture::makeReadyFuture(std::optional<std::string>()); };
        calls.verifyOwner = [](const std::string&, const std::string&) {
            return QtFuture::makeReadyFuture(PinRecoveryResult::failed("No store found for this owner account."));
        };
        return calls;
    }

    // Declared before the window, so it is destroyed after it and the folder outlasts the widget.
    TempDir dir_;
    QWidget window_;
};

// ---- date chip ----

TEST_F(BusinessDateWidgetsTest, ChipShowsTheDateAndTheRebuildTimeOrClosed)
{
    // On the stack although it has a parent. It is destroyed at the end of the test, before the
    // window, and takes itself off the window's child list, so it is not deleted twice.
    BusinessDateChip chip(&window_);
    QSignalSpy clicks(&chip, &QAbstractButton::clicked);
    // The first date is the business day and the last one the time of the rebuild, of which only
    // the clock is shown: 9:07 appears as "09:07".
    chip.setBusinessDate(BillingDateTime::local(2026, 3, 5), false, BillingDateTime::local(2026, 3, 15, 9, 7));
    EXPECT_EQ(chip.dateText(), "05 Mar 2026");
    EXPECT_EQ(chip.statusText(), "09:07");
    EXPECT_FALSE(chip.isClosedDay());
    const int openWidth = chip.sizeHint().width();

    // Same dates with the closed flag set: the word "Closed" takes the place of the time.
    chip.setBusinessDate(BillingDateTime::local(2026, 3, 5), true, BillingDateTime::local(2026, 3, 15, 9, 7));
    EXPECT_EQ(chip.statusText(), "Closed");
    EXPECT_TRUE(chip.isClosedDay());
    EXPECT_GT(openWidth, 0);
    EXPECT_GT(chip.sizeHint().width(), 0);

    // A child created after its parent was shown stays hidden until it is shown itself. It also
    // needs a size, as the click is aimed at its centre.
    chip.show();
    chip.resize(chip.sizeHint());
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

// ---- pickers ----

TEST_F(BusinessDateWidgetsTest, PickerOffersTwoYearsBackToTodayAndOpensInsideThem)
{
    struct Case
    {
        const char* name;
        BillingDateTime businessDate;
        // The day expected to be selected when the picker opens, after the business date has been
        // moved into the range.
        QDate opensOn;
    };
    const Case cases[] = {
        {"a later date opens on today", BillingDateTime::local(2026, 3, 20), QDate(2026, 3, 15)},
        {"an earlier date opens on the first day", BillingDateTime::local(2023, 5, 1), QDate(2024, 1, 1)},
        {"a date inside opens on itself", BillingDateTime::local(2025, 7, 9, 18, 0), QDate(2025, 7, 9)},
    };
    for (const Case& c : cases) {
        // Filled while the dialog is open and compared after it has closed, when the calendar
        // itself may be gone.
        QDate first;
        QDate last;
        QDate selected;
        QString title;
        // Has to be registered before the picker is opened, because that call does not return
        // until the dialog is closed.
        whenShown("billingDatePickerDialog", [&](QWidget* dialog) {
            auto* calendar = dialog->findChild<QCalendarWidget*>("billingDateCalendar");
            ASSERT_NE(calendar, nullptr);
            first = calendar->minimumDate();
            last = calendar->maximumDate();
            selected = calendar->selectedDate();
            title = labelText(dialog, "billingDatePickerTitle");
            // Closes the dialog, without which the call below would not come back.
            click(dialog, "billingDatePickerCancelButton");
        });
        // Cancelling gives no date at all, not the day that happened to be selected.
        EXPECT_FALSE(showBillingDatePicker(&window_, c.businessDate, kToday).has_value()) << c.name;
        EXPECT_EQ(first, QDate(2024, 1, 1)) << c.name;
        EXPECT_EQ(last, QDate(2026, 3, 15)) << c.name;
        EXPECT_EQ(selected, c.opensOn) << c.name;
        EXPECT_EQ(title, "Select billing date") << c.name;
    }
}

TEST_F(BusinessDateWidgetsTest, PickersReturnTheChosenDay)
{
    whenShown("billingDatePickerDialog", [](QWidget* dialog) {
        // Selecting a day does not choose it yet. The OK button in the next step does.
        dialog->findChild<QCalendarWidget*>("billingDateCalendar")->setSelectedDate(QDate(2026, 3, 10));
        click(dialog, "billingDatePickerOkButton");
    });
    EXPECT_EQ(showBillingDatePicker(&window_, BillingDateTime::local(2026, 3, 15), kToday),
              std::optional<BillingDateTime>(BillingDateTime::local(2026, 3, 10)));

    QString title;
    whenShown("billingDatePickerDialog", [&](QWidget* dialog) {
        title = labelText(dialog, "billingDatePickerTitle");
        // Enter on the calendar chooses the day it opened on.
        auto* calendar = dialog->findChild<QCalendarWidget*>("billingDateCalendar");
        // The key goes to the table inside the calendar, since that is the part that takes
        // keyboard input. No button is pressed here, so the Return key alone has to accept the day
        // and close the dialog.
        QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
    });
    // The filter picker opens the same dialog under a title of its own and returns the day without
    // a time.
    EXPECT_EQ(showBillingDateFilterPicker(&window_, "Select expense date", BillingDateTime::local(2025, 2, 3), kToday),
              std::optional<BillingDateTime>(BillingDateTime::local(2025, 2, 3)));
    EXPECT_EQ(title, "Select expense date");
}

// ---- changing the business date ----

TEST_F(BusinessDateWidgetsTest, DateChangeWithOpenBillsIsRefused)
{
    // Access built without arguments has admin control off, so the gate lets the change through to
    // the check for open bills and no PIN prompt appears.
    StaffAccess access;
    StaffPermissionGate gate(&window_, access, noOwner());
    std::vector<BillingDateTime> saved;
    // The third argument says that there are open bills. The refusal must come before the picker,
    // so no dialog answer is prepared, and the save callback only records whether it was called.
    const std::optional<BillingDateTime> chosen = openBillingDatePicker(
        gate, BillingDateTime::local(2026, 3, 15), true,
        [&](const BillingDateTime& date) {
            saved.push_back(date);
            return true;
        },
        kToday);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(currentSnackBarText(&window_), "Save all active bills before changing the billing date.");
    EXPECT_EQ(visibleTopLevel("billingDatePickerDialog"), nullptr);
}

// The chosen day is announced only once it is stored; a day the store
// refuses is said not saved and is no change.
TEST_F(BusinessDateWidgetsTest, DateChangeStoresTheChosenDayAndSaysSo)
{
    const struct
    {
        const char* name;
        // What the save callback answers, standing in for a store that accepts or refuses the day.
        bool stored;
        const char* message;
    } cases[] = {
        {"stored", true, "Billing date set to 10 Mar 2026."},
        {"refused by the store", false, "Billing date not saved. Please try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StaffAccess access;
        StaffPermissionGate gate(&window_, access, noOwner());
        std::vector<BillingDateTime> saved;
        whenShown("billingDatePickerDialog", [](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>("billingDateCalendar")->setSelectedDate(QDate(2026, 3, 10));
            click(dialog, "billingDatePickerOkButton");
        });
        const std::optional<BillingDateTime> chosen = openBillingDatePicker(
            gate, BillingDateTime::local(2026, 3, 15), false,
            [&](const BillingDateTime& date) {
                // Recorded before answering, so a refused day shows up too and the test can tell
                // that saving was tried.
                saved.push_back(date);
                return c.stored;
            },
            kToday);
        // A refused save returns nothing, just like a cancelled picker, so the caller does not go
        // on with a day that was not stored.
        EXPECT_EQ(chosen, c.stored ? std::optional(BillingDateTime::local(2026, 3, 10)) : std::nullopt);
        // Comparing the whole list also shows that the day was saved once and not tried again
        // after the refusal.
        EXPECT_EQ(saved, std::vector<BillingDateTime>{BillingDateTime::local(2026, 3, 10)});
        // Both rounds share one window, so the second message has to replace the first one.
        EXPECT_EQ(currentSnackBarText(&window_).toStdString(), c.message);
    }
}

// With admin control on, the recommended permissions do not cover this change, so the PIN is asked
// for before anything else happens.
TEST_F(BusinessDateWidgetsTest, DateChangeAsksForThePermissionFirst)
{
    const std::optional<std::string> digest = pin_digest::makePinDigest("2468");
    ASSERT_TRUE(digest.has_value());
    StaffAccess access(true, *digest, recommendedStaffPermissions());
    StaffPermissionGate gate(&window_, access, noOwner());
    QString line;
    whenShown("adminPinDialog", [&](QWidget* prompt) {
        line = labelText(prompt, "adminPinActionLine");
        click(prompt, "adminPinCancelButton");
    });
    bool saved = false;
    // Open bills are reported here as well, yet their message must not appear: a cancelled PIN
    // prompt ends the call before that check is made. The lambda would set the flag and report
    // success if it were reached.
    EXPECT_FALSE(openBillingDatePicker(gate, BillingDateTime::local(2026, 3, 15), true,
                                       [&](const BillingDateTime&) { return saved = true; }, kToday)
                     .has_value());
    EXPECT_EQ(line, "Required to change billing date.");
    EXPECT_FALSE(saved);
    // A refused permission shows nothing of its own.
    EXPECT_EQ(currentSnackBarText(&window_), "");
}

// ---- closed days ----

TEST_F(BusinessDateWidgetsTest, ClosedDayWithoutAdminControlIsLocked)
{
    // Closed at 22:00, while the test asks about 11:00 on the same day, so the lock must follow
    // the day and not the moment of closing.
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(
        {.dayCloses = makeRecordList<BillingDayClose>({dayClose(BillingDateTime::local(2026, 3, 5, 22, 0))})});
    StaffAccess access;
    StaffPermissionGate gate(&window_, access, noOwner());

    // The next day is open and passes silently, which the empty snack bar confirms before the
    // refusal is tried.
    EXPECT_TRUE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 6, 9, 0), "save expense"));
    EXPECT_EQ(currentSnackBarText(&window_), "");
    EXPECT_FALSE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 5, 11, 0), "save expense"));
    EXPECT_EQ(currentSnackBarText(&window_),
              "Closed day 05 Mar 2026 is locked. Turn on Admin Control to unlock corrections.");
}

// A cancelled prompt must not be remembered, but a correct PIN must be, so the same gate is used
// for both parts in this order.
TEST_F(BusinessDateWidgetsTest, ClosedDayAsksForTheUnlockOncePerSession)
{
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(
        {.dayCloses = makeRecordList<BillingDayClose>({dayClose(BillingDateTime::local(2026, 3, 5, 22, 0))})});
    const std::optional<std::string> digest = pin_digest::makePinDigest("2468");
    ASSERT_TRUE(digest.has_value());
    StaffAccess access(true, *digest, recommendedStaffPermissions());
    StaffPermissionGate gate(&window_, access, noOwner());

    // Cancelled: refused with the lock message.
    QString line;
    // The prompt names the action that was attempted together with the closed day, so both the
    // caller's text and the date have to reach it.
    whenShown("adminPinDialog", [&](QWidget* prompt) {
        line = labelText(prompt, "adminPinActionLine");
        click(prompt, "adminPinCancelButton");
    });
    EXPECT_FALSE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 5, 11, 0), "save expense"));
    EXPECT_EQ(line, "Required to save expense on closed day 05 Mar 2026.");
    EXPECT_EQ(currentSnackBarText(&window_), "Closed day 05 Mar 2026 is locked.");

    // Unlocked once, then later closed-day actions pass without the PIN.
    int prompts = 0;
    whenShown("adminPinDialog", [&](QWidget* prompt) {
        ++prompts;
        unlockWith(prompt, "2468");
    });
    EXPECT_TRUE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 5, 11, 0), "save expense"));
    // Another time and another action on the same day: the unlock is not tied to the expense that
    // was being saved when the PIN was entered.
    EXPECT_TRUE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 5, 12, 0), "delete expense"));
    // One prompt for two calls, so the second was let through by the unlock kept from the first.
    EXPECT_EQ(prompts, 1);
    // The unlock is kept with the session permissions of the access object, which is where later
    // checks find it.
    EXPECT_TRUE(access.sessionPermissions().contains("unlockClosedDay"));
}

TEST_F(BusinessDateWidgetsTest, ClosedDayPassesWhenStaffMayUnlock)
{
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(
        {.dayCloses = makeRecordList<BillingDayClose>({dayClose(BillingDateTime::local(2026, 3, 5, 22, 0))})});
    // Starts from the recommended set and changes a single entry, so the pass below can only come
    // from that permission.
    StaffPermissionMap permissions = recommendedStaffPermissions();
    permissions["unlockClosedDay"] = true;
    StaffAccess access(true, "2468", permissions);
    StaffPermissionGate gate(&window_, access, noOwner());
    // No answer to a PIN prompt is prepared, as the call has to return by itself.
    EXPECT_TRUE(gate.requireClosedDayUnlock(store, BillingDateTime::local(2026, 3, 5, 11, 0), "save collection"));
    EXPECT_EQ(visibleTopLevel("adminPinDialog"), nullptr);
}

} // namespace

} // namespace business_date_widgets_test
