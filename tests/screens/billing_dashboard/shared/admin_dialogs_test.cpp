/*
 * Drives the admin PIN prompt, the admin settings form, the PIN reset form and the permission gate
 * through their real widgets, and checks what they return, store and announce. A test first arms a
 * handler with whenShown() and then makes the call that opens the dialog; the handler types and
 * clicks by object name inside that call and notes what it sees in the test's locals, which are
 * mostly checked after the call returns. The order matters, because the opening call comes back
 * only once the handler has ended the dialog. The preference store and the PIN attempt limit are
 * shared by the whole process, so the fixture gives every test its own preference file and drops a
 * test clock afterwards.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/staff_permission_gate.h"
#include "screens/billing_dashboard/shared/admin_dialogs.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"
#include "services/pin_attempt_limit.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace admin_dialogs_test {

using namespace billing_dashboard_screen;
using pelmar_test::TempDir;

using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;

namespace {


// Replaces the field's text, so a handler can retype an entry after a miss. A failed ASSERT here
// returns from this helper alone; the handler that called it carries on.
void type(QWidget* dialog, const char* fieldName, const QString& text)
{
    auto* field = dialog->findChild<QLineEdit*>(fieldName);
    ASSERT_NE(field, nullptr) << fieldName;
    field->clear();
    // Some tests type characters the field refuses; insert() goes through the
    // validator like typing does.
    field->insert(text);
}

// Looks the button up as a QAbstractButton, so the toggle switches can be clicked by the same
// helper. QAbstractButton::click() does nothing on a disabled button, and the dialog would then
// stay open with no hint why; the enabled check turns that into a named failure.
void click(QWidget* dialog, const char* buttonName)
{
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    ASSERT_TRUE(button->isEnabled()) << buttonName;
    button->click();
}

// Gives the text of a label that is not explicitly hidden, and an empty string for a hidden or
// missing one, so an empty result reads as "no message on show".
QString shownLabel(QWidget* dialog, const QString& labelName)
{
    auto* label = dialog->findChild<QLabel*>(labelName);
    return label && !label->isHidden() ? label->text() : QString();
}

// A missing widget counts as disabled. Qt also reports a widget as disabled when one of its
// parents is, so this is the state the user meets, not just the widget's own flag.
bool isEnabled(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(name);
    return widget && widget->isEnabled();
}

// The admin settings as an owner first sets them: admin control on with the
// PIN 4321, the logs let through, saved.
void turnAdminControlOn(QWidget* dialog)
{
    // The switch comes before the PIN because the PIN field is enabled only while admin control is
    // on.
    click(dialog, "adminEnabledSwitch");
    type(dialog, "adminSettingsPinField", "4321");
    click(dialog, "permissionSwitch_viewLogs");
    click(dialog, "adminSettingsSaveButton");
}

// Wraps a value in a future that is already finished, so a fake can answer an asynchronous call
// without a thread or a delay.
template <typename T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Uses EXPECT and a fallback value because gtest's ASSERT macros can only be used in functions
// that return void.
std::string digestOf(const std::string& pin)
{
    const std::optional<std::string> digest = pin_digest::makePinDigest(pin);
    EXPECT_TRUE(digest.has_value());
    return digest.value_or("");
}

// A forgot-PIN action that reports at once that no reset took place, for tests in which only the
// PIN or a cancel should end the prompt.
AdminPinDialog::ForgotPinAction noReset()
{
    return [](QWidget*) { return ready(false); };
}

// A temporary preference file and a shown window per test.
class AdminDialogsTest : public ::testing::Test
{
protected:
    // The folders and the preference file are redirected before any widget is shown, so what a
    // test stores goes to its own temporary folder and the next test starts without it.
    void SetUp() override
    {
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        window_.resize(1280, 800);
        window_.show();
        // Dialogs get this window as their parent, so the test goes on only once the window is
        // really on screen; the limit keeps a missing window from hanging the run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, pelmar_test::kHangLimitMs));
    }

    // A test clock may capture a local of the test by reference, as the waiting test does with its
    // time. Left in place, it would be called after that local is gone.
    void TearDown() override { PinAttemptLimit::setClockForTesting({}); }

    // Declared before the window, so it is destroyed after it: the folder is still there while the
    // window and its children go.
    TempDir dir_;
    QWidget window_;
};

// ---- admin PIN prompt ----

TEST_F(AdminDialogsTest, WrongPinKeepsThePromptAndTheRightOneGrants)
{
    const std::string stored = digestOf("2468");
    std::vector<QString> errors;
    // Starts as the opposite of what is expected, so the test also fails if the handler never gets
    // this far.
    bool stillOpenAfterWrong = false;
    QString line;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        line = shownLabel(dialog, "adminPinActionLine");
        type(dialog, "adminPinField", "1111");
        click(dialog, "adminPinUnlockButton");
        errors.push_back(shownLabel(dialog, "adminPinError"));
        // Enter runs the same check; four misses in all stay within the
        // free ones.
        for (int attempt = 0; attempt < 3; ++attempt) {
            type(dialog, "adminPinField", "9999");
            QTest::keyClick(dialog->findChild<QLineEdit*>("adminPinField"), Qt::Key_Return);
        }
        errors.push_back(shownLabel(dialog, "adminPinError"));
        // Noted before the right PIN is typed, since that entry closes the prompt.
        stillOpenAfterWrong = dialog->isVisible();
        type(dialog, "adminPinField", "2468");
        click(dialog, "adminPinUnlockButton");
    });

    const AdminPinPromptResult result = AdminPinDialog::show(&window_, "open reports", stored, noReset());
    EXPECT_EQ(line, "Required to open reports.");
    EXPECT_EQ(errors, (std::vector<QString>{"Wrong PIN", "Wrong PIN"}));
    EXPECT_TRUE(stillOpenAfterWrong);
    EXPECT_TRUE(result.granted);
    EXPECT_FALSE(result.needsUpgrade);
    // A stored digest needs no upgrade, so the typed PIN is not handed back; only a match against
    // a plain stored value returns it.
    EXPECT_TRUE(result.matchedPin.empty());
}

// The misses of one prompt carry to the next and over a restart; from the
// fifth on every try waits, longer each time, and the field says how long.
TEST_F(AdminDialogsTest, WrongPinsAcrossPromptsAndARestartWaitLongerEachTime)
{
    // A fixed start time that moves only through later(), so the waits below come out exact and
    // the test never sleeps.
    BillingDateTime now = BillingDateTime::local(2026, 3, 10, 9, 0);
    PinAttemptLimit::setClockForTesting([&now] { return now; });
    const std::string stored = digestOf("2468");
    // The cast comes before the multiplication so that it is done in 64 bits; as a 32-bit int the
    // product would overflow from 2148 seconds on.
    const auto later = [&now](int seconds) { now = now.addMicroseconds(std::int64_t(seconds) * 1'000'000); };
    // One prompt: type each entry, note the field's message, then cancel.
    const auto prompt = [&](const std::vector<QString>& entries) {
        std::vector<QString> shown;
        whenShown("adminPinDialog", [&](QWidget* dialog) {
            for (const QString& entry : entries) {
                type(dialog, "adminPinField", entry);
                click(dialog, "adminPinUnlockButton");
                // An accepted entry closes the prompt. It adds no message, and the cancel button
                // must not be clicked afterwards, so the handler leaves here.
                if (!dialog->isVisible())
                    return;
                shown.push_back(shownLabel(dialog, "adminPinError"));
            }
            click(dialog, "adminPinCancelButton");
        });
        // The handler has filled the messages by the time this returns, which is why the pair is
        // built only afterwards.
        const bool granted = AdminPinDialog::show(&window_, "open reports", stored, noReset()).granted;
        return std::pair(granted, shown);
    };
    const QString wrong = "Wrong PIN";
    const auto waitText = [](const char* how) {
        return QStringLiteral("Too many failed attempts. Please try again in %1.").arg(QString::fromUtf8(how));
    };

    // Misses one to three, each answered with the plain message and no wait.
    EXPECT_EQ(prompt({"1111", "1112", "1113"}), std::pair(false, std::vector<QString>{wrong, wrong, wrong}));
    // The count carries over from the last prompt: 1114 is the fourth miss and still free, 1115 is
    // the fifth and starts 30 seconds. The clock stands still, so the right PIN right after it
    // meets the full 30 seconds.
    EXPECT_EQ(prompt({"1114", "1115", "2468"}),
              std::pair(false, std::vector<QString>{wrong, waitText("30 seconds"), waitText("30 seconds")}))
        << "the fifth miss starts the wait, and the right PIN is not tried during it";
    later(25);
    // Setting the same path again stands in for the restart. The file is unchanged, so the wait
    // has to come back from what was stored in it.
    PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
    // 30 seconds less the 25 that passed leaves 5, and even the right PIN is turned away until
    // they are over.
    EXPECT_EQ(prompt({"2468"}), std::pair(false, std::vector<QString>{waitText("5 seconds")}))
        << "a restart keeps the wait";
    later(5);
    // The 30 seconds have now passed, so 1116 is really tried. It is the sixth miss and doubles
    // the wait to one minute; the entries refused during the wait did not count as misses.
    EXPECT_EQ(prompt({"1116"}), std::pair(false, std::vector<QString>{waitText("1 minute")}));
    later(60);
    // The seventh miss doubles the wait again, from one minute to two, and the right PIN typed at
    // the same moment is refused with the same text.
    EXPECT_EQ(prompt({"1117", "2468"}), std::pair(false, std::vector<QString>{waitText("2 minutes"),
                                                                               waitText("2 minutes")}));
    later(120);
    // Exactly 120 seconds later the wait is over, so the boundary itself already lets a try
    // through.
    EXPECT_EQ(prompt({"2468"}).first, true);
    EXPECT_EQ(PinAttemptLimit::adminPin().misses(), 0) << "the right PIN clears the count";
    // With the old count still in place this miss would be the eighth and start another wait. The
    // plain message shows that counting began again from one.
    EXPECT_EQ(prompt({"1111"}), std::pair(false, std::vector<QString>{wrong}));
}

TEST_F(AdminDialogsTest, PromptEndsByItsActions)
{
    // One way to end the prompt: the stored value, the steps that end it and the result to expect.
    // An empty expected result stands for a refusal.
    struct Case
    {
        const char* name;
        std::string stored;
        std::function<void(QWidget*)> drive;
        AdminPinPromptResult expected;
    };
    const std::vector<Case> cases = {
        {"plain stored PIN matches and asks for the upgrade", "1234",
         [](QWidget* dialog) {
             type(dialog, "adminPinField", "1234");
             click(dialog, "adminPinUnlockButton");
         },
         {true, true, "1234"}},
        {"letters are not taken by the digits-only field", "1234",
         [](QWidget* dialog) {
             type(dialog, "adminPinField", "12a34");
             // The validator judges the inserted text as a whole: "12a34" is refused entirely and
             // leaves the field empty, rather than being filtered down to 1234.
             EXPECT_EQ(dialog->findChild<QLineEdit*>("adminPinField")->text(), "");
             type(dialog, "adminPinField", "1234");
             click(dialog, "adminPinUnlockButton");
         },
         {true, true, "1234"}},
        {"cancel refuses", "1234", [](QWidget* dialog) { click(dialog, "adminPinCancelButton"); }, {}},
        {"escape refuses", "1234",
         [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, {}},
    };
    for (const Case& c : cases) {
        // Armed anew in each round, because every case opens a prompt of its own.
        whenShown("adminPinDialog", c.drive);
        const AdminPinPromptResult result = AdminPinDialog::show(&window_, "close day", c.stored, noReset());
        EXPECT_EQ(result.granted, c.expected.granted) << c.name;
        EXPECT_EQ(result.needsUpgrade, c.expected.needsUpgrade) << c.name;
        // For a plain stored PIN the result carries the matched digits, which gives the caller
        // what it needs to store a digest in their place.
        EXPECT_EQ(result.matchedPin, c.expected.matchedPin) << c.name;
    }
}

TEST_F(AdminDialogsTest, ForgotPinWaitsBusyAndGrantsOnlyAfterAReset)
{
    // Each click on the forgot-PIN button adds a promise here that is started but not finished, so
    // the prompt stays busy until the handler answers. Destroying a QPromise before finish()
    // cancels its future, so the list keeps them alive.
    std::vector<std::shared_ptr<QPromise<bool>>> promises;
    AdminPinDialog::ForgotPinAction forgot = [&](QWidget*) {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        promises.push_back(promise);
        return promise->future();
    };
    // The flags start as the opposite of what is expected, so a handler that stops early cannot
    // make the test pass.
    struct Seen
    {
        bool busy = false;
        bool fieldEnabled = true;
        bool cancelEnabled = true;
        bool unlockEnabled = true;
        bool openAfterFailedReset = false;
        bool usableAfterFailedReset = false;
        QString errorWhileBusy;
    } seen;

    whenShown("adminPinDialog", [&](QWidget* dialog) {
        auto* prompt = static_cast<AdminPinDialog*>(dialog);
        // A wrong PIN puts an error on show first; without it, the later check that the error is
        // gone while busy would prove nothing.
        type(dialog, "adminPinField", "0000");
        click(dialog, "adminPinUnlockButton");
        click(dialog, "adminForgotPinButton");
        seen.busy = prompt->isBusy();
        seen.errorWhileBusy = shownLabel(dialog, "adminPinError");
        // Typing, unlocking and cancelling are all blocked while the reset is pending, so the
        // prompt cannot end before the reset has answered.
        seen.fieldEnabled = isEnabled(dialog, "adminPinField");
        seen.cancelEnabled = isEnabled(dialog, "adminPinCancelButton");
        seen.unlockEnabled = isEnabled(dialog, "adminPinUnlockButton");
        promises.back()->addResult(false);
        promises.back()->finish();
        // The prompt learns of the finished future through the event loop, so the handler has to
        // return before the effect can be seen. The dialog is the timer's context, which drops the
        // call if the dialog goes first, and both pointers are captured by value because the
        // handler's locals are gone by then.
        QTimer::singleShot(20, dialog, [&, dialog, prompt] {
            seen.openAfterFailedReset = dialog->isVisible();
            seen.usableAfterFailedReset = !prompt->isBusy() && isEnabled(dialog, "adminPinUnlockButton");
            click(dialog, "adminForgotPinButton");
            // The second click has added a promise of its own, so back() is now the second one and
            // the finished first one is left alone.
            promises.back()->addResult(true);
            promises.back()->finish();
        });
    });

    const AdminPinPromptResult result = AdminPinDialog::show(&window_, "open logs", digestOf("2468"), forgot);
    EXPECT_TRUE(seen.busy);
    EXPECT_EQ(seen.errorWhileBusy, "");
    EXPECT_FALSE(seen.fieldEnabled);
    EXPECT_FALSE(seen.cancelEnabled);
    EXPECT_FALSE(seen.unlockEnabled);
    EXPECT_TRUE(seen.openAfterFailedReset);
    EXPECT_TRUE(seen.usableAfterFailedReset);
    EXPECT_EQ(promises.size(), 2u);
    // No right PIN was ever typed, so the grant can only come from the reset that answered true.
    EXPECT_TRUE(result.granted);
    EXPECT_FALSE(result.needsUpgrade);
}

// ---- admin settings ----

TEST_F(AdminDialogsTest, SettingsSaveChecksThePin)
{
    const std::string digest = digestOf("8642");
    // One save attempt: the state the dialog opens with, what is done in it, and whether it may
    // close with a result.
    struct Case
    {
        const char* name;
        bool enabled;
        std::string stored;
        // Flips the switch: on after the entry is typed into the enabled
        // field, off after the entry was typed while it was still on.
        bool flip;
        QString entry;
        bool saved;
        std::string resultPin;
    };
    const Case cases[] = {
        {"turning on without a stored PIN needs one", false, "", true, "", false, ""},
        {"three digits typed with admin control off are ignored", false, "", false, "123", true, ""},
        {"a PIN typed before turning admin control off is not stored", true, digest, true, "5555", true, ""},
        {"a short PIN typed before turning admin control off does not block", true, "", true, "12", true, ""},
        {"three digits are too few with admin control on", true, digest, false, "123", false, ""},
        {"an empty entry keeps a stored digest", true, digest, false, "", true, ""},
        {"a plain PIN of three digits cannot stand in", true, "123", false, "", false, ""},
        {"a plain PIN of four digits can stand in", true, "1234", false, "", true, ""},
        {"a new PIN of six digits turns admin control on", false, "", true, "135790", true, "135790"},
        {"admin control off needs no PIN", false, "", false, "", true, ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that nothing noted in one case can satisfy the checks of the
        // next.
        QString message;
        bool pinFieldStartsEmpty = false;
        bool pinFieldFollowsSwitch = false;
        bool stayedOpen = false;
        whenShown("adminSettingsDialog", [&](QWidget* dialog) {
            auto* pinField = dialog->findChild<QLineEdit*>("adminSettingsPinField");
            pinFieldStartsEmpty = pinField->text().isEmpty();
            // Only a switch going from on to off has the entry typed first. After the click the
            // field is disabled, and the case is about a PIN that was entered while it was still
            // open.
            const bool turnOff = c.flip && c.enabled;
            if (turnOff)
                type(dialog, "adminSettingsPinField", c.entry);
            if (c.flip)
                click(dialog, "adminEnabledSwitch");
            // enabled != flip is the switch's state after the click: on and flipped gives off, off
            // and flipped gives on, and without a flip it stays as it was.
            pinFieldFollowsSwitch = pinField->isEnabled() == (c.enabled != c.flip);
            if (!turnOff)
                type(dialog, "adminSettingsPinField", c.entry);
            click(dialog, "adminSettingsSaveButton");
            // Read right after the click, before cancelling could change what is on show.
            message = currentOverlayMessage();
            stayedOpen = dialog->isVisible();
            // A refused save leaves the dialog open, and the show() below would not return without
            // this click.
            if (stayedOpen)
                click(dialog, "adminSettingsCancelButton");
        });
        const std::optional<AdminSettingsResult> result =
            AdminSettingsDialog::show(&window_, c.enabled, c.stored, recommendedStaffPermissions());
        EXPECT_TRUE(pinFieldStartsEmpty) << c.name;
        EXPECT_TRUE(pinFieldFollowsSwitch) << c.name;
        EXPECT_EQ(result.has_value(), c.saved) << c.name;
        // Staying open and returning a result exclude each other: a refused save does the first,
        // an accepted one the second.
        EXPECT_EQ(stayedOpen, !c.saved) << c.name;
        if (!c.saved) {
            EXPECT_EQ(message, "Admin PIN must be at least 4 digits.") << c.name;
        }
        if (result) {
            EXPECT_EQ(result->enabled, c.enabled != c.flip) << c.name;
            // An empty PIN in the result means that no new one was entered. Five digits typed
            // before admin control is turned off come back as empty too, so the stored PIN is not
            // replaced by them.
            EXPECT_EQ(result->pin, c.resultPin) << c.name;
            EXPECT_EQ(result->permissions, recommendedStaffPermissions()) << c.name;
        }
    }
}

TEST_F(AdminDialogsTest, SettingsShowEveryPermissionAndRecommendedResetsThem)
{
    // Every permission starts allowed, so each switch must show on whatever its recommended value
    // is.
    StaffPermissionMap allAllowed;
    for (const auto& [key, allowed] : recommendedStaffPermissions())
        allAllowed[key] = true;
    // A key without an entry in the permission table. It must get no switch, and the map compared
    // at the end shows that it is missing from the result as well.
    allAllowed["unknownKey"] = true;

    std::vector<std::string> switchOrder;
    std::vector<QString> tags;
    bool switchesMatchedRecommended = false;
    bool adminSwitchKept = false;
    whenShown("adminSettingsDialog", [&](QWidget* dialog) {
        // findChildren() lists siblings in the order they were added, so the collected names can
        // be compared with the order of the permission table. The admin switch is a ToggleSwitch
        // too, hence the filter on the name prefix.
        const auto switches = dialog->findChildren<ToggleSwitch*>();
        for (ToggleSwitch* toggle : switches)
            if (toggle->objectName().startsWith("permissionSwitch_")) {
                // The prefix "permissionSwitch_" is 17 characters long, so
                // "permissionSwitch_viewLogs" leaves "viewLogs".
                switchOrder.push_back(toggle->objectName().mid(17).toStdString());
                EXPECT_TRUE(toggle->isChecked()) << toggle->objectName().toStdString();
                tags.push_back(shownLabel(dialog, "permissionTag_" + toggle->objectName().mid(17)));
            }
        // Changes one switch by hand first, so the reset has to undo a user's edit as well as the
        // values the dialog was opened with.
        click(dialog, "permissionSwitch_viewLogs");
        click(dialog, "recommendedPermissionsButton");
        // Starts as true and is cleared by the first missing or differing switch; it is set only
        // here, so a handler that never runs leaves it false.
        switchesMatchedRecommended = true;
        for (const auto& [key, allowed] : recommendedStaffPermissions()) {
            auto* toggle = dialog->findChild<ToggleSwitch*>(QString::fromStdString("permissionSwitch_" + key));
            if (!toggle || toggle->isChecked() != allowed)
                switchesMatchedRecommended = false;
        }
        // The recommended values concern the staff permissions alone, so admin control must still
        // be on.
        adminSwitchKept = dialog->findChild<ToggleSwitch*>("adminEnabledSwitch")->isChecked();
        // An edit after the reset must count, so the result is the recommended set with this one
        // key turned on, not the bare recommended set.
        click(dialog, "permissionSwitch_viewReports");
        click(dialog, "adminSettingsSaveButton");
    });

    const std::optional<AdminSettingsResult> result =
        AdminSettingsDialog::show(&window_, true, digestOf("8642"), allAllowed);

    std::vector<std::string> tableOrder;
    std::vector<QString> expectedTags;
    // Walks the groups and their entries in table order, the order in which the dialog is expected
    // to lay out its switches.
    for (const StaffPermissionGroup& group : staffPermissionGroups())
        for (const StaffPermissionEntry& permission : group.entries) {
            tableOrder.emplace_back(permission.key);
            expectedTags.push_back(permission.allowedByDefault ? "Recommended ON" : "Recommended OFF");
        }
    EXPECT_EQ(switchOrder, tableOrder);
    EXPECT_EQ(tags, expectedTags);
    EXPECT_TRUE(switchesMatchedRecommended);
    EXPECT_TRUE(adminSwitchKept);
    ASSERT_TRUE(result.has_value());
    StaffPermissionMap expected = recommendedStaffPermissions();
    expected["viewReports"] = true;
    EXPECT_EQ(result->permissions, expected);
    EXPECT_TRUE(result->enabled);
    EXPECT_EQ(result->pin, "");
}

TEST_F(AdminDialogsTest, CancelAfterRecommendedReturnsNothing)
{
    whenShown("adminSettingsDialog", [](QWidget* dialog) {
        click(dialog, "recommendedPermissionsButton");
        click(dialog, "adminSettingsCancelButton");
    });
    StaffPermissionMap custom = recommendedStaffPermissions();
    custom["closeDay"] = true;
    // Cancel gives no result at all, not the opening values, so a caller can tell it from a save
    // that changed nothing.
    EXPECT_FALSE(AdminSettingsDialog::show(&window_, false, "", custom).has_value());
}

// ---- PIN reset form ----

TEST_F(AdminDialogsTest, RecoveryChecksItsFieldsInOrder)
{
    // One set of entries and the first complaint it must cause.
    struct Case
    {
        const char* name;
        QString email;
        QString password;
        QString newPin;
        QString confirm;
        QString error;
    };
    // The order is e-mail, password, new PIN, confirmation. Rows with several faults pin it down:
    // "owner.shop.in" with the PINs 12 and 34 is wrong three times over, yet only the e-mail is
    // reported.
    const Case cases[] = {
        {"empty e-mail", "  ", "secret", "1234", "1234", "Enter the store owner email address."},
        {"e-mail without an at sign, before a bad PIN", "owner.shop.in", "secret", "12", "34",
         "Enter the store owner email address."},
        {"blank password", "owner@shop.in", "   ", "1234", "1234", "Enter the store account password."},
        {"blank password before a bad PIN", "owner@shop.in", "", "1", "", "Enter the store account password."},
        {"short new PIN", "owner@shop.in", "secret", "123", "123", "New Admin PIN must be at least 4 digits."},
        {"confirmation differs", "owner@shop.in", "secret", "12345", "12346",
         "Admin PIN confirmation does not match."},
    };
    int verifyCalls = 0;
    for (const Case& c : cases) {
        QString error;
        whenShown("adminPinRecoveryDialog", [&](QWidget* dialog) {
            type(dialog, "adminRecoveryEmailField", c.email);
            type(dialog, "adminRecoveryPasswordField", c.password);
            type(dialog, "adminRecoveryNewPinField", c.newPin);
            type(dialog, "adminRecoveryConfirmPinField", c.confirm);
            click(dialog, "adminRecoveryResetButton");
            error = shownLabel(dialog, "adminRecoveryError");
            // The form stays open after a complaint, so it has to be cancelled for show() to
            // return.
            click(dialog, "adminRecoveryCancelButton");
        });
        // Counts its calls instead of judging them; the generic parameters accept whatever the
        // form passes.
        const bool reset = AdminPinRecoveryDialog::show(&window_, "", [&](auto&&...) {
            ++verifyCalls;
            return ready(std::optional<std::string>());
        });
        EXPECT_FALSE(reset) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Each row fails in the form itself, so the owner check must not have been asked once.
    EXPECT_EQ(verifyCalls, 0);
}

TEST_F(AdminDialogsTest, RecoveryStaysOpenOnAFailedCheckAndClosesOnSuccess)
{
    std::vector<std::vector<std::string>> calls;
    // Handed out in order, one for each submit: the first keeps the form open with its text, the
    // second lets it close as a success.
    std::vector<std::optional<std::string>> answers = {"This owner account does not match this store.", ""};
    QString accountLine;
    QString prefilled;
    QString errorAfterFailure;
    bool stillOpen = false;
    QString toggleTips;
    whenShown("adminPinRecoveryDialog", [&](QWidget* dialog) {
        accountLine = shownLabel(dialog, "adminPinRecoveryAccount");
        prefilled = dialog->findChild<QLineEdit*>("adminRecoveryEmailField")->text();
        auto* toggle = dialog->findChild<QAction*>("adminRecoveryPasswordToggle");
        // The tip names what the next click would do, so it is read once before and once after the
        // toggle.
        toggleTips = toggle->toolTip();
        toggle->trigger();
        toggleTips += "|" + toggle->toolTip();
        // The blanks around both entries are deliberate. The e-mail must arrive trimmed, while the
        // password must arrive exactly as typed, since blanks can belong to it.
        type(dialog, "adminRecoveryEmailField", " owner@shop.in ");
        type(dialog, "adminRecoveryPasswordField", " pass word ");
        type(dialog, "adminRecoveryNewPinField", "5678");
        type(dialog, "adminRecoveryConfirmPinField", "5678");
        click(dialog, "adminRecoveryResetButton");
        // The answer reaches the form through the event loop, so its effect is looked at in a
        // later turn, after this handler has returned.
        QTimer::singleShot(20, dialog, [&, dialog] {
            errorAfterFailure = shownLabel(dialog, "adminRecoveryError");
            stillOpen = dialog->isVisible();
            // Enter in the last field submits.
            QTest::keyClick(dialog->findChild<QLineEdit*>("adminRecoveryConfirmPinField"), Qt::Key_Return);
        });
    });

    const bool reset = AdminPinRecoveryDialog::show(
        &window_, "owner@shop.in",
        [&](const std::string& email, const std::string& password, const std::string& newPin) {
            calls.push_back({email, password, newPin});
            // Copied before the erase, because a reference to the front element would no longer be
            // valid after it.
            std::optional<std::string> answer = answers.front();
            answers.erase(answers.begin());
            return ready(answer);
        });

    EXPECT_EQ(accountLine, "Account: owner@shop.in");
    EXPECT_EQ(prefilled, "owner@shop.in");
    EXPECT_EQ(toggleTips, "Show password|Hide password");
    EXPECT_EQ(errorAfterFailure, "This owner account does not match this store.");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(reset);
    const std::vector<std::string> expectedCall = {"owner@shop.in", " pass word ", "5678"};
    // Two equal calls show that the failed check left all the entries in place: the second submit
    // came from Enter alone, with nothing typed again.
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{expectedCall, expectedCall}));
}

TEST_F(AdminDialogsTest, RecoveryWithoutSessionAsksForTheEmail)
{
    // With no signed-in e-mail to show, the account line must say so and ask for manual entry.
    QString accountLine;
    whenShown("adminPinRecoveryDialog", [&](QWidget* dialog) {
        accountLine = shownLabel(dialog, "adminPinRecoveryAccount");
        // Escape answers as Cancel does.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_FALSE(AdminPinRecoveryDialog::show(&window_, "", [](auto&&...) {
        return ready(std::optional<std::string>());
    }));
    EXPECT_EQ(accountLine, "Account session was not found. Enter the owner email manually.");
}

// ---- the permission gate ----

class StaffPermissionGateTest : public AdminDialogsTest
{
protected:
    // Builds the gate's outside calls as fakes that answer at once and note what they were asked
    // in the fixture's members. They capture the fixture, so a gate made from them must not
    // outlive the test.
    StaffPermissionGate::Calls fakeCalls()
    {
        StaffPermissionGate::Calls calls;
        calls.signedInEmail = [] { return ready(std::optional<std::string>("owner@shop.in")); };
        // Accepts only the password "right". Each try is noted as "email|password", so one string
        // comparison covers both values and their order.
        calls.verifyOwner = [this](const std::string& email, const std::string& password) {
            ownerChecks.push_back(email + "|" + password);
            return ready(password == "right" ? PinRecoveryResult::succeeded()
                                             : PinRecoveryResult::failed("This owner account does not match this store."));
        };
        calls.addSecurityChangeLog = [this](const std::string& details) { logs.push_back(details); };
        calls.settingsChanged = [this] { ++settingsChanges; };
        return calls;
    }

    // What the fakes were asked, in order of the calls. A fresh fixture is made for each test, so
    // the lists start empty.
    std::vector<std::string> ownerChecks;
    std::vector<std::string> logs;
    int settingsChanges = 0;
};

TEST_F(StaffPermissionGateTest, AdminControlOffAllowsEverythingWithoutAsking)
{
    StaffAccess access;
    StaffPermissionGate gate(&window_, access, fakeCalls());
    // The last key is not in the permission table. With admin control off even that one passes, so
    // the switch is looked at before the key.
    for (const char* key : {"viewReports", "closeDay", "notATableKey"})
        EXPECT_TRUE(gate.requireStaffPermission(key, "do it")) << key;
    EXPECT_TRUE(gate.requireAdminAccess("change admin control settings"));
}

TEST_F(StaffPermissionGateTest, AdminControlOnWithoutPinRefuses)
{
    // Two blanks count as no PIN, just as an empty value would.
    StaffAccess access(true, "  ", recommendedStaffPermissions());
    StaffPermissionGate gate(&window_, access, fakeCalls());
    // Allowed by the recommended permissions, so it passes before the missing PIN matters; the
    // next key is not allowed and is refused for want of one.
    EXPECT_TRUE(gate.requireStaffPermission("savePaidBills", "save paid bill"));
    EXPECT_FALSE(gate.requireStaffPermission("viewReports", "open reports"));
    EXPECT_EQ(currentSnackBarText(&window_), "Set an admin PIN first.");
}

TEST_F(StaffPermissionGateTest, PlainPinOfOlderDataUnlocksAndIsStoredAsDigest)
{
    // The plain PIN is put both in the file and in the access object, so the checks below can see
    // that both are replaced.
    ASSERT_TRUE(PreferenceStore::instance()->setString(kAdminPinPreferenceKey, "1234"));
    StaffAccess access(true, "1234", recommendedStaffPermissions());
    StaffPermissionGate gate(&window_, access, fakeCalls());

    QString line;
    QString error;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        line = shownLabel(dialog, "adminPinActionLine");
        type(dialog, "adminPinField", "4321");
        click(dialog, "adminPinUnlockButton");
        error = shownLabel(dialog, "adminPinError");
        type(dialog, "adminPinField", "1234");
        click(dialog, "adminPinUnlockButton");
    });
    EXPECT_TRUE(gate.requireStaffPermission("viewReports", "open reports"));
    EXPECT_EQ(line, "Required to open reports.");
    EXPECT_EQ(error, "Wrong PIN");

    const std::optional<std::string> stored = PreferenceStore::instance()->getString(kAdminPinPreferenceKey);
    // An ASSERT, because the lines below dereference the value.
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(pin_digest::isPlainPinValue(*stored));
    // The running program and the file must hold the same digest, or a restart would change which
    // value unlocks.
    EXPECT_EQ(access.adminPin(), *stored);
    EXPECT_TRUE(pin_digest::verifyPinDigest(*stored, "1234").matches);

    // Not remembered: the next time asks again, and the same digits still
    // unlock against the digest.
    whenShown("adminPinDialog", [](QWidget* dialog) {
        type(dialog, "adminPinField", "1234");
        click(dialog, "adminPinUnlockButton");
    });
    EXPECT_TRUE(gate.requireStaffPermission("viewReports", "open reports"));
}

TEST_F(StaffPermissionGateTest, RememberedGrantHoldsUntilTheSettingsAreSaved)
{
    StaffAccess access(true, digestOf("2468"), recommendedStaffPermissions());
    StaffPermissionGate gate(&window_, access, fakeCalls());
    int prompts = 0;
    // Arms a handler for one prompt and counts it, so the count tells how often the gate really
    // asked.
    auto unlock = [&] {
        whenShown("adminPinDialog", [&](QWidget* dialog) {
            ++prompts;
            type(dialog, "adminPinField", "2468");
            click(dialog, "adminPinUnlockButton");
        });
    };
    unlock();
    // The last argument asks the gate to remember the grant. The second call has no handler armed
    // and must be answered from memory, so the count stays at one.
    EXPECT_TRUE(gate.requireStaffPermission("applyDiscount", "apply discount", true));
    EXPECT_TRUE(gate.requireStaffPermission("applyDiscount", "apply discount", true));
    EXPECT_EQ(prompts, 1);

    // Cancel refuses a key that is not allowed.
    whenShown("adminPinDialog", [](QWidget* dialog) { click(dialog, "adminPinCancelButton"); });
    EXPECT_FALSE(gate.requireStaffPermission("saveCreditBills", "save credit bill"));

    // The empty PIN means keep the stored one. Saving still drops the remembered grants, and the
    // same digits unlock again below.
    EXPECT_TRUE(gate.saveAdminSettings(true, "", access.permissions()));
    EXPECT_EQ(currentSnackBarText(&window_), "Admin control enabled.");
    EXPECT_TRUE(access.sessionPermissions().empty());
    unlock();
    EXPECT_TRUE(gate.requireStaffPermission("applyDiscount", "apply discount", true));
    EXPECT_EQ(prompts, 2);
}

TEST_F(StaffPermissionGateTest, ForgotPinResetsWithTheOwnerPasswordAndGrants)
{
    // One value differs from the recommended set, so the checks at the end can tell whether the
    // reset keeps the store's own permissions or falls back to the recommended ones.
    StaffPermissionMap permissions = recommendedStaffPermissions();
    permissions["viewLogs"] = true;
    StaffAccess access(true, digestOf("2468"), permissions);
    StaffPermissionGate gate(&window_, access, fakeCalls());
    // The owner's way back stays open while guesses wait.
    for (int i = 0; i < 7; ++i)
        PinAttemptLimit::adminPin().recordMiss();

    QString prefilled;
    QString failure;
    whenShown("adminPinDialog", [&](QWidget* prompt) {
        // The form opens over the prompt, possibly before the click returns.
        whenShown("adminPinRecoveryDialog", [&](QWidget* form) {
            prefilled = form->findChild<QLineEdit*>("adminRecoveryEmailField")->text();
            // The first try is meant to fail the owner check. The PIN fields are filled only here,
            // so the second try, which changes just the password, also relies on the form keeping
            // them.
            type(form, "adminRecoveryPasswordField", "wrong");
            type(form, "adminRecoveryNewPinField", "97531");
            type(form, "adminRecoveryConfirmPinField", "97531");
            click(form, "adminRecoveryResetButton");
            QTimer::singleShot(20, form, [&, form] {
                failure = shownLabel(form, "adminRecoveryError");
                type(form, "adminRecoveryPasswordField", "right");
                click(form, "adminRecoveryResetButton");
            });
        });
        click(prompt, "adminForgotPinButton");
    });

    // The old PIN is never typed, so the grant comes from the reset alone, and the action goes on
    // without a second prompt.
    EXPECT_TRUE(gate.requireStaffPermission("viewReports", "open reports"));
    EXPECT_EQ(prefilled, "owner@shop.in");
    EXPECT_EQ(failure, "This owner account does not match this store.");
    EXPECT_EQ(ownerChecks, (std::vector<std::string>{"owner@shop.in|wrong", "owner@shop.in|right"}));
    // Two owner checks were made but only one entry is logged: a failed try leaves no trace in
    // this log.
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "Admin PIN was reset after owner password verification for owner@shop.in."}));
    EXPECT_EQ(currentSnackBarText(&window_), "Admin PIN reset. Owner access unlocked.");
    EXPECT_EQ(settingsChanges, 1);

    const auto preferences = PreferenceStore::instance();
    // Nothing was stored before the reset in this test, so the enabled flag and the permissions
    // found here, like the PIN, were written by it.
    EXPECT_EQ(preferences->getBool(kAdminEnabledPreferenceKey), std::optional<bool>(true));
    const std::optional<std::string> stored = preferences->getString(kAdminPinPreferenceKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(pin_digest::verifyPinDigest(*stored, "97531").matches);
    EXPECT_EQ(access.adminPin(), *stored);
    EXPECT_EQ(access.permissions(), permissions);
    EXPECT_EQ(preferences->getString(kStaffPermissionsPreferenceKey),
              std::optional<std::string>(encodeStaffPermissions(permissions)));
    EXPECT_EQ(PinAttemptLimit::adminPin().misses(), 0) << "the new PIN starts without the old one's misses";
}

TEST_F(StaffPermissionGateTest, AdminSettingsAreSavedFromTheDialog)
{
    StaffAccess access;
    StaffPermissionGate gate(&window_, access, fakeCalls());
    // Admin control is still off, so the settings open without a PIN prompt and only this one
    // handler is needed.
    whenShown("adminSettingsDialog", turnAdminControlOn);
    gate.openAdminSettingsDialog();

    EXPECT_EQ(currentSnackBarText(&window_), "Admin control enabled.");
    EXPECT_TRUE(access.adminEnabled());
    EXPECT_TRUE(pin_digest::verifyPinDigest(access.adminPin(), "4321").matches);
    EXPECT_TRUE(access.permissions().at("viewLogs"));
    EXPECT_EQ(settingsChanges, 1);
    const auto preferences = PreferenceStore::instance();
    EXPECT_EQ(preferences->getBool(kAdminEnabledPreferenceKey), std::optional<bool>(true));
    // The file must hold the digest the access object holds, not the digits that were typed.
    EXPECT_EQ(preferences->getString(kAdminPinPreferenceKey), std::optional<std::string>(access.adminPin()));

    // With admin control on, the settings open only after the PIN; turning it
    // off keeps the stored PIN.
    whenShown("adminPinDialog", [](QWidget* prompt) {
        type(prompt, "adminPinField", "4321");
        click(prompt, "adminPinUnlockButton");
        // Armed from inside the prompt's handler, so it is waiting when the settings dialog
        // follows the accepted PIN.
        whenShown("adminSettingsDialog", [](QWidget* dialog) {
            click(dialog, "adminEnabledSwitch");
            click(dialog, "adminSettingsSaveButton");
        });
    });
    // Taken as a copy, so the comparison after the save does not look at the changed value itself.
    const std::string pinBefore = access.adminPin();
    gate.openAdminSettingsDialog();
    EXPECT_EQ(currentSnackBarText(&window_), "Admin control off.");
    EXPECT_FALSE(access.adminEnabled());
    EXPECT_EQ(access.adminPin(), pinBefore);
    EXPECT_EQ(preferences->getBool(kAdminEnabledPreferenceKey), std::optional<bool>(false));
}

// Admin settings the preference file refuses are neither stored nor in
// force, in part or whole, and the snack bar says so. With a working file
// they are stored and announced.
TEST_F(StaffPermissionGateTest, AdminSettingsTheFileRefusesStayAsStored)
{
    // The same steps run against a refusing and a working file. The second case shows that it is
    // the refused write, not the steps, that keeps the first from being stored.
    const struct
    {
        const char* name;
        bool refused;
        const char* snack;
    } cases[] = {
        {"the file refuses the write", true, "Admin settings not saved. Please try again."},
        {"the file takes the write", false, "Admin control enabled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StaffAccess access;
        StaffPermissionGate gate(&window_, access, fakeCalls());
        const auto preferences = PreferenceStore::instance();
        // Both cases must start from a file without admin settings; a leftover key from the first
        // round would make the second prove nothing.
        ASSERT_FALSE(preferences->containsKey(kAdminEnabledPreferenceKey));
        // Kept in an optional so that only the refusing case creates it, and so that it can be
        // released before the round ends.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(preferences->filePath());
        whenShown("adminSettingsDialog", turnAdminControlOn);
        gate.openAdminSettingsDialog();

        // Compared as a std::string so that gtest prints a readable text when it differs.
        EXPECT_EQ(currentSnackBarText(&window_).toStdString(), c.snack);
        EXPECT_EQ(access.adminEnabled(), !c.refused);
        EXPECT_EQ(access.adminPin().empty(), c.refused);
        // Missing, not false: a refused write must leave no enabled flag at all, and the two keys
        // below must be absent with it.
        EXPECT_EQ(preferences->getBool(kAdminEnabledPreferenceKey), c.refused ? std::nullopt : std::optional(true));
        EXPECT_EQ(preferences->containsKey(kAdminPinPreferenceKey), !c.refused);
        EXPECT_EQ(preferences->containsKey(kStaffPermissionsPreferenceKey), !c.refused);
        EXPECT_EQ(settingsChanges, c.refused ? 0 : 1);
        // Released before the keys are cleared, since that is a write to the same file and would
        // be refused as well.
        held.reset();
        // A null value removes its key, which gives the next round the empty start it asserts.
        ASSERT_TRUE(preferences->setValues({{kAdminEnabledPreferenceKey, nullptr},
                                            {kAdminPinPreferenceKey, nullptr},
                                            {kStaffPermissionsPreferenceKey, nullptr}}));
        // The counter belongs to the fixture and outlives the round, so it is set back by hand.
        settingsChanges = 0;
    }
}

// An admin PIN reset the preference file refuses keeps the form open with
// the reason; the old PIN stays the one that unlocks.
TEST_F(StaffPermissionGateTest, AnAdminPinResetTheFileRefusesKeepsTheOldPin)
{
    StaffAccess access(true, digestOf("2468"), recommendedStaffPermissions());
    const std::string pinBefore = access.adminPin();
    // Stored before the file is blocked, so there is an old PIN on disk that the failed reset must
    // leave alone.
    ASSERT_TRUE(PreferenceStore::instance()->setString(kAdminPinPreferenceKey, pinBefore));
    StaffPermissionGate gate(&window_, access, fakeCalls());
    // Holds until the end of the test, so every write the reset tries is refused.
    pelmar_test::FolderInPlace held(PreferenceStore::instance()->filePath());
    QString failure;
    whenShown("adminPinDialog", [&](QWidget* prompt) {
        whenShown("adminPinRecoveryDialog", [&](QWidget* form) {
            type(form, "adminRecoveryPasswordField", "right");
            type(form, "adminRecoveryNewPinField", "97531");
            type(form, "adminRecoveryConfirmPinField", "97531");
            click(form, "adminRecoveryResetButton");
            // The owner check passes here, so the message waited for is about the refused write.
            // The handler goes on as soon as it is on show rather than after a fixed time.
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return !shownLabel(form, "adminRecoveryError").isEmpty(); }));
            failure = shownLabel(form, "adminRecoveryError");
            // The prompt answers again once the form's own loop has ended.
            auto* poll = new QTimer(prompt);
            QObject::connect(poll, &QTimer::timeout, prompt, [prompt, poll] {
                // The prompt's cancel button stays disabled while the reset form is open, and
                // click() fails on a disabled button, so each tick just looks again until it is
                // enabled.
                if (!isEnabled(prompt, "adminPinCancelButton"))
                    return;
                poll->stop();
                click(prompt, "adminPinCancelButton");
            });
            // Started before the form is cancelled, so the poll is already running when control
            // goes back to the prompt.
            poll->start(10);
            click(form, "adminRecoveryCancelButton");
        });
        click(prompt, "adminForgotPinButton");
    });

    EXPECT_FALSE(gate.requireStaffPermission("viewReports", "open reports"));
    EXPECT_EQ(failure.toStdString(), "Admin PIN not saved. Please try again.");
    EXPECT_EQ(access.adminPin(), pinBefore);
    // Read from the store as well as from the access object, so neither may have taken the new
    // PIN.
    EXPECT_EQ(PreferenceStore::instance()->getString(kAdminPinPreferenceKey), pinBefore);
    EXPECT_TRUE(logs.empty()) << "no reset is logged";
}

} // namespace

// The admin PIN unlocks every protected action: its reset proves the owner
// of this PC's store without signing the PC in or out.
TEST(StaffPermissionGateCallsTest, AdminPinResetUsesTheStrictOwnerCheck)
{
    using Check = QFuture<PinRecoveryResult> (*)(const std::string&, const std::string&);
    const StaffPermissionGate::Calls calls = StaffPermissionGate::securityServiceCalls();
    // std::function::target() gives a pointer only when the stored callable has exactly this type.
    // A lambda around the function would give null, so the test also demands that the function is
    // stored directly.
    const Check* check = calls.verifyOwner.target<Check>();
    ASSERT_NE(check, nullptr);
    // Compares addresses only; the owner check itself is not run, so no service is needed.
    EXPECT_EQ(*check, &SecurityService::verifyOwnerOfThisStore);
}

} // namespace admin_dialogs_test
