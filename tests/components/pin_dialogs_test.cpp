/*
 * Drives the PIN verification, change and recovery dialogs through their widgets, which the
 * helpers find by object name. A dialog opened with a static show() blocks in its own event loop,
 * so a test queues its steps with whenShown first; a dialog built as a local variable is shown
 * without blocking and driven line by line. Tests hand the dialogs either the app's own calls,
 * which work on the stored PIN, or lambdas and FakeOwner, which record what they are asked.
 * Verification and change share one count of misses in PinAttemptLimit, whose clock moves through
 * advanceSeconds.
 */
#include "components/change_pin_dialog_widget.h"
#include "components/pin_recovery_dialog.h"
#include "components/pin_verification_dialog.h"
#include "components/snack_bar.h"
#include "services/pin_attempt_limit.h"
#include "services/preferences/preference_store.h"
#include "services/shell/security_service.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pin_dialogs_test {

using pelmar_test::TempDir;

namespace {

// SetUp stores this PIN before each test, so entries meant to be wrong must differ from it. The
// test of a fifth digit also needs it to be the first four digits of 24680.
constexpr const char* kStoredPin = "2468";

// Looks among the top-level windows because a dialog is a window of its own even when it has a
// parent. The visibility test passes over a dialog of the same name that is closed but still
// exists. Returns null when none is shown.
QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    return nullptr;
}

// Runs `drive` on the dialog named `objectName` once its event loop runs.
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive)
{
    // The zero timer fires when an event loop next runs, which is the one the blocking show()
    // starts, so whenShown has to come before show(). Name and steps are copied because whenShown
    // returns first; whatever the steps capture by reference must live until show() returns.
    QTimer::singleShot(0, [objectName, drive] {
        QWidget* dialog = visibleTopLevel(objectName);
        // A fatal assertion leaves this lambda alone: the steps do not run on a null dialog, but
        // the test function itself goes on.
        ASSERT_NE(dialog, nullptr) << objectName.toStdString();
        drive(dialog);
    });
}

// Replaces the text by key events instead of setText, so the field's length limit acts as it does
// for a user: 24680 typed into a PIN field leaves 2468. An empty text just clears the field.
void type(QWidget* dialog, const char* fieldName, const QString& text)
{
    auto* field = dialog->findChild<QLineEdit*>(fieldName);
    ASSERT_NE(field, nullptr) << fieldName;
    field->clear();
    QTest::keyClicks(field, text);
}

// Directly connected slots run before click() returns, so a caller can read the outcome on its
// next line. A disabled button ignores click() without a word, hence the test for it first.
void click(QWidget* dialog, const char* buttonName)
{
    auto* button = dialog->findChild<QPushButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    ASSERT_TRUE(button->isEnabled()) << buttonName;
    button->click();
}

// Asks isHidden() and not isVisible(), because a label inside a dialog that is not on screen is
// never visible. That lets tests read labels of a dialog that was never shown or has already
// closed. A missing label and a hidden one both give an empty string.
QString labelText(QWidget* dialog, const char* labelName)
{
    auto* label = dialog->findChild<QLabel*>(labelName);
    return label && !label->isHidden() ? label->text() : QString();
}

QString fieldText(QWidget* dialog, const char* fieldName)
{
    return dialog->findChild<QLineEdit*>(fieldName)->text();
}

// The future is finished from the start, so answers given through it need no thread and no
// waiting.
template <typename T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Each test has its own preference file with the app PIN set, a clock that
// only the test moves, and a shown main window for the notices.
class PinDialogsTest : public ::testing::Test
{
protected:
    // The path is set first, because setupPin stores the PIN in whatever preference file is
    // current. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        PreferenceStore::instance()->reload();
        ASSERT_TRUE(SecurityService::setupPin(kStoredPin));
        // The lambda reads now_ through the fixture at each call, so moving now_ is enough to move
        // the time the limit sees.
        PinAttemptLimit::setClockForTesting([this] { return now_; });
        window_.resize(800, 600);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, pelmar_test::kHangLimitMs));
    }

    // The installed clock points into this fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { PinAttemptLimit::setClockForTesting({}); }

    // Widens to 64 bits before multiplying: 30 seconds are 30,000,000 microseconds, and an int
    // product would overflow beyond 2,147 seconds.
    void advanceSeconds(int seconds) { now_ = now_.addMicroseconds(std::int64_t(seconds) * 1'000'000); }

    TempDir dir_;
    QMainWindow window_;
    // A fixed start, so the waits depend on advanceSeconds and not on how fast the test runs.
    BillingDateTime now_ = BillingDateTime::local(2026, 3, 10, 9, 0);
};

// ---- verification ----

TEST_F(PinDialogsTest, WrongPinsCountDownAndTheFifthClosesWithANotice)
{
    QStringList messages;
    QStringList fieldsAfter;
    whenShown("pinVerificationDialog", [&](QWidget* dialog) {
        for (int attempt = 1; attempt <= 5; ++attempt) {
            type(dialog, "pinField", "1111");
            click(dialog, "pinVerifyButton");
            // Entries are added just for tries that leave the dialog open, so four entries from
            // five tries also prove that the fifth closed it. The dialog object can still be asked
            // after closing, because its event loop cannot end before this lambda returns.
            if (dialog->isVisible()) {
                messages << labelText(dialog, "pinVerificationError");
                fieldsAfter << fieldText(dialog, "pinField");
            }
        }
    });

    // Blocks until the queued steps have closed the dialog, so both lists are complete when it
    // returns.
    EXPECT_FALSE(PinVerificationDialog::show(&window_));
    EXPECT_EQ(messages, QStringList({"Incorrect PIN (4 attempts remaining)", "Incorrect PIN (3 attempts remaining)",
                                     "Incorrect PIN (2 attempts remaining)", "Incorrect PIN (1 attempts remaining)"}));
    EXPECT_EQ(fieldsAfter, QStringList({"", "", "", ""})) << "a wrong PIN empties the field";
    // The notice is looked for in the main window, since the dialog with its error label is gone
    // by then.
    EXPECT_EQ(currentSnackBarText(&window_), "Too many failed attempts. Please try again in 30 seconds.");
    // Answers true although the wait has begun: the limit is applied by the dialogs, not by
    // SecurityService.
    EXPECT_TRUE(SecurityService::verifyPin(kStoredPin)) << "no failure changes the stored PIN";
}

TEST_F(PinDialogsTest, TheRightPinReturnsTrueEvenAfterWrongOnes)
{
    // The two ends of the range: no miss at all, and four, the most that still leave a try. A
    // fifth would close the dialog before the right PIN is typed.
    for (const int wrongFirst : {0, 4}) {
        whenShown("pinVerificationDialog", [&](QWidget* dialog) {
            for (int i = 0; i < wrongFirst; ++i) {
                type(dialog, "pinField", "9999");
                click(dialog, "pinVerifyButton");
            }
            type(dialog, "pinField", kStoredPin);
            // Enter in the field verifies.
            QTest::keyClick(dialog->findChild<QLineEdit*>("pinField"), Qt::Key_Return);
        });
        EXPECT_TRUE(PinVerificationDialog::show(&window_)) << wrongFirst << " wrong PINs first";
    }
}

TEST_F(PinDialogsTest, EntriesThatCannotBeAPinAreNoAttempt)
{
    // Spaces use up room in the field but are no part of the PIN: " 123" fills all four places,
    // yet only three digits are left once it is trimmed.
    const struct
    {
        const char* name;
        QString entry;
        QString message;
    } cases[] = {
        {"empty", "", "PIN cannot be empty"},
        {"only spaces", "   ", "PIN cannot be empty"},
        {"three digits", "123", "PIN must be exactly 4 digits"},
        {"a space takes one of the four characters", " 123", "PIN must be exactly 4 digits"},
        {"a letter among digits", "12a4", "PIN must be exactly 4 digits"},
    };
    int serviceCalls = 0;
    // The first call verifies, the second would start a recovery; it is left empty because this
    // test never presses the button for a forgotten PIN.
    PinVerificationDialog dialog(&window_, {[&](const std::string& pin) {
                                                ++serviceCalls;
                                                return pin == kStoredPin;
                                            },
                                            {}});
    dialog.show();
    for (const auto& row : cases) {
        // Five times over: never closes, never counts.
        for (int i = 0; i < 5; ++i) {
            type(&dialog, "pinField", row.entry);
            click(&dialog, "pinVerifyButton");
        }
        EXPECT_EQ(labelText(&dialog, "pinVerificationError"), row.message) << row.name;
        EXPECT_TRUE(dialog.isVisible()) << row.name;
    }
    // Zero calls show that the form of an entry is tested before the service is asked, so such an
    // entry cannot become a miss.
    EXPECT_EQ(serviceCalls, 0);
    EXPECT_EQ(dialog.failedAttempts(), 0);

    // A fifth digit does not fit into the field.
    type(&dialog, "pinField", "24680");
    EXPECT_EQ(fieldText(&dialog, "pinField"), "2468");
    // This try still goes through after 25 refused entries, five rows of five, which would have
    // started a wait long before had they counted.
    click(&dialog, "pinVerifyButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Closing the dialog does not forget the misses: a guesser cannot reopen it
// for five fresh tries.
TEST_F(PinDialogsTest, MissesCarryToTheNextOpeningAndAWaitRefusesTries)
{
    // Four misses are one short of the closing fifth; Cancel then ends the dialog with the count
    // still at four.
    whenShown("pinVerificationDialog", [&](QWidget* dialog) {
        for (int i = 0; i < 4; ++i) {
            type(dialog, "pinField", "0000");
            click(dialog, "pinVerifyButton");
        }
        click(dialog, "pinVerificationCancelButton");
    });
    EXPECT_FALSE(PinVerificationDialog::show(&window_));

    // The fifth miss, in a new opening, closes it and starts the wait.
    whenShown("pinVerificationDialog", [&](QWidget* dialog) {
        // One miss is enough here: the four from the first opening plus this one make five.
        type(dialog, "pinField", "0000");
        click(dialog, "pinVerifyButton");
    });
    EXPECT_FALSE(PinVerificationDialog::show(&window_));
    EXPECT_EQ(currentSnackBarText(&window_), "Too many failed attempts. Please try again in 30 seconds.");

    // During the wait even the right PIN is not tried, and the time left is
    // named; afterwards it verifies and clears the count.
    int serviceCalls = 0;
    // Counts the calls but still checks against the stored PIN, so a try that was refused unasked
    // can be told from one that was wrong.
    const auto countingVerify = [&](const std::string& pin) {
        ++serviceCalls;
        return SecurityService::verifyPin(pin);
    };
    // 12 of the 30 seconds have passed, which leaves the 18 named in the message.
    advanceSeconds(12);
    PinVerificationDialog waiting(&window_, {countingVerify, {}});
    waiting.show();
    type(&waiting, "pinField", kStoredPin);
    click(&waiting, "pinVerifyButton");
    EXPECT_EQ(labelText(&waiting, "pinVerificationError"),
              "Too many failed attempts. Please try again in 18 seconds.");
    EXPECT_TRUE(waiting.isVisible());
    EXPECT_EQ(serviceCalls, 0);
    // 12 and 18 make exactly 30, so the wait must be over at the thirtieth second and not one
    // later.
    advanceSeconds(18);
    // Nothing is typed again: a try refused by the wait leaves the entry in the field, while a
    // wrong PIN empties it.
    click(&waiting, "pinVerifyButton");
    EXPECT_EQ(waiting.result(), QDialog::Accepted);
    EXPECT_EQ(serviceCalls, 1);
    EXPECT_EQ(PinAttemptLimit::appPin().misses(), 0);

    // The count survives a restart of the program.
    for (int i = 0; i < 3; ++i)
        PinAttemptLimit::appPin().recordMiss();
    // Setting the same path again stands for the restart. The three misses recorded above must
    // come back from the file, so the one typed below is the fourth and one attempt remains.
    PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
    QString afterRestart;
    whenShown("pinVerificationDialog", [&](QWidget* dialog) {
        type(dialog, "pinField", "0000");
        click(dialog, "pinVerifyButton");
        afterRestart = labelText(dialog, "pinVerificationError");
        click(dialog, "pinVerificationCancelButton");
    });
    EXPECT_FALSE(PinVerificationDialog::show(&window_));
    EXPECT_EQ(afterRestart, "Incorrect PIN (1 attempts remaining)");
}

// Uses the app's own calls, so the misses go into the same count that the verification dialog
// reads.
TEST_F(PinDialogsTest, WrongCurrentPinsInTheChangeDialogCountToo)
{
    ChangePinDialogWidget dialog(&window_, ChangePinDialogWidget::appPinCalls());
    dialog.show();
    QStringList messages;
    // Six tries, one more than the limit: the fifth starts the wait and the sixth falls into it.
    for (int i = 0; i < 6; ++i) {
        type(&dialog, "currentPinField", "1111");
        type(&dialog, "newPinField", "1357");
        type(&dialog, "confirmPinField", "1357");
        click(&dialog, "changePinSaveButton");
        messages << labelText(&dialog, "changePinError");
    }
    // The first four answers name no number of tries left, unlike those of the verification
    // dialog.
    EXPECT_EQ(messages, QStringList({"Incorrect PIN", "Incorrect PIN", "Incorrect PIN", "Incorrect PIN",
                                     "Too many failed attempts. Please try again in 30 seconds.",
                                     "Too many failed attempts. Please try again in 30 seconds."}));
    EXPECT_EQ(PinAttemptLimit::appPin().misses(), 5) << "a try during the wait is no miss";
    type(&dialog, "currentPinField", kStoredPin);
    // The right PIN is refused here because the clock has not moved since the fifth miss. New PIN
    // and confirmation are still in their fields from the last round, so typing the current PIN
    // alone completes the form.
    click(&dialog, "changePinSaveButton");
    EXPECT_TRUE(dialog.isVisible()) << "the right PIN waits too";
    // The refused tries did not lengthen the wait: 30 seconds after the fifth miss it is over.
    advanceSeconds(30);
    // Pressing Save again is enough, since the refused tries left all three fields filled.
    click(&dialog, "changePinSaveButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(SecurityService::verifyPin("1357"));
    EXPECT_EQ(PinAttemptLimit::appPin().misses(), 0);
}

TEST_F(PinDialogsTest, AServiceErrorIsShownAndIsNoAttempt)
{
    // The dialog has to catch this itself, as Qt does not support exceptions thrown out of a slot
    // into its event handling. The text of the exception appears after "Error: ".
    PinVerificationDialog dialog(
        &window_, {[](const std::string&) -> bool { throw std::runtime_error("preference file is locked"); }, {}});
    dialog.show();
    type(&dialog, "pinField", "1234");
    click(&dialog, "pinVerifyButton");
    EXPECT_EQ(labelText(&dialog, "pinVerificationError"), "Error: preference file is locked");
    EXPECT_EQ(dialog.failedAttempts(), 0);
    // After the error the dialog must be ready for another try, neither busy nor with its field
    // locked.
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("pinField")->isEnabled());
}

TEST_F(PinDialogsTest, AResetThroughTheOwnerCountsAsVerified)
{
    // False has to come first: the single miss and "4 attempts remaining" below hold only from a
    // clean count, and misses carry over from one dialog to the next.
    for (const bool reset : {false, true}) {
        int recoveries = 0;
        PinVerificationDialog dialog(&window_, {&SecurityService::verifyPin, [&](QWidget* parent) {
                                                    // The callback gets the verification dialog as
                                                    // parent, not the main window, so whatever it opens
                                                    // lies above the dialog that asked.
                                                    EXPECT_EQ(parent->objectName(), "pinVerificationDialog");
                                                    ++recoveries;
                                                    return reset;
                                                }});
        dialog.show();
        // A miss made beforehand gives the cancelled recovery something to leave alone, both the
        // count and the message.
        type(&dialog, "pinField", "1111");
        click(&dialog, "pinVerifyButton");
        click(&dialog, "forgotPinButton");
        EXPECT_EQ(recoveries, 1);
        if (reset) {
            EXPECT_FALSE(dialog.isVisible());
            // Accepted is the result that a right PIN gives, so the caller need not know that the
            // PIN was reset instead.
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(currentSnackBarText(&window_), "PIN reset successful. Access granted.");
        } else {
            EXPECT_TRUE(dialog.isVisible()) << "a cancelled recovery leaves the dialog as it was";
            EXPECT_EQ(dialog.failedAttempts(), 1);
            EXPECT_EQ(labelText(&dialog, "pinVerificationError"), "Incorrect PIN (4 attempts remaining)");
            // Uses reject() because this dialog does not give way to close().
            dialog.reject();
        }
    }
}

TEST_F(PinDialogsTest, VerificationCannotBeDismissedFromOutsideEscapeAnswersAsCancel)
{
    PinVerificationDialog dialog(&window_, PinVerificationDialog::appPinCalls());
    dialog.show();
    // close() sends the same close event as the window's own close button; the dialog has to
    // refuse it and stay.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Enter PIN");
    EXPECT_EQ(labelText(&dialog, "pinVerificationSubtitle"), "Please verify your PIN to proceed");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("pinField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("pinField")->maxLength(), 4);
    EXPECT_EQ(dialog.findChild<QPushButton*>("forgotPinButton")->text(), "Forgot PIN? Reset with owner password");
    // Escape arrives as a key and not as a close event, so refusing the one does not block the
    // other. It ends with Rejected, which callers read as not verified.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- change PIN ----

TEST_F(PinDialogsTest, ChangeTestsItsFieldsInOrderAndKeepsThemOnAWrongPin)
{
    // Rows with several faults fix the order: an empty current PIN with 12 and 21 has three, and
    // the first is named. The current PIN is tested for being empty but not for its form, so 12
    // gets as far as "Incorrect PIN". The last three rows make at most three misses; two more
    // wrong ones would bring up the notice of the wait instead.
    const struct
    {
        const char* name;
        QString current, next, confirm, message;
    } cases[] = {
        {"everything empty", "", "", "", "Current PIN cannot be empty"},
        {"new PIN empty", kStoredPin, "", "1", "PIN cannot be empty"},
        {"current PIN tested first", "", "12", "21", "Current PIN cannot be empty"},
        {"new PIN too short", kStoredPin, "12", "21", "PIN must be exactly 4 digits"},
        {"new PIN not digits", kStoredPin, "12b4", "12b4", "PIN must be exactly 4 digits"},
        {"confirmation differs", kStoredPin, "1357", "1375", "New PINs do not match"},
        {"current PIN of another form is just wrong", "12", "1357", "1357", "Incorrect PIN"},
        {"wrong current PIN", "1111", "1357", "1357", "Incorrect PIN"},
        {"wrong again, still within the free misses", "2222", "1357", "1357", "Incorrect PIN"},
    };
    ChangePinDialogWidget dialog(&window_, ChangePinDialogWidget::appPinCalls());
    dialog.show();
    for (const auto& row : cases) {
        type(&dialog, "currentPinField", row.current);
        type(&dialog, "newPinField", row.next);
        type(&dialog, "confirmPinField", row.confirm);
        click(&dialog, "changePinSaveButton");
        EXPECT_EQ(labelText(&dialog, "changePinError"), row.message) << row.name;
        EXPECT_TRUE(dialog.isVisible()) << row.name;
        // Compares the three fields at once. Here a wrong PIN leaves all entries in place, whereas
        // the verification dialog empties its field.
        EXPECT_EQ(std::tuple(fieldText(&dialog, "currentPinField"), fieldText(&dialog, "newPinField"),
                             fieldText(&dialog, "confirmPinField")),
                  std::tuple(row.current, row.next, row.confirm))
            << row.name;
    }
    EXPECT_TRUE(SecurityService::verifyPin(kStoredPin)) << "nothing was written";
    dialog.reject();
}

TEST_F(PinDialogsTest, ChangeStoresTheNewPinAndSaysSo)
{
    // Queued before the blocking show() below, which returns once Save has closed the dialog.
    whenShown("changePinDialog", [](QWidget* dialog) {
        type(dialog, "currentPinField", kStoredPin);
        type(dialog, "newPinField", "1357");
        type(dialog, "confirmPinField", "1357");
        click(dialog, "changePinSaveButton");
    });
    ChangePinDialogWidget::show(&window_);
    EXPECT_EQ(currentSnackBarText(&window_), "PIN changed successfully");
    EXPECT_TRUE(SecurityService::verifyPin("1357"));
    // The old PIN has to fail as well, or the change would have added a PIN instead of replacing
    // one.
    EXPECT_FALSE(SecurityService::verifyPin(kStoredPin));
}

// A new PIN the preference file refuses is not "Incorrect PIN": the dialog
// says it was not saved and stays open with its fields, the old PIN stays
// valid, and the right current PIN counts as no miss. With a working file the
// change is stored and announced.
TEST_F(PinDialogsTest, ANewPinTheFileRefusesIsSaidNotSavedAndTheOldOneStays)
{
    // The refused row comes first because its empty notice is read from the same window in which
    // the second row puts one.
    const struct
    {
        const char* name;
        bool refused;
        const char* error;
        const char* notice;
        const char* validPin;
    } cases[] = {
        {"the file refuses the write", true, "PIN not saved. Please try again.", "", kStoredPin},
        {"the file takes the write", false, "", "PIN changed successfully", "1357"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each round the same starting PIN, whatever the round before has stored.
        ASSERT_TRUE(SecurityService::setupPin(kStoredPin));
        // This miss gives the count of zero below its meaning: the right current PIN must clear
        // it, even when the new PIN cannot be saved.
        PinAttemptLimit::appPin().recordMiss();
        // Holds the obstacle to writing in the refused round and stays empty in the other. It
        // comes after setupPin and recordMiss, since both need a file that still takes writes.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(PreferenceStore::instance()->filePath());
        ChangePinDialogWidget dialog(&window_, ChangePinDialogWidget::appPinCalls());
        dialog.show();
        type(&dialog, "currentPinField", kStoredPin);
        type(&dialog, "newPinField", "1357");
        type(&dialog, "confirmPinField", "1357");
        click(&dialog, "changePinSaveButton");

        EXPECT_EQ(labelText(&dialog, "changePinError").toStdString(), c.error);
        EXPECT_EQ(dialog.isVisible(), c.refused);
        EXPECT_EQ(currentSnackBarText(&window_).toStdString(), c.notice);
        // A picture of the refused state is saved when the variable names a folder; unset or
        // empty, the step is skipped. The folder must already exist, because save() creates none.
        if (const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR"); c.refused && !folder.isEmpty()) {
            EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/change_pin_not_saved.png")));
        }
        if (c.refused) {
            EXPECT_EQ(fieldText(&dialog, "currentPinField"), kStoredPin);
            EXPECT_EQ(fieldText(&dialog, "newPinField"), "1357");
            EXPECT_FALSE(dialog.isBusy());
        }
        EXPECT_EQ(PinAttemptLimit::appPin().misses(), 0) << "the right current PIN is no miss";
        // Asked before the file is released, so in the refused round the old PIN must be valid
        // while writing is still blocked.
        EXPECT_TRUE(SecurityService::verifyPin(c.validPin));
        if (dialog.isVisible())
            dialog.reject();
        held.reset();
    }
}

TEST_F(PinDialogsTest, ChangePassesTheTrimmedPinsAndShowsAServiceError)
{
    std::vector<std::pair<std::string, std::string>> calls;
    // Records the pair before it throws, so the test can see what was passed even though the call
    // fails.
    ChangePinDialogWidget dialog(&window_, {[&](const std::string& current,
                                                const std::string& next) -> SecurityService::PinChange {
                                                calls.emplace_back(current, next);
                                                throw std::runtime_error("disk full");
                                            },
                                            {}});
    dialog.show();
    // " 24 ", "135 " and " 135" each fill four places. Trimmed, the new PIN and its confirmation
    // are both 135: they agree, so the length is what is named.
    type(&dialog, "currentPinField", " 24 ");
    type(&dialog, "newPinField", "135 ");
    type(&dialog, "confirmPinField", " 135");
    click(&dialog, "changePinSaveButton");
    EXPECT_EQ(labelText(&dialog, "changePinError"), "PIN must be exactly 4 digits") << "trimmed, 3 digits";

    type(&dialog, "newPinField", "1357");
    type(&dialog, "confirmPinField", "1357");
    click(&dialog, "changePinSaveButton");
    // One call from two presses of Save: the first stopped at the form test and never reached the
    // service.
    ASSERT_EQ(calls.size(), 1u);
    // The current PIN arrives trimmed but with two digits, since its form is left to the service
    // to judge.
    EXPECT_EQ(calls[0].first, "24");
    EXPECT_EQ(calls[0].second, "1357");
    EXPECT_EQ(labelText(&dialog, "changePinError"), "Error: disk full");
    EXPECT_FALSE(dialog.isBusy());
    dialog.reject();
}

TEST_F(PinDialogsTest, ChangeEndsWhenTheForgottenPinIsReset)
{
    // The second call stands for a recovery that succeeds at once. Save is never pressed, so the
    // true it returns is what closes the dialog.
    ChangePinDialogWidget dialog(&window_, {&SecurityService::changePin, [](QWidget*) { return true; }});
    dialog.show();
    click(&dialog, "forgotCurrentPinButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(currentSnackBarText(&window_), "PIN reset successful.");
}

// ---- recovery ----

struct RecoveryCall
{
    // In the order in which resetPin receives them. All three are strings, so the compiler would
    // not notice two of them swapped.
    std::string email, password, newPin;
    // Lets one EXPECT_EQ compare a whole call, so a wrong field cannot slip by unnoticed.
    bool operator==(const RecoveryCall&) const = default;
};

// Owner-account calls that answer at once and remember what they were asked.
struct FakeOwner
{
    // No value stands for nobody being signed in.
    std::optional<std::string> signedInEmail;
    PinRecoveryResult answer = PinRecoveryResult::succeeded();
    // No value means the mail was sent; a string is the error the dialog shows.
    std::optional<std::string> mailAnswer;
    std::vector<RecoveryCall> resets;
    std::vector<std::string> mails;

    // The lambdas read the members when they are called, so a test can change an answer between
    // two clicks. They hold a pointer to this object, which must therefore outlive the dialog;
    // tests declare it first, so it is destroyed last.
    PinRecoveryDialog::Calls calls()
    {
        return {[this] { return ready(signedInEmail); },
                [this](const std::string& email, const std::string& password, const std::string& pin) {
                    resets.push_back({email, password, pin});
                    return ready(answer);
                },
                [this](const std::string& email) {
                    mails.push_back(email);
                    return ready(mailAnswer);
                }};
    }
};

TEST_F(PinDialogsTest, RecoveryTestsItsFieldsInOrderBeforeAskingTheOwnerAccount)
{
    // The order is e-mail, form of the new PIN, then confirmation: 12 against 34 with no e-mail
    // names the e-mail, and 1 against 2 names the length. An e-mail without an at sign gets the
    // same message as an empty one.
    const struct
    {
        const char* name;
        QString email, password, pin, confirm, message;
    } cases[] = {
        {"no e-mail", "", "secret", "1357", "1357", "Enter the store owner email address."},
        {"e-mail of spaces", "   ", "secret", "1357", "1357", "Enter the store owner email address."},
        {"e-mail without at sign", "owner.example.com", "secret", "1357", "1357",
         "Enter the store owner email address."},
        {"e-mail checked before the PIN", "", "secret", "12", "34", "Enter the store owner email address."},
        {"short PIN", "owner@example.com", "secret", "135", "135", "PIN must be exactly 4 digits"},
        {"PIN with a letter", "owner@example.com", "secret", "13a7", "13a7", "PIN must be exactly 4 digits"},
        {"PIN checked before the confirmation", "owner@example.com", "secret", "1", "2",
         "PIN must be exactly 4 digits"},
        {"PINs differ", "owner@example.com", "secret", "1357", "7531", "New PINs do not match"},
    };
    FakeOwner owner;
    PinRecoveryDialog dialog(&window_, owner.calls());
    dialog.show();
    for (const auto& row : cases) {
        type(&dialog, "ownerEmailField", row.email);
        type(&dialog, "ownerPasswordField", row.password);
        type(&dialog, "newPinField", row.pin);
        type(&dialog, "confirmPinField", row.confirm);
        click(&dialog, "resetPinButton");
        EXPECT_EQ(labelText(&dialog, "pinRecoveryError"), row.message) << row.name;
        EXPECT_TRUE(dialog.isVisible()) << row.name;
    }
    // One look after the loop covers all eight rows, since they share the owner that records the
    // calls.
    EXPECT_TRUE(owner.resets.empty()) << "nothing is sent while the form is wrong";
    dialog.reject();
}

TEST_F(PinDialogsTest, RecoveryShowsTheOwnerCheckFailureAndKeepsTheFields)
{
    // The service's messages are shown word for word. A default PinRecoveryResult is a failure
    // without a message, and for that the dialog has a sentence of its own.
    const struct
    {
        const char* name;
        PinRecoveryResult answer;
        QString message;
    } cases[] = {
        {"empty password is worded by the service",
         PinRecoveryResult::failed("Store account password cannot be empty."),
         "Store account password cannot be empty."},
        {"other owner", PinRecoveryResult::failed("This owner account does not match this store."),
         "This owner account does not match this store."},
        {"failure without a message", PinRecoveryResult{}, "Unable to reset PIN."},
    };
    for (const auto& row : cases) {
        FakeOwner owner;
        owner.answer = row.answer;
        PinRecoveryDialog dialog(&window_, owner.calls());
        dialog.show();
        type(&dialog, "ownerEmailField", "owner@example.com");
        // A password of spaces is neither refused nor trimmed by the dialog; judging it is left to
        // the owner check, so the same three spaces must arrive in the recorded call.
        type(&dialog, "ownerPasswordField", "   ");
        type(&dialog, "newPinField", "1357");
        type(&dialog, "confirmPinField", "1357");
        click(&dialog, "resetPinButton");
        EXPECT_EQ(labelText(&dialog, "pinRecoveryError"), row.message) << row.name;
        EXPECT_TRUE(dialog.isVisible()) << row.name;
        // The failed answer must free the dialog again, so that the owner can correct an entry and
        // send once more.
        EXPECT_FALSE(dialog.isBusy()) << row.name;
        EXPECT_EQ(fieldText(&dialog, "ownerPasswordField"), "   ") << row.name;
        // Fatal, because the next check reads resets[0], which must exist.
        ASSERT_EQ(owner.resets.size(), 1u) << row.name;
        const RecoveryCall expected{"owner@example.com", "   ", "1357"};
        EXPECT_EQ(owner.resets[0], expected) << row.name;
        dialog.reject();
    }
}

TEST_F(PinDialogsTest, RecoveryPassesTrimmedEmailAndPinAndThePasswordAsTyped)
{
    FakeOwner owner;
    whenShown("pinRecoveryDialog", [](QWidget* dialog) {
        type(dialog, "ownerEmailField", "  owner@example.com ");
        type(dialog, "ownerPasswordField", " pass word ");
        type(dialog, "newPinField", "1357");
        type(dialog, "confirmPinField", "1357");
        click(dialog, "resetPinButton");
    });
    EXPECT_TRUE(PinRecoveryDialog::show(&window_, owner.calls()));
    ASSERT_EQ(owner.resets.size(), 1u);
    // The e-mail loses its outer spaces, while the password keeps them, since a space can be part
    // of a password.
    const RecoveryCall expected{"owner@example.com", " pass word ", "1357"};
    EXPECT_EQ(owner.resets[0], expected);
}

TEST_F(PinDialogsTest, RecoveryCancelAnswersFalse)
{
    FakeOwner owner;
    // Cancel is pressed with an empty form: leaving needs no valid entry and sends nothing.
    whenShown("pinRecoveryDialog", [](QWidget* dialog) { click(dialog, "pinRecoveryCancelButton"); });
    EXPECT_FALSE(PinRecoveryDialog::show(&window_, owner.calls()));
    EXPECT_TRUE(owner.resets.empty());
}

TEST_F(PinDialogsTest, RecoveryFillsTheSignedInEmailUnlessTheOwnerTypedOne)
{
    {
        FakeOwner owner;
        owner.signedInEmail = " owner@example.com ";
        // The lookup is finished before it is asked for, so label and field are filled when the
        // constructor returns, without showing the dialog or running events.
        PinRecoveryDialog dialog(&window_, owner.calls());
        EXPECT_EQ(labelText(&dialog, "pinRecoveryAccount"), "Account: owner@example.com");
        EXPECT_EQ(fieldText(&dialog, "ownerEmailField"), "owner@example.com");
    }

    // The lookup finishes after the owner typed: the typed e-mail stays.
    for (const QString typed : {"me@example.com", "   "}) {
        // A promise that is started but not finished keeps the lookup open until the test has
        // typed.
        QPromise<std::optional<std::string>> lookup;
        lookup.start();
        FakeOwner owner;
        PinRecoveryDialog::Calls calls = owner.calls();
        calls.signedInEmail = [&] { return lookup.future(); };
        PinRecoveryDialog dialog(&window_, calls);
        // Stands there while the lookup is still running, not just when it finds nobody.
        EXPECT_EQ(labelText(&dialog, "pinRecoveryAccount"), "Account: Not available");
        type(&dialog, "ownerEmailField", typed);
        lookup.addResult(std::optional<std::string>("owner@example.com"));
        lookup.finish();
        // Lets an answer that is delivered through the event loop arrive before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(labelText(&dialog, "pinRecoveryAccount"), "Account: owner@example.com");
        EXPECT_EQ(fieldText(&dialog, "ownerEmailField"),
                  typed.trimmed().isEmpty() ? QString("owner@example.com") : typed)
            << "a field of spaces counts as empty";
    }
}

TEST_F(PinDialogsTest, RecoveryWithoutASessionAndAnEmptyEmailUsesTheAppPinService)
{
    // No owner session is stored: the service answers without the network.
    PinRecoveryDialog dialog(&window_, PinRecoveryDialog::appPinCalls());
    dialog.show();
    // The result of the wait is not used; if the time runs out, the assertion below fails and
    // prints the text that was there instead.
    pelmar_test::waitUntil([&] { return labelText(&dialog, "pinRecoveryAccount") == "Account: Not available"; });
    ASSERT_EQ(labelText(&dialog, "pinRecoveryAccount"), QString("Account: Not available"));
    EXPECT_EQ(fieldText(&dialog, "ownerEmailField"), "");
    // The empty address is not stopped by the form tests of the PIN reset: the message awaited
    // here differs from theirs and comes from the service.
    click(&dialog, "resetPasswordButton");
    pelmar_test::waitUntil(
        [&] { return labelText(&dialog, "pinRecoveryError") == "Enter a valid store account email."; });
    ASSERT_EQ(labelText(&dialog, "pinRecoveryError"), QString("Enter a valid store account email."));
    EXPECT_FALSE(dialog.isSending());
    dialog.reject();
}

TEST_F(PinDialogsTest, RecoveryResetMailReportsItsOutcome)
{
    FakeOwner owner;
    PinRecoveryDialog dialog(&window_, owner.calls());
    dialog.show();
    // The leading space is meant to reach the call unchanged. resetPin, by contrast, gets the
    // address trimmed by the dialog.
    type(&dialog, "ownerEmailField", " owner@example.com");
    click(&dialog, "resetPasswordButton");
    EXPECT_EQ(owner.mails, std::vector<std::string>{" owner@example.com"}) << "the service trims";
    EXPECT_EQ(labelText(&dialog, "pinRecoveryError"), "");
    EXPECT_EQ(currentSnackBarText(&window_), "Reset email sent. If you do not see it, check your spam/junk folder "
                                             "or add our email to your contacts.");

    // Takes effect at the next click, as the fake reads the member at each call.
    owner.mailAnswer = "No internet connection. Please try again.";
    // click() also asserts that the button is enabled, so this shows that the first mail has
    // released it.
    click(&dialog, "resetPasswordButton");
    EXPECT_EQ(labelText(&dialog, "pinRecoveryError"), "No internet connection. Please try again.");
    dialog.reject();
}

TEST_F(PinDialogsTest, RecoveryDisablesWhatMayNotStartWhileItWaits)
{
    // Both promises are declared before the dialog, so they outlive it, and the test decides when
    // each request ends.
    QPromise<std::optional<std::string>> mail;
    QPromise<PinRecoveryResult> reset;
    FakeOwner owner;
    PinRecoveryDialog::Calls calls = owner.calls();
    // Starts the promise and hands out its unfinished future, which leaves the dialog in its
    // sending state until finish() is called below.
    calls.sendPasswordReset = [&](const std::string&) {
        mail.start();
        return mail.future();
    };
    calls.resetPin = [&](const std::string&, const std::string&, const std::string&) {
        reset.start();
        return reset.future();
    };
    PinRecoveryDialog dialog(&window_, calls);
    dialog.show();
    // Looks for QWidget, so one helper serves fields and buttons alike. The visibility toggle is a
    // QAction and no widget, hence the pointer of its own.
    auto enabled = [&](const char* name) { return dialog.findChild<QWidget*>(name)->isEnabled(); };
    auto* toggle = dialog.findChild<QAction*>("passwordVisibilityToggle");

    // While a mail is on its way the three buttons are locked, so neither a second mail nor a
    // reset can start, nor can Cancel end the dialog.
    click(&dialog, "resetPasswordButton");
    EXPECT_TRUE(dialog.isSending());
    EXPECT_FALSE(enabled("resetPasswordButton"));
    EXPECT_FALSE(enabled("pinRecoveryCancelButton"));
    EXPECT_FALSE(enabled("resetPinButton"));
    EXPECT_TRUE(enabled("ownerEmailField")) << "fields stay open while a mail is sent";
    EXPECT_TRUE(toggle->isEnabled());
    // An empty optional is the answer for a mail that was sent.
    mail.addResult(std::optional<std::string>());
    mail.finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(enabled("resetPinButton"));

    // The password is left empty on purpose of the flow: the dialog does not test it, so the reset
    // starts all the same.
    type(&dialog, "ownerEmailField", "owner@example.com");
    type(&dialog, "newPinField", "1357");
    type(&dialog, "confirmPinField", "1357");
    click(&dialog, "resetPinButton");
    EXPECT_TRUE(dialog.isBusy());
    // A reset locks more than a mail does: the four fields and the toggle are closed along with
    // the three buttons.
    for (const char* name : {"ownerEmailField", "ownerPasswordField", "newPinField", "confirmPinField",
                             "resetPasswordButton", "pinRecoveryCancelButton", "resetPinButton"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_FALSE(toggle->isEnabled());
    reset.addResult(PinRecoveryResult::succeeded());
    reset.finish();
    QCoreApplication::processEvents();
    // The successful answer alone closes the dialog, with no further click.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PinDialogsTest, RecoveryPasswordVisibilityToggles)
{
    FakeOwner owner;
    PinRecoveryDialog dialog(&window_, owner.calls());
    // The dialog is never shown, since neither the echo mode nor triggering an action needs it on
    // screen.
    auto* password = dialog.findChild<QLineEdit*>("ownerPasswordField");
    auto* toggle = dialog.findChild<QAction*>("passwordVisibilityToggle");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The tooltip names what the next press will do, not the present state, so it changes in step
    // with the echo mode.
    EXPECT_EQ(toggle->toolTip(), "Show password");
    toggle->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(toggle->toolTip(), "Hide password");
    // A second press must bring back both the hidden text and the first tooltip.
    toggle->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle->toolTip(), "Show password");
}

} // namespace

} // namespace pin_dialogs_test
