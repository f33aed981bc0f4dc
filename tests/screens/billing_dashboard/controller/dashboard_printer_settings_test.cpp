#include "components/printer_access.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dashboard_printer_settings_test {



namespace {

using DashboardPrinterSettingsTest = pelmar_test::DashboardFixture;

TEST_F(DashboardPrinterSettingsTest, BillingModeLoadsTheStoredPrinterSettings)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    preferences->setString("storeName", "Velno Mart");
    preferences->setString("billingPrinterPaperSize", "80mm");
    preferences->setString("billingPrinterShopName", " Velno ");
    // Written by an older version as a whole number.
    preferences->setInt("billingPrinterWindowsFontSize", 11);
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
    WindowsPrintService::saveSelectedPrinterName("POS-58");
    EXPECT_TRUE(ensurePrinterAccess(service, &screen));
    EXPECT_EQ(service.selectedPrinter()->name, "POS-58");

    // A screen that is no longer shown gets no message.
    WindowsPrintService::saveSelectedPrinterName("");
    QWidget hidden;
    EXPECT_FALSE(ensurePrinterAccess(service, &hidden));
    EXPECT_EQ(currentSnackBarText(&hidden), "");
}

} // namespace

} // namespace dashboard_printer_settings_test
