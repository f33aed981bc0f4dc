// Start-up clears the exports and manual backups that the system left in the
// temporary folders a week ago or more, and nothing else.

#include "services/export_file_cleanup.h"

#include "screens/billing_dashboard/catalogue/logic/product_list_file.h"
#include "screens/billing_dashboard/reports/logic/report_export_files.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "services/billing_reports/billing_report_export_service.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/token/inventory_service.h"
#include "utils/private_export_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace export_file_cleanup_test {

namespace fs = std::filesystem;
using export_file_cleanup::isOwnExportFileName;

namespace {

const BillingDateTime kExportTime = BillingDateTime::local(2026, 3, 5, 14, 7, 9, 123);

// Every name the system's own writers give their export and backup files.
std::vector<std::string> ownNames()
{
    std::vector<std::string> names;
    const BillingReportExportBundle bundle = BillingReportExportService::buildBundle({});
    for (const BillingDateTime& time : {kExportTime, BillingDateTime::local(2026, 3, 5, 14, 7, 9, 123, 456)}) {
        const std::string stamp = billing_reports::exportTimeStamp(time);
        for (const BillingReportExportFile& file : bundle.files())
            names.push_back(billing_reports::reportBundleFileName(stamp, file.fileName));
        for (const char* part : {"summary", "sales", "purchases"})
            names.push_back(billing_reports::taxReportFileName(stamp, part));
        names.push_back(billing_dashboard_screen::productExportFileName(time));
        names.push_back(InventoryService::exportFileName(time));
    }
    names.push_back(billing_dashboard_screen::productExportFileName(kExportTime.toUtc()));
    return names;
}

void makeOld(const fs::path& file, std::chrono::hours age)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

} // namespace

TEST(ExportFileCleanup, KnowsTheNamesItsWritersGive)
{
    const std::vector<std::string> names = ownNames();
    ASSERT_EQ(names.size(), 2u * (9 + 3 + 2) + 1);
    for (const std::string& name : names)
        EXPECT_TRUE(isOwnExportFileName(name)) << name;
    EXPECT_TRUE(isOwnExportFileName("pelmar_billing_backup_20260305_140709.json"));
}

TEST(ExportFileCleanup, LeavesEveryOtherName)
{
    for (const char* name : {
             "report.csv",
             "pelmar_notes.txt",
             "pelmar_billing_backup_2026.json",
             "pelmar_billing_backup_20260305_140709.json.bak",
             "pelmar_billing_backup_20260305_140709_2.json",
             "pelmar_auto_backup_20260305_140709.json",
             "pelmar_restore_safety_20260305_140709.json",
             "pelmar_2026-03-05T14-07-09.123_report_summary.pdf.txt",
             "pelmar_2026-03-05T14-07-09.123_Sales.csv",
             "pelmar_2026-03-05T14-07-09.123_.csv",
             "pelmar_2026-03-05T14:07:09.123_sales_report.csv",
             "pelmar_2026-03-05_sales_report.csv",
             "pelmar_tax_2026-03-05T14-07-09.123_other.csv",
             "pelmar_inventory_2026-03-05T14-07-09.json",
             "pelmar_billing_products_latest.json",
             ".pelmar_billing_backup_20260305_140709.json.tmp-42-0123456789abcdef",
             "Pelmar_2026-03-05T14-07-09.123_sales_report.csv",
         })
        EXPECT_FALSE(isOwnExportFileName(name)) << name;
}

// The real writers fill a temporary folder; start-up a week later takes only
// their files older than seven days.
TEST(ExportFileCleanup, RemovesOnlyOwnFilesOlderThanSevenDays)
{
    const pelmar_test::TempDir dir;
    const fs::path temporary = dir.path();
    BillingBackupService::setTemporaryDirectory(temporary);
    InventoryService::setExportDirectory({});

    const fs::path manualBackup = BillingBackupService::createManualBackup(BillingStoreSnapshot::empty());
    const std::vector<fs::path> reports = billing_reports::writeExportFiles(
        temporary, {{billing_reports::reportBundleFileName(billing_reports::exportTimeStamp(kExportTime),
                                                           "sales_report.csv"),
                     "a,b"},
                    {billing_reports::taxReportFileName(billing_reports::exportTimeStamp(kExportTime), "summary"),
                     "a,b"}});
    const fs::path products = billing_dashboard_screen::writeProductExport(temporary, {}, kExportTime, kExportTime);
    const fs::path priceList = InventoryService::exportToFile(TokenPriceList({{"Tea", 10}}));
    const fs::path exports = private_export_folder::privateExportFolder(temporary);
    EXPECT_EQ(priceList.parent_path(), exports);

    // Recent exports stay, and so does anything that is not the system's.
    const fs::path recent = exports / billing_reports::taxReportFileName("2026-03-12T10-00-00.000", "sales");
    const fs::path foreign = temporary / "report.csv";
    const fs::path foreignInExports = exports / "notes.txt";
    const fs::path folderNamedLikeOurs = temporary / "pelmar_billing_backup_20260101_000000.json";
    for (const fs::path& file : {recent, foreign, foreignInExports})
        pelmar_test::writeFile(file, "x");
    fs::create_directory(folderNamedLikeOurs);
    const fs::path outside = dir.path() / "outside" / "kept.json";
    pelmar_test::writeFile(outside, "x");
#ifndef _WIN32
    const fs::path link = temporary / "pelmar_billing_backup_20260102_000000.json";
    fs::create_symlink(outside, link);
#endif

    const std::vector<fs::path> old = {manualBackup, reports[0], reports[1], products, priceList};
    for (const fs::path& file : old)
        makeOld(file, std::chrono::hours(24 * 7 + 1));
    makeOld(recent, std::chrono::hours(24 * 7 - 1));
    for (const fs::path& file : {foreign, foreignInExports, outside})
        makeOld(file, std::chrono::hours(24 * 30));

    EXPECT_EQ(export_file_cleanup::removeOldExportFilesIn(temporary), old.size());
    for (const fs::path& file : old)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : {recent, foreign, foreignInExports, outside, folderNamedLikeOurs})
        EXPECT_TRUE(fs::exists(file)) << file;
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(link)) << "a link is neither followed nor removed";
#endif
    EXPECT_EQ(export_file_cleanup::removeOldExportFilesIn(temporary), 0u);

    BillingBackupService::setTemporaryDirectory({});
}

TEST(ExportFileCleanup, NothingIsCreatedWhereNothingWasExported)
{
    const pelmar_test::TempDir dir;
    EXPECT_EQ(export_file_cleanup::removeOldExportFilesIn(dir.path()), 0u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(export_file_cleanup::removeOldExportFilesIn(dir.path() / "missing"), 0u);
}

} // namespace export_file_cleanup_test
