/*
 * Drives a PIN form through its widgets and checks the message it shows, its busy state, the
 * preference store and how often the completion callback ran. The fixture redirects the app-data
 * variables to a temporary folder, aims the store at a file there and then builds the screen.
 * Broken rules show at once and are read straight after the click; a PIN that passes them is
 * stored later, so those tests first wait on the callback counter or the busy flag.
 */
#include "main/app_start_up_qt.h"
#include "screens/pin_setup_screen.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/security_service.h"
#include "support/failing_write.h"
#include "support/shown_glyphs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pin_setup_screen_test {

namespace {

using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::waitUntil;

// The screen on a PC with temporary APPDATA and LOCALAPPDATA.
class PinSetupScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables are set before preferenceFilePath() is called, since the path is worked
        // out from them; the screen comes last, when the store already points into dir_.
        qputenv("APPDATA", QByteArray::fromStdString((dir_.path() / "roaming").string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString((dir_.path() / "local").string()));
        PreferenceStore::setInstancePath(app_main::preferenceFilePath());
        screen_ = std::make_unique<PinSetupScreen>([this] { ++doneCalls_; });
        screen_->resize(1280, 800);
        screen_->show();
    }

    void TearDown() override
    {
        // The screen goes while the folder and variables it was built with still stand; dir_
        // itself is destroyed after TearDown.
        screen_.reset();
        qunsetenv("APPDATA");
        qunsetenv("LOCALAPPDATA");
    }

    // EXPECT is used because ASSERT cannot return from a function with a result: a missing name is
    // recorded as a failure and null is still returned.
    template <typename T>
    T* find(const char* name) const
    {
        T* widget = screen_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit* pinField() const { return find<QLineEdit>("pinField"); }
    QLineEdit* confirmField() const { return find<QLineEdit>("confirmPinField"); }
    // A hidden label reads as empty, so text left in it does not count as a shown error.
    QString error() const
    {
        QLabel* label = find<QLabel>("pinSetupError");
        return label->isVisibleTo(screen_.get()) ? label->text() : QString();
    }

    // setText replaces the whole content, so nothing typed by an earlier row or step remains.
    void enter(const QString& pin, const QString& confirmation)
    {
        pinField()->setText(pin);
        confirmField()->setText(confirmation);
    }

    void submit() { QTest::mouseClick(find<QPushButton>("setPinButton"), Qt::LeftButton); }

    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    TempDir dir_;
    std::unique_ptr<PinSetupScreen> screen_;
    // A counter rather than a flag, so that a second call of the callback shows.
    int doneCalls_ = 0;
};

struct RuleCase
{
    const char* name;
    const char* pin;
    const char* confirmation;
    const char* message;
};

// Several rows break two rules to fix their order: "12a" with an empty confirmation fails both
// format and match, and the format message must win.
const RuleCase kRuleCases[] = {
    {"empty PIN wins over a filled confirmation", "", "1234", "PIN cannot be empty"},
    {"blank PIN counts as empty", "   ", "1234", "PIN cannot be empty"},
    {"three digits", "123", "123", "PIN must be exactly 4 digits"},
    {"a letter among four characters", "12a4", "12a4", "PIN must be exactly 4 digits"},
    {"format is checked before the confirmation", "12a", "", "PIN must be exactly 4 digits"},
    {"empty confirmation", "1234", "", "New PINs do not match"},
    {"different confirmation", "1234", "4321", "New PINs do not match"},
};

TEST_F(PinSetupScreenTest, EachRuleShowsItsMessageAndStoresNothing)
{
    // One screen serves all rows without a reset, so the message has to change with the rule, as
    // it does at the third row.
    for (const RuleCase& row : kRuleCases) {
        SCOPED_TRACE(row.name);
        enter(row.pin, row.confirmation);
        submit();
        EXPECT_EQ(error(), QString::fromUtf8(row.message));
        EXPECT_FALSE(screen_->isBusy());
        EXPECT_EQ(pinField()->text(), QString::fromUtf8(row.pin)) << "the fields keep what was typed";
    }
    EXPECT_EQ(doneCalls_, 0);
    EXPECT_FALSE(prefs()->containsKey("appPin"));
    EXPECT_FALSE(SecurityService::isSetupComplete());
}

TEST_F(PinSetupScreenTest, SuccessStoresADigestMarksSetupCompleteAndCallsOnDone)
{
    enter("1234", "1234");
    submit();
    EXPECT_TRUE(screen_->isBusy());
    EXPECT_FALSE(pinField()->isEnabled());
    EXPECT_FALSE(confirmField()->isEnabled());
    EXPECT_FALSE(find<QPushButton>("setPinButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("setPinButton")->text().isEmpty()) << "the spinner replaces the label";
    // A second submission while busy starts nothing.
    QTest::keyClick(confirmField(), Qt::Key_Return);
    submit();

    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    // Gives a second completion, had the key press or click above started one, time to raise the
    // counter past 1.
    QTest::qWait(50);
    EXPECT_EQ(doneCalls_, 1);
    EXPECT_TRUE(error().isEmpty());
    EXPECT_TRUE(SecurityService::isSetupComplete());

    const std::optional<std::string> stored = prefs()->getString("appPin");
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, "1234");
    EXPECT_FALSE(pin_digest::isPlainPinValue(*stored)) << "never the plain PIN";
    EXPECT_TRUE(SecurityService::verifyPin("1234"));
    EXPECT_FALSE(SecurityService::verifyPin("4321"));
    // The quotes belong to the search: the digits 1234 inside a longer digest would not match.
    EXPECT_EQ(readFile(prefs()->filePath()).find("\"1234\""), std::string::npos);
    EXPECT_EQ(find<QLabel>("snackBarText")->text(), "PIN set successfully!");
}

// A first PIN the preference file refuses stores neither the PIN nor the
// set-up flag: the screen stays with "Failed to set PIN" and the fields as
// typed, and the next start asks for a PIN again.
TEST_F(PinSetupScreenTest, APinTheFileRefusesStaysOnTheScreen)
{
    ASSERT_FALSE(prefs()->containsKey("appPin"));
    // Occupies the path of the preference file until release(), which makes the write fail.
    pelmar_test::FolderInPlace held(prefs()->filePath());
    enter("1234", "1234");
    submit();
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));

    EXPECT_EQ(error(), "Failed to set PIN");
    EXPECT_EQ(pinField()->text(), "1234");
    EXPECT_EQ(doneCalls_, 0);
    EXPECT_FALSE(prefs()->containsKey("appPin"));
    EXPECT_FALSE(SecurityService::isSetupComplete());

    // The same PIN once the file takes it.
    held.release();
    // The fields are not filled again: this submits the text that the failed attempt left in them.
    submit();
    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_TRUE(SecurityService::isSetupComplete());
    EXPECT_TRUE(SecurityService::verifyPin("1234"));
}

TEST_F(PinSetupScreenTest, EveryTextIsDrawnAndEveryIconIsAnImage)
{
    for (const std::string& fault : pelmar_test::glyphFaults(screen_.get()))
        ADD_FAILURE() << fault;
}

TEST_F(PinSetupScreenTest, EnterSubmitsOnlyFromTheConfirmation)
{
    // Two digits break a rule, so a submission would leave a message; silence after the first
    // Enter shows that none happened.
    enter("12", "12");
    QTest::keyClick(pinField(), Qt::Key_Return);
    EXPECT_TRUE(error().isEmpty()) << "Enter in the PIN field does nothing";
    QTest::keyClick(confirmField(), Qt::Key_Return);
    EXPECT_EQ(error(), "PIN must be exactly 4 digits");
}

TEST_F(PinSetupScreenTest, FieldsTakeAtMostFourCharactersAndHideThem)
{
    // Typed as key events, so the length limit drops the 5 and the 6.
    QTest::keyClicks(pinField(), "123456");
    EXPECT_EQ(pinField()->text(), "1234");
    EXPECT_EQ(pinField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pinField()->placeholderText(), "0000");
}

// Writes the screen in both appearances to PELMAR_SCREENSHOT_DIR for a look
// by eye; skipped when that is not set.
TEST_F(PinSetupScreenTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PELMAR_SCREENSHOT_DIR not set";
    const bool wasLight = AppearanceService::instance().isLightMode();
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        // The confirmation has two digits swapped, which brings the error line into the picture.
        enter("1234", "1243");
        submit();
        QTest::qWait(50);
        screen_->grab().save(QString::fromUtf8(folder) + "/pin_setup_" + (light ? "light" : "dark") + ".png");
    }
    // The appearance belongs to a shared instance that outlives this test, so the earlier value is
    // put back.
    AppearanceService::instance().setLightMode(wasLight);
}

} // namespace

} // namespace pin_setup_screen_test
