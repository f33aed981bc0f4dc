/*
 * Runs manual backups, automatic daily backups and restores through the real dashboard, with a
 * store and folders that belong to the test. A test seeds the store, opens the dashboard, opens
 * the sheet and clicks; the work runs on worker threads, so results are awaited through the snack
 * bar, the files or the shared list. Sharing, the clock, the worker's progress and locked files
 * are replaced through process-wide hooks, which have to be cleared again for later tests. Dialog
 * handlers must be registered before the action that opens the dialog.
 */
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/print_progress_overlay.h"
#include "screens/billing_dashboard/settings/backup_restore_sheet.h"
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"
#include "services/shell/long_work_pool.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/release_gate.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace backup_restore_sheet_test {

using namespace billing_dashboard_screen;
using pelmar_test::AnswerWhileAlive;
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

// Two products and three bills: the different counts let a test tell the two apart in the metrics,
// the status line and a backup's summary.
BillingStoreSnapshot sampleStore()
{
    return BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({product("p1", "Tea"), product("p2", "Rice")}),
         .bills = makeRecordList<BillingBill>({bill(1), bill(2), bill(3)})});
}

// One call of the share handler, kept so that a test can check how often something was shared,
// with which files and which text.
struct SharedFiles
{
    QStringList paths;
    QString text;
};

// A backup's work held on its worker ("read": the chosen file's reading,
// "restore": the restore on the store's worker) until released.
class HeldBackupWork
{
public:
    // Installs a process-wide hook that the workers call with the name of the stage they reach.
    // The hook owns a copy of the name and shares the flag, so it does not depend on the caller's
    // string or on this object while a worker is inside it. Besides the two stages named above,
    // "backup" holds the writing of a manual backup.
    explicit HeldBackupWork(std::string_view work)
    {
        detail::setBackupWorkGateForTesting(
            [work = std::string(work), held = gate_.released(), reached = reached_](std::string_view at) {
                // Other stages pass straight through, so a restore held at "restore" can still
                // read its file first.
                if (at != work)
                    return;
                *reached = true;
                // Blocks the worker thread, not the event loop, so the test can go on looking at
                // the window. The flag is set first, which tells the test that the worker has
                // arrived.
                held.wait();
            });
    }
    // Releases before taking the hook away, so that a test leaving early through an ASSERT does
    // not leave a worker waiting for good.
    ~HeldBackupWork()
    {
        release();
        detail::setBackupWorkGateForTesting({});
    }
    // A copy's destructor would remove the hook while the first object still counts on it.
    HeldBackupWork(const HeldBackupWork&) = delete;
    HeldBackupWork& operator=(const HeldBackupWork&) = delete;

    bool reached() const { return *reached_; }
    void release() { gate_.release(); }

private:
    pelmar_test::ReleaseGate gate_;
    // Written by the worker and read by the test's thread, hence atomic, and shared with the hook.
    std::shared_ptr<std::atomic<bool>> reached_ = std::make_shared<std::atomic<bool>>(false);
};

class BackupSheetTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // Takes the place of the system's sharing, so that nothing leaves the test and each
        // request is recorded in order.
        setShareFilesHandler([this](const QStringList& paths, const QString& text) { shared_.push_back({paths, text}); });
    }

    void TearDown() override
    {
        // The handler points at this fixture and goes first. The clock is cleared last, after the
        // dashboard is gone, and for each test, whether it set one or not.
        setShareFilesHandler({});
        DashboardFixture::TearDown();
        billing_backup_service::detail::setClockForTesting({});
    }

    // Gives the path only; the folder may not exist, and some tests put something else in its
    // place.
    fs::path backupsFolder() const { return dir_.file("documents") / "pelmar_billing_backups"; }

    // Restores `file` through the sheet's file dialog and preview, and waits
    // for what the dashboard says of it.
    void restoreThroughTheSheet(const fs::path& file)
    {
        bool previewSeen = false;
        pelmar_test::whenShown("restoreFileDialog", [&](QWidget* dialog) {
            // This is the name of the line edit inside Qt's own file dialog. A native system
            // dialog has no such child, so the test relies on Qt's being used.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(file.string()));
            static_cast<QDialog*>(dialog)->accept();
            // Registered after the file was accepted, because the preview can appear only once a
            // file has been chosen and read.
            pelmar_test::whenShown("backupRestorePreviewDialog", [&](QWidget* previewDialog) {
                previewSeen = true;
                previewDialog->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
            });
        });
        // Empties the snack bar, so that the wait below ends on this restore's message and not on
        // one left from an earlier step.
        showSnackBar(screen_.get(), QString());
        BackupRestoreSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QPushButton*>("restoreBackupButton")->click();
        // Any text ends the wait, success or failure; the caller checks which it was. The preview
        // is expected in both cases.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return !snack().isEmpty(); }));
        EXPECT_TRUE(previewSeen);
        waitIdle();
    }

    // Opens the sheet from the dashboard and waits for its auto-backup lookup.
    BackupRestoreSheet* openSheet()
    {
        screen_->openBackupRestoreSheet();
        // Looked up afresh on each pass, since the sheet may not be showing yet. A caller that
        // gets null back has to stop, and each one asserts that.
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

// While a lookup runs, its text wins even if information is already there. Without a lookup, the
// text depends on whether a backup was found, and day, month and hour are shown with two digits.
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
    // The day's backup is written in the background after opening. The sheet looks it up as it
    // opens, so opening it earlier could show that there is none.
    ASSERT_TRUE(pelmar_test::waitUntil([] { return BillingBackupService::latestAutoBackupFile().has_value(); }));
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("backupSummaryTitle")->text(), "Current Billing Data");
    QStringList values;
    for (QLabel* value : sheet->findChildren<QLabel*>("backupMetricValue"))
        values << value->text();
    // The values come in the order of the sheet's metrics: the first is the 2 products and the
    // third the 3 bills. The sample store has nothing for the others.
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
    // A manual backup goes to the temporary folder and not to the backups folder, which the tests
    // that damage the backups folder depend on.
    EXPECT_EQ(file.parent_path(), dir_.file("temporary"));
    EXPECT_TRUE(file.filename().string().starts_with("pelmar_billing_backup_"));
    // get() blocks until the file has been read, so the checks that follow see a finished preview
    // of what was really written.
    const BillingBackupPreview preview = BillingBackupService::previewFile(file).get();
    EXPECT_EQ(preview.source, "manual");
    EXPECT_EQ(preview.summary.products, 2);
    EXPECT_EQ(preview.summary.bills, 3);
    // Creating leaves the sheet open.
    EXPECT_TRUE(sheet->isVisible());

    // The store changes, then the file brings it back.
    sheet->reject();
    screen.upsertProduct(*product("p3", "Salt"));
    // Lets the save of the third product finish before the restore, so that the file really holds
    // 3 products and the 2 read at the end can only come from the backup.
    waitIdle();
    ASSERT_EQ(screen.store().products->size(), 3u);
    restoreThroughTheSheet(file);
    ASSERT_EQ(snack(), QStringLiteral("Restored %1.").arg(QString::fromStdString(file.filename().string())));
    EXPECT_EQ(screen.store().products->size(), 2u);
    // Reads the store again from disk, as the screen could show the restored records without their
    // having been saved.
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

    // The busy state is checked straight after the click, with no waiting, so it has to be set
    // before the click returns.
    manual->click();
    // While it is written the sheet says so, and neither action starts.
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->text(), "Creating backup file...");
    EXPECT_FALSE(manual->isEnabled());
    EXPECT_FALSE(restore->isEnabled());
    // The button is disabled, so this click does nothing. The direct call after it goes round the
    // button and shows that the screen itself also refuses a second backup while one is running.
    manual->click();
    screen_->createManualBackup();

    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Backup file created."; }));
    // Gives a second backup, had one been started, the chance to show up before the shared files
    // are counted.
    pelmar_test::settle();
    EXPECT_EQ(shared_.size(), 1u);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(manual->isEnabled());
    EXPECT_TRUE(restore->isEnabled());
    sheet->reject();
}

// A manual backup whose file name is taken (a folder there, as a sync client
// or another program leaves one): the sheet says the backup failed, shares
// nothing and is ready again; once the name is free the backup is made.
TEST_F(BackupSheetTest, AManualBackupWhoseFileCannotBeWrittenSaysSoAndSharesNothing)
{
    seed(sampleStore());
    open();
    // Opening started the day's automatic backup. Both pools are emptied first, so that it does
    // not run while the clock is being replaced.
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    // The file name is made from this time: 5 March 2025, 14:07:09 becomes 20250305_140709. The
    // clock stands still, so the second attempt asks for the very same name.
    const BillingDateTime at = BillingDateTime::local(2025, 3, 5, 14, 7, 9);
    billing_backup_service::detail::setClockForTesting([at] { return at; });
    pelmar_test::FolderInPlace taken(dir_.file("temporary") / "pelmar_billing_backup_20250305_140709.json");
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* manual = sheet->findChild<QPushButton*>("manualBackupButton");
    manual->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Failed to create backup file."; }));
    pelmar_test::settle();
    EXPECT_TRUE(shared_.empty());
    EXPECT_FALSE(sheet->findChild<QLabel*>("backupBusyStatus")->isVisible());
    EXPECT_TRUE(manual->isEnabled());
    EXPECT_TRUE(sheet->findChild<QPushButton*>("restoreBackupButton")->isEnabled());
    // The failed write must not clear away what was in its place.
    EXPECT_TRUE(fs::is_directory(taken.path()));

    taken.release();
    manual->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Backup file created."; }));
    ASSERT_EQ(shared_.size(), 1u);
    // The path is the one that was taken before, which shows that the retry wrote under the same
    // name and did not dodge to another.
    EXPECT_EQ(shared_[0].paths, QStringList{QString::fromStdString(taken.path().string())});
    sheet->reject();
}

// A restore whose safety backup of the present store cannot be written (the
// backups folder's name taken by a file) does not go on: the store stays as
// it was, in memory and in the file, and the shop is told the restore
// failed. With the folder back, the same file is restored.
TEST_F(BackupSheetTest, ARestoreWhoseSafetyBackupCannotBeWrittenChangesNothing)
{
    seed(sampleStore());
    BillingDashboardScreen& screen = open();
    // The automatic backup writes into the folder that is about to be replaced by a file, so it
    // has to be finished first.
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    // The backup holds one product and no bills, unlike the store with 2 and 3, so the counts show
    // which of them is present. It lies in the temporary folder and survives the removal below.
    const fs::path backup = BillingBackupService::createManualBackup(
        BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>({product("p9", "Salt")})}));
    fs::remove_all(backupsFolder());
    pelmar_test::writeFile(backupsFolder(), "a file where the backups folder should be");

    restoreThroughTheSheet(backup);
    EXPECT_EQ(snack(), "Failed to restore backup file.");
    EXPECT_EQ(screen.store().products->size(), 2u);
    EXPECT_EQ(screen.store().bills->size(), 3u);
    // Loaded from disk next to the screen's own store, because a restore that stopped halfway
    // could have changed one and not the other.
    const BillingStoreSnapshot stored = BillingStoreService::load();
    EXPECT_EQ(stored.products->size(), 2u);
    EXPECT_EQ(stored.bills->size(), 3u);
    EXPECT_TRUE(fs::is_regular_file(backupsFolder()));

    fs::remove(backupsFolder());
    restoreThroughTheSheet(backup);
    EXPECT_EQ(snack().toStdString(), "Restored " + backup.filename().string() + ".");
    EXPECT_EQ(screen.store().products->size(), 1u);
    // The folder was removed just before, so a safety file found here comes from this restore and
    // shows that the folder was made again.
    bool safety = false;
    for (const auto& entry : fs::directory_iterator(backupsFolder()))
        safety |= entry.path().filename().string().starts_with("pelmar_restore_safety_");
    EXPECT_TRUE(safety);
    EXPECT_EQ(reloadFromFile().products->size(), 1u);
}

// The day's automatic backup whose file name is taken: best effort, it fails
// quietly; nothing says a backup was made (the sheet shows none, and none is
// recorded), and the program goes on. The next save, once the name is
// free, makes it.
TEST_F(BackupSheetTest, ADailyBackupThatCannotBeWrittenIsNeverReportedMade)
{
    seed(sampleStore());
    const BillingDateTime at = BillingDateTime::local(2025, 3, 5, 14, 7, 9);
    // Set before opening, because opening is what starts the daily backup and its file name is
    // made from the day.
    billing_backup_service::detail::setClockForTesting([at] { return at; });
    pelmar_test::FolderInPlace taken(backupsFolder() / "pelmar_auto_backup_20250305.json");
    BillingDashboardScreen& screen = open();
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    // The date is recorded only with a backup that was made. Were it recorded here, the day would
    // count as done and the later save would not try again.
    EXPECT_FALSE(PreferenceStore::instance()->getString("billingAutoBackupLastDate").has_value());
    EXPECT_FALSE(BillingBackupService::latestAutoBackupFile().has_value());
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->autoBackupPanel()->statusText(), "No auto backup yet");
    EXPECT_FALSE(sheet->autoBackupPanel()->shareButton()->isEnabled());
    sheet->reject();

    taken.release();
    // A save is what starts the next attempt. First the save itself is waited for, then the pools,
    // where the backup it started may still be running.
    screen.upsertProduct(*product("p3", "Salt"));
    waitIdle();
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    EXPECT_EQ(BillingBackupService::latestAutoBackupFile(), std::optional<fs::path>(taken.path()));
    EXPECT_EQ(PreferenceStore::instance()->getString("billingAutoBackupLastDate"), "20250305");
}

TEST_F(BackupSheetTest, ClosingTheProgramStopsTheDailyBackup)
{
    // Enough bills that the day's backup is still being written when the
    // program is closed.
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // Eight thousand bills with ten lines each make a file large enough to be caught while it is
    // being written. They go from the highest number down to 1.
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
    // A backup being written has a name that starts with a dot. More than 64 KiB in it shows that
    // writing is well under way. The error codes keep a folder that does not exist yet from
    // throwing; it simply means nothing is being written.
    const auto writing = [&] {
        std::error_code error;
        for (fs::directory_iterator it(backups, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with(".pelmar_auto_backup_"))
                return fs::file_size(it->path(), error) > 64 * 1024;
        return false;
    };
    const auto written = [&] { return BillingBackupService::latestAutoBackupFile().has_value(); };
    open();
    // On a fast machine the backup may end before it is seen in progress, so either state ends the
    // wait and both outcomes are accepted below.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return writing() || written(); }));

    // The end of the event loop, as when the window is closed.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    // The quit was queued just before, so the loop starts, handles it and ends, and the
    // application's closing signals are sent as in a real exit.
    QCoreApplication::exec();
    ASSERT_TRUE(longWorkPool()->waitForDone(pelmar_test::kHangLimitMs));
    // The hook is process-wide, and later tests in the same process need their daily backups again
    // after this exit.
    billing_backup_service::detail::allowAutomaticBackupsForTesting();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(backups))
        names.push_back(entry.path().filename().string());
    // A half-written file is wrong in either outcome: there is one complete backup with its 8000
    // bills, or an empty folder and no recorded date, so the day's backup can still be made.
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
    // Set before the screen is destroyed, and used for the wait because the snack bar went away
    // with the screen. After that point the sheet pointer is not used again.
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
    // Leaves time for whatever follows the sharing to run after the screen is gone; touching the
    // destroyed dashboard would show up here.
    QTest::qWait(50);
    EXPECT_EQ(screen_, nullptr);
}

TEST_F(BackupSheetTest, LatestAutoBackupIsSharedWhileItExists)
{
    seed(sampleStore());
    open();
    std::optional<fs::path> autoBackup;
    // The lookup's result is kept while waiting, so the path is at hand for the comparison and for
    // the removal later on.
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
    // The sheet is still open and its button still enabled from the earlier lookup. The click
    // therefore has to look again, and it says so instead of sharing a path that no longer exists.
    share->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return snack() == "No auto backup found yet."; }));
    EXPECT_EQ(shared_.size(), 1u);
    sheet->reject();

    // A newly opened sheet makes its own lookup and starts with the button disabled.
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

    // A restore's reading held over the dashboard, at the shop's sizes.
    const fs::path backup = BillingBackupService::createManualBackup(sampleStore());
    for (const QSize size : {QSize(1024, 768), QSize(1180, 720), QSize(1920, 1080)}) {
        closeScreen();
        open(size.width(), size.height());
        // Created after the screen is open, and released further down before the loop goes on, so
        // each size gets its own hold.
        HeldBackupWork held("read");
        pelmar_test::whenShown("restoreFileDialog", [&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(backup.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        // Clicks as soon as the sheet appears, without waiting for the auto-backup lookup as
        // openSheet does.
        pelmar_test::whenShown("backupRestoreSheet", [](QWidget* shown) {
            shown->findChild<QPushButton*>("restoreBackupButton")->click();
        });
        screen_->openBackupRestoreSheet();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return held.reached(); }));
        pelmar_test::settle();
        EXPECT_TRUE(screen_->grab().save(
            folder + QStringLiteral("/restore_reading_%1x%2.png").arg(size.width()).arg(size.height())));
        // Registered before the release, since the preview appears once the reading ends.
        // Rejecting it leaves the store alone, so the next size starts from the same data.
        pelmar_test::whenShown("backupRestorePreviewDialog",
                               [](QWidget* preview) { static_cast<QDialog*>(preview)->reject(); });
        held.release();
        waitIdle();
        // The busy cursor belongs to the whole application and would otherwise still be there when
        // the next screen opens.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return !QGuiApplication::overrideCursor(); }));
    }

    // The recovery screen's restore with a file in its way that another
    // program holds, then once it can only be moved: what the shop reads.
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        removeStore();
        seed(sampleStore());
        // A lone opening brace is not valid JSON, so the product cannot be read and the dashboard
        // opens its recovery screen.
        pelmar_test::execSqlOn(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'p1'");
        const fs::path leftover = dir_.file("databases") / "pelmar_billing_restored.db-wal";
        pelmar_test::writeFile(leftover, "left by a restore that was stopped");
        // Answers whether an operation on the leftover file should fail as if another program held
        // it. With true each operation on it fails; with false just the removal does, so the file
        // can still be moved aside. Other paths are not affected.
        const auto holdAgainst = [leftover](bool move) {
            billing_store_service::detail::setHeldFilesForTesting(
                [leftover, move](std::string_view operation, const fs::path& path) {
                    return path == leftover && (operation == "remove" || move);
                });
        };
        holdAgainst(true);
        open(size.width(), size.height());
        ASSERT_TRUE(screen_->isShowingRecovery());
        restoreThroughTheSheet(backup);
        // The first attempt can neither remove nor move the file and is refused. The second can
        // move it, so the restore goes on and the message says where the file was kept.
        EXPECT_TRUE(snack().startsWith(QStringLiteral("Backup not restored: ")));
        pelmar_test::settle();
        EXPECT_TRUE(screen_->grab().save(
            folder + QStringLiteral("/restore_blocked_%1x%2.png").arg(size.width()).arg(size.height())));
        holdAgainst(false);
        restoreThroughTheSheet(backup);
        EXPECT_TRUE(snack().contains(QStringLiteral("that could not be removed was kept at")));
        pelmar_test::settle();
        EXPECT_TRUE(screen_->grab().save(
            folder + QStringLiteral("/restore_kept_file_%1x%2.png").arg(size.width()).arg(size.height())));
        // The hook is process-wide and would go on blocking the same path in the next round.
        billing_store_service::detail::setHeldFilesForTesting({});
    }
}

// What is asked of the dashboard while a restore's work is held.
enum class CloseMeanwhile
{
    nothing,
    billingMode,
    window,
};

// One row of the restore test. The name also becomes part of the screenshot's file name, so it has
// to be unique and fit for a file name.
struct HeldRestoreCase
{
    const char* name;
    // The work held: "read" or "restore".
    const char* heldAt;
    // Chooses whether the store is made unreadable before opening, which decides the screen the
    // restore starts from.
    bool fromRecoveryScreen;
    CloseMeanwhile close;
    const char* text;
};

// A restore from the sheet shows its work over the screen the shop is
// looking at, under a busy cursor, for as long as it reads the file and as
// long as it restores: keys do nothing underneath, a close waits for it, and
// afterwards the keys are on the page's first control. With
// PELMAR_SCREENSHOT_DIR set, the held screen is saved there.
TEST_F(BackupSheetTest, ARestoreShowsItsWorkOverTheScreenUntilItEnds)
{
    const HeldRestoreCase cases[] = {
        {"reading_on_the_dashboard", "read", false, CloseMeanwhile::nothing, "Reading backup file..."},
        {"restoring_on_the_dashboard", "restore", false, CloseMeanwhile::nothing, "Restoring backup..."},
        {"restoring_on_the_recovery_screen", "restore", true, CloseMeanwhile::nothing, "Restoring backup..."},
        {"restoring_as_billing_mode_closes", "restore", false, CloseMeanwhile::billingMode, "Restoring backup..."},
        {"reading_as_the_window_closes", "read", false, CloseMeanwhile::window, "Reading backup file..."},
    };
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    for (const HeldRestoreCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from a new store. The screen goes first, then the service's state, then
        // the database with its -wal and -shm files, which SQLite keeps beside it and would
        // otherwise apply to the new one.
        closeScreen();
        billing_store_service::detail::resetForTesting();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(databaseFile().string() + suffix);
        // The store holds a third product the backup does not.
        seed(sampleStore().copyWith(
            {.products = makeRecordList<BillingProduct>({product("p3", "Salt"), product("p1", "Tea"),
                                                         product("p2", "Rice")})}));
        if (row.fromRecoveryScreen)
            pelmar_test::execSqlOn(databaseFile(), "UPDATE billing_products SET payload = '{'");
        const fs::path backup = BillingBackupService::createManualBackup(sampleStore());
        const QString restored = QStringLiteral("Restored %1.").arg(QString::fromStdString(backup.filename().string()));

        // The screen is built here and not through open(), so that the test can count how often it
        // asks to leave billing mode.
        int closes = 0;
        screen_ = std::make_unique<BillingDashboardScreen>([&closes] { ++closes; });
        screen_->resize(1366, 768);
        screen_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        // Waits for either state, so that a row which ends up on the wrong screen fails at once in
        // the next check and does not wait for the time limit.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() || screen_->isShowingRecovery(); }));
        ASSERT_EQ(screen_->isShowingRecovery(), row.fromRecoveryScreen);
        waitIdle();
        if (!row.fromRecoveryScreen) {
            ASSERT_NE(productFieldInFront(1), nullptr);
        }

        // Held by pointer so that it can be dropped at the end of the row before the screen is
        // closed.
        auto held = std::make_unique<HeldBackupWork>(row.heldAt);
        bool previewSeen = false;
        // Confirms the preview, which comes after the reading and before the restore. When the
        // restore is held it must be registered before the start; when the reading is held, it can
        // wait until just before the release.
        const auto answerPreview = [&previewSeen] {
            pelmar_test::whenShown("backupRestorePreviewDialog", [&previewSeen](QWidget* preview) {
                previewSeen = true;
                preview->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
            });
        };
        pelmar_test::whenShown("restoreFileDialog", [&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(backup.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        if (std::string_view(row.heldAt) == "restore")
            answerPreview();
        pelmar_test::whenShown("backupRestoreSheet", [](QWidget* sheet) {
            sheet->findChild<QPushButton*>("restoreBackupButton")->click();
        });
        screen_->openBackupRestoreSheet();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return held->reached(); }));
        pelmar_test::settle();

        auto* overlay = screen_->findChild<PrintProgressOverlay*>("printProgressOverlay");
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isVisible()) << "the work shows where the shop is looking";
        // The overlay starts at the screen's corner and has the screen's size, so no part of the
        // page is left uncovered.
        EXPECT_EQ(overlay->mapTo(screen_.get(), QPoint(0, 0)), QPoint(0, 0));
        EXPECT_EQ(overlay->size(), screen_->size()) << "it covers the whole screen";
        EXPECT_EQ(overlay->messageLabel()->text().toStdString(), row.text);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        if (!shots.isEmpty()) {
            EXPECT_TRUE(screen_->grab().save(shots + QStringLiteral("/restore_held_%1.png").arg(row.name)));
        }

        if (row.close == CloseMeanwhile::nothing) {
            // Escape, a checkout and a page shortcut, as the keyboard sends
            // them to the window: none of them acts.
            screen_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
            // Should one of these dialogs open against expectation, it is rejected at once and
            // counted. Without that, a modal dialog would block the test instead of failing it.
            const AnswerWhileAlive closeAsked("closeBillingModeDialog",
                                              [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
            const AnswerWhileAlive payment("paidPaymentModeDialog",
                                           [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
            // Sent to the window and not to a widget, so the keys take the same way as real ones
            // and would reach the page's shortcuts if nothing stopped them.
            QTest::keyClick(screen_->windowHandle(), Qt::Key_Escape);
            QTest::keyClick(screen_->windowHandle(), Qt::Key_F9);
            QTest::keyClick(screen_->windowHandle(), Qt::Key_2, Qt::ControlModifier);
            pelmar_test::settle();
            EXPECT_EQ(closeAsked.shown(), 0);
            EXPECT_EQ(payment.shown(), 0);
            EXPECT_EQ(screen_->bottomIndex(), 0);
            EXPECT_EQ(closes, 0);
            if (std::string_view(row.heldAt) == "read")
                answerPreview();
            held->release();
            // Over an unreadable store it goes on to say where the old file was kept.
            ASSERT_TRUE(
                pelmar_test::waitUntil([&] { return currentSnackBarText(screen_.get()).startsWith(restored); }));
            waitIdle();
            pelmar_test::settle();
            EXPECT_TRUE(previewSeen);
            EXPECT_FALSE(overlay->isVisible());
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            // The third product is gone, which shows that the backup replaced the store and was
            // not merged into it.
            EXPECT_EQ(screen_->store().products->size(), 2u);
            // The system hands the window back its activation as the
            // preview closes.
            screen_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
            const QWidget* focused = QApplication::focusWidget();
            EXPECT_EQ(focused ? focused->objectName().toStdString() : "nothing",
                      row.fromRecoveryScreen ? "recoveryMessage" : "productField");
        } else if (row.close == CloseMeanwhile::billingMode) {
            pelmar_test::whenShown("closeBillingModeDialog", [](QWidget* dialog) {
                dialog->findChild<QPushButton*>("closeBillingModeCloseButton")->click();
            });
            // Asks to leave while the restore is held. The question is answered with Close at
            // once, so it is the running restore that keeps billing mode open.
            screen_->handleBackNavigation();
            pelmar_test::settle();
            EXPECT_EQ(closes, 0) << "billing mode waits for the restore";
            EXPECT_TRUE(overlay->isVisible());
            held->release();
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return closes > 0; }));
            // The two products are already in the file by the time the close is reported, so
            // leaving did not cut the restore short.
            EXPECT_EQ(reloadFromFile().products->size(), 2u) << "the restore ended before billing mode closed";
        } else {
            // Closing the window while the file is still being read. The window stays until the
            // reading ends and then goes, and the store keeps its 3 products because nothing was
            // restored.
            screen_->close();
            pelmar_test::settle();
            EXPECT_TRUE(screen_->isVisible()) << "the window waits for the restore";
            EXPECT_TRUE(overlay->isVisible());
            held->release();
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return !screen_->isVisible(); }));
            pelmar_test::settle();
            EXPECT_FALSE(previewSeen) << "a restore read as the window closes asks nothing";
            EXPECT_EQ(reloadFromFile().products->size(), 3u);
        }
        // Releases and removes the hook before the screen closes, so that no worker is still held
        // while the screen is being taken down.
        held.reset();
        closeScreen();
    }
}

// A manual backup shows its work on the sheet while the sheet is open, and
// over the screen once it is closed, until the file is written and shared.
TEST_F(BackupSheetTest, AManualBackupShowsItsWorkOverTheScreenOnceItsSheetIsClosed)
{
    seed(sampleStore());
    open(1366, 768);
    ASSERT_NE(productFieldInFront(1), nullptr);
    // Holds the writing itself, so the sheet can be closed in the middle of it.
    HeldBackupWork held("backup");
    BackupRestoreSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QPushButton*>("manualBackupButton")->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return held.reached(); }));
    auto* overlay = screen_->findChild<PrintProgressOverlay*>("printProgressOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(sheet->findChild<QLabel*>("backupBusyStatus")->isVisible());
    // The screen's overlay is there but hidden; it takes over only when the sheet has gone, so the
    // work is not shown twice.
    EXPECT_FALSE(overlay->isVisible()) << "the open sheet shows the work itself";

    sheet->reject();
    pelmar_test::settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->messageLabel()->text().toStdString(), "Creating backup file...");

    held.release();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Backup file created."; }));
    // Closing the sheet does not cancel the backup: it is still written, reported and shared once.
    EXPECT_EQ(shared_.size(), 1u);
    EXPECT_FALSE(overlay->isVisible());
    screen_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    // The overlay must give the keyboard back, or the shop would have to click before typing
    // again.
    const QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused ? focused->objectName().toStdString() : "nothing", "productField");
}

// The restore's file dialog opens in the backups folder, which it makes
// when no backup has been written there yet.
TEST_F(BackupSheetTest, TheRestoreFileDialogOpensInTheBackupsFolder)
{
    const fs::path backups = dir_.file("documents") / "pelmar_billing_backups";
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "the folder exists" : "no folder yet");
        // Takes away the parent folder too, so in the first round the dialog has to make both
        // levels.
        fs::remove_all(dir_.file("documents"));
        if (folderExists)
            fs::create_directories(backups);
        QString opened;
        bool existed = false;
        pelmar_test::whenShown("restoreFileDialog", [&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            opened = dialog->directory().absolutePath();
            // Read while the dialog is still open, which shows that the folder was made before the
            // dialog needed it and not afterwards.
            existed = fs::is_directory(backups);
            dialog->reject();
        });
        // The handler rejects the dialog, so the call returns an empty path, its answer when no
        // file was chosen.
        EXPECT_TRUE(chooseBackupFile(nullptr).isEmpty());
        EXPECT_EQ(opened.toStdString(), backups.string());
        EXPECT_TRUE(existed);
    }
}

} // namespace backup_restore_sheet_test
