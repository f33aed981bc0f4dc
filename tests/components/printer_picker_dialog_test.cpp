#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dialog_driver.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_));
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
        EXPECT_EQ(rows(dialog), (QStringList{"Office Laser", QStringLiteral("POS-58  \u2714")}));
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
        button(dialog, "usePrinterButton")->click();
    });
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_), "Old POS");
}

TEST_F(PrinterPickerTest, NothingStoredNeedsARowTapped)
{
    printer_->printers = {"Kitchen", "POS-80"};
    whenShown("printerPickerDialog", [](QWidget* dialog) {
        EXPECT_FALSE(button(dialog, "usePrinterButton")->isEnabled());
        QListWidget* printers = list(dialog);
        const QRect row = printers->visualItemRect(printers->item(1));
        QTest::mouseClick(printers->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_TRUE(button(dialog, "usePrinterButton")->isEnabled());
        EXPECT_EQ(rows(dialog), (QStringList{"Kitchen", QStringLiteral("POS-80  \u2714")}));
        button(dialog, "usePrinterButton")->click();
    });
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &screen_), "POS-80");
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

TEST_F(PrinterPickerTest, AClosedScreenOpensNothing)
{
    QWidget hidden;
    EXPECT_EQ(showWindowsPrinterPickerDialog(service_, &hidden), std::nullopt);
}

} // namespace

} // namespace printer_picker_dialog_test
