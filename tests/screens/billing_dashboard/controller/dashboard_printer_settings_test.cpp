#include "components/printer_access.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace dashboard_printer_settings_test {

namespace {

using DashboardPrinterSettingsTest = pelmar_test::DashboardFixture;

TEST_F(DashboardPrinterSettingsTest, BillingModeLoadsTheStoredPrinterSettings)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    EXPECT_TRUE(preferences->setString("storeName", "Velno Mart"));
    EXPECT_TRUE(preferences->setString("billingPrinterPaperSize", "80mm"));
    EXPECT_TRUE(preferences->setString("billingPrinterShopName", " Velno "));
    // Written by an older version as a whole number.
    EXPECT_TRUE(preferences->setInt("billingPrinterWindowsFontSize", 11));
    const BillingPrinterSettings& settings = open().printerSettings();
    EXPECT_EQ(settings.paperSize, "80mm");
    EXPECT_EQ(settings.shopName, "Velno");
    EXPECT_EQ(settings.windowsFontSize, 11.0);
    EXPECT_EQ(settings.payeeName, "Velno Mart");
    EXPECT_EQ(settings.printProfile().paperSize, "80mm");
}

TEST_F(DashboardPrinterSettingsTest, PrintingWithoutAPrinterTellsTheUser)
{
    QWidget screen;
    screen.resize(400, 300);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, pelmar_test::kHangLimitMs));
    PrinterService service(std::make_shared<pelmar_test::RecordingPrintService>());
    EXPECT_FALSE(ensurePrinterAccess(service, &screen));
    EXPECT_EQ(currentSnackBarText(&screen), "Select a Windows printer in Printer Settings first.");
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    EXPECT_TRUE(ensurePrinterAccess(service, &screen));
    EXPECT_EQ(service.selectedPrinter()->name, "POS-58");

    // A screen that is no longer shown gets no message.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(""));
    QWidget hidden;
    EXPECT_FALSE(ensurePrinterAccess(service, &hidden));
    EXPECT_EQ(currentSnackBarText(&hidden), "");
}


// The cashier at the product field opens the sheet from the keyboard: the
// keys are on its first control at once, not on the frame that scrolls its
// page nor on nothing, and the first Tab, sent as the keyboard sends it,
// goes to the next control inside.
TEST_F(DashboardPrinterSettingsTest, TheSheetOpensOnItsFirstControlAndTabMovesInsideIt)
{
    BillingDashboardScreen& screen = open();
    ASSERT_NE(productFieldInFront(), nullptr);
    screen.openPrinterSettingsSheet();
    ASSERT_TRUE(pelmar_test::waitUntil([] { return pelmar_test::visibleTopLevel("printerSettingsSheet") != nullptr; }));
    QWidget* sheet = pelmar_test::visibleTopLevel("printerSettingsSheet");
    QCoreApplication::processEvents();
    const auto isControlInSheet = [sheet](const QWidget* focused) {
        return focused && sheet->isAncestorOf(focused) && !qobject_cast<const QScrollArea*>(focused);
    };
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(isControlInSheet(first)) << (first ? first->objectName().toStdString() : "no focus");
    QTest::keyClick(screen.windowHandle(), Qt::Key_Tab);
    QWidget* second = QApplication::focusWidget();
    EXPECT_TRUE(isControlInSheet(second)) << (second ? second->objectName().toStdString() : "no focus");
    EXPECT_NE(second, first);
}

} // namespace

} // namespace dashboard_printer_settings_test
