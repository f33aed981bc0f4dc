// Whatever the app bar opens, however it closes, the keys go back to the page
// they came from: on the billing home to its product field, so the scanner's
// next code lands in the bill and its Enter adds the line instead of pressing
// the bar's control again; on any other page to the control that had them.

#include "components/share_sheet.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace top_bar_keys_test {

using namespace pelmar_test;

namespace {

// The backups handed to the share window.
int sharedBackups = 0;

QWidget* namedIn(QWidget* root, const char* name)
{
    auto* found = root->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The control takes the keys, as Tab would give them, and Enter presses it.
void pressByKeys(QWidget* root, const char* name)
{
    QWidget* control = namedIn(root, name);
    if (!control)
        return;
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control) << name << " takes the keys";
    pressKey(Qt::Key_Return);
}

// Down through the menu until `entry` is lit, then Enter: a choice made by keys.
void chooseByKeys(QMenu* menu, const char* entry)
{
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
    ASSERT_NE(action, nullptr) << entry;
    for (qsizetype step = 0; menu->activeAction() != action && step <= menu->actions().size(); ++step)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), action) << "the arrows reach " << entry;
    QTest::keyClick(menu, Qt::Key_Return);
}

// Opens the menu of the bar's button by keys and chooses its entry by keys;
// with no entry, closes it by Escape.
std::function<void(QWidget*)> fromMenu(const char* button, const char* menu, const char* entry)
{
    return [=](QWidget* screen) {
        auto* shown = screen->findChild<QMenu*>(QString::fromLatin1(menu));
        ASSERT_NE(shown, nullptr) << menu;
        whenMenuShows(shown, [entry](QMenu* open) {
            if (entry)
                chooseByKeys(open, entry);
            else
                QTest::keyClick(open, Qt::Key_Escape);
        });
        pressByKeys(screen, button);
        ASSERT_TRUE(waitUntil([shown] { return !shown->isVisible(); }));
    };
}

std::function<void(QWidget*)> pressed(const char* control)
{
    return [=](QWidget* screen) { pressByKeys(screen, control); };
}

// A dashboard shortcut pressed where the keys are.
std::function<void(QWidget*)> shortcut(Qt::Key key)
{
    return [=](QWidget*) { pressKey(key, Qt::ControlModifier); };
}

void escape(QWidget* opened)
{
    inFront(opened);
    pressKey(Qt::Key_Escape);
}

// Tab to the button of what opened and Enter on it.
std::function<void(QWidget*)> button(const char* name)
{
    return [=](QWidget* opened) {
        inFront(opened);
        pressByKeys(opened, name);
    };
}

// What the bar's control opened, and how it is closed.
struct Closing
{
    // The object name of the dialog or sheet; none where nothing stays open.
    const char* opened = nullptr;
    std::function<void(QWidget* opened)> close = {};
};

// Opens something by the bar, closes it as `closing` says once it shows, and
// returns once it has gone.
void openAndClose(QWidget* screen, const std::function<void(QWidget*)>& open, const Closing& closing)
{
    auto closed = std::make_shared<bool>(false);
    if (closing.opened)
        whenShown(QString::fromLatin1(closing.opened), [closed, close = closing.close](QWidget* shown) {
            close(shown);
            *closed = true;
        });
    open(screen);
    if (closing.opened) {
        ASSERT_TRUE(waitUntil([&] { return *closed && !visibleTopLevel(QString::fromLatin1(closing.opened)); }))
            << closing.opened << " opened and closed";
    }
}

struct BarCase
{
    const char* name;
    // Opens something from the app bar, or runs it, by keys.
    std::function<void(QWidget* screen)> open;
    Closing closing = {};
    // Pressed once more after it closed, by the same keys: a switch turned
    // back (the guide toggle).
    bool again = false;
    // Slot 2 holds a bill: the billing date cannot change, which a message says.
    bool billsOpen = false;
    // Below 980 wide: the compact app bar with its own buttons.
    bool compact = false;
    // Where the keys are when it starts: the product field, else the control
    // that opens it.
    bool startInField = false;
};

std::ostream& operator<<(std::ostream& out, const BarCase& barCase)
{
    return out << barCase.name;
}

const Closing byEscape(const char* opened)
{
    return {opened, escape};
}

const std::vector<BarCase>& barCases()
{
    static const std::vector<BarCase> cases = {
        {"ToolsMenuEscape", fromMenu("toolsButton", "toolsMenu", nullptr)},
        {"ToolsAppearanceSwitch", fromMenu("toolsButton", "toolsMenu", "toolsAppearanceAction")},
        {"ToolsBillingDateEscape", fromMenu("toolsButton", "toolsMenu", "toolsBillingDateAction"),
         byEscape("billingDatePickerDialog")},
        {"ToolsBillingDateCancel", fromMenu("toolsButton", "toolsMenu", "toolsBillingDateAction"),
         {"billingDatePickerDialog", button("billingDatePickerCancelButton")}},
        {"ToolsBillingDateChosen", fromMenu("toolsButton", "toolsMenu", "toolsBillingDateAction"),
         {"billingDatePickerDialog", button("billingDatePickerOkButton")}},
        {"ToolsBillingDateMessageWhileBillsAreOpen", fromMenu("toolsButton", "toolsMenu", "toolsBillingDateAction"), {},
         false, true},
        {"ToolsSlotSettingsEscape", fromMenu("toolsButton", "toolsMenu", "toolsSlotSettingsAction"),
         byEscape("slotSettingsDialog")},
        {"ToolsSlotSettingsCancel", fromMenu("toolsButton", "toolsMenu", "toolsSlotSettingsAction"),
         {"slotSettingsDialog", button("slotSettingsCancelButton")}},
        {"ToolsSlotSettingsApplied", fromMenu("toolsButton", "toolsMenu", "toolsSlotSettingsAction"),
         {"slotSettingsDialog", button("slotSettingsApplyButton")}},
        {"ToolsPrinterSettingsEscape", fromMenu("toolsButton", "toolsMenu", "toolsPrinterAction"),
         byEscape("printerSettingsSheet")},
        {"ToolsPrinterSettingsClose", fromMenu("toolsButton", "toolsMenu", "toolsPrinterAction"),
         {"printerSettingsSheet", button("printerSettingsCloseButton")}},
        {"ToolsBackupEscape", fromMenu("toolsButton", "toolsMenu", "toolsBackupAction"),
         byEscape("backupRestoreSheet")},
        {"ToolsBackupClose", fromMenu("toolsButton", "toolsMenu", "toolsBackupAction"),
         {"backupRestoreSheet", button("backupSheetCloseButton")}},
        {"ToolsBackupMadeThenEscape", fromMenu("toolsButton", "toolsMenu", "toolsBackupAction"),
         {"backupRestoreSheet",
          [](QWidget* sheet) {
              inFront(sheet);
              const int before = sharedBackups;
              pressByKeys(sheet, "manualBackupButton");
              ASSERT_TRUE(waitUntil([&] { return sharedBackups > before; })) << "the backup was made";
              settle();
              escape(sheet);
          }}},
        {"DateChipEscape", pressed("businessDateChip"), byEscape("billingDatePickerDialog")},
        {"DateChipCancel", pressed("businessDateChip"),
         {"billingDatePickerDialog", button("billingDatePickerCancelButton")}},
        {"DateChipChosen", pressed("businessDateChip"),
         {"billingDatePickerDialog", button("billingDatePickerOkButton")}},
        {"DateChipMessageWhileBillsAreOpen", pressed("businessDateChip"), {}, false, true},
        {"PageMenuEscape", fromMenu("pageMenuButton", "pageMenu", nullptr)},
        {"PageMenuBillingChosen", fromMenu("pageMenuButton", "pageMenu", "pageMenuAction0")},
        {"AlertsEscape", pressed("alertsButton"), byEscape("billingAlertsSheet")},
        {"AlertsClose", pressed("alertsButton"), {"billingAlertsSheet", button("alertsSheetCloseButton")}},
        {"AdminEscape", pressed("adminButton"), byEscape("adminSettingsDialog")},
        {"AdminCancel", pressed("adminButton"), {"adminSettingsDialog", button("adminSettingsCancelButton")}},
        {"AdminSaved", pressed("adminButton"), {"adminSettingsDialog", button("adminSettingsSaveButton")}},
        {"GuideToggleOnAndOff", pressed("guideToggleButton"), {}, true},
        {"BackCloseBillingModeEscape", pressed("dashboardBackButton"), byEscape("closeBillingModeDialog")},
        {"BackCloseBillingModeCancel", pressed("dashboardBackButton"),
         {"closeBillingModeDialog", button("closeBillingModeCancelButton")}},
        {"CtrlBFromTheField", shortcut(Qt::Key_B), byEscape("backupRestoreSheet"), false, false, false, true},
        {"CtrlPFromTheField", shortcut(Qt::Key_P), {"printerSettingsSheet", button("printerSettingsCloseButton")},
         false, false, false, true},
        {"CtrlDFromTheField", shortcut(Qt::Key_D), {"billingDatePickerDialog", button("billingDatePickerOkButton")},
         false, false, false, true},
        {"CtrlCommaFromTheField", shortcut(Qt::Key_Comma),
         {"slotSettingsDialog", button("slotSettingsCancelButton")}, false, false, false, true},
        {"CtrlPFromTheToolsButton",
         [](QWidget* screen) {
             namedIn(screen, "toolsButton")->setFocus(Qt::TabFocusReason);
             pressKey(Qt::Key_P, Qt::ControlModifier);
         },
         byEscape("printerSettingsSheet")},
        {"CompactPrinterEscape", pressed("printerSettingsButton"), byEscape("printerSettingsSheet"), false, false,
         true},
        {"CompactBackupClose", pressed("backupButton"), {"backupRestoreSheet", button("backupSheetCloseButton")},
         false, false, true},
        {"CompactBillingDateCancel", pressed("billingDateButton"),
         {"billingDatePickerDialog", button("billingDatePickerCancelButton")}, false, false, true},
        {"CompactSlotSettingsEscape", pressed("slotSettingsButton"), byEscape("slotSettingsDialog"), false, false,
         true},
        {"CompactAlertsEscape", pressed("alertsButton"), byEscape("billingAlertsSheet"), false, false, true},
    };
    return cases;
}

} // namespace

class TopBarKeysTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        setShareFilesHandler([](const QStringList&, const QString&) { ++sharedBackups; });
    }

    void TearDown() override
    {
        setShareFilesHandler({});
        DashboardFixture::TearDown();
    }

    // The billing home in front on slot 1, empty; slot 2 holds a bill when
    // asked.
    BillingDashboardScreen& openCounter(bool billsOpen, bool compact)
    {
        seed(teaShop(billsOpen ? std::vector{teaDraft(2, 2)} : std::vector<BillingRecordPtr<BillingDraft>>{}));
        BillingDashboardScreen& screen = compact ? open(900, 700) : open(1366, 737);
        EXPECT_EQ(screen.isDesktopLayout(), !compact);
        product_ = productFieldInFront(1);
        return screen;
    }

    // A scanner's code and its Enter, typed wherever the keys are.
    void scanTea()
    {
        for (const char digit : std::string(kTeaCode))
            if (QWidget* target = keyTarget())
                QTest::keyClick(target, digit);
        pressKey(Qt::Key_Return);
        // The line comes, unless the code went elsewhere.
        waitUntil([&] { return quantityInSlot(1, "Tea") > 0 || !productFieldHasKeys(); });
    }

    // The product field shown: a page built anew (guide mode) has its own.
    bool productFieldHasKeys() const
    {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == "productField" && focused->isVisible()
               && screen_->isAncestorOf(focused);
    }

    QPointer<QLineEdit> product_;
};

class TopBarKeysCaseTest : public TopBarKeysTest, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P(TopBarKeysCaseTest, TheNextScanAddsItsLineAndF9OpensPaid)
{
    const BarCase& barCase = GetParam();
    BillingDashboardScreen& screen = openCounter(barCase.billsOpen, barCase.compact);
    ASSERT_NE(product_, nullptr);
    const bool startedLight = AppearanceService::instance().isLightMode();
    for (int round = 0; round < (barCase.again ? 2 : 1); ++round) {
        SCOPED_TRACE(round == 0 ? "pressed" : "pressed again");
        openAndClose(&screen, barCase.open, barCase.closing);
        backInFront();
        EXPECT_TRUE(productFieldHasKeys()) << "the keys are on " << keysAt();
    }
    if (std::string(barCase.name) == "ToolsAppearanceSwitch") {
        EXPECT_NE(AppearanceService::instance().isLightMode(), startedLight) << "the entry ran";
    }

    {
        // What a lost scan's Enter opens (the bar's control pressed again)
        // is closed, so the test goes on to tell of it.
        NewWindowCloser closer;
        scanTea();
    }
    EXPECT_GT(quantityInSlot(1, "Tea"), 0) << "the scan added no line; the keys are on " << keysAt();
    if (quantityInSlot(1, "Tea") == 0)
        return;
    AnswerWhileAlive paid("paidPaymentModeDialog", [](QWidget* dialog) { dialog->close(); });
    pressKey(Qt::Key_F9);
    EXPECT_TRUE(waitUntil([&] { return paid.shown() > 0; })) << "F9 opened no Paid";
}

INSTANTIATE_TEST_SUITE_P(EveryControlAndClosing, TopBarKeysCaseTest, ::testing::ValuesIn(barCases()),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// Another page keeps its own place: the keys go back to the control that had
// them there, not to the page's first one nor to the bar.
TEST_F(TopBarKeysTest, AnotherPageGetsItsKeysBackWhereTheyWere)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget* screen)> open;
        Closing closing = {};
    };
    const std::vector<Case> cases = {
        {"tools, printer settings, Escape", fromMenu("toolsButton", "toolsMenu", "toolsPrinterAction"),
         byEscape("printerSettingsSheet")},
        {"tools, billing date, Cancel", fromMenu("toolsButton", "toolsMenu", "toolsBillingDateAction"),
         {"billingDatePickerDialog", button("billingDatePickerCancelButton")}},
        {"tools menu, Escape", fromMenu("toolsButton", "toolsMenu", nullptr)},
        {"page menu, Escape", fromMenu("pageMenuButton", "pageMenu", nullptr)},
        {"page menu, the open page chosen", fromMenu("pageMenuButton", "pageMenu", "pageMenuAction3")},
        {"alerts, Escape", pressed("alertsButton"), byEscape("billingAlertsSheet")},
        {"Back, Cancel", pressed("dashboardBackButton"),
         {"closeBillingModeDialog", button("closeBillingModeCancelButton")}},
        {"Ctrl+B, Escape", shortcut(Qt::Key_B), byEscape("backupRestoreSheet")},
    };
    BillingDashboardScreen& screen = openCounter(false, false);
    ASSERT_NE(product_, nullptr);
    pressKey(Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return screen.bottomIndex() == 3; }));
    settle();
    QWidget* page = namedIn(&screen, "productsSection");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget())) << "the keys are on " << keysAt();
    // A control further along than the first.
    pressKey(Qt::Key_Tab);
    settle();
    QPointer<QWidget> place = QApplication::focusWidget();
    ASSERT_TRUE(place && page->isAncestorOf(place)) << "the keys are on " << keysAt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place->setFocus(Qt::TabFocusReason);
        openAndClose(&screen, c.open, c.closing);
        backInFront();
        ASSERT_EQ(screen.bottomIndex(), 3);
        EXPECT_EQ(QApplication::focusWidget(), place.data())
            << "the keys are on " << keysAt() << ", not on " << place->objectName().toStdString();
    }
}

} // namespace top_bar_keys_test
