// The dashboard's settings kept in the preference file (business date,
// appearance, guide mode, slot settings and names, business preset): a
// change the file refuses is never shown as made nor announced as done; the
// dashboard stays on what is stored and says it was not saved. Each case runs
// once with the file's name taken by a folder after the dashboard has read
// it, and once with a working file.

#include "components/snack_bar.h"
#include "models/billing_formatters.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dashboard_preference_writes_test {

using namespace billing_dashboard_screen;
using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;

namespace {

std::shared_ptr<PreferenceStore> preferences()
{
    return PreferenceStore::instance();
}

// The two ways a write goes: refused by a folder in the file's place, or
// stored.
struct WriteCase
{
    const char* name;
    bool refused;
};

const WriteCase kWriteCases[] = {{"the file refuses the write", true}, {"the file takes the write", false}};

class DashboardPreferenceWritesTest : public pelmar_test::DashboardFixture
{
protected:
    // From here on the preference file refuses every write, as a shop meets
    // it; the store has read it already.
    void refuseWrites()
    {
        held_ = std::make_unique<pelmar_test::FolderInPlace>(preferences()->filePath());
    }

    void TearDown() override
    {
        held_.reset();
        pelmar_test::DashboardFixture::TearDown();
    }

    QString snack() { return currentSnackBarText(screen_.get()); }

    std::unique_ptr<pelmar_test::FolderInPlace> held_;
};

TEST_F(DashboardPreferenceWritesTest, ABillingDateTheFileRefusesIsNotSetAndSaysSo)
{
    const BillingDateTime today = dateOnly(BillingDateTime::now());
    const BillingDateTime yesterday = dateOnly(today.addMicroseconds(-12LL * 3600 * 1'000'000));
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        ASSERT_EQ(screen.activeBillingDate(), today);
        if (c.refused)
            refuseWrites();
        whenShown("billingDatePickerDialog", [&](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>("billingDateCalendar")
                ->setSelectedDate(QDate(yesterday.year(), yesterday.month(), yesterday.day()));
            clickButton(dialog, "billingDatePickerOkButton");
        });
        screen.openBillingDatePicker();

        const BillingDateTime kept = c.refused ? today : yesterday;
        EXPECT_EQ(snack().toStdString(), c.refused ? std::string(kBillingDateNotSavedMessage)
                                                   : billingDateSetMessage(yesterday));
        EXPECT_EQ(screen.activeBillingDate(), kept) << "the dashboard works on the stored date";
        EXPECT_EQ(preferences()->getString(kActiveBillingDatePreferenceKey), billing_formatters::dateKey(kept));
        closeScreen();
        held_.reset();
    }
}

// The business date the opening settles on (today, the stored day being an
// older one) that cannot be stored: the dashboard bills on today and says the
// date was not saved; the run is not marked as settled, so the next opening
// stores it.
TEST_F(DashboardPreferenceWritesTest, TheBusinessDateSettledAtOpeningThatCannotBeStoredIsSaid)
{
    const BillingDateTime today = dateOnly(BillingDateTime::now());
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        detail::setActiveDateResolvedThisRun(false);
        ASSERT_TRUE(preferences()->setString(kActiveBillingDatePreferenceKey, "2020-01-05"));
        if (c.refused)
            refuseWrites();
        BillingDashboardScreen& screen = open();

        EXPECT_EQ(screen.activeBillingDate(), today);
        EXPECT_EQ(snack().toStdString(), c.refused ? billingDateNotStoredMessage(today) : std::string());
        EXPECT_EQ(preferences()->getString(kActiveBillingDatePreferenceKey),
                  c.refused ? "2020-01-05" : billing_formatters::dateKey(today));

        // Opened again in the same run with the file working.
        closeScreen();
        held_.reset();
        open();
        EXPECT_EQ(preferences()->getString(kActiveBillingDatePreferenceKey), billing_formatters::dateKey(today));
        EXPECT_EQ(snack(), QString());
        closeScreen();
    }
}

TEST_F(DashboardPreferenceWritesTest, AnAppearanceTheFileRefusesStaysAsStored)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        ASSERT_FALSE(AppearanceService::instance().isLightMode());
        if (c.refused)
            refuseWrites();
        auto* action = screen.findChild<QAction*>("toolsAppearanceAction");
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_TRUE(pelmar_test::waitUntil(
            [&] { return !snack().isEmpty() || AppearanceService::instance().isLightMode(); }));

        EXPECT_EQ(AppearanceService::instance().isLightMode(), !c.refused);
        EXPECT_EQ(preferences()->getBool(AppearanceService::kLightModeKey).value_or(false), !c.refused);
        EXPECT_EQ(snack(), c.refused ? QString::fromLatin1(AppearanceService::kNotSavedMessage) : QString());
        closeScreen();
        held_.reset();
        ASSERT_TRUE(AppearanceService::instance().setLightMode(false));
    }
}

TEST_F(DashboardPreferenceWritesTest, GuideModeTheFileRefusesStaysAsStored)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        if (c.refused)
            refuseWrites();
        auto* toggle = screen.findChild<QToolButton*>("guideToggleButton");
        ASSERT_NE(toggle, nullptr);
        toggle->click();

        EXPECT_EQ(screen.guideMode(), !c.refused);
        EXPECT_EQ(readGuideMode(), !c.refused);
        EXPECT_EQ(snack(), c.refused ? QString::fromLatin1(kGuideModeNotSavedMessage) : guideModeChangedMessage(true));
        closeScreen();
        held_.reset();
        ASSERT_TRUE(writeGuideMode(false));
    }
}

// The four slot keys are one change: refused, none of them changes and the
// dashboard keeps its slots.
TEST_F(DashboardPreferenceWritesTest, SlotSettingsTheFileRefusesChangeNothingAndSaySo)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        if (c.refused)
            refuseWrites();
        whenShown("slotSettingsDialog", [](QWidget* dialog) {
            typeInto(dialog, "slotSectionNameField_0", "Table");
            typeInto(dialog, "slotSectionCountField_0", "12");
            clickButton(dialog, "slotSettingsReverseLSwitch");
            clickButton(dialog, "slotSettingsApplyButton");
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        screen.openSlotSettings();
        waitIdle();

        EXPECT_EQ(screen.slotCount(), c.refused ? 20 : 12);
        EXPECT_EQ(screen.verticalSlots(), !c.refused);
        EXPECT_EQ(snack().toStdString(), c.refused ? "Hold bill settings not saved. Please try again." : "");
        EXPECT_EQ(preferences()->getInt(kSlotCountPreferenceKey).value_or(0), c.refused ? 0 : 12);
        EXPECT_EQ(preferences()->containsKey(kSlotSectionsPreferenceKey), !c.refused);
        EXPECT_EQ(preferences()->containsKey(kSlotNamesPreferenceKey), !c.refused);
        EXPECT_EQ(preferences()->containsKey(kVerticalSlotsPreferenceKey), !c.refused);
        closeScreen();
        held_.reset();
        ASSERT_TRUE(preferences()->setValues({{kSlotCountPreferenceKey, nullptr},
                                              {kSlotSectionsPreferenceKey, nullptr},
                                              {kSlotNamesPreferenceKey, nullptr},
                                              {kVerticalSlotsPreferenceKey, nullptr}}));
    }
}

TEST_F(DashboardPreferenceWritesTest, ASlotNameTheFileRefusesIsNotShownAndSaysSo)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        const std::string labelBefore = screen.slotLabel(3);
        if (c.refused)
            refuseWrites();
        whenShown("slotRenameDialog", [](QWidget* dialog) {
            typeInto(dialog, "slotRenameField", "Garden 1");
            clickButton(dialog, "slotRenameSaveButton");
        });
        screen.renameSlot(3);

        EXPECT_EQ(screen.slotLabel(3), c.refused ? labelBefore : "Garden 1");
        EXPECT_EQ(snack().toStdString(), c.refused ? "Hold bill name not saved. Please try again." : "");
        EXPECT_EQ(decodeSlotNames(preferences()->getString(kSlotNamesPreferenceKey)).count(3), c.refused ? 0u : 1u);
        closeScreen();
        held_.reset();
        ASSERT_TRUE(preferences()->remove(kSlotNamesPreferenceKey));
    }
}

TEST_F(DashboardPreferenceWritesTest, ABusinessPresetTheFileRefusesStaysAsStored)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = open();
        if (c.refused)
            refuseWrites();
        screen.saveBusinessPreset("restaurant");
        waitIdle();

        EXPECT_EQ(screen.businessPreset(), c.refused ? "general" : "restaurant");
        EXPECT_EQ(preferences()->getString(kBusinessPresetPreferenceKey).value_or("general"), screen.businessPreset());
        EXPECT_EQ(snack().toStdString(),
                  c.refused ? std::string(BillingDashboardScreen::kBusinessPresetNotStoredMessage) : "");
        closeScreen();
        held_.reset();
        ASSERT_TRUE(preferences()->remove(kBusinessPresetPreferenceKey));
    }
}

// With PELMAR_SCREENSHOT_DIR set, the dashboard at the shop's sizes as it
// says a change was not saved: a long business date note at opening, and the
// slot settings of a restaurant with a long section name.
TEST_F(DashboardPreferenceWritesTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(preferences()->setString(kBusinessPresetPreferenceKey, "restaurant"));
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        detail::setActiveDateResolvedThisRun(false);
        ASSERT_TRUE(preferences()->setString(kActiveBillingDatePreferenceKey, "2020-01-05"));
        refuseWrites();
        BillingDashboardScreen& screen = open(size.width(), size.height());
        pelmar_test::settle();
        const QString suffix = QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
        EXPECT_TRUE(screen.grab().save(folder + QStringLiteral("/dashboard_date_not_saved") + suffix));
        whenShown("slotSettingsDialog", [](QWidget* dialog) {
            typeInto(dialog, "slotSectionNameField_0", QStringLiteral("बगीचा पिछला कमरा"));
            typeInto(dialog, "slotSectionCountField_0", "12");
            clickButton(dialog, "slotSettingsApplyButton");
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        screen.openSlotSettings();
        waitIdle();
        pelmar_test::settle();
        EXPECT_EQ(snack(), "Table settings not saved. Please try again.");
        EXPECT_TRUE(screen.grab().save(folder + QStringLiteral("/dashboard_slots_not_saved") + suffix));
        closeScreen();
        held_.reset();
    }
}

} // namespace

} // namespace dashboard_preference_writes_test
