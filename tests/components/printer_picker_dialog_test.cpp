#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dialog_driver.h"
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

#include <cstdlib>

namespace printer_picker_dialog_test {

using pelmar_test::whenShown;

namespace {

class PrinterPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        screen_.resize(500, 500);
        screen_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_, pelmar_test::kHangLimitMs));
    }

    static QListWidget* list(QWidget* dialog) { return dialog->findChild<QListWidget*>("printerList"); }
    static QPushButton* button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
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

    pelmar_test::TempDir dir_;
    QWidget screen_;
    std::shared_ptr<pelmar_test::RecordingPrintService> printer_ = std::make_shared<pelmar_test::RecordingPrintService>();
    PrinterService service_{printer_};
};

TEST_F(PrinterPickerTest, StoredInstalledPrinterIsCheckedAndKept)
{
    printer_->printers = {"Office Laser", "POS-58"};
    WindowsPrintService::saveSelectedPrinterName("POS-58");
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_EQ(rows(dialog), (QStringList{"Office Laser", "POS-58"}));
        EXPECT_EQ(checkedRows(dialog), (QStringList{"POS-58"}));
        EXPECT_TRUE(button(dialog, "usePrinterButton")->isEnabled());
        button(dialog, "usePrinterButton")->click();
    });
    selectPrinter(service_, &screen_);
    EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName(), "POS-58");
    EXPECT_EQ(service_.selectedPrinter()->name, "POS-58");
    EXPECT_TRUE(service_.isConnected());
    EXPECT_EQ(currentSnackBarText(&screen_), "Windows printer selected: POS-58");
}

TEST_F(PrinterPickerTest, AStoredPrinterNoLongerInstalledCanStillBeKept)
{
    printer_->printers = {"Office Laser"};
    WindowsPrintService::saveSelectedPrinterName("Old POS");
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_EQ(rows(dialog), (QStringList{"Office Laser"}));
        EXPECT_EQ(checkedRows(dialog), QStringList());
        button(dialog, "usePrinterButton")->click();
    });
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_), "Old POS");
}

TEST_F(PrinterPickerTest, NothingStoredNeedsARowTapped)
{
    printer_->printers = {"Kitchen", "POS-80"};
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_FALSE(button(dialog, "usePrinterButton")->isEnabled());
        EXPECT_EQ(checkedRows(dialog), QStringList());
        QListWidget* printers = list(dialog);
        const QRect row = printers->visualItemRect(printers->item(1));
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
// printer in use.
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
    const Case cases[] = {
        {"Down on the only printer", {"POS-58"}, "", {Qt::Key_Down}, "POS-58"},
        {"Up on the only printer", {"POS-58"}, "", {Qt::Key_Up}, "POS-58"},
        {"Down from the first of several", several, "", {Qt::Key_Down}, "POS-80"},
        {"Up on the first of several", several, "", {Qt::Key_Up}, "Kitchen"},
        {"Down twice, then Up", several, "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "POS-80"},
        {"Down past the last", several, "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "Thermal"},
        {"Up from the printer in use", several, "Thermal", {Qt::Key_Up}, "POS-80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_->printers = c.printers;
        if (!c.stored.empty())
            WindowsPrintService::saveSelectedPrinterName(c.stored);
        whenShown("printerPickerDialog", [&c](QWidget* dialog) {
            QListWidget* printers = list(dialog);
            QPushButton* use = button(dialog, "usePrinterButton");
            // Cancel when nothing was chosen, so the dialog never waits.
            const auto close = qScopeGuard(
                [&] { button(dialog, use->isEnabled() ? "usePrinterButton" : "cancelPrinterButton")->click(); });
            // Keys go to the window in front, as at the counter.
            dialog->activateWindow();
            ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
            ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
            EXPECT_EQ(checkedRows(dialog).join(", ").toStdString(), c.stored) << "Tab alone chooses nothing";
            EXPECT_EQ(use->isEnabled(), !c.stored.empty());
            for (const Qt::Key key : c.keys) {
                QTest::keyClick(printers, key);
                EXPECT_TRUE(printers->hasFocus());
                EXPECT_EQ(checkedRows(dialog).size(), 1) << "after key " << key;
                EXPECT_TRUE(use->isEnabled());
            }
            EXPECT_EQ(checkedRows(dialog).join(", ").toStdString(), c.chosen.toStdString());
            EXPECT_EQ(printers->currentItem() ? printers->currentItem()->text() : QString(), c.chosen);
        });
        EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_).value_or("<none>"), c.chosen.toStdString());
    }
}

// The printer the arrows chose is also the row the keys are on: its name is
// drawn in the highlight's own text colour, never in the chosen green that
// all but vanishes on the highlight.
TEST_F(PrinterPickerTest, TheChosenRowUnderTheKeysIsReadable)
{
    app_main::applyPelmarTheme(true);
    printer_->printers = {"Kitchen", "WWWWWWWWWWWWWWWW"};
    WindowsPrintService::saveSelectedPrinterName("Kitchen");
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        const auto close = qScopeGuard([&] { button(dialog, "cancelPrinterButton")->click(); });
        dialog->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
        QListWidget* printers = list(dialog);
        ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
        QTest::keyClick(printers, Qt::Key_Down);
        ASSERT_EQ(checkedRows(dialog), (QStringList{"WWWWWWWWWWWWWWWW"}));
        ASSERT_TRUE(printers->item(1)->isSelected());
        const QColor wanted = printers->palette().color(QPalette::HighlightedText);
        const QImage row = printers->viewport()->grab(printers->visualItemRect(printers->item(1))).toImage();
        int inWanted = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x) {
                const QColor pixel = row.pixelColor(x, y);
                inWanted += std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                                + std::abs(pixel.blue() - wanted.blue())
                            < 60;
            }
        EXPECT_GT(inWanted, 100) << "the chosen name is not drawn in the highlight's text colour";
    });
    (void)showWindowsPrinterPickerDialog(service_, &screen_);
}

// With PELMAR_SCREENSHOT_DIR set, the picker after Down from the printer in
// use, among printers of long and Devanagari names.
TEST_F(PrinterPickerTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    app_main::applyPelmarTheme(true);
    printer_->printers = {"Kitchen", "रसोई प्रिंटर काउंटर दो पिछला कमरा",
                          pelmar_test::repeatedTo(QStringLiteral("EPSON-TM-T82X-Receipt-"), 90).toStdString()};
    WindowsPrintService::saveSelectedPrinterName("Kitchen");
    whenShown("printerPickerDialog", [&folder](QWidget* dialog) {
        dialog->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
        QListWidget* printers = list(dialog);
        ASSERT_TRUE(pelmar_test::tabTo(dialog, printers));
        QTest::keyClick(printers, Qt::Key_Down);
        pelmar_test::settle();
        EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/printer_picker.png")));
        button(dialog, "cancelPrinterButton")->click();
    });
    (void)showWindowsPrinterPickerDialog(service_, &screen_);
}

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
        WindowsPrintService::saveSelectedPrinterName(queue.toStdString());
        whenShown("printerPickerDialog", [&](QWidget* dialog) {
            QListWidget* printers = list(dialog);
            const QRect room = dialog->screen()->availableGeometry();
            EXPECT_LE(dialog->width(), room.width());
            EXPECT_GT(dialog->width(), 440) << "room for the long name";
            EXPECT_FALSE(printers->horizontalScrollBar()->isVisible());
            EXPECT_EQ(printers->item(0)->toolTip(), queue);
            EXPECT_EQ(printers->visualItemRect(printers->item(0)).width(), printers->viewport()->width());
            // The title keeps its distance from the Refresh button.
            auto* title = dialog->findChild<QLabel*>("printerPickerTitle");
            const QRect titleText(title->pos(), title->sizeHint());
            EXPECT_GE(button(dialog, "refreshPrintersButton")->x() - titleText.right(), 16);
            const bool whole = printers->fontMetrics().horizontalAdvance(queue) + 80 < printers->viewport()->width();
            if (room.width() >= 1366) {
                EXPECT_TRUE(whole) << "a wide screen shows the whole name";
            }
            button(dialog, "cancelPrinterButton")->click();
        });
        QWidget window;
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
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
        EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &window), std::nullopt);
    }
}

TEST_F(PrinterPickerTest, AClosedScreenOpensNothing)
{
    QWidget hidden;
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &hidden), std::nullopt);
}

} // namespace

} // namespace printer_picker_dialog_test
