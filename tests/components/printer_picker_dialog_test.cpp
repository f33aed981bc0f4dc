/*
 * Opens the printer picker dialog over a small window, with a fake print service behind it, and
 * checks what a user at the counter would see and get. Each pass sets the installed printers and
 * usually a stored name, registers a callback with whenShown, then makes the call that opens the
 * dialog. That call returns only once the dialog closes, so the callback has to be registered
 * first and has to click a button that ends it. Checks inside the callback look at rows, focus and
 * drawing; checks after the call look at the returned name, the preference store, the print
 * service or the snack bar.
 */
#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/keyboard_driver.h"
#include "support/recording_print_service.h"
#include "support/shop_texts.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace printer_picker_dialog_test {

using pelmar_test::whenShown;

namespace {

// Holds the state every test here shares: a preference file in a temporary folder, a window to
// open the dialog over, and a print service whose printer list the test sets. Its static helpers
// find widgets by object name, so renaming a widget in the dialog makes findChild return null and
// breaks them.
class PrinterPickerTest : public ::testing::Test
{
protected:
    // Points the preference store at the temporary folder before a test saves a printer name, so
    // the tests neither read nor change the user's own preferences. The window has to be up as
    // well, because the picker returns nothing when its parent is not shown.
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        screen_.resize(500, 500);
        screen_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_, pelmar_test::kHangLimitMs));
    }

    static QListWidget* list(QWidget* dialog) { return dialog->findChild<QListWidget*>("printerList"); }
    static QPushButton* button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    // Gives the row texts in list order, so comparing them also checks the order in which the
    // printers are shown.
    static QStringList rows(QWidget* dialog)
    {
        QStringList texts;
        for (int i = 0; i < list(dialog)->count(); ++i)
            texts << list(dialog)->item(i)->text();
        return texts;
    }
    // The rows that carry the check: the chosen printer's.
    static QStringList checkedRows(QWidget* dialog)
    {
        QStringList texts;
        for (int i = 0; i < list(dialog)->count(); ++i)
            if (list(dialog)->item(i)->checkState() == Qt::Checked)
                texts << list(dialog)->item(i)->text();
        return texts;
    }

    // Declared first and so destroyed last: the folder outlives the window and the service below
    // it.
    pelmar_test::TempDir dir_;
    QWidget screen_;
    // Shared with service_, so assigning printer_->printers changes what the dialog lists when it
    // opens or refreshes, even while it is already open. It must stay declared above service_,
    // whose initializer reads it.
    std::shared_ptr<pelmar_test::RecordingPrintService> printer_ = std::make_shared<pelmar_test::RecordingPrintService>();
    PrinterService service_{printer_};
};

// Accepting the dialog without touching a row keeps the stored printer. The outcome is checked in
// each place it shows: the preference, the service's selected printer, its connection and the
// snack bar.
TEST_F(PrinterPickerTest, StoredInstalledPrinterIsCheckedAndKept)
{
    printer_->printers = {"Office Laser", "POS-58"};
    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_EQ(rows(dialog), (QStringList{"Office Laser", "POS-58"}));
        EXPECT_EQ(checkedRows(dialog), (QStringList{"POS-58"}));
        EXPECT_TRUE(button(dialog, "usePrinterButton")->isEnabled());
        button(dialog, "usePrinterButton")->click();
    });
    // selectPrinter carries the choice through to the preference, the service and the snack bar.
    // Tests that need only the chosen name call showWindowsPrinterPickerDialog and read its return
    // value.
    selectPrinter(service_, &screen_);
    EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName(), "POS-58");
    EXPECT_EQ(service_.selectedPrinter()->name, "POS-58");
    EXPECT_TRUE(service_.isConnected());
    EXPECT_EQ(currentSnackBarText(&screen_), "Windows printer selected: POS-58");
}

// The stored name has no row to check, yet "Use Printer" still works and returns it. So the result
// can be a name that is not in the list, and an empty set of checked rows does not mean that there
// is nothing to use.
TEST_F(PrinterPickerTest, AStoredPrinterNoLongerInstalledCanStillBeKept)
{
    printer_->printers = {"Office Laser"};
    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("Old POS"));
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_EQ(rows(dialog), (QStringList{"Office Laser"}));
        EXPECT_EQ(checkedRows(dialog), QStringList());
        button(dialog, "usePrinterButton")->click();
    });
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_), "Old POS");
}

// With no printer stored the button starts disabled, and a tap on a row both checks that row and
// enables the button. The row texts are compared again after the tap, so marking the choice must
// not alter the name shown.
TEST_F(PrinterPickerTest, NothingStoredNeedsARowTapped)
{
    printer_->printers = {"Kitchen", "POS-80"};
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_FALSE(button(dialog, "usePrinterButton")->isEnabled());
        EXPECT_EQ(checkedRows(dialog), QStringList());
        QListWidget* printers = list(dialog);
        const QRect row = printers->visualItemRect(printers->item(1));
        // The click goes to the viewport because that is the widget in an item view that receives
        // mouse events, and visualItemRect gives its rectangle in viewport coordinates.
        QTest::mouseClick(printers->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_TRUE(button(dialog, "usePrinterButton")->isEnabled());
        EXPECT_EQ(rows(dialog), (QStringList{"Kitchen", "POS-80"}));
        EXPECT_EQ(checkedRows(dialog), (QStringList{"POS-80"}));
        button(dialog, "usePrinterButton")->click();
    });
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_), "POS-80");
}

// The arrows choose the printer of the row they land on, as a click does,
// also when they cannot move: on the only printer, or at either end of the
// list. Tab alone into the list chooses nothing, and the keys start from the
// printer in use; with none highlighted, the first Up or Down lands on the
// first printer, never past it.
TEST_F(PrinterPickerTest, TheArrowsChooseTheRowTheyLandOn)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> printers;
        std::string stored;
        std::vector<Qt::Key> keys;
        QString chosen;
    };
    const std::vector<std::string> several = {"Kitchen", "POS-80", "Thermal"};
    // Traced through the rows Kitchen, POS-80, Thermal: Down, Down, Up visits Kitchen, POS-80,
    // Kitchen. Four Downs visit Kitchen, POS-80, Thermal and Thermal again, since the last row has
    // nowhere further to go.
    const Case cases[] = {
        {"Down on the only printer", {"POS-58"}, "", {Qt::Key_Down}, "POS-58"},
        {"Up on the only printer", {"POS-58"}, "", {Qt::Key_Up}, "POS-58"},
        {"Down with none highlighted", several, "", {Qt::Key_Down}, "Kitchen"},
        {"Up with none highlighted", several, "", {Qt::Key_Up}, "Kitchen"},
        {"End with none highlighted", several, "", {Qt::Key_End}, "Thermal"},
        {"Down with the stored printer gone", several, "Old POS", {Qt::Key_Down}, "Kitchen"},
        {"Down twice", several, "", {Qt::Key_Down, Qt::Key_Down}, "POS-80"},
        {"Down twice, then Up", several, "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "Kitchen"},
        {"Down past the last", several, "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "Thermal"},
        {"Up from the printer in use", several, "Thermal", {Qt::Key_Up}, "POS-80"},
        {"Down from the printer in use", several, "Kitchen", {Qt::Key_Down}, "POS-80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = c.printers;
        // Saved in every pass, because the preference outlives the dialog and the name from the
        // case before would otherwise decide where the keys start.
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(c.stored));
        whenShown("printerPickerDialog", [&c](QWidget* dialog) {
            QListWidget* printers = list(dialog);
            QPushButton* use = button(dialog, "usePrinterButton");
            // Cancel when nothing was chosen, so the dialog never waits.
            const auto close = qScopeGuard(
                [&] { button(dialog, use->isEnabled() ? "usePrinterButton" : "cancelPrinterButton")->click(); });
            // Keys go to the window in front, as at the counter.
            dialog->activateWindow();
            // A failed ASSERT inside the callback leaves only the callback, not the test. The
            // guard above then still clicks a button, so the call that opened the dialog can
            // return.
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
            // A stored name counts as checked only when it is among the listed printers. For "Old
            // POS" no row is checked, while the button is still expected to be enabled because a
            // name is stored.
            const bool installed = std::find(c.printers.begin(), c.printers.end(), c.stored) != c.printers.end();
            EXPECT_EQ(checkedRows(dialog).join(", ").toStdString(), installed ? c.stored : "")
                << "Tab alone chooses nothing";
            EXPECT_EQ(use->isEnabled(), !c.stored.empty());
            // Checked after each key and not just at the end: focus stays in the list, exactly one
            // row is checked and the button is enabled. A key that cleared the choice for one step
            // would otherwise go unnoticed.
            for (const Qt::Key key : c.keys) {
                QTest::keyClick(printers, key);
                EXPECT_TRUE(printers->hasFocus());
                EXPECT_EQ(checkedRows(dialog).size(), 1) << "after key " << key;
                EXPECT_TRUE(use->isEnabled());
            }
            EXPECT_EQ(checkedRows(dialog).join(", ").toStdString(), c.chosen.toStdString());
            // The list keeps the check mark, the current item and the selection separately, so
            // each is compared with the expected printer. If they drifted apart, the row that
            // looks chosen would not be the one that is used.
            EXPECT_EQ(printers->currentItem() ? printers->currentItem()->text() : QString(), c.chosen);
            const QList<QListWidgetItem*> highlighted = printers->selectedItems();
            EXPECT_EQ(highlighted.size() == 1 ? highlighted.first()->text() : QString(), c.chosen);
        });
        EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_).value_or("<none>"), c.chosen.toStdString());
    }
}

// An arrow that takes the keys into the list from a button (Down from
// "Refresh", where they start with nothing stored, or Up from the buttons
// below) lands on a row shown chosen: the row the keys are on is the one
// highlighted and checked, so what Enter uses is in sight. With a printer in
// use they land on it, and it stays chosen.
TEST_F(PrinterPickerTest, AnArrowIntoTheListFromAButtonLandsOnARowShownChosen)
{
    struct Case
    {
        const char* name;
        std::string stored;
        // The button the keys are on; none for where they start.
        const char* from;
        Qt::Key key;
        QString landed;
    };
    const Case cases[] = {
        {"the first Down, nothing stored", "", nullptr, Qt::Key_Down, "Kitchen"},
        {"Down from Refresh, nothing stored", "", "refreshPrintersButton", Qt::Key_Down, "Kitchen"},
        {"Up from Cancel, nothing stored", "", "cancelPrinterButton", Qt::Key_Up, "Kitchen"},
        {"Down from Refresh, a printer in use", "POS-80", "refreshPrintersButton", Qt::Key_Down, "POS-80"},
        {"Up from Use Printer, a printer in use", "Thermal", "usePrinterButton", Qt::Key_Up, "Thermal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = {"Kitchen", "POS-80", "Thermal"};
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(c.stored));
        whenShown("printerPickerDialog", [&c](QWidget* dialog) {
            const auto close = qScopeGuard([&] { button(dialog, "cancelPrinterButton")->click(); });
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            pelmar_test::settle();
            if (c.from)
                button(dialog, c.from)->setFocus(Qt::TabFocusReason);
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            // If the keys were already in the list, the arrow would be an ordinary move between
            // rows and the case would not test entering from a button.
            ASSERT_NE(keys, list(dialog)) << "the keys start on a button";
            // Sent to the widget that has focus, not to the list, so it is the dialog's own
            // handling that must carry the arrow from the button into the list.
            QTest::keyClick(keys, c.key);
            pelmar_test::settle();
            QListWidget* printers = list(dialog);
            ASSERT_TRUE(printers->hasFocus()) << "the arrow went into the list";
            ASSERT_NE(printers->currentItem(), nullptr) << "the keys are on no row";
            EXPECT_EQ(printers->currentItem()->text(), c.landed) << "the row the keys are on";
            EXPECT_TRUE(printers->currentItem()->isSelected()) << "the row the keys are on is highlighted";
            EXPECT_EQ(checkedRows(dialog), QStringList{c.landed}) << "and chosen";
            EXPECT_TRUE(button(dialog, "usePrinterButton")->isEnabled());
            // Drawn so: the row stands out from the others.
            const QImage shown = printers->viewport()->grab().toImage();
            // Samples one pixel at mid height, 40 pixels in from the right edge of the row. The
            // names in this test are short, so the point is meant to fall on the row's background
            // and not on its text, and comparing two rows compares their highlight.
            const auto colourOf = [&](int row) {
                const QRect place = printers->visualItemRect(printers->item(row));
                return shown.pixelColor(place.right() - 40, place.center().y());
            };
            const int at = printers->currentRow();
            for (int other = 0; other < printers->count(); ++other) {
                if (other != at) {
                    EXPECT_NE(colourOf(at), colourOf(other)) << "row " << at << " looks like row " << other;
                }
            }
        });
        (void)showWindowsPrinterPickerDialog(service_, &screen_);
    }
}

// The highlight the keys move and the printer "Use Printer" would use are
// one row: Tab lands on the printer in use, a refresh that puts printers
// before it keeps the highlight on it, and a stored printer that is no longer
// installed highlights no row.
TEST_F(PrinterPickerTest, TheHighlightIsTheChosenPrinter)
{
    struct Case
    {
        const char* name;
        std::string stored;
        // What the print service lists when "Refresh" is clicked; left empty, the case does no
        // refresh at all.
        std::vector<std::string> afterRefresh;
        QString highlighted;
    };
    // In the second case POS-80 moves from row 1 to row 2 when "Bar" is put before it. A highlight
    // kept by row number would end up on Kitchen, so the case shows that it must follow the
    // printer's name.
    const Case cases[] = {
        {"Tab onto the printer in use", "POS-80", {}, "POS-80"},
        {"a refresh puts a printer before it", "POS-80", {"Bar", "Kitchen", "POS-80", "Thermal"}, "POS-80"},
        {"a refresh finds it gone", "POS-80", {"Bar", "Kitchen"}, ""},
        {"the stored printer is not installed", "Old POS", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = {"Kitchen", "POS-80", "Thermal"};
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(c.stored));
        whenShown("printerPickerDialog", [&](QWidget* dialog) {
            const auto close = qScopeGuard([&] { button(dialog, "cancelPrinterButton")->click(); });
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            QListWidget* printers = list(dialog);
            ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
            if (!c.afterRefresh.empty()) {
                // Changed while the dialog is open, so the new list can reach the rows only
                // through the click on "Refresh" that follows.
                printer_->printers = c.afterRefresh;
                button(dialog, "refreshPrintersButton")->click();
                printers->setFocus(Qt::TabFocusReason);
            }
            QStringList highlighted;
            for (const QListWidgetItem* item : printers->selectedItems())
                highlighted << item->text();
            EXPECT_EQ(highlighted.join(", ").toStdString(), c.highlighted.toStdString());
            EXPECT_EQ(checkedRows(dialog).join(", ").toStdString(), c.highlighted.toStdString());
            // The current item is compared only when a highlight is expected. Where no row should
            // be highlighted, the test says nothing about which row the keys would move from.
            if (!c.highlighted.isEmpty()) {
                ASSERT_NE(printers->currentItem(), nullptr);
                EXPECT_EQ(printers->currentItem()->text().toStdString(), c.highlighted.toStdString());
            }
        });
        (void)showWindowsPrinterPickerDialog(service_, &screen_);
    }
}

// Enter on the chosen printer's row uses it, as "Use Printer" does; on a row
// not yet chosen it chooses first. Space only chooses.
TEST_F(PrinterPickerTest, EnterOnTheChosenRowUsesIt)
{
    struct Case
    {
        const char* name;
        std::string stored;
        std::vector<Qt::Key> keys;
        std::string used;
    };
    // With POS-80 stored, Down moves to Thermal and Enter uses it. With nothing stored, the first
    // Enter only chooses Kitchen and the second one uses it and closes the dialog.
    const Case cases[] = {
        {"Enter on the printer in use", "POS-80", {Qt::Key_Return}, "POS-80"},
        {"Enter on the keypad", "POS-80", {Qt::Key_Enter}, "POS-80"},
        {"Down, then Enter", "POS-80", {Qt::Key_Down, Qt::Key_Return}, "Thermal"},
        {"nothing stored: Enter chooses, Enter uses", "", {Qt::Key_Return, Qt::Key_Return}, "Kitchen"},
        {"nothing stored: Down, then Enter", "", {Qt::Key_Down, Qt::Key_Return}, "Kitchen"},
        {"Space chooses and stays", "POS-80", {Qt::Key_Space}, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = {"Kitchen", "POS-80", "Thermal"};
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(c.stored));
        whenShown("printerPickerDialog", [&](QWidget* dialog) {
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            QListWidget* printers = list(dialog);
            ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
            // Enter may close the dialog, so each key is sent only while it is still visible. The
            // same check below cancels a dialog that no key has closed, as in the Space case;
            // without that the opening call would not return.
            for (const Qt::Key key : c.keys)
                if (dialog->isVisible())
                    QTest::keyClick(printers, key);
            if (dialog->isVisible())
                button(dialog, "cancelPrinterButton")->click();
        });
        EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_).value_or("<none>"), c.used);
    }
}

// A choice the preference file refuses is not said to be selected: the
// stored printer and the one the print service uses stay the old one, and
// the snack bar says it was not saved. With a working file the choice is
// stored and used.
TEST_F(PrinterPickerTest, AChoiceThatCannotBeStoredIsNotUsed)
{
    struct Case
    {
        const char* name;
        bool fileHeld;
        std::string stored;
        QString snack;
    };
    const Case cases[] = {
        {"file held", true, "Kitchen", "Windows printer not saved. Please try again."},
        {"file writable", false, "POS-80", "Windows printer selected: POS-80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = {"Kitchen", "POS-80"};
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("Kitchen"));
        // Run with Kitchen stored, before the dialog opens, so that the service already has a
        // printer in use. The refused case can then show that the service stays on it.
        service_.verifyPrinterConnection();
        // Declared outside the callback so that the file stays blocked until after selectPrinter
        // has tried to save the choice and the checks below have run.
        std::unique_ptr<pelmar_test::FolderInPlace> held;
        whenShown("printerPickerDialog", [&](QWidget* dialog) {
            // The file is blocked only once the dialog is open. Any earlier, and saving Kitchen
            // during the setup would fail as well.
            if (c.fileHeld)
                held = std::make_unique<pelmar_test::FolderInPlace>(PreferenceStore::instance()->filePath());
            QListWidget* printers = list(dialog);
            QTest::mouseClick(printers->viewport(), Qt::LeftButton, {},
                              printers->visualItemRect(printers->item(1)).center());
            button(dialog, "usePrinterButton")->click();
        });
        selectPrinter(service_, &screen_);
        EXPECT_EQ(currentSnackBarText(&screen_).toStdString(), c.snack.toStdString());
        EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName(), c.stored);
        ASSERT_TRUE(service_.selectedPrinter().has_value());
        EXPECT_EQ(service_.selectedPrinter()->name, c.stored);
        // The file is released and then read again, which separates what the store holds in memory
        // from what is on disk. In the refused case the store still answers Kitchen before the
        // reload and has no name after it; in the other case POS-80 is read back from the file.
        held.reset();
        PreferenceStore::instance()->reload();
        EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName().value_or("<none>"), c.fileHeld ? "<none>" : c.stored)
            << "what the file holds";
    }
}

// The printer the arrows chose is also the row the keys are on: its name is
// drawn in the highlight's own text colour, never in the chosen green that
// all but vanishes on the highlight.
TEST_F(PrinterPickerTest, TheChosenRowUnderTheKeysIsReadable)
{
    app_main::applyPelmarTheme(true);
    // A name of sixteen wide letters puts plenty of text pixels in the row, so the count below
    // does not hang on a few thin strokes.
    printer_->printers = {"Kitchen", "WWWWWWWWWWWWWWWW"};
    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("Kitchen"));
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        const auto close = qScopeGuard([&] { button(dialog, "cancelPrinterButton")->click(); });
        dialog->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
        QListWidget* printers = list(dialog);
        ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
        QTest::keyClick(printers, Qt::Key_Down);
        ASSERT_EQ(checkedRows(dialog), (QStringList{"WWWWWWWWWWWWWWWW"}));
        ASSERT_TRUE(printers->item(1)->isSelected());
        // Read from the list's palette after the theme is applied, so the test follows the theme's
        // highlight colours and has none of its own written in.
        const QColor wanted = printers->palette().color(QPalette::HighlightedText);
        const QImage row = printers->viewport()->grab(printers->visualItemRect(printers->item(1))).toImage();
        int inWanted = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x) {
                const QColor pixel = row.pixelColor(x, y);
                // The sum is worked out before the comparison, so each pixel adds 1 or 0. Against
                // a wanted colour of 255, 255, 255, a pixel of 240, 240, 240 differs by 45 and
                // counts, while 235, 235, 235 differs by 60 and does not. The margin lets in the
                // softened edges of letters.
                inWanted += std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                                + std::abs(pixel.blue() - wanted.blue())
                            < 60;
            }
        EXPECT_GT(inWanted, 100) << "the chosen name is not drawn in the highlight's text colour";
    });
    (void)showWindowsPrinterPickerDialog(service_, &screen_);
}

// With PELMAR_SCREENSHOT_DIR set, the picker as Tab lands on the printer in
// use and after Down from it, among printers of long and Devanagari names,
// named by the screen's size.
TEST_F(PrinterPickerTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    app_main::applyPelmarTheme(true);
    printer_->printers = {"Kitchen", "रसोई प्रिंटर काउंटर दो पिछला कमरा",
                          pelmar_test::repeatedTo(QStringLiteral("EPSON-TM-T82X-Receipt-"), 90).toStdString()};
    // With the printer in use, and with none stored yet.
    for (const std::string stored : {"रसोई प्रिंटर काउंटर दो पिछला कमरा", ""}) {
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(stored));
        const QString kind = stored.empty() ? QStringLiteral("none_stored") : QStringLiteral("stored");
        whenShown("printerPickerDialog", [&folder, &kind](QWidget* dialog) {
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            const QSize room = dialog->screen()->size();
            // Lets the dialog settle before the picture is taken. The step "tab" with a stored
            // printer on an 800 by 600 screen is written as printer_picker_stored_tab_800x600.png.
            // A picture that cannot be saved fails the test.
            const auto save = [&](const char* step) {
                pelmar_test::settle();
                EXPECT_TRUE(dialog->grab().save(folder
                                                + QStringLiteral("/printer_picker_%1_%2_%3x%4.png")
                                                      .arg(kind, QLatin1String(step))
                                                      .arg(room.width())
                                                      .arg(room.height())));
            };
            QListWidget* printers = list(dialog);
            ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
            save("tab");
            QTest::keyClick(printers, Qt::Key_Down);
            save("down");
            button(dialog, "cancelPrinterButton")->click();
        });
        (void)showWindowsPrinterPickerDialog(service_, &screen_);
        // The first Down from where the keys start as it opens.
        whenShown("printerPickerDialog", [&folder, &kind](QWidget* dialog) {
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            pelmar_test::settle();
            // Goes to whichever widget has focus as the dialog opens, with no Tab before it, so
            // the picture shows the very first key press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            pelmar_test::settle();
            const QSize room = dialog->screen()->size();
            EXPECT_TRUE(dialog->grab().save(folder
                                            + QStringLiteral("/printer_picker_%1_first_down_%2x%3.png")
                                                  .arg(kind)
                                                  .arg(room.width())
                                                  .arg(room.height())));
            button(dialog, "cancelPrinterButton")->click();
        });
        (void)showWindowsPrinterPickerDialog(service_, &screen_);
    }
}

// With no printers the stacked widget shows the message label in place of the list, and a refresh
// after one is installed fills the rows without reopening the dialog. Cancelling afterwards stores
// no name and shows no snack bar.
TEST_F(PrinterPickerTest, EmptyListRefreshShowsNewPrinters)
{
    whenShown("printerPickerDialog", [this](QWidget* dialog) {
        auto* empty = dialog->findChild<QLabel*>("noPrintersLabel");
        EXPECT_EQ(dialog->findChild<QStackedWidget*>()->currentWidget(), empty);
        EXPECT_EQ(empty->text(),
                  "No Windows printers found. Install or pair the printer in Windows first, then refresh.");
        printer_->printers = {"POS-58"};
        button(dialog, "refreshPrintersButton")->click();
        EXPECT_EQ(rows(dialog), (QStringList{"POS-58"}));
        button(dialog, "cancelPrinterButton")->click();
    });
    selectPrinter(service_, &screen_);
    EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName(), std::nullopt);
    EXPECT_EQ(currentSnackBarText(&screen_), "");
}

// A queue name of 99 characters, as a printer shared from another PC is
// named: the dialog grows to show it within its screen, the list never
// scrolls sideways, a name still too wide ends in an ellipsis, and the
// tooltip holds the whole name.
TEST_F(PrinterPickerTest, ALongQueueNameWidensTheDialogWithinTheScreen)
{
    const QString queue = pelmar_test::longPrinterQueue();
    ASSERT_EQ(queue.size(), 99);
    for (const int screenWidth : {800, 1920}) {
        SCOPED_TRACE(screenWidth);
        printer_->printers = {queue.toStdString(), "POS-58"};
        ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(queue.toStdString()));
        whenShown("printerPickerDialog", [&](QWidget* dialog) {
            QListWidget* printers = list(dialog);
            const QRect room = dialog->screen()->availableGeometry();
            EXPECT_LE(dialog->width(), room.width());
            EXPECT_GT(dialog->width(), 440) << "room for the long name";
            EXPECT_FALSE(printers->horizontalScrollBar()->isVisible());
            EXPECT_EQ(printers->item(0)->toolTip(), queue);
            // A row exactly as wide as the viewport has nothing to scroll to sideways, so a longer
            // name has to be shortened inside its row.
            EXPECT_EQ(printers->visualItemRect(printers->item(0)).width(), printers->viewport()->width());
            // The title keeps its distance from the Refresh button.
            auto* title = dialog->findChild<QLabel*>("printerPickerTitle");
            // Built from the size hint and not from the label's real size, because a layout may
            // stretch the label well past its text. What matters is the gap between the end of the
            // words and the button.
            const QRect titleText(title->pos(), title->sizeHint());
            EXPECT_GE(button(dialog, "refreshPrintersButton")->x() - titleText.right(), 16);
            // Asks for 80 pixels beyond the width of the text itself, so a name 700 pixels wide
            // needs a viewport of more than 780. The answer is enforced only on screens at least
            // 1366 pixels wide; on narrower ones the name may be cut short.
            const bool whole = printers->fontMetrics().horizontalAdvance(queue) + 80 < printers->viewport()->width();
            if (room.width() >= 1366) {
                EXPECT_TRUE(whole) << "a wide screen shows the whole name";
            }
            button(dialog, "cancelPrinterButton")->click();
        });
        QWidget window;
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        // The 800 pass uses the primary screen whatever its real width. The 1920 pass needs a
        // screen with exactly that available width, and where there is none the test is skipped
        // from here, after the first pass has already made its checks.
        if (screenWidth != 800) {
            QScreen* wide = nullptr;
            for (QScreen* candidate : QGuiApplication::screens())
                if (candidate->availableGeometry().width() == screenWidth)
                    wide = candidate;
            if (!wide)
                GTEST_SKIP() << "no screen " << screenWidth << " wide on this platform";
            window.setGeometry(wide->availableGeometry());
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));
        // Opened over this window and not the fixture's, so that the dialog belongs to the screen
        // under test.
        EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &window), std::nullopt);
    }
}

// The parent is never shown, so the call must return no name without opening a dialog. No callback
// is registered here: if a dialog did open, nothing would close it and the test would hang.
TEST_F(PrinterPickerTest, AClosedScreenOpensNothing)
{
    QWidget hidden;
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &hidden), std::nullopt);
}

} // namespace

} // namespace printer_picker_dialog_test
