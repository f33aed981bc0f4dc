/*
 * Builds the billing dashboard screen and calls the printer access check with databases,
 * preferences and documents redirected into a temporary folder. The fixture sets those paths
 * before a test body runs, so a screen constructed in the body loads what the test has just
 * stored. One test checks the settings the screen derives from stored preferences; the other
 * checks what the user is told with and without a selected printer.
 */
#include "components/printer_access.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/core/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/sql/sql_database.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"

#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>

using pelmar_test::TempDir;
namespace fs = std::filesystem;
namespace store_detail = billing_store_service::detail;

namespace {

class DashboardPrinterSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(dir_.file("databases"));
        // The store is reset on both sides of a test, here before the new database path is set, so
        // nothing carries over from an earlier test.
        store_detail::resetForTesting();
        SqlDatabase::setDatabasesPath(dir_.file("databases").string());
        PreferenceStore::setInstancePath(dir_.file("prefs.json").string());
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        BillingBackupService::setDocumentsDirectory(dir_.file("documents"));
        fs::create_directories(dir_.file("temporary"));
        BillingBackupService::setTemporaryDirectory(dir_.file("temporary"));
        // Has to follow setInstancePath, or the flag would go to another preference file. With it
        // set, the one-time guide introduction counts as shown and puts no overlay over the
        // screen.
        PreferenceStore::instance()->setBool("billingGuideToggleIntroShown", true);
    }

    void TearDown() override
    {
        // The order matters: the screen goes first so it can start no more work, then running pool
        // jobs finish, and then the store they may use is reset.
        screen_.reset();
        QThreadPool::globalInstance()->waitForDone();
        store_detail::resetForTesting();
    }

    TempDir dir_;
    std::unique_ptr<BillingDashboardScreen> screen_;
};

TEST_F(DashboardPrinterSettingsTest, BillingModeLoadsTheStoredPrinterSettings)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    preferences->setString("storeName", "Velno Mart");
    preferences->setString("billingPrinterPaperSize", "80mm");
    preferences->setString("billingPrinterShopName", " Velno ");
    // Written by an older version as a whole number.
    preferences->setInt("billingPrinterWindowsFontSize", 11);
    screen_ = std::make_unique<BillingDashboardScreen>();
    const BillingPrinterSettings& settings = screen_->printerSettings();
    EXPECT_EQ(settings.paperSize, "80mm");
    // The stored name has a space on either side and comes back trimmed.
    EXPECT_EQ(settings.shopName, "Velno");
    EXPECT_EQ(settings.windowsFontSize, 11.0);
    // No payee name was stored, so the store name stands in for it.
    EXPECT_EQ(settings.payeeName, "Velno Mart");
    EXPECT_EQ(settings.printProfile().paperSize, "80mm");
}

TEST_F(DashboardPrinterSettingsTest, PrintingWithoutAPrinterTellsTheUser)
{
    QWidget screen;
    screen.resize(400, 300);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    PrinterService service(std::make_shared<pelmar_test::RecordingPrintService>());
    EXPECT_FALSE(ensurePrinterAccess(service, &screen));
    EXPECT_EQ(currentSnackBarText(&screen), "Select a Windows printer in Printer Settings first.");
    WindowsPrintService::saveSelectedPrinterName("POS-58");
    EXPECT_TRUE(ensurePrinterAccess(service, &screen));
    // The service was constructed before this name was saved, so the selection is read when asked
    // for and not kept from construction.
    EXPECT_EQ(service.selectedPrinter()->name, "POS-58");

    // A screen that is no longer shown gets no message.
    WindowsPrintService::saveSelectedPrinterName("");
    QWidget hidden;
    EXPECT_FALSE(ensurePrinterAccess(service, &hidden));
    EXPECT_EQ(currentSnackBarText(&hidden), "");
}

} // namespace
