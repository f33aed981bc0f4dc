#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/settings/backup_restore_sheet.h"
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace backup_restore_sheet_test {

using namespace billing_dashboard_screen;
namespace fs = std::filesystem;

namespace {

BillingRecordPtr<BillingProduct> product(const std::string& id, const std::string& name)
{
    BillingProduct p;
    p.id = id;
    p.name = name;
    return std::make_shared<const BillingProduct>(p);
}

BillingRecordPtr<BillingBill> bill(int number)
{
    BillingBill b;
    b.id = "b" + std::to_string(number);
    b.billNumber = number;
    b.status = "paid";
    return std::make_shared<const BillingBill>(b);
}

BillingStoreSnapshot sampleStore()
{
    return BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({product("p1", "Tea"), product("p2", "Rice")}),
         .bills = makeRecordList<BillingBill>({bill(1), bill(2), bill(3)})});
}

struct SharedFiles
{
    QStringList paths;
    QString text;
};

class BackupSheetTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        setShareFilesHandler([this](const QStringList& paths, const QString& text) { shared_.push_back({paths, text}); });
    }

    void TearDown() override
    {
        setShareFilesHandler({});
        DashboardFixture::TearDown();
    }

    // Opens the sheet from the dashboard and waits for its auto-backup lookup.
    BackupRestoreSheet* openSheet()
    {
        screen_->openBackupRestoreSheet();
        BackupRestoreSheet* sheet = nullptr;
        EXPECT_TRUE(pelmar_test::waitUntil([&] {
            sheet = qobject_cast<BackupRestoreSheet*>(pelmar_test::visibleTopLevel("backupRestoreSheet"));
            return sheet && sheet->autoBackupPanel()->statusText() != "Checking latest backup...";
        }));
        return sheet;
    }

    QString snack() { return currentSnackBarText(screen_.get()); }

    std::vector<SharedFiles> shared_;
};

} // namespace

TEST(BackupSheetTexts, AutoBackupStatusLine)
{
    BillingAutoBackupInfo info;
    info.time = BillingDateTime::local(2025, 3, 5, 14, 7);
    info.summary.bills = 120;
    info.summary.products = 45;
    EXPECT_EQ(autoBackupStatusText(true, info), "Checking latest backup...");
    EXPECT_EQ(autoBackupStatusText(false, std::nullopt), "No auto backup yet");
    EXPECT_EQ(autoBackupStatusText(false, info), "05 Mar 2025 14:07 | 120 bills | 45 products");
}

TEST_F(BackupSheetTest, SheetShowsTheCountsAndTheDaysAutoBackup)
{
    seed(sampleStore());
    open();
    ASSERT_TRUE(pelmar_test::waitUntil([] { return BillingBackupService::latestAutoBackupFile().has_value(); }));
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("backupSummaryTitle")->text(), "Current Billing Data");
    QStringList values;
    for (QLabel* value : sheet->findChildren<QLabel*>("backupMetricValue"))
        values << value->text();
    EXPECT_EQ(values, (QStringList{"2", "0", "3", "0", "0", "0", "0", "0", "0", "0"}));
    // Opening billing mode over a store with records wrote the day's backup.
    EXPECT_TRUE(sheet->autoBackupPanel()->statusText().endsWith(" | 3 bills | 2 products"));
    EXPECT_TRUE(sheet->autoBackupPanel()->shareButton()->isEnabled());
    sheet->reject();
}

TEST_F(BackupSheetTest, ManualBackupIsSharedAndRestoresTheStore)
{
    seed(sampleStore());
    BillingDashboardScreen& screen = open();
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QPushButton*>("manualBackupButton")->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Backup file created."; }));
    ASSERT_EQ(shared_.size(), 1u);
    EXPECT_EQ(shared_[0].text, "PELMAR full billing backup");
    ASSERT_EQ(shared_[0].paths.size(), 1);
    const fs::path file(shared_[0].paths[0].toStdString());
    EXPECT_EQ(file.parent_path(), dir_.file("temporary"));
    EXPECT_TRUE(file.filename().string().starts_with("pelmar_billing_backup_"));
    const BillingBackupPreview preview = BillingBackupService::previewFile(file).get();
    EXPECT_EQ(preview.source, "manual");
    EXPECT_EQ(preview.summary.products, 2);
    EXPECT_EQ(preview.summary.bills, 3);
    // Creating leaves the sheet open.
    EXPECT_TRUE(sheet->isVisible());

    // The store changes, then the file brings it back.
    sheet->reject();
    screen.upsertProduct(*product("p3", "Salt"));
    waitIdle();
    ASSERT_EQ(screen.store().products->size(), 3u);
    bool previewSeen = false;
    pelmar_test::whenShown("restoreFileDialog", [&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();
        pelmar_test::whenShown("backupRestorePreviewDialog", [&](QWidget* previewDialog) {
            previewSeen = true;
            previewDialog->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
        });
    });
    BackupRestoreSheet* second = openSheet();
    ASSERT_NE(second, nullptr);
    second->findChild<QPushButton*>("restoreBackupButton")->click();
    const QString restored = QStringLiteral("Restored %1.").arg(QString::fromStdString(file.filename().string()));
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == restored; }));
    EXPECT_TRUE(previewSeen);
    waitIdle();
    EXPECT_EQ(screen.store().products->size(), 2u);
    EXPECT_EQ(reloadFromFile().products->size(), 2u);
}

TEST_F(BackupSheetTest, ManualBackupAskedTwiceIsWrittenOnce)
{
    seed(sampleStore());
    open();
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* manual = sheet->findChild<QPushButton*>("manualBackupButton");
    auto* restore = sheet->findChild<QPushButton*>("restoreBackupButton");
    auto* busy = sheet->findChild<QLabel*>("backupBusyStatus");
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isVisible());

    manual->click();
    // While it is written the sheet says so, and neither action starts.
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->text(), "Creating backup file...");
    EXPECT_FALSE(manual->isEnabled());
    EXPECT_FALSE(restore->isEnabled());
    manual->click();
    screen_->createManualBackup();

    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Backup file created."; }));
    pelmar_test::settle();
    EXPECT_EQ(shared_.size(), 1u);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(manual->isEnabled());
    EXPECT_TRUE(restore->isEnabled());
    sheet->reject();
}

TEST_F(BackupSheetTest, ClosingTheProgramStopsTheDailyBackup)
{
    // Enough bills that the day's backup is still being written when the
    // program is closed.
    std::vector<BillingRecordPtr<BillingBill>> bills;
    for (int number = 8000; number >= 1; --number) {
        BillingBill full = *bill(number);
        for (int line = 0; line < 10; ++line) {
            BillingBillItem item;
            item.productId = "p1";
            item.productName = "Tea";
            full.items.push_back(item);
        }
        bills.push_back(std::make_shared<const BillingBill>(full));
    }
    seed(sampleStore().copyWith({.bills = makeRecordList(std::move(bills))}));
    const fs::path backups = dir_.file("documents") / "pelmar_billing_backups";
    const auto writing = [&] {
        std::error_code error;
        for (fs::directory_iterator it(backups, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with(".pelmar_auto_backup_"))
                return fs::file_size(it->path(), error) > 64 * 1024;
        return false;
    };
    const auto written = [&] { return BillingBackupService::latestAutoBackupFile().has_value(); };
    open();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return writing() || written(); }));

    // The end of the event loop, as when the window is closed.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(pelmar_test::kHangLimitMs));
    billing_backup_service::detail::allowAutomaticBackupsForTesting();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(backups))
        names.push_back(entry.path().filename().string());
    if (written()) {
        // It had ended first: the backup is whole.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(BillingBackupService::previewFile(backups / names[0]).get().summary.bills, 8000);
    } else {
        // Stopped: nothing of it is left and the day stays open.
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(PreferenceStore::instance()->getString("billingAutoBackupLastDate").has_value());
    }
}

TEST_F(BackupSheetTest, DashboardClosedWhileTheBackupIsSharedShowsNothingAfterwards)
{
    seed(sampleStore());
    open();
    bool sharedOnce = false;
    // The share window is modal; the dashboard goes away while it is up.
    setShareFilesHandler([&](const QStringList&, const QString&) {
        sharedOnce = true;
        screen_.reset();
    });
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QPushButton*>("manualBackupButton")->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return sharedOnce; }));
    QTest::qWait(50);
    EXPECT_EQ(screen_, nullptr);
}

TEST_F(BackupSheetTest, LatestAutoBackupIsSharedWhileItExists)
{
    seed(sampleStore());
    open();
    std::optional<fs::path> autoBackup;
    ASSERT_TRUE(pelmar_test::waitUntil(
        [&] { return (autoBackup = BillingBackupService::latestAutoBackupFile()).has_value(); }));
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QToolButton* share = sheet->autoBackupPanel()->shareButton();
    ASSERT_TRUE(share->isEnabled());
    share->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !shared_.empty(); }));
    EXPECT_EQ(shared_[0].text, "PELMAR latest auto backup");
    EXPECT_EQ(shared_[0].paths, QStringList{QString::fromStdString(autoBackup->string())});

    // Gone after the sheet looked it up.
    fs::remove(*autoBackup);
    share->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return snack() == "No auto backup found yet."; }));
    EXPECT_EQ(shared_.size(), 1u);
    sheet->reject();

    BackupRestoreSheet* again = openSheet();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->autoBackupPanel()->statusText(), "No auto backup yet");
    EXPECT_FALSE(again->autoBackupPanel()->shareButton()->isEnabled());
    again->reject();
}

TEST_F(BackupSheetTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    seed(sampleStore());
    open();
    ASSERT_TRUE(pelmar_test::waitUntil([] { return BillingBackupService::latestAutoBackupFile().has_value(); }));
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(screen_->window()->grab().save(folder + QStringLiteral("/backup_sheet_window.png")));
    EXPECT_TRUE(sheet->grab().save(folder + QStringLiteral("/backup_sheet.png")));
    sheet->reject();
}

// The restore's file dialog opens in the backups folder, which it makes
// when no backup has been written there yet.
TEST_F(BackupSheetTest, TheRestoreFileDialogOpensInTheBackupsFolder)
{
    const fs::path backups = dir_.file("documents") / "pelmar_billing_backups";
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "the folder exists" : "no folder yet");
        fs::remove_all(dir_.file("documents"));
        if (folderExists)
            fs::create_directories(backups);
        QString opened;
        bool existed = false;
        pelmar_test::whenShown("restoreFileDialog", [&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            opened = dialog->directory().absolutePath();
            existed = fs::is_directory(backups);
            dialog->reject();
        });
        EXPECT_TRUE(chooseBackupFile(nullptr).isEmpty());
        EXPECT_EQ(opened.toStdString(), backups.string());
        EXPECT_TRUE(existed);
    }
}

} // namespace backup_restore_sheet_test
