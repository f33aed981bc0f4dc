/*
 * Drives the printer settings sheet through its own widgets and compares what the controls show,
 * what the preference store holds and what the dashboard's printerSettings() returns. The fixture
 * puts a recording print service in place of the real one, opens the sheet and waits until its
 * printer list has loaded. A typical test fills the preferences, opens the sheet, changes controls
 * and reads the stored keys back. Dialog answers are armed before the click that raises the
 * dialog, because the checks follow straight after that click. Print service, designer launcher
 * and logo chooser are shared by the whole process, so the fixture resets them after each test.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/settings/logic/printer_template_previews.h"
#include "screens/billing_dashboard/settings/printer_designer_launcher.h"
#include "screens/billing_dashboard/settings/printer_section.h"
#include "screens/billing_dashboard/settings/printer_settings_widgets.h"
#include "services/preferences/preference_store.h"
#include "services/print_design/billing_print_design_layouts.h"
#ifndef _WIN32
#include "services/shell/appearance_service.h"
#include "services/shell/cups_print_service.h"
#include "support/cups_scheduler.h"
#endif
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/escpos_decoder.h"
#include "support/failing_write.h"
#include "support/recording_print_service.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace printer_settings_sheet_test {

namespace {

using namespace billing_dashboard_screen;
using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;
using printer_settings::DesignKind;

// Reads the store itself, past the sheet and the dashboard. The optional keeps two outcomes apart
// that tests rely on: nullopt means the key was not written, while an empty string means a save
// wrote an empty value.
std::optional<std::string> stored(std::string_view key)
{
    return PreferenceStore::instance()->getString(key);
}

// A small real picture of one colour.
void savePicture(const std::filesystem::path& path, const char* format, QColor colour = Qt::red)
{
    // The format is passed separately from the path, so a file's name and its content can
    // disagree: real.gif below holds PNG bytes.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    // A fatal assertion leaves this helper alone. The failure is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format)) << path;
}

std::string fileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps line-end translation from altering picture bytes. A file that cannot be
    // opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers the next admin PIN prompt: with the PIN, or cancelled when empty.
void answerPin(const char* pin, QString* actionLine = nullptr)
{
    // The handler copies both pointers and runs later, when the dialog appears. The text behind
    // pin and the QString behind actionLine must therefore live until then; callers pass literals
    // and locals of the running test.
    whenShown("adminPinDialog", [pin, actionLine](QWidget* dialog) {
        if (actionLine)
            *actionLine = dialog->findChild<QLabel*>("adminPinActionLine")->text();
        // An empty string chooses Cancel, so pin must point to a string and may not be null.
        if (*pin == 0) {
            dialog->findChild<QAbstractButton*>("adminPinCancelButton")->click();
            return;
        }
        dialog->findChild<QLineEdit*>("adminPinField")->setText(QString::fromLatin1(pin));
        dialog->findChild<QAbstractButton*>("adminPinUnlockButton")->click();
    });
}

// Finds a widget by type and object name. gtest's ASSERT macros need a void function, so a missing
// widget is reported by name with EXPECT_NE and null is still returned; the helpers below use the
// result at once.
template <class W>
W* child(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString labelText(QWidget* parent, const char* name)
{
    return child<QLabel>(parent, name)->text();
}

// click() runs the connected slots before it returns, so effects without a delay can be checked on
// the next line. On a checkable button it toggles the state, and on a disabled one it does
// nothing.
void press(QWidget* parent, const char* name)
{
    child<QAbstractButton>(parent, name)->click();
}

// Chooses a list entry as a user does, by its stored value.
void choose(QWidget* parent, const char* comboName, const QString& value)
{
    // The lookup goes by the item's data, such as "80mm", and not by the visible text.
    auto* combo = child<QComboBox>(parent, comboName);
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << comboName << " " << value.toStdString();
    // setCurrentIndex does not send activated, which Qt keeps for a user's choice, so the signal
    // is emitted by hand. It goes out even when the index stays the same, which lets a test repeat
    // a choice that failed to store.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Gives each test a dashboard whose printers are a plain list it can fill. Tests that need staff
// permissions call open() themselves first, since the access object belongs to the screen.
class PrinterSettingsSheetTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        printer_ = std::make_shared<pelmar_test::RecordingPrintService>();
        WindowsPrintService::setInstance(printer_);
    }

    void TearDown() override
    {
        // Tests install launchers and choosers that capture their own locals by reference.
        // Dropping them here keeps a later test from calling into variables that are gone.
        setPrinterDesignerLauncher({});
        // The replacement returns an empty path, so no lambda of the finished test stays behind.
        PrinterSection::setLogoFileChooser([](QWidget*) { return QString(); });
        // The base is torn down while the recording service is still installed; the service is
        // taken away after that.
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
    }

    // Opens the sheet and waits for its printer list.
    PrinterSection* openSheet()
    {
        // The screen is built here unless the test did so already. Preferences a test writes
        // before its first openSheet() are thus in the store before the dashboard exists.
        if (!screen_)
            open();
        screen_->openPrinterSettingsSheet();
        EXPECT_TRUE(pelmar_test::waitUntil([] { return visibleTopLevel("printerSettingsSheet") != nullptr; }));
        sheet_ = visibleTopLevel("printerSettingsSheet");
        auto* section = sheet_->findChild<PrinterSection*>();
        EXPECT_NE(section, nullptr);
        // The printer list arrives after the sheet is on screen. Returning earlier would let a
        // test look at a list that is still being filled.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return !section->state().loadingWindowsPrinters; }));
        return section;
    }

    // Waits until the sheet is gone from view, so that the next openSheet() cannot find the old
    // one by its name. The section pointer from before belongs to the closed sheet; tests take the
    // new one that openSheet() returns.
    void closeSheet()
    {
        sheet_->findChild<QAbstractButton*>("printerSettingsCloseButton")->click();
        EXPECT_TRUE(pelmar_test::waitUntil([] { return !visibleTopLevel("printerSettingsSheet"); }));
    }

    // Shared with WindowsPrintService. The fixture keeps its own reference so that tests can set
    // the printers and read the recorded jobs.
    std::shared_ptr<pelmar_test::RecordingPrintService> printer_;
    // The sheet opened last. closeSheet() does not clear it, so it is meant for use between an
    // openSheet() and the closeSheet() that follows.
    QWidget* sheet_ = nullptr;
};

// Everything is stored before the sheet opens, so each check shows a value that was read from the
// store and not one set through a control.
TEST_F(PrinterSettingsSheetTest, TheSheetShowsTheStoredSettingsAndThePrinterBox)
{
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterPaperSize", "80mm"));
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterShopName", "Velno Mart"));
    printer_->printers = {"POS-58", "Office"};
    // The saved name differs from the installed "POS-58" in letter case. The sheet keeps the
    // stored spelling in its label and list, still reports Ready, and the list counts three
    // entries for two installed printers.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("pos-58"));
    PrinterSection* section = openSheet();
    EXPECT_EQ(labelText(sheet_, "printerSettingsTitle"), "Printer Settings");
    EXPECT_EQ(child<QLineEdit>(section, "shopNameField")->text(), "Velno Mart");
    EXPECT_EQ(child<QComboBox>(section, "paperSizeCombo")->currentData().toString(), "80mm");
    EXPECT_EQ(labelText(section, "printerNameLabel"), "pos-58");
    EXPECT_EQ(labelText(section, "printerStatusLabel"), "Ready");
    auto* list = child<QComboBox>(section, "installedPrinterCombo");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Office");
    EXPECT_EQ(list->currentText(), "pos-58");
    EXPECT_EQ(labelText(section, "layoutSummaryLabel"),
              "Preview: Auto 42 chars | cut on | offset 0 | font 9.0 | logo off | Thank you");
    EXPECT_EQ(labelText(section, "logoNameLabel"), "No custom bill logo selected");
    // Without a logo there is nothing to print or to clear, so both controls are disabled.
    EXPECT_FALSE(child<QAbstractButton>(section, "printLogoSwitch")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(section, "clearLogoButton")->isEnabled());

    // Choosing a list entry stores it at once.
    list->setCurrentIndex(0);
    // Entry 0 is "Office", as checked above. The signal is what stands for the user's choice here;
    // no Save button is pressed before the key is read.
    emit list->activated(0);
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "Office");
    EXPECT_EQ(currentOverlayMessage(), "Windows printer saved.");
}

// Covers two inputs that are checked before they are taken: the UPI id, checked at Save when the
// estimate QR is on, and the logo file, checked when it is picked.
TEST_F(PrinterSettingsSheetTest, ValidatedInputsRefuseWithTheirMessage)
{
    PrinterSection* section = openSheet();
    // The estimate QR needs a UPI id a payment app accepts.
    press(section, "qrOnEstimateSwitch");
    // The first id has no @ at all; the second has one, but just a single character in front of
    // it. Both are refused.
    for (const char* id : {"shopokbank", "a@okbank"}) {
        child<QLineEdit>(section, "upiIdField")->setText(QString::fromLatin1(id));
        press(section, "savePrinterSettingsButton");
        EXPECT_EQ(currentOverlayMessage(), "Enter a valid UPI ID before enabling estimate QR.") << id;
        // The refused save writes no id, and the field keeps the typed text so that the user can
        // correct it.
        EXPECT_FALSE(stored("billingPrinterUpiId").has_value()) << id;
        EXPECT_EQ(child<QLineEdit>(section, "upiIdField")->text(), QString::fromLatin1(id));
    }
    // With the QR off the id is stored as typed, trimmed.
    press(section, "qrOnEstimateSwitch");
    // The same text that was refused above passes now, because the check goes with the QR switch.
    // The blanks at both ends are dropped in the store, and the field then shows the stored form.
    child<QLineEdit>(section, "upiIdField")->setText(" shopokbank ");
    press(section, "savePrinterSettingsButton");
    EXPECT_EQ(stored("billingPrinterUpiId"), "shopokbank");
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Printer settings saved");
    EXPECT_EQ(child<QLineEdit>(section, "upiIdField")->text(), "shopokbank");

    // The logo choice refuses what it cannot print: a missing file, a name
    // without a picture extension, and bytes that are no picture whatever
    // the name says.
    std::ofstream(dir_.file("shop")) << "x";
    std::ofstream(dir_.file("fake.png"), std::ios::binary) << "png";
    // Starts with the bytes a JPEG starts with but holds no image, so a look at the first bytes
    // would not be enough to refuse it.
    std::ofstream(dir_.file("fake.jpg"), std::ios::binary) << "\xFF\xD8\xFF not a photo";
    // A picture that can be decoded under an extension that is not offered: here the name alone is
    // the reason for the refusal.
    savePicture(dir_.file("real.gif"), "PNG");
    // The upper-case extension is accepted further down, so the comparison of extensions ignores
    // case.
    savePicture(dir_.file("LOGO.PNG"), "PNG");
    struct Case
    {
        std::filesystem::path chosen;
        const char* message;
    };
    // The first case has a message of its own because no such file was written; the other four
    // share the message about the picture type.
    for (const Case& c : {Case{dir_.file("missing.png"), "Selected logo file was not found."},
                          Case{dir_.file("shop"), "Choose a PNG, JPG, JPEG, or BMP logo."},
                          Case{dir_.file("fake.png"), "Choose a PNG, JPG, JPEG, or BMP logo."},
                          Case{dir_.file("fake.jpg"), "Choose a PNG, JPG, JPEG, or BMP logo."},
                          Case{dir_.file("real.gif"), "Choose a PNG, JPG, JPEG, or BMP logo."}}) {
        // The chooser captures the loop's case by reference. It is used within the same pass and
        // replaced before the next press.
        PrinterSection::setLogoFileChooser([&](QWidget*) { return QString::fromStdString(c.chosen.string()); });
        press(section, "chooseLogoButton");
        EXPECT_EQ(currentOverlayMessage(), c.message) << c.chosen;
        EXPECT_EQ(labelText(section, "logoNameLabel"), "No custom bill logo selected") << c.chosen;
        // A refused file leaves no pick behind that a later Save could store.
        EXPECT_FALSE(section->state().pendingLogo.has_value()) << c.chosen;
    }
    PrinterSection::setLogoFileChooser([&](QWidget*) { return QString::fromStdString(dir_.file("LOGO.PNG").string()); });
    press(section, "chooseLogoButton");
    EXPECT_EQ(currentOverlayMessage(), "Print logo selected.");
    // The label shows the name the copy will get, not the picked one: a fixed "bill-logo" with the
    // extension in lower case, so LOGO.PNG becomes bill-logo.png.
    EXPECT_EQ(labelText(section, "logoNameLabel"), "bill-logo.png");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("print-assets") / "bill-logo.png")) << "the copy waits for Save";
    // Picking a logo also switches its printing on, and clearing it below switches it off again.
    EXPECT_TRUE(child<QAbstractButton>(section, "printLogoSwitch")->isChecked());
    // The save earlier in this test may have written the key with an empty value, so an absent key
    // and an empty one both count as no path.
    EXPECT_FALSE(stored("billingPrinterLogoPath").value_or("").size()) << "the path waits for Save";
    press(section, "clearLogoButton");
    EXPECT_EQ(labelText(section, "logoNameLabel"), "No custom bill logo selected");
    EXPECT_FALSE(child<QAbstractButton>(section, "printLogoSwitch")->isChecked());
}

// Follows an edit through its three possible fates: forgotten when the sheet closes, stored along
// with a new paper size, or stored by the Save button.
TEST_F(PrinterSettingsSheetTest, PaperAndEngineStoreAtOnceOtherChangesWaitForSave)
{
    PrinterSection* section = openSheet();
    press(section, "showItemSerialChip");
    child<QLineEdit>(section, "footerField")->setText("Visit again");
    // The edits live in the sheet's controls. The dashboard's settings and the store are both
    // still untouched.
    EXPECT_EQ(screen_->printerSettings(), BillingPrinterSettings::defaults());
    EXPECT_FALSE(stored("billingPrinterFooterText").has_value());

    // Closing the sheet forgets them.
    closeSheet();
    // The new sheet fills its controls from the stored settings, so the unsaved chip and footer
    // are back at their defaults.
    section = openSheet();
    EXPECT_FALSE(child<QAbstractButton>(section, "showItemSerialChip")->isChecked());
    EXPECT_EQ(child<QLineEdit>(section, "footerField")->text(), "Thank you");

    // The paper size stores every control as it stands.
    child<QLineEdit>(section, "footerField")->setText("Visit again");
    choose(section, "paperSizeCombo", "80mm");
    EXPECT_TRUE(pelmar_test::waitUntil([] { return stored("billingPrinterPaperSize") == "80mm"; }));
    // The footer was typed but not saved on its own; the paper choice wrote it together with the
    // size.
    EXPECT_EQ(stored("billingPrinterFooterText"), "Visit again");
    EXPECT_EQ(screen_->printerSettings().paperSize, "80mm");
    choose(section, "printEngineCombo", "windowsGraphics");
    EXPECT_TRUE(pelmar_test::waitUntil([] { return stored("billingPrinterWindowsPrintMode") == "windowsGraphics"; }));

    // A blank footer stored by Save shows "Thank you" afterwards.
    child<QLineEdit>(section, "footerField")->setText("   ");
    // Three blanks count as an empty footer. The default text is written to the store, so the
    // field and the key agree afterwards.
    press(section, "saveTemplateButton");
    EXPECT_EQ(stored("billingPrinterFooterText"), "Thank you");
    EXPECT_EQ(child<QLineEdit>(section, "footerField")->text(), "Thank you");
}

// The dashboard's settings change after a successful write, not before it. A failed save therefore
// leaves the shop name empty there, while the field keeps "Velno" for another try.
TEST_F(PrinterSettingsSheetTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheEdits)
{
    PrinterSection* section = openSheet();
    child<QLineEdit>(section, "shopNameField")->setText("Velno");
    // The preference file can no longer be replaced.
    std::filesystem::remove(dir_.file("prefs.json"));
    // A folder now stands where the file belongs. The inner folder keeps it from being empty, so
    // it cannot simply be removed to make room for a new file. Here the block lasts to the end of
    // the test.
    std::filesystem::create_directories(dir_.file("prefs.json") / "blocked");
    press(section, "saveTemplateButton");
    EXPECT_TRUE(currentSnackBarText(screen_.get()).startsWith("Printer settings not saved: "))
        << currentSnackBarText(screen_.get()).toStdString();
    EXPECT_EQ(screen_->printerSettings().shopName, "");
    EXPECT_EQ(child<QLineEdit>(section, "shopNameField")->text(), "Velno");
}

// Every road by which the sheet stores its settings says plainly when the
// preference file cannot be written, and the dashboard keeps printing with
// what is stored; with the file free again the same step stores.
TEST_F(PrinterSettingsSheetTest, EveryStoreOfTheSheetSaysWhenItsWriteFails)
{
    // Any layout that differs from the stored one would do. The test compares the text as a whole
    // and does not look inside it.
    const std::string layout = R"({"pageWidth":384,"pageHeight":540,"elements":[{"type":"line"}]})";
    setPrinterDesignerLauncher([&](QWidget*, const DesignerOptions&) { return std::optional<std::string>(layout); });
    const struct
    {
        // Goes into the trace, so that a failure names the road it happened on.
        const char* name;
        // Run twice for each road, first with the file blocked and then with it free, so it must
        // be repeatable in the same open sheet.
        std::function<void(PrinterSection*)> step;
        std::string_view key;
        // What the key must hold after the second run.
        std::string value;
    } roads[] = {
        {"Save Template", [](PrinterSection* s) {
             child<QLineEdit>(s, "shopNameField")->setText("Velno");
             press(s, "saveTemplateButton");
         }, "billingPrinterShopName", "Velno"},
        {"paper size", [](PrinterSection* s) { choose(s, "paperSizeCombo", "80mm"); }, "billingPrinterPaperSize", "80mm"},
        {"designed layout", [](PrinterSection* s) { press(s, "kotDesignerButton"); }, "billingPrinterKotTemplate", layout},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        PrinterSection* section = openSheet();
        // Taken anew for each road because the roads share one store: the paper size road already
        // starts with the shop name "Velno" saved by the road before it.
        const BillingPrinterSettings before = screen_->printerSettings();
        const std::optional<std::string> storedBefore = stored(road.key);
        {
            // Holds the place of the preference file until the inner block ends, so both the step
            // and the checks of the unchanged state run while writing is impossible.
            const pelmar_test::FolderInPlace blocked(dir_.file("prefs.json"));
            road.step(section);
            EXPECT_TRUE(pelmar_test::waitUntil([&] {
                return currentSnackBarText(screen_.get()) == QString::fromUtf8(printer_settings::kSettingsNotSavedMessage);
            })) << currentSnackBarText(screen_.get()).toStdString();
            EXPECT_EQ(screen_->printerSettings(), before);
            // Reading goes through the live store object, so this also shows that the refused
            // value did not stay behind in memory.
            EXPECT_EQ(stored(road.key), storedBefore);
        }
        // Empties the message first. The wait for "saved" below can then be met by the second run
        // and not by text left over from earlier.
        showSnackBar(screen_.get(), QString());
        // The controls still hold the refused values. For the paper size the list already stands
        // at 80mm, and choose() works all the same because it emits the signal itself.
        road.step(section);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(screen_.get()) == "Printer settings saved"; }));
        EXPECT_EQ(stored(road.key), road.value);
        closeSheet();
    }
}

// Shows that the question depends on what changed and not on which control was used: the same
// paper list stores freely at first, then asks for the PIN once the shop name differs too.
TEST_F(PrinterSettingsSheetTest, ProtectedChangesAskForThePermission)
{
    open();
    // Needs the screen, hence the open() above. The PIN "1234" set here is the one typed into the
    // dialog further down.
    screen_->staffAccess() = StaffAccess(true, "1234", billing_dashboard_screen::recommendedStaffPermissions());
    PrinterSection* section = openSheet();

    // The paper size alone is free to change.
    choose(section, "paperSizeCombo", "80mm");
    EXPECT_TRUE(pelmar_test::waitUntil([] { return stored("billingPrinterPaperSize") == "80mm"; }));

    // With a new shop name it asks; refused, nothing is stored and the
    // controls keep the edits.
    child<QLineEdit>(section, "shopNameField")->setText("Velno");
    // The handler below writes to both locals when the dialog appears, which may be after choose()
    // has returned, so the test waits for them before it goes on.
    QString actionLine;
    bool asked = false;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        asked = true;
        actionLine = dialog->findChild<QLabel*>("adminPinActionLine")->text();
        dialog->findChild<QAbstractButton*>("adminPinCancelButton")->click();
    });
    choose(section, "paperSizeCombo", "58mm");
    // Both halves are needed. Before the dialog opens there is also none visible, so without the
    // flag the wait could end too early.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return asked && !visibleTopLevel("adminPinDialog"); }));
    // The next checks expect that nothing was written, so pending work gets its turn first;
    // otherwise a late write could go unnoticed.
    pelmar_test::settle();
    EXPECT_EQ(actionLine, "Required to change protected printer settings.");
    EXPECT_EQ(stored("billingPrinterPaperSize"), "80mm");
    // Empty and not absent, because the first paper change stored every control, including the
    // shop name that was still blank.
    EXPECT_EQ(stored("billingPrinterShopName"), "");
    EXPECT_EQ(child<QLineEdit>(section, "shopNameField")->text(), "Velno");
    EXPECT_EQ(child<QComboBox>(section, "paperSizeCombo")->currentData().toString(), "58mm");

    // The PIN lets the save through.
    whenShown("adminPinDialog", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("adminPinField")->setText("1234");
        dialog->findChild<QAbstractButton*>("adminPinUnlockButton")->click();
    });
    // One PIN covers all open edits: the new shop name and the refused 58mm are stored together.
    press(section, "saveTemplateButton");
    EXPECT_EQ(stored("billingPrinterShopName"), "Velno");
    EXPECT_EQ(stored("billingPrinterPaperSize"), "58mm");
    EXPECT_EQ(screen_->printerSettings().shopName, "Velno");
}

// The permission comes before the picker, so someone without the PIN does not get to see the list
// of printers.
TEST_F(PrinterSettingsSheetTest, SelectingAPrinterAsksItsPermissionFirst)
{
    open();
    StaffPermissionMap permissions = recommendedStaffPermissions();
    // Takes one permission out of the recommended set, so that selecting a printer needs the PIN
    // in this test.
    permissions["selectPrinter"] = false;
    screen_->staffAccess() = StaffAccess(true, "1234", permissions);
    printer_->printers = {"Office", "POS-58"};
    PrinterSection* section = openSheet();
    std::vector<std::string> steps;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        steps.push_back("pin");
        dialog->findChild<QLineEdit*>("adminPinField")->setText("1234");
        dialog->findChild<QAbstractButton*>("adminPinUnlockButton")->click();
        // Armed inside the PIN handler, so "picker" cannot be recorded ahead of "pin". Both
        // dialogs are answered while the press below is still running.
        whenShown("printerPickerDialog", [&](QWidget* picker) {
            steps.push_back("picker");
            auto* list = picker->findChild<QListWidget*>("printerList");
            // A list draws its rows on the viewport and takes mouse events there, and
            // visualItemRect uses the same coordinates. Row 1 is "POS-58", the second of the two
            // printers given above.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            picker->findChild<QAbstractButton*>("usePrinterButton")->click();
        });
    });
    press(section, "selectPrinterButton");
    EXPECT_EQ(steps, (std::vector<std::string>{"pin", "picker"}));
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "POS-58");
    // The key is read at once, but the status is waited for, as it may follow a little after the
    // choice.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return labelText(section, "printerStatusLabel") == "Ready"; }));
    EXPECT_EQ(labelText(section, "printerNameLabel"), "POS-58");

    // Refused: no picker, nothing stored.
    whenShown("adminPinDialog",
              [](QWidget* dialog) { dialog->findChild<QAbstractButton*>("adminPinCancelButton")->click(); });
    press(section, "selectPrinterButton");
    // Still the two steps from the first round, so the cancelled prompt led to no second picker.
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "POS-58");
}

// Goes through all seven designer buttons with a launcher that hands back the same layout each
// time. The question therefore has to come after the designer returns and before anything is
// stored.
TEST_F(PrinterSettingsSheetTest, EveryLayoutIsAProtectedChange)
{
    open();
    screen_->staffAccess() = StaffAccess(true, "1234", billing_dashboard_screen::recommendedStaffPermissions());
    // The layout carries a payment QR with a payee of its own, so storing it would change whom a
    // customer pays from the printed paper.
    const std::string layout =
        R"({"pageWidth":384,"pageHeight":680,"elements":[{"type":"qrcode","text":"upi://pay?pa=other@bank"}]})";
    setPrinterDesignerLauncher([&](QWidget*, const DesignerOptions&) { return std::optional<std::string>(layout); });
    PrinterSection* section = openSheet();
    for (const char* button : {"stockReportDesignerButton", "estimateDesignerButton", "salesReturnDesignerButton",
                               "kotDesignerButton", "gtcDesignerButton", "tokenReceiptDesignerButton",
                               "tokenSummaryDesignerButton"}) {
        QString actionLine;
        // Cancels the prompt and collects its wording. The string is new in each pass, so a prompt
        // that failed to appear would leave it empty and fail the check below.
        answerPin("", &actionLine);
        press(section, button);
        EXPECT_TRUE(pelmar_test::waitUntil([] { return !visibleTopLevel("adminPinDialog"); }));
        EXPECT_EQ(actionLine, "Required to change protected printer settings.") << button;
        EXPECT_EQ(screen_->printerSettings(), BillingPrinterSettings::defaults()) << button;
    }
    // Looks at the keys as well as the dashboard's settings: a refused layout must not leave even
    // an empty entry in the store.
    for (const char* key : {"billingPrinterStockReportTemplate", "billingPrinterEstimateReceiptTemplate",
                            "billingPrinterSalesReturnTemplate", "billingPrinterKotTemplate", "billingPrinterGtcTemplate",
                            "billingPrinterTokenReceiptTemplate", "billingPrinterTokenSummaryTemplate"})
        EXPECT_FALSE(stored(key).has_value()) << key;

    // With the PIN the layout is stored.
    answerPin("1234");
    // The same launcher and the same layout as before; the PIN is the one thing that changed.
    press(section, "kotDesignerButton");
    EXPECT_EQ(stored("billingPrinterKotTemplate"), layout);
}

// Picking a logo leaves a pending choice in the section, and Save turns it into a copied file.
// Closing the sheet drops the choice, while a cancelled PIN keeps it.
TEST_F(PrinterSettingsSheetTest, APickedLogoIsCopiedOnlyBySave)
{
    // A logo is stored already.
    const std::filesystem::path live = dir_.file("print-assets") / "bill-logo.png";
    std::filesystem::create_directories(live.parent_path());
    savePicture(live, "PNG", Qt::blue);
    // The old content is kept to compare with, because the stored path is the same before and
    // after and cannot show which picture is in place.
    const std::string oldBytes = fileBytes(live);
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterLogoPath", live.string()));
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingPrinterLogoEnabled", true));
    // Another colour than the stored logo, so the two files differ in their bytes.
    savePicture(dir_.file("new-logo.png"), "PNG", Qt::green);
    PrinterSection::setLogoFileChooser([&](QWidget*) { return QString::fromStdString(dir_.file("new-logo.png").string()); });

    // Picked, then the sheet closes unsaved: the old logo stays.
    PrinterSection* section = openSheet();
    press(section, "chooseLogoButton");
    EXPECT_EQ(currentOverlayMessage(), "Print logo selected.");
    EXPECT_EQ(fileBytes(live), oldBytes);
    closeSheet();
    EXPECT_EQ(fileBytes(live), oldBytes);
    EXPECT_EQ(stored("billingPrinterLogoPath"), live.string());

    // The same file name, so the same stored path: still a protected change.
    screen_->staffAccess() = StaffAccess(true, "1234", billing_dashboard_screen::recommendedStaffPermissions());
    section = openSheet();
    // The pick has to be made again, as the first one went away with the closed sheet.
    press(section, "chooseLogoButton");
    QString actionLine;
    answerPin("", &actionLine);
    press(section, "saveTemplateButton");
    EXPECT_EQ(actionLine, "Required to change protected printer settings.");
    // The refusal comes before the copy, so the picture in use has not been touched.
    EXPECT_EQ(fileBytes(live), oldBytes);
    EXPECT_TRUE(section->state().pendingLogo.has_value()) << "the pick waits for the next save";

    answerPin("1234");
    press(section, "saveTemplateButton");
    // The file is copied byte for byte and not encoded again. The path keeps its value, since the
    // new logo takes over the old copy's name.
    EXPECT_EQ(fileBytes(live), fileBytes(dir_.file("new-logo.png")));
    EXPECT_EQ(stored("billingPrinterLogoPath"), live.string());
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Printer settings saved");
    EXPECT_FALSE(section->state().pendingLogo.has_value());
    EXPECT_EQ(labelText(section, "logoNameLabel"), "bill-logo.png");
}

// A new logo is copied over the one every receipt prints before the settings
// are written; when they cannot be, the old picture is put back, so the
// receipts never take up a logo the sheet says was not saved.
TEST_F(PrinterSettingsSheetTest, ALogoWhoseSettingsCannotBeWrittenLeavesTheOldLogoPrinting)
{
    const std::filesystem::path live = dir_.file("print-assets") / "bill-logo.png";
    std::filesystem::create_directories(live.parent_path());
    savePicture(live, "PNG", Qt::blue);
    const std::string oldBytes = fileBytes(live);
    ASSERT_TRUE(PreferenceStore::instance()->setString("billingPrinterLogoPath", live.string()));
    ASSERT_TRUE(PreferenceStore::instance()->setBool("billingPrinterLogoEnabled", true));
    savePicture(dir_.file("new-logo.png"), "PNG", Qt::green);
    // Another extension: no copy stood under its name before.
    savePicture(dir_.file("new-logo.bmp"), "BMP", Qt::yellow);
    // The copy takes the extension of the picked file, so the BMP goes beside the PNG in use and
    // not over it.
    const std::filesystem::path otherCopy = dir_.file("print-assets") / "bill-logo.bmp";

    PrinterSection* section = openSheet();
    const BillingPrinterSettings before = screen_->printerSettings();
    // The two picks need different ways back. The PNG overwrites the logo in use, whose old bytes
    // must return; the BMP creates a new file, which must be gone again.
    for (const char* picked : {"new-logo.png", "new-logo.bmp"}) {
        SCOPED_TRACE(picked);
        // Captures the loop variable by reference, so this chooser is good for the current pass
        // only. After the loop the test presses Save and does not choose again.
        PrinterSection::setLogoFileChooser([&](QWidget*) { return QString::fromStdString(dir_.file(picked).string()); });
        press(section, "chooseLogoButton");
        {
            // Opened after the pick and closed right after the save, so the failing write is the
            // one made by Save.
            const pelmar_test::FolderInPlace blocked(dir_.file("prefs.json"));
            press(section, "saveTemplateButton");
        }
        EXPECT_EQ(currentSnackBarText(screen_.get()).toStdString(), printer_settings::kSettingsNotSavedMessage);
        EXPECT_EQ(fileBytes(live), oldBytes);
        // Checked in both passes: in the first the file was not yet involved, in the second it
        // must have been removed again.
        EXPECT_FALSE(std::filesystem::exists(otherCopy));
        EXPECT_EQ(screen_->printerSettings(), before);
        EXPECT_TRUE(section->state().pendingLogo.has_value()) << "the pick waits for the next save";
    }

    // Control: with the file free again the pick is stored.
    press(section, "saveTemplateButton");
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Printer settings saved");
    // No new pick is made here. The pending one is from the last pass, the BMP, and so the stored
    // path now points to bill-logo.bmp.
    EXPECT_EQ(fileBytes(otherCopy), fileBytes(dir_.file("new-logo.bmp")));
    EXPECT_EQ(stored("billingPrinterLogoPath"), otherCopy.string());
}

// The list differs from the picker in one way that matters: it already shows the new printer when
// the question comes, so a refusal has to set it back.
TEST_F(PrinterSettingsSheetTest, ChoosingFromTheInstalledListAsksThePermission)
{
    open();
    StaffPermissionMap permissions = recommendedStaffPermissions();
    permissions["selectPrinter"] = false;
    screen_->staffAccess() = StaffAccess(true, "1234", permissions);
    printer_->printers = {"Office", "POS-58"};
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    PrinterSection* section = openSheet();
    auto* list = child<QComboBox>(section, "installedPrinterCombo");
    // Looked up by its text, since the test does not depend on the order in which the sheet lists
    // the printers.
    const int office = list->findText("Office");
    ASSERT_GE(office, 0);

    QString actionLine;
    answerPin("", &actionLine);
    list->setCurrentIndex(office);
    emit list->activated(office);
    EXPECT_EQ(actionLine, "Required to select printer.");
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "POS-58");
    // The list stood at "Office" when the PIN was cancelled and has returned to the stored
    // printer.
    EXPECT_EQ(list->currentText(), "POS-58");

    answerPin("1234");
    list->setCurrentIndex(office);
    emit list->activated(office);
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "Office");
    EXPECT_EQ(currentOverlayMessage(), "Windows printer saved.");
}

// Listing the installed printers fails in a way the print service does not
// answer for: the sheet stops waiting for the list and says why, where the
// failure once stayed in a future nobody read and the list stayed busy; a
// refresh that works lists them.
TEST_F(PrinterSettingsSheetTest, APrinterListThatFailsStopsWaitingAndSaysWhy)
{
    // Keeps the rest of the recording service and replaces the listing alone, with a switch that
    // turns the failure off halfway through the test.
    struct FailingList : pelmar_test::RecordingPrintService
    {
        // Atomic because the listing may run on another thread while the test changes the flag.
        std::atomic<bool> fail = true;
        std::vector<std::string> listPrinters() override
        {
            if (fail)
                throw std::runtime_error("the spooler stopped");
            return printers;
        }
    };
    auto failing = std::make_shared<FailingList>();
    failing->printers = {"POS-58"};
    // Takes the place of the fixture's recorder, so filling printer_ would have no effect in this
    // test.
    WindowsPrintService::setInstance(failing);
    // openSheet() itself waits for the loading flag to drop, so a failure that left the flag set
    // would already show up here.
    PrinterSection* section = openSheet();
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        // The message is a fixed beginning followed by the text of the exception thrown above.
        return currentSnackBarText(section) == "Printer list could not be finished: the spooler stopped";
    }));

    failing->fail = false;
    press(section, "refreshPrintersButton");
    auto* list = child<QComboBox>(section, "installedPrinterCombo");
    // Both conditions are needed: the flag is already down after the failed attempt, and the
    // printer's entry is what proves that the new listing arrived.
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return !section->state().loadingWindowsPrinters && list->findText("POS-58") >= 0; }));
}

// A printer chosen from the installed list whose choice cannot be written:
// the sheet says so and the list shows the printer that is stored and in use.
TEST_F(PrinterSettingsSheetTest, AListChoiceThatCannotBeWrittenShowsTheStoredPrinterAgain)
{
    printer_->printers = {"Office", "POS-58"};
    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    PrinterSection* section = openSheet();
    auto* list = child<QComboBox>(section, "installedPrinterCombo");
    const int office = list->findText("Office");
    ASSERT_GE(office, 0);
    {
        // The printer name was saved above, before the block, so there is a stored choice to fall
        // back to.
        const pelmar_test::FolderInPlace blocked(dir_.file("prefs.json"));
        list->setCurrentIndex(office);
        emit list->activated(office);
    }
    EXPECT_EQ(currentOverlayMessage(), "Windows printer could not be saved.");
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "POS-58");
    // Three places must agree after the failure: the store, the list and the name label all stay
    // with "POS-58".
    EXPECT_EQ(list->currentText(), "POS-58");
    EXPECT_EQ(labelText(section, "printerNameLabel"), "POS-58");

    // Control: with the file free the same choice is stored.
    list->setCurrentIndex(office);
    // The list went back to "POS-58", so the index is set once more before the signal is sent.
    emit list->activated(office);
    EXPECT_EQ(currentOverlayMessage(), "Windows printer saved.");
    EXPECT_EQ(stored(WindowsPrintService::kSelectedPrinterKey), "Office");
    EXPECT_EQ(list->currentText(), "Office");
}

// Checks how stored numbers map to slider positions and back. The stored values are chosen at the
// ends of the ranges, or outside the offered entries, where a display could go wrong.
TEST_F(PrinterSettingsSheetTest, SlidersAndThePaymentLinkPreview)
{
    EXPECT_TRUE(PreferenceStore::instance()->setInt("billingPrinterLogoWidth", 400));
    EXPECT_TRUE(PreferenceStore::instance()->setDouble("billingPrinterWindowsFontSize", 16));
    EXPECT_TRUE(PreferenceStore::instance()->setInt("billingPrinterMarginLeft", 10));
    EXPECT_TRUE(PreferenceStore::instance()->setInt("billingPrinterMarginRight", 20));
    EXPECT_TRUE(PreferenceStore::instance()->setInt("billingPrinterLineWidthChars", 70));
    PrinterSection* section = openSheet();
    // A stored width the list does not offer is shown as it is.
    EXPECT_EQ(child<QComboBox>(section, "lineWidthCombo")->currentText(), "70 chars");
    // Fetches a row by name again for each check, which keeps the long chains below readable.
    const auto row = [&](const char* name) { return child<PrintSliderRow>(section, name); };
    EXPECT_EQ(row("logoWidthRow")->valueText(), "400px");
    // The text shows the stored number while the slider stands at its end position.
    EXPECT_EQ(row("logoWidthRow")->slider()->value(), row("logoWidthRow")->slider()->maximum());
    EXPECT_EQ(row("fontSizeRow")->valueText(), "16.0 pt");
    EXPECT_EQ(row("fontSizeRow")->slider()->value(), row("fontSizeRow")->slider()->maximum());
    EXPECT_EQ(row("sideMarginRow")->valueText(), "10px / 20px");
    // With margins of 10 and 20 one slider has to show two values; it stands where the left one
    // is.
    EXPECT_DOUBLE_EQ(row("sideMarginRow")->valueAt(row("sideMarginRow")->slider()->value()), 10);

    // Slider positions are steps and not pixels: position 10 stands for 20. Both margins take the
    // new value, so the split of 10 and 20 ends here.
    row("sideMarginRow")->slider()->setValue(10);
    EXPECT_EQ(section->state().controls.marginLeft, 20);
    EXPECT_EQ(section->state().controls.marginRight, 20);
    EXPECT_EQ(row("sideMarginRow")->valueText(), "20px / 20px");
    row("fontSizeRow")->slider()->setValue(3);
    // The font slider has steps of its own as well: position 3 gives 8.5 points.
    EXPECT_EQ(section->state().controls.windowsFontSize, 8.5);

    // No id or shop name is stored yet, so the link shows a sample payee. The @ is written as %40
    // and the blanks of the note as plus signs.
    EXPECT_EQ(labelText(section, "upiLinkPreview"),
              "upi://pay?pa=yourupi%40bank&pn=PELMAR&am=250.00&cu=INR&tn=Estimate+Slot+1");
    // No Save is pressed; the preview follows the text of the field.
    child<QLineEdit>(section, "upiIdField")->setText("shop@okbank");
    EXPECT_TRUE(labelText(section, "upiLinkPreview").startsWith("upi://pay?pa=shop%40okbank&"));
}

// Compares the label with the preview text made from the same control values, so no style needs a
// written-out copy. A few fixed beginnings after the loop make sure that the text itself is right.
TEST_F(PrinterSettingsSheetTest, TheBillPreviewFollowsTheStyle)
{
    PrinterSection* section = openSheet();
    for (const char* style : {"compact", "classic", "detailed", "custom", "designer"}) {
        choose(section, "receiptTemplateCombo", QString::fromLatin1(style));
        // Reads the values from the controls, not from the store, because the chosen style has not
        // been saved.
        const BillingPrinterSettings settings = section->state().settingsFromControls();
        EXPECT_EQ(settings.templateStyle, style);
        EXPECT_EQ(labelText(section, "templatePreviewLabel").toStdString(),
                  printer_settings::templatePreviewText(settings))
            << style;
        // isVisibleTo asks whether the field would show inside the section, whatever the state of
        // the windows around it. The style is turned into a string so that the text is compared
        // and not the pointer.
        EXPECT_EQ(child<QWidget>(section, "customTemplateField")->isVisibleTo(section), std::string(style) == "custom");
        EXPECT_EQ(child<QWidget>(section, "designerBlock")->isVisibleTo(section), std::string(style) == "designer");
    }
    // Relies on the loop having ended with "designer"; another last style would give another
    // preview. The count is the number of elements in the layout.
    EXPECT_TRUE(labelText(section, "templatePreviewLabel").startsWith("Visual bill template\n17 positioned objects"));
    EXPECT_TRUE(labelText(section, "stockReportPreviewLabel").startsWith("Visual stock report template\n8 "));
    EXPECT_TRUE(labelText(section, "salesReturnPreviewLabel").startsWith("Visual return/exchange template\n21 "));

    // Typing follows at once.
    choose(section, "receiptTemplateCombo", "compact");
    child<QLineEdit>(section, "shopNameField")->setText("velno");
    // The compact preview prints the shop name in capitals.
    EXPECT_TRUE(labelText(section, "templatePreviewLabel").startsWith("VELNO\n"));
    EXPECT_FALSE(stored("billingPrinterTemplateStyle").has_value()) << "a style waits for Save";
}

// The checked state and the tick are separate things, so the look is compared after a click in
// each direction and after Reset, which changes the chips without a click on them.
TEST_F(PrinterSettingsSheetTest, ChipsShowTheirTickWheneverTheyAreOn)
{
    PrinterSection* section = openSheet();
    // The chip's name, with the tick it shows in front of it when on.
    const auto chip = [&](const char* name) {
        // A chip without a tick has a null icon, which is how the helper tells the two looks
        // apart.
        auto* button = child<QAbstractButton>(section, name);
        return (button->icon().isNull() ? QString() : QStringLiteral("[tick] ")) + button->text();
    };
    // The stored settings switch the bill number on and the serial off.
    EXPECT_EQ(chip("showBillNumberChip"), "[tick] Bill no.");
    EXPECT_EQ(chip("showItemSerialChip"), "Serial no.");
    // One chip goes on and the other off, so both changes of the icon are covered.
    press(section, "showItemSerialChip");
    press(section, "showBillNumberChip");
    EXPECT_EQ(chip("showItemSerialChip"), "[tick] Serial no.");
    EXPECT_EQ(chip("showBillNumberChip"), "Bill no.");
    // Reset turns them back, and so must their look.
    press(section, "resetLayoutButton");
    EXPECT_FALSE(child<QAbstractButton>(section, "showItemSerialChip")->isChecked());
    EXPECT_EQ(chip("showItemSerialChip"), "Serial no.");
    EXPECT_EQ(chip("showBillNumberChip"), "[tick] Bill no.");
}

// Uses a launcher that records each request and answers with a prepared layout, so the test sees
// both what the sheet asks for and what it does with the reply.
TEST_F(PrinterSettingsSheetTest, ADesignedLayoutIsStoredAtOnce)
{
    const std::string layout =
        R"({"pageWidth":384,"pageHeight":680,"elements":[{"type":"text"},{"type":"line"},{"type":"box"}]})";
    std::vector<DesignerOptions> requests;
    // The launcher reads this by reference at each call. Emptying it later turns the same launcher
    // into a designer that is left without saving.
    std::optional<std::string> answer = layout;
    setPrinterDesignerLauncher([&](QWidget*, const DesignerOptions& request) {
        requests.push_back(request);
        return answer;
    });
    PrinterSection* section = openSheet();

    press(section, "stockReportDesignerButton");
    // A fatal check, because the lines below read the first request directly.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Stock Report Designer");
    EXPECT_TRUE(requests[0].allowStockTable);
    // Nothing is stored yet, so the designer is handed the built-in layout to start from.
    EXPECT_EQ(requests[0].templateJson,
              BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::stockReport));
    EXPECT_EQ(stored("billingPrinterStockReportTemplate"), layout);
    // A stock report is no bill, so the template style stays as it was. The KOT layout below does
    // switch the style to "designer".
    EXPECT_EQ(screen_->printerSettings().templateStyle, "compact");
    // Three objects, as many as the prepared layout has elements; the built-in stock report has
    // eight.
    EXPECT_TRUE(labelText(section, "stockReportPreviewLabel").startsWith("Visual stock report template\n3 "));
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Printer settings saved");

    press(section, "kotDesignerButton");
    EXPECT_EQ(requests.back().title, "KOT Designer");
    EXPECT_EQ(stored("billingPrinterKotTemplate"), layout);
    EXPECT_EQ(stored("billingPrinterTemplateStyle"), "designer");

    // Leaving a designer without saving changes nothing.
    answer.reset();
    showSnackBar(screen_.get(), QString());
    press(section, "gtcDesignerButton");
    EXPECT_EQ(requests.back().title, "GTC Designer");
    // The request was made, but the empty reply left the built-in GTC layout in place.
    EXPECT_EQ(screen_->printerSettings().gtcTemplate, BillingPrintDesignLayouts::builtIn(DesignKind::gtc));

    // Reset puts the layouts back in the controls only.
    press(section, "resetLayoutButton");
    EXPECT_EQ(child<QComboBox>(section, "receiptTemplateCombo")->currentData().toString(), "compact");
    // Reset changed the controls, while the layout stored earlier is kept until a save.
    EXPECT_EQ(stored("billingPrinterKotTemplate"), layout);
}

// Sets no launcher, so the press opens the real designer window. The first round leaves by Back
// and the second by Save.
TEST_F(PrinterSettingsSheetTest, TheDesignerOpensAboveTheSheetAndHandsItsLayoutBack)
{
    PrinterSection* section = openSheet();
    QString title;
    // Armed before the press, which comes back after the designer has closed; that is why the
    // title can be read right below it.
    whenShown("printTemplateDesignerWindow", [&](QWidget* designer) {
        title = designer->findChild<QLabel*>("designerTitle")->text();
        designer->findChild<QAbstractButton*>("designerBackButton")->click();
    });
    press(section, "tokenSummaryDesignerButton");
    EXPECT_EQ(title, "Token Summary Designer");
    EXPECT_FALSE(stored("billingPrinterTokenSummaryTemplate").has_value()) << "left without saving";

    whenShown("printTemplateDesignerWindow", [](QWidget* designer) {
        // Nothing is edited. Saving the untouched design is enough to store a layout and to switch
        // the style.
        designer->findChild<QAbstractButton*>("designerSaveButton")->click();
    });
    press(section, "tokenSummaryDesignerButton");
    const std::optional<std::string> layout = stored("billingPrinterTokenSummaryTemplate");
    ASSERT_TRUE(layout.has_value());
    // The exact text is up to the designer, so the test only asks that it looks like a layout.
    EXPECT_NE(layout->find("\"elements\""), std::string::npos);
    EXPECT_EQ(stored("billingPrinterTemplateStyle"), "designer");
    EXPECT_EQ(child<QComboBox>(section, "receiptTemplateCombo")->currentData().toString(), "designer");
}

// A barcode scanner works like a keyboard that types the code and ends it with a key. The test
// types in the same way and ends with Return.
TEST_F(PrinterSettingsSheetTest, ScannerTestAndSuffix)
{
    PrinterSection* section = openSheet();
    auto* field = child<QLineEdit>(section, "scannerTestField");
    field->setFocus();
    // The blanks around the digits are dropped before the code is shown.
    QTest::keyClicks(field, "  8901234567890 ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(labelText(section, "scannerStatusLabel"),
              "Last scan: 8901234567890. Scan received. Enter/CR suffix is working for fast billing.");
    // The field is emptied after each scan, so that the next code does not join the last one.
    EXPECT_EQ(field->text(), "");
    // The field is empty at this point, so the check reports that no barcode came, while the last
    // good scan stays in the text.
    press(section, "scannerCheckButton");
    EXPECT_EQ(labelText(section, "scannerStatusLabel"),
              "Last scan: 8901234567890. No barcode received. Check scanner power/pairing.");

    choose(section, "scannerSuffixCombo", "tab");
    // The suffix has no part in Save: it is stored as soon as it is chosen.
    EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), "tab");
    closeSheet();
    section = openSheet();
    EXPECT_EQ(child<QComboBox>(section, "scannerSuffixCombo")->currentData().toString(), "tab");
}

// A suffix the preference file refuses: the list shows the stored one again
// and says it was not saved.
TEST_F(PrinterSettingsSheetTest, AScannerSuffixTheFileRefusesShowsTheStoredOne)
{
    const struct
    {
        const char* name;
        // Whether the preference file is blocked while the choice is made.
        bool refused;
        // Expected in the store and in the list alike, since the two must not differ in either
        // case.
        const char* shown;
        const char* message;
    } cases[] = {
        // First, so that no message of the other case is still on screen.
        {"the file takes the write", false, "tab", ""},
        {"the file refuses the write", true, "enter", "Scanner suffix not saved. Please try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start from "enter". It has to be written before the file is blocked.
        ASSERT_TRUE(PreferenceStore::instance()->setString(printer_settings::kScannerSuffixKey, "enter"));
        PrinterSection* section = openSheet();
        // Optional because one case needs the block and the other does not; it is filled after the
        // sheet is open, so that opening is not affected.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(PreferenceStore::instance()->filePath());
        choose(section, "scannerSuffixCombo", "tab");

        EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), c.shown);
        EXPECT_EQ(child<QComboBox>(section, "scannerSuffixCombo")->currentData().toString().toStdString(), c.shown);
        EXPECT_EQ(currentOverlayMessage().toStdString(), c.message);
        closeSheet();
        held.reset();
    }
}

// Scrolling through the sheet must not change a setting that is stored the moment it is chosen.
// The turn is tried without and with the focus, and the arrow keys at the end show that the list
// still works.
TEST_F(PrinterSettingsSheetTest, AWheelTurnOverTheSuffixListFocusedOrNotScrollsTheSheetAndStoresNothing)
{
    EXPECT_TRUE(PreferenceStore::instance()->setString(printer_settings::kScannerSuffixKey, "enter"));
    PrinterSection* section = openSheet();
    screen_->activateWindow();
    // A widget has the focus only in an active window, so the focus checks would mean nothing
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    auto* area = sheet_->findChild<QScrollArea*>("sheetScrollArea");
    auto* suffix = child<QComboBox>(section, "scannerSuffixCombo");
    area->ensureWidgetVisible(suffix);
    // Lets the scrolling and layout finish before a position is read for comparison.
    QCoreApplication::processEvents();
    const auto wheelDown = [suffix] {
        const QPointF at(suffix->width() / 2.0, suffix->height() / 2.0);
        // One notch of a usual wheel is 120 units, and the minus sign turns it downwards. The
        // event is sent to the middle of the list, as if the pointer rested there.
        QWheelEvent event(at, suffix->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(suffix, &event);
    };
    EXPECT_EQ(suffix->focusPolicy(), Qt::StrongFocus) << "a wheel turn gives the list no focus";

    const int before = area->verticalScrollBar()->value();
    wheelDown();
    EXPECT_GT(area->verticalScrollBar()->value(), before) << "the sheet scrolled";
    EXPECT_EQ(suffix->currentData().toString(), "enter");
    EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), "enter");
    EXPECT_FALSE(suffix->hasFocus());

    // Chosen with the mouse a moment ago, the list keeps the focus; the
    // wheel still scrolls the sheet and stores nothing.
    area->verticalScrollBar()->setValue(0);
    area->ensureWidgetVisible(suffix);
    QCoreApplication::processEvents();
    suffix->setFocus(Qt::MouseFocusReason);
    // Fatal on purpose: without the focus the second half would only repeat the first.
    ASSERT_TRUE(suffix->hasFocus());
    const int focusedAt = area->verticalScrollBar()->value();
    wheelDown();
    EXPECT_GT(area->verticalScrollBar()->value(), focusedAt) << "the sheet scrolled";
    EXPECT_EQ(suffix->currentData().toString(), "enter");
    EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), "enter");

    // Its keys still choose.
    QTest::keyClick(suffix, Qt::Key_Down);
    // "tab" comes right after "enter" in the list, so one step down and one up lead there and
    // back. Each step is stored at once.
    EXPECT_EQ(suffix->currentData().toString(), "tab");
    EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), "tab");
    QTest::keyClick(suffix, Qt::Key_Up);
    EXPECT_EQ(stored(printer_settings::kScannerSuffixKey), "enter");
}

// Asks the style where the arrow goes, then looks at the painted picture to see that something is
// drawn there. A correct place alone would not show that the arrow is visible.
TEST_F(PrinterSettingsSheetTest, EveryDropDownDrawsItsArrowInsideItsRoundedFrame)
{
    // The frame's corner radius: the arrow's box keeps clear of the rounding.
    constexpr int kCornerRadius = 8;
    printer_->printers = {"POS-58", "Office"};
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        PrinterSection* section = openSheet();
        for (const char* name : {"installedPrinterCombo", "paperSizeCombo", "printEngineCombo", "scannerSuffixCombo",
                                 "receiptTemplateCombo", "lineWidthCombo", "leftOffsetCombo"}) {
            const std::string where = std::string(name) + (light ? " light" : " dark");
            auto* combo = child<QComboBox>(section, name);
            QStyleOptionComboBox option;
            // Takes over the state of the widget, such as its size and palette; the parts of the
            // list to be considered are named on the next line.
            option.initFrom(combo);
            option.subControls = QStyle::SC_All;
            const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
            // Cuts 8 pixels from the left and right and one from the top and bottom. A list of 200
            // by 40 leaves an area of 184 by 38 for the arrow.
            const QRect clear = combo->rect().adjusted(kCornerRadius, 1, -kCornerRadius, -1);
            EXPECT_TRUE(clear.contains(arrow))
                << where << ": the arrow's box " << arrow.x() << "," << arrow.y() << " " << arrow.width() << "x"
                << arrow.height() << " reaches into the frame of a drop-down " << combo->width() << "x" << combo->height();
            // And the arrow is drawn there.
            const QImage shown = combo->grab().toImage();
            // The corner of the arrow's box serves as the background colour, and any pixel that
            // differs from it counts as part of the arrow.
            const QRgb fill = shown.pixel(arrow.left(), arrow.top());
            bool drawn = false;
            // QRect's bottom and right are the last pixels inside, hence the <=. Both loops stop
            // at the first pixel that differs.
            for (int y = arrow.top(); y <= arrow.bottom() && !drawn; ++y)
                for (int x = arrow.left(); x <= arrow.right() && !drawn; ++x)
                    drawn = shown.pixel(x, y) != fill;
            EXPECT_TRUE(drawn) << where << ": no arrow";
        }
        closeSheet();
    }
    // The theme belongs to the whole process, so it is set back to dark for the tests that follow.
    AppearanceService::instance().setLightMode(false);
    app_main::applyPelmarTheme(false);
}

// The fixture starts with no printer selected. The press must end in a message and not in a job.
TEST_F(PrinterSettingsSheetTest, TestPrintWithoutAPrinterSaysSo)
{
    PrinterSection* section = openSheet();
    EXPECT_EQ(labelText(section, "printerNameLabel"), "No Windows printer selected");
    EXPECT_EQ(labelText(section, "printerStatusLabel"), "Not ready");
    press(section, "testPrintButton");
    EXPECT_TRUE(pelmar_test::waitUntil([] { return currentOverlayMessage() == "Select a Windows printer first."; }));
    // Read after the message has appeared, when the attempt is over.
    EXPECT_TRUE(printer_->textJobs.empty());
}

// CUPS is the Linux printer; on Windows the spooler road has a test of its
// own (tests/windows).
#ifndef _WIN32
TEST_F(PrinterSettingsSheetTest, ATestPageReachesTheSchedulerAndDecodes)
{
    pelmar_test::CupsScheduler cups;
    // Skips where no scheduler can be started, and gives the reason in the test's output.
    if (!cups.running())
        GTEST_SKIP() << cups.problem();
    // A raw queue passes the data on without filters, so the job holds the bytes exactly as the
    // service sent them.
    cups.addRawQueue("Receipt-58");
    // Replaces the recorder with the service that talks to CUPS, before the sheet opens and lists
    // the printers.
    WindowsPrintService::setInstance(std::make_shared<CupsPrintService>());
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Receipt-58"));
    PrinterSection* section = openSheet();
    EXPECT_EQ(labelText(section, "printerStatusLabel"), "Ready");
    child<QLineEdit>(section, "shopNameField")->setText("Velno Mart");

    // A second press while the first page is on its way sends nothing more.
    press(section, "testPrintButton");
    press(section, "testPrintButton");
    EXPECT_TRUE(pelmar_test::waitUntil([] { return currentOverlayMessage() == "Sent to Receipt-58"; }));
    const std::vector<std::string> jobs = cups.waitForJobs("Receipt-58", 1);
    ASSERT_EQ(jobs.size(), 1u);
    const pelmar_test::EscPosDecoded paper =
        pelmar_test::decodeEscPos(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()));
    const std::vector<std::string> rows = paper.printedTexts();
    // Fatal, because the lines below read the first six rows and the last one.
    ASSERT_GE(rows.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6),
              (std::vector<std::string>{"PELMAR CUSTOM PRINT TEST", std::string(24, '-'), "Shop: Velno Mart",
                                        "Paper: 58mm", "Print mode: Auto", "Template: Compact table"}));
    EXPECT_EQ(rows.back(), "Thank you");
    EXPECT_TRUE(paper.cut);
    // Gives a possible second job half a second to arrive. One job at the end shows that the
    // second press was ignored.
    EXPECT_EQ(cups.waitForJobs("Receipt-58", 2, std::chrono::milliseconds(500)).size(), 1u);
    // The unsaved shop name went only to the page.
    EXPECT_FALSE(stored("billingPrinterShopName").has_value());
}
#endif

} // namespace

namespace {

// Writes pictures for a person to look at and compares nothing in them. It runs when the
// environment variable names a folder.
TEST_F(PrinterSettingsSheetTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_PRINTER_SHEET_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_PRINTER_SHEET_SCREENSHOTS to write screenshots";
    printer_->printers = {"POS-58", "Office"};
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    for (const bool light : {false, true}) {
        AppearanceService::instance().setLightMode(light);
        PrinterSection* section = openSheet();
        auto* scroll = sheet_->findChild<QScrollArea*>("sheetScrollArea");
        for (const char* card : {"windowsPrinterCard", "billPrintLayoutCard", "upiQrCard"}) {
            // Without margins the sheet scrolls just far enough to bring the card into view.
            scroll->ensureWidgetVisible(child<QWidget>(section, card), 0, 0);
            // Gives the scrolled sheet time to paint before it is captured.
            QTest::qWait(50);
            // The window with the sheet over it, as the user sees it.
            sheet_->window()->grab().save(QStringLiteral("%1/printer_sheet_%2_%3.png")
                                    .arg(QString::fromUtf8(folder), QString::fromLatin1(card),
                                         light ? QStringLiteral("light") : QStringLiteral("dark")));
        }
        closeSheet();
    }
    // A save whose write fails, with a long shop name in Devanagari, at the
    // shop's screen sizes.
    AppearanceService::instance().setLightMode(false);
    for (const pelmar_test::ShopScreen& size : pelmar_test::kShopScreens) {
        // Uses the height that is available on the screen rather than its full height.
        screen_->resize(size.width, size.availableHeight);
        PrinterSection* section = openSheet();
        child<QLineEdit>(section, "shopNameField")
            ->setText(QStringLiteral("श्री गणेश मिष्ठान्न भंडार एवं नमकीन केंद्र, पुराना बाज़ार"));
        {
            // Released before the picture is taken; the failure message is on the window by then.
            const pelmar_test::FolderInPlace blocked(dir_.file("prefs.json"));
            press(section, "saveTemplateButton");
        }
        QTest::qWait(50);
        sheet_->window()->grab().save(QStringLiteral("%1/printer_sheet_not_saved_%2.png")
                                          .arg(QString::fromUtf8(folder), QString::fromLatin1(size.name)));
        closeSheet();
    }
}

} // namespace

} // namespace printer_settings_sheet_test
