#include "components/snack_bar.h"
#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/controller/dashboard_store_queue.h"
#include "screens/billing_dashboard/controller/dashboard_shortcuts.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/long_work_pool.h"
#include "services/sql/sql_database.h"
#include "support/billing_store_folder.h"
#include "support/damaged_pages.h"
#include "support/database_file_set.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "support/unopenable_database.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace billing_dashboard_screen_test {

using namespace billing_dashboard_screen;
using pelmar_test::TempDir;
namespace fs = std::filesystem;
namespace store_detail = billing_store_service::detail;

namespace {

BillingRecordPtr<BillingProduct> product(const std::string& id, const std::string& name)
{
    return std::make_shared<const BillingProduct>(
        BillingProduct::fromJson(BillingJson{{"id", id}, {"name", name}, {"salePrice", 20}}));
}

BillingStoreSnapshot seedStore()
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({product("p1", "Masala Tea"), product("p2", "Samosa")});
    changes.parties = makeRecordList<BillingParty>({std::make_shared<const BillingParty>(BillingParty::fromJson(
        BillingJson{{"id", "party1"}, {"name", "Ravi Traders"}, {"type", "supplier"}}))});
    changes.drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>(BillingDraft::fromJson(
        BillingJson{{"slotNumber", 3},
                    {"items", BillingJson::array({BillingJson{{"productId", "p1"}, {"productName", "Masala Tea"},
                                                              {"quantity", 2}, {"rate", 20}}})}}))});
    changes.nextBillNumber = 41;
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// A change that puts one more product at the end of the list.
DashboardStoreQueue::StoreChange addProduct(const std::string& id, const std::string& name)
{
    return [id, name](const BillingStoreSnapshot& latest) {
        std::vector<BillingRecordPtr<BillingProduct>> products(latest.products->begin(), latest.products->end());
        products.push_back(product(id, name));
        BillingStoreSnapshot::Changes changes;
        changes.products = makeRecordList(std::move(products));
        return latest.copyWith(changes);
    };
}

std::vector<std::string> productNames(const BillingStoreSnapshot& snapshot)
{
    std::vector<std::string> names;
    for (const auto& item : *snapshot.products)
        names.push_back(item->name);
    return names;
}

void execSql(const fs::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Dialogs are windows of their own; sheets stand directly on the window.
using pelmar_test::visibleTopLevel;

// The guide sheet on show, or null.
GuideInfoSheet* shownGuideSheet()
{
    return qobject_cast<GuideInfoSheet*>(visibleTopLevel("guideInfoSheet"));
}

// Runs `drive` on the top-level widget named `objectName` once it shows
// (dialogs run their own event loop, so this polls from timers). Gives up
// after `tries` polls ten milliseconds apart, by default only after a hang
// would, leaving `seen` false.
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive, bool* seen = nullptr,
               int tries = pelmar_test::kHangLimitMs / 10)
{
    QTimer::singleShot(10, [=] {
        if (QWidget* widget = visibleTopLevel(objectName)) {
            if (seen)
                *seen = true;
            drive(widget);
        } else if (tries > 0) {
            whenShown(objectName, drive, seen, tries - 1);
        }
    });
}

void click(QWidget* dialog, const char* buttonName)
{
    auto* button = dialog->findChild<QPushButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    button->click();
}

template <class W>
W* child(QWidget* parent, const char* name)
{
    return parent->findChild<W*>(QString::fromLatin1(name));
}

bool shown(QWidget* parent, const char* name)
{
    QWidget* widget = child<QWidget>(parent, name);
    return widget && widget->isVisible();
}

class BillingDashboardScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(databases());
        store_detail::resetForTesting();
        SqlDatabase::setDatabasesPath(databases().string());
        PreferenceStore::setInstancePath(dir_.file("prefs.json").string());
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        BillingBackupService::setDocumentsDirectory(dir_.file("documents"));
        fs::create_directories(dir_.file("temporary"));
        BillingBackupService::setTemporaryDirectory(dir_.file("temporary"));
        // The first-run pointer at the guide toggle would cover every test.
        EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideToggleIntroShown", true));
        detail::setActiveDateResolvedThisRun(false);
        AppearanceService::instance().setLightMode(false);
    }

    void TearDown() override
    {
        closeScreen();
    }

    // The screen closed, its work ended, and nothing of its store kept open.
    void closeScreen()
    {
        screen_.reset();
        QThreadPool::globalInstance()->waitForDone();
        longWorkPool()->waitForDone();
        store_detail::resetForTesting();
    }

    fs::path databases() const { return dir_.file("databases"); }
    fs::path databaseFile() const { return databases() / "pelmar_billing.db"; }

    // The databases folder emptied, for a table's next row.
    void emptyDatabases()
    {
        for (const auto& entry : fs::directory_iterator(databases()))
            fs::remove_all(entry.path());
    }

    void saveSeed(const BillingStoreSnapshot& snapshot = seedStore())
    {
        BillingStoreService::save(snapshot);
        // Closing the handle folds the journal into the file, so the file
        // alone holds the store.
        store_detail::resetForTesting();
    }

    // Opens the dashboard and waits until its store load has ended.
    BillingDashboardScreen& open(int width = 1280, int height = 800, std::function<void()> onClose = {})
    {
        screen_ = std::make_unique<BillingDashboardScreen>(std::move(onClose));
        screen_->resize(width, height);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() || screen_->isShowingRecovery(); }));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreIdle(); }));
        return *screen_;
    }

    // A closed dialog leaves the offscreen platform without an active window;
    // a desktop hands the activation back to the dashboard.
    void reactivate()
    {
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    }

    void waitFor(const QFuture<void>& future)
    {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return future.isFinished(); }));
    }

    static bool failed(QFuture<void> future)
    {
        try {
            future.waitForFinished();
        } catch (...) {
            return true;
        }
        return false;
    }

    // Runs `step` on the dashboard opened on the seed store in a child
    // process, where a store queue step that throws once ended the program
    // by leaving its event handler; then the queue must end idle and billing
    // mode close. The child exits 0 when every check passed, 2 when one
    // failed, 3 when an exception left the step.
    void inChildDashboard(const std::function<void(BillingDashboardScreen&)>& step)
    {
#ifdef _WIN32
        GTEST_SKIP() << "runs in a child process";
#else
        saveSeed();
        const pelmar_test::ChildEnd end = pelmar_test::runInChildProcess([this, &step] {
            try {
                BillingDashboardScreen& screen = open();
                step(screen);
                EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
                // Closing waits for nothing that never ends.
                closeScreen();
            } catch (const std::exception& error) {
                std::cerr << "An exception left the step: " << error.what() << '\n';
                ::_exit(3);
            }
            ::_exit(::testing::Test::HasFailure() ? 2 : 0);
        });
        EXPECT_TRUE(end.cleanExit()) << end.describe() << " (2: a check failed, 3: the failure left the step)";
#endif
    }

    TempDir dir_;
    std::unique_ptr<BillingDashboardScreen> screen_;
};

// --- Load ----------------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, OpensOnTheSavedStoreWithItsOpenBills)
{
    saveSeed();
    BillingDashboardScreen& screen = open();

    EXPECT_TRUE(screen.isStoreReady());
    EXPECT_FALSE(screen.isShowingRecovery());
    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_EQ(screen.store().nextBillNumber, 41);
    ASSERT_EQ(screen.drafts().count(3), 1u);
    EXPECT_EQ(screen.drafts().at(3).itemCount(), 2);
    EXPECT_EQ(screen.bottomIndex(), 0);
    EXPECT_EQ(screen.selectedSlot(), 1);
    EXPECT_TRUE(shown(&screen, "dashboardPage0"));
    EXPECT_FALSE(shown(&screen, "dashboardRecoveryView"));
    // With an open bill the business date stays on the stored day (today here).
    EXPECT_TRUE(PreferenceStore::instance()->getString("billingActiveDate").has_value());
}

TEST_F(BillingDashboardScreenTest, FirstStartOnAnEmptyDatabaseShowsNoRecords)
{
    BillingDashboardScreen& screen = open();
    EXPECT_TRUE(screen.isStoreReady());
    EXPECT_TRUE(screen.store().products->empty());
    EXPECT_TRUE(screen.drafts().empty());
}

struct CorruptStoreCase
{
    const char* name;
    // Spoils the saved store's file.
    std::function<void(const fs::path& database)> spoil;
    // Makes it good again.
    std::function<void(const fs::path& database, const fs::path& goodCopy)> repair;
};

class CorruptStoreTest : public BillingDashboardScreenTest, public ::testing::WithParamInterface<CorruptStoreCase>
{
};

TEST_P(CorruptStoreTest, ShowsRecoveryWithTheDatabasePathAndRetryLoadsOnceGood)
{
    saveSeed();
    const fs::path goodCopy = dir_.file("good.db");
    fs::copy_file(databaseFile(), goodCopy);
    GetParam().spoil(databaseFile());

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());
    EXPECT_FALSE(screen.isStoreReady());
    EXPECT_TRUE(shown(&screen, "dashboardRecoveryView"));
    EXPECT_FALSE(shown(&screen, "dashboardShell"));
    EXPECT_EQ(child<QLabel>(&screen, "recoveryMessage")->text(),
              "Billing database could not be read safely. Restore from the latest backup before continuing.");
    EXPECT_TRUE(shown(&screen, "recoveryDatabaseLabel"));
    EXPECT_EQ(child<QLabel>(&screen, "recoveryDatabasePath")->text().toStdString(), databaseFile().string());
    // No daily backup was ever made.
    EXPECT_FALSE(shown(&screen, "recoveryBackupLabel"));

    // Still broken: the recovery screen stays.
    child<QPushButton>(&screen, "retryLoadButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
    EXPECT_TRUE(screen.isShowingRecovery());

    GetParam().repair(databaseFile(), goodCopy);
    child<QPushButton>(&screen, "retryLoadButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_FALSE(shown(&screen, "dashboardRecoveryView"));
    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_EQ(screen.drafts().count(3), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptStoreTest,
    ::testing::Values(
        CorruptStoreCase{"garbage_file_with_business_words",
                         [](const fs::path& database) {
                             pelmar_test::writeFile(database, "bills: Masala Tea x2 Rs 40.00; party Ravi Traders; "
                                                              "next bill 41 -- this is not a database");
                         },
                         [](const fs::path& database, const fs::path& goodCopy) {
                             fs::copy_file(goodCopy, database, fs::copy_options::overwrite_existing);
                         }},
        CorruptStoreCase{"malformed_payload_row",
                         [](const fs::path& database) {
                             execSql(database, "UPDATE billing_products SET payload = '{\"name\": \"Masala' "
                                               "WHERE id = 'p1'");
                         },
                         [](const fs::path& database, const fs::path& goodCopy) {
                             execSql(database, "ATTACH DATABASE '" + goodCopy.string()
                                                   + "' AS good; UPDATE billing_products SET payload = (SELECT "
                                                     "payload FROM good.billing_products WHERE id = 'p1') WHERE id "
                                                     "= 'p1'; DETACH DATABASE good;");
                         }}),
    [](const ::testing::TestParamInfo<CorruptStoreCase>& info) { return std::string(info.param.name); });

TEST_F(BillingDashboardScreenTest, NothingIsSavedWhileTheRecoveryScreenShows)
{
    saveSeed();
    execSql(databaseFile(), "UPDATE billing_bills SET payload = 'x'; UPDATE billing_products SET payload = '{' "
                            "WHERE id = 'p2'");
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());
    store_detail::resetForTesting();
    const std::string before = pelmar_test::readFile(databaseFile());

    const QFuture<void> save = screen.saveBillingStore(addProduct("p9", "Coffee"));
    EXPECT_TRUE(failed(save));
    EXPECT_EQ(currentSnackBarText(&screen), "Billing data needs recovery. Nothing was saved.");
    screen.drafts().emplace(5, billing_home::BillDraft(5));
    screen.drafts().at(5).addItem(billing_home::BillItem({.productId = "p2", .productName = "Samosa", .rate = 15}),
                                  "manual");
    EXPECT_TRUE(failed(screen.persistDrafts()));

    QTest::qWait(50);
    EXPECT_TRUE(screen.isStoreIdle());
    EXPECT_EQ(pelmar_test::readFile(databaseFile()), before);
    // The shortcuts are off as well.
    QTest::keyClick(&screen, Qt::Key_2, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_EQ(screen.bottomIndex(), 0);
}

TEST_F(BillingDashboardScreenTest, NothingIsSavedBeforeTheFirstLoadHasEnded)
{
    saveSeed();
    screen_ = std::make_unique<BillingDashboardScreen>();
    // The load runs off the UI thread; nothing has been applied yet.
    ASSERT_FALSE(screen_->isStoreReady());
    const QFuture<void> save = screen_->saveBillingStore(addProduct("p9", "Coffee"));
    EXPECT_TRUE(failed(save));
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Billing data is still loading. Try again in a moment.");
    EXPECT_TRUE(failed(screen_->persistDrafts()));

    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() && screen_->isStoreIdle(); }));
    EXPECT_EQ(productNames(screen_->store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_EQ(productNames(BillingStoreService::load()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_EQ(BillingStoreService::load().drafts->size(), 1u);
}

// --- Save ----------------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, TwoQuickChangesBothSurvive)
{
    saveSeed();
    BillingDashboardScreen& screen = open();
    int replaced = 0;
    QObject::connect(&screen, &BillingDashboardScreen::stateChanged, [&] { ++replaced; });

    // Both are asked for before either has been saved.
    const QFuture<void> first = screen.saveBillingStore(addProduct("p3", "Coffee"));
    const QFuture<void> second = screen.saveBillingStore(addProduct("p4", "Vada Pav"));
    waitFor(first);
    waitFor(second);
    EXPECT_FALSE(failed(first));
    EXPECT_FALSE(failed(second));

    const std::vector<std::string> expected{"Masala Tea", "Samosa", "Coffee", "Vada Pav"};
    EXPECT_EQ(productNames(screen.store()), expected);
    EXPECT_EQ(productNames(BillingStoreService::load()), expected);
    EXPECT_GE(replaced, 2);
}

TEST_F(BillingDashboardScreenTest, DraftsSaveAndWholeSaveKeepEachOther)
{
    saveSeed();
    BillingDashboardScreen& screen = open();
    screen.drafts().emplace(7, billing_home::BillDraft(7));
    screen.drafts().at(7).addItem(billing_home::BillItem({.productId = "p2", .productName = "Samosa", .rate = 15}),
                                  "manual");
    const QFuture<void> drafts = screen.persistDrafts();
    const QFuture<void> whole = screen.saveBillingStore(addProduct("p3", "Coffee"));
    waitFor(drafts);
    waitFor(whole);

    const BillingStoreSnapshot stored = BillingStoreService::load();
    EXPECT_EQ(stored.products->size(), 3u);
    ASSERT_EQ(stored.drafts->size(), 2u);
    EXPECT_EQ(screen.store().drafts->size(), 2u);
}

namespace {
std::mutex loggedMutex;
QStringList logged;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtWarningMsg)
        return;
    std::lock_guard lock(loggedMutex);
    logged.push_back(message);
}
} // namespace

TEST_F(BillingDashboardScreenTest, FailedAutoBackupIsLoggedAndTheSaveStands)
{
    // The documents "folder" is a file, so no backups folder can be made.
    pelmar_test::writeFile(dir_.file("not-a-folder"), "x");
    BillingBackupService::setDocumentsDirectory(dir_.file("not-a-folder"));
    BillingDashboardScreen& screen = open();
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    {
        std::lock_guard lock(loggedMutex);
        logged.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    const QFuture<void> saved = screen.saveBillingStore(addProduct("p9", "Lassi"));
    waitFor(saved);
    QThreadPool::globalInstance()->waitForDone();
    longWorkPool()->waitForDone();
    qInstallMessageHandler(previous);

    EXPECT_FALSE(failed(saved));
    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Lassi"}));
    std::lock_guard lock(loggedMutex);
    EXPECT_EQ(logged.filter("Daily auto backup failed").size(), 1) << logged.join('\n').toStdString();
    EXPECT_FALSE(PreferenceStore::instance()->getString("billingAutoBackupLastDate").has_value());
}

// A read of the store (a load, or a restore with the preview its reader
// holds) lets go of the store it replaces and of its reader by the time it
// ends, not whenever the worker frees its task: the memory of a store
// replaced whole can then be handed back.
TEST_F(BillingDashboardScreenTest, AStoreReadLetsGoOfTheStoreItReplacesAndOfItsReaderByItsEnd)
{
    DashboardStoreQueue queue;
    // Once closing, each job runs at once on this thread, in a fixed order.
    queue.finishAllBeforeClosing();
    std::weak_ptr<const BillingProduct> oldRecord;
    {
        const BillingStoreSnapshot old = seedStore();
        oldRecord = old.products->front();
        queue.read(
            [old](const BillingStoreSnapshot&) {
                DashboardLoadedStore loaded;
                loaded.snapshot = old;
                return loaded;
            },
            {}, {});
    }
    ASSERT_FALSE(oldRecord.expired());

    auto preview = std::make_shared<const BillingStoreSnapshot>(seedStore());
    const std::weak_ptr<const BillingStoreSnapshot> previewHeld = preview;
    bool read = false;
    bool oldStoreHeld = true;
    bool previewStillHeld = true;
    queue.read(
        [preview = std::move(preview)](const BillingStoreSnapshot&) {
            DashboardLoadedStore loaded;
            loaded.snapshot = BillingStoreSnapshot::empty();
            return loaded;
        },
        [&](const DashboardLoadedStore&) {
            read = true;
            oldStoreHeld = !oldRecord.expired();
            previewStillHeld = !previewHeld.expired();
        },
        {});
    EXPECT_TRUE(read);
    EXPECT_FALSE(oldStoreHeld);
    EXPECT_FALSE(previewStillHeld);
}

TEST_F(BillingDashboardScreenTest, FailedSaveKeepsThePreviousSnapshotAndTellsTheUser)
{
    saveSeed();
    BillingDashboardScreen& screen = open();
    const BillingStoreSnapshot before = screen.store();
    execSql(databaseFile(), "CREATE TRIGGER refuse_products BEFORE INSERT ON billing_products "
                            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");

    const QFuture<void> save = screen.saveBillingStore(addProduct("p3", "Coffee"));
    waitFor(save);
    EXPECT_TRUE(failed(save));
    EXPECT_EQ(screen.store().products, before.products);
    EXPECT_EQ(currentSnackBarText(&screen), "Billing data could not be saved. The last saved data is kept.");

    // The next change builds on the snapshot that is really saved.
    execSql(databaseFile(), "DROP TRIGGER refuse_products");
    const QFuture<void> retry = screen.saveBillingStore(addProduct("p4", "Tea"));
    waitFor(retry);
    EXPECT_FALSE(failed(retry));
    EXPECT_EQ(productNames(BillingStoreService::load()), (std::vector<std::string>{"Masala Tea", "Samosa", "Tea"}));
}

// The redraw after a save throws: the save is stored and in memory, so it is
// said saved (never "not saved", which would have the bill entered twice),
// with the screen's failure; the save asked for behind it is written, the
// queue ends idle and billing mode closes.
TEST_F(BillingDashboardScreenTest, ARedrawThatThrowsAfterASaveNeverStopsTheQueue)
{
    inChildDashboard([this](BillingDashboardScreen& screen) {
        bool throwOnce = true;
        QObject::connect(&screen, &BillingDashboardScreen::stateChanged, [&throwOnce] {
            if (std::exchange(throwOnce, false))
                throw std::runtime_error("the page could not be laid out");
        });
        const QFuture<void> first = screen.saveBillingStore(addProduct("p3", "Coffee"));
        const QFuture<void> second = screen.saveBillingStore(addProduct("p4", "Vada Pav"));
        waitFor(first);
        waitFor(second);
        EXPECT_FALSE(throwOnce) << "the redraw threw";
        EXPECT_FALSE(failed(first));
        EXPECT_FALSE(failed(second));
        EXPECT_EQ(currentSnackBarText(&screen),
                  "Billing data saved, but the screen could not be brought up to date: the page could not be laid "
                  "out");
        const std::vector<std::string> expected{"Masala Tea", "Samosa", "Coffee", "Vada Pav"};
        EXPECT_EQ(productNames(screen.store()), expected);
        EXPECT_EQ(productNames(BillingStoreService::load()), expected);
    });
}

// Telling a failed save throws once (its message could not be shown): the
// step is a failed one all the same, said not saved, its future ends failed,
// and the next save is written.
TEST_F(BillingDashboardScreenTest, AFailedSaveWhoseTellingThrowsIsStillSaidNotSaved)
{
    inChildDashboard([this](BillingDashboardScreen& screen) {
        auto* queue = screen.findChild<DashboardStoreQueue*>();
        ASSERT_NE(queue, nullptr);
        bool throwOnce = true;
        QObject::connect(queue, &DashboardStoreQueue::saveFailed, &screen, [&throwOnce] {
            if (std::exchange(throwOnce, false))
                throw std::runtime_error("no room for the message");
        });
        execSql(databaseFile(), "CREATE TRIGGER refuse_products BEFORE INSERT ON billing_products "
                                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        const QFuture<void> refused = screen.saveBillingStore(addProduct("p3", "Coffee"));
        waitFor(refused);
        EXPECT_FALSE(throwOnce);
        EXPECT_TRUE(failed(refused));
        EXPECT_EQ(currentSnackBarText(&screen), "Billing data could not be saved. The last saved data is kept.");
        EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));

        execSql(databaseFile(), "DROP TRIGGER refuse_products");
        const QFuture<void> next = screen.saveBillingStore(addProduct("p4", "Tea"));
        waitFor(next);
        EXPECT_FALSE(failed(next));
        EXPECT_EQ(productNames(BillingStoreService::load()), (std::vector<std::string>{"Masala Tea", "Samosa", "Tea"}));
    });
}

// --- Layout --------------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, LayoutSwitchesAt980Pixels)
{
    BillingDashboardScreen& screen = open(979, 700);
    struct Step
    {
        int width;
        bool desktop;
    };
    for (const Step step : {Step{979, false}, Step{980, true}, Step{979, false}, Step{1280, true}, Step{800, false}}) {
        screen.resize(step.width, 700);
        QCoreApplication::processEvents();
        SCOPED_TRACE(step.width);
        EXPECT_EQ(screen.isDesktopLayout(), step.desktop);
        EXPECT_EQ(shown(&screen, "desktopTopBar"), step.desktop);
        EXPECT_EQ(shown(&screen, "desktopVersionBadge"), step.desktop);
        EXPECT_EQ(shown(&screen, "bottomNavigation"), !step.desktop);
        EXPECT_EQ(shown(&screen, "compactAppBarTitle"), !step.desktop);
        EXPECT_EQ(shown(&screen, "printerSettingsButton"), !step.desktop);
        EXPECT_EQ(shown(&screen, "slotSettingsButton"), !step.desktop);
        EXPECT_TRUE(shown(&screen, "guideToggleButton"));
        EXPECT_TRUE(shown(&screen, "alertsButton"));
        EXPECT_TRUE(shown(&screen, "adminButton"));
    }
}

TEST_F(BillingDashboardScreenTest, SlotSettingsAreOfferedOnlyOnTheBillingHome)
{
    BillingDashboardScreen& screen = open(800, 600);
    EXPECT_TRUE(shown(&screen, "slotSettingsButton"));
    screen.selectBottomIndex(1);
    EXPECT_FALSE(shown(&screen, "slotSettingsButton"));
    EXPECT_EQ(child<QToolButton>(&screen, "bottomNavButton1")->isChecked(), true);
    EXPECT_EQ(child<QToolButton>(&screen, "bottomNavButton0")->isChecked(), false);
    ASSERT_TRUE(shown(&screen, "dashboardPage1"));
    auto* empty = child<QWidget>(&screen, "dashboardPage1")->findChild<InlineEmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No saved bills yet");
}

// --- Shortcuts -----------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, EveryPageShortcutOpensItsPage)
{
    BillingDashboardScreen& screen = open();
    int pageShortcuts = 0;
    for (const DashboardShortcut& shortcut : dashboardShortcutTable()) {
        if (shortcut.intent != DashboardShortcutIntent::selectBillingSection)
            continue;
        ++pageShortcuts;
        SCOPED_TRACE(shortcut.keys.toString().toStdString());
        screen.selectBottomIndex((shortcut.page + 1) % BillingDashboardScreen::kPageCount);
        const QKeyCombination keys = shortcut.keys[0];
        QTest::keyClick(&screen, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.bottomIndex() == shortcut.page; }));
        EXPECT_EQ(child<QToolButton>(&screen, "pageMenuButton")->findChild<QLabel*>("pageMenuLabel")->text(),
                  QString::fromUtf8(dashboardPage(shortcut.page).desktopLabel.data()));
    }
    EXPECT_EQ(pageShortcuts, 16);
    EXPECT_EQ(dashboardShortcutTable().size(), 20u);
}

TEST_F(BillingDashboardScreenTest, PageNamesShowAsWrittenInTheMenuAndItsButton)
{
    BillingDashboardScreen& screen = open();
    auto* menu = child<QMenu>(&screen, "pageMenu");
    ASSERT_NE(menu, nullptr);
    for (int index = 0; index < BillingDashboardScreen::kPageCount; ++index) {
        const QString name = QString::fromUtf8(dashboardPage(index).desktopLabel.data());
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions())
            if (candidate->objectName() == QStringLiteral("pageMenuAction%1").arg(index))
                action = candidate;
        ASSERT_NE(action, nullptr) << index;
        EXPECT_EQ(pelmar_test::shownText(action->text()), name) << "menu entry " << index;
    }
    EXPECT_EQ(pelmar_test::shownText(menu->actions().at(1)->text()), "Bills & Returns");
    for (const int page : {1, 2, 4, 7}) {
        screen.selectBottomIndex(page);
        const QString name = QString::fromUtf8(dashboardPage(page).desktopLabel.data());
        EXPECT_EQ(child<QToolButton>(&screen, "pageMenuButton")->findChild<QLabel*>("pageMenuLabel")->text(), name);
    }
}

TEST_F(BillingDashboardScreenTest, OnlyTheExactModifiersAndMainRowDigitsMatch)
{
    BillingDashboardScreen& screen = open();
    QTest::keyClick(&screen, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(&screen, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&screen, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&screen, Qt::Key_3);
    QTest::qWait(50);
    EXPECT_EQ(screen.bottomIndex(), 0);
}

TEST_F(BillingDashboardScreenTest, ToolShortcutsOpenTheirTools)
{
    BillingDashboardScreen& screen = open();

    bool backupSheet = false;
    whenShown("backupRestoreSheet", [](QWidget* sheet) { static_cast<QDialog*>(sheet)->reject(); }, &backupSheet);
    QTest::keyClick(&screen, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return backupSheet && !visibleTopLevel("backupRestoreSheet"); }));
    reactivate();

    QTest::keyClick(&screen, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return visibleTopLevel("printerSettingsSheet") != nullptr; }));
    visibleTopLevel("printerSettingsSheet")->findChild<QAbstractButton*>("printerSettingsCloseButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return !visibleTopLevel("printerSettingsSheet"); }));
    reactivate();

    bool datePicker = false;
    whenShown("billingDatePickerDialog", [](QWidget* dialog) { click(dialog, "billingDatePickerCancelButton"); },
              &datePicker);
    QTest::keyClick(&screen, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return datePicker && !visibleTopLevel("billingDatePickerDialog"); }));
    reactivate();

    bool slotSettings = false;
    whenShown("slotSettingsDialog", [](QWidget* dialog) { click(dialog, "slotSettingsCancelButton"); },
              &slotSettings);
    QTest::keyClick(&screen, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return slotSettings; }));
}

TEST_F(BillingDashboardScreenTest, SlotSettingsShortcutDoesNothingAwayFromTheBillingHome)
{
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(1);
    QTest::keyClick(&screen, Qt::Key_Comma, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(visibleTopLevel("slotSettingsDialog"), nullptr);
}

TEST_F(BillingDashboardScreenTest, GuideModeShowsThePageGuideAndStillOpensThePage)
{
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideMode", true));
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.guideMode());
    QTest::keyClick(&screen, Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.bottomIndex() == 2; }));
    GuideInfoSheet* sheet = nullptr;
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return (sheet = shownGuideSheet()) != nullptr; }));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->info().title, "Parties");
    sheet->reject();
}

struct AdminPinCase
{
    const char* name;
    // The entries typed in turn; the last one ends the prompt.
    std::vector<QString> entries;
    bool cancelAtEnd;
    int expectedPage;
};

class AdminPinShortcutTest : public BillingDashboardScreenTest, public ::testing::WithParamInterface<AdminPinCase>
{
};

TEST_P(AdminPinShortcutTest, ReportsShortcutAsksForTheAdminPin)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    EXPECT_TRUE(preferences->setBool("billingAdminEnabled", true));
    EXPECT_TRUE(preferences->setString("billingAdminPin", *pin_digest::makePinDigest("4321")));
    BillingDashboardScreen& screen = open();
    ASSERT_FALSE(screen.staffAccess().permissionAllowed("viewReports"));

    const AdminPinCase& testCase = GetParam();
    std::vector<QString> wrongShown;
    bool ended = false;
    whenShown("adminPinDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("adminPinActionLine")->text(), "Required to open reports.");
        auto* field = dialog->findChild<QLineEdit*>("adminPinField");
        for (const QString& entry : testCase.entries) {
            field->clear();
            QTest::keyClicks(field, entry);
            click(dialog, "adminPinUnlockButton");
            if (dialog->isVisible())
                wrongShown.push_back(dialog->findChild<QLabel*>("adminPinError")->text());
        }
        if (testCase.cancelAtEnd && dialog->isVisible())
            click(dialog, "adminPinCancelButton");
        ended = true;
    });
    QTest::keyClick(&screen, Qt::Key_8, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return visibleTopLevel("adminPinDialog") == nullptr; }));
    pelmar_test::settle();
    EXPECT_EQ(screen.bottomIndex(), testCase.expectedPage);
    for (const QString& error : wrongShown)
        EXPECT_EQ(error, "Wrong PIN");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdminPinShortcutTest,
    ::testing::Values(AdminPinCase{"wrong_then_right_opens_reports", {"0000", "4321"}, false, 7},
                      AdminPinCase{"wrong_then_cancel_keeps_page", {"1111"}, true, 0},
                      AdminPinCase{"right_at_once_opens_reports", {"4321"}, false, 7}),
    [](const ::testing::TestParamInfo<AdminPinCase>& info) { return std::string(info.param.name); });

TEST_F(BillingDashboardScreenTest, BackupSheetAndItsRestoreEachAskTheAdminPin)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    EXPECT_TRUE(preferences->setBool("billingAdminEnabled", true));
    EXPECT_TRUE(preferences->setString("billingAdminPin", *pin_digest::makePinDigest("4321")));
    BillingDashboardScreen& screen = open();
    ASSERT_FALSE(screen.staffAccess().permissionAllowed("backupRestore"));

    // Answers every PIN prompt with the right PIN, presses Restore on the
    // sheet and closes the file dialog, counting the prompts, until the file
    // dialog has been seen.
    int pinPrompts = 0;
    bool fileDialogSeen = false;
    std::function<void(int)> watch = [&](int tries) {
        QTimer::singleShot(10, [&, tries] {
            if (QWidget* prompt = visibleTopLevel("adminPinDialog")) {
                ++pinPrompts;
                QTest::keyClicks(prompt->findChild<QLineEdit*>("adminPinField"), "4321");
                click(prompt, "adminPinUnlockButton");
            }
            if (QWidget* sheet = visibleTopLevel("backupRestoreSheet"))
                click(sheet, "restoreBackupButton");
            if (QWidget* files = visibleTopLevel("restoreFileDialog")) {
                fileDialogSeen = true;
                static_cast<QDialog*>(files)->reject();
                return;
            }
            if (tries > 0)
                watch(tries - 1);
        });
    };
    watch(pelmar_test::kHangLimitMs / 10);
    QTest::keyClick(&screen, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return fileDialogSeen; }));
    EXPECT_EQ(pinPrompts, 2);
}

// --- Back guard ----------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, BackGuardAsksBeforeClosingBillingMode)
{
    int closed = 0;
    BillingDashboardScreen& screen = open(1280, 800, [&] { ++closed; });

    whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCancelButton"); });
    screen.handleBackNavigation();
    EXPECT_EQ(closed, 0);

    whenShown("closeBillingModeDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("closeBillingModeMessage")->text(),
                  "Any active bills and GTC drafts will stay saved. Close billing mode now?");
        click(dialog, "closeBillingModeCloseButton");
    });
    screen.handleBackNavigation();
    EXPECT_EQ(closed, 1);
}

// A cashier leaves billing mode on purpose: the question opens on Cancel,
// so an Enter that slipped, or the Escape of an empty product field and an
// Enter after it, keeps billing mode open.
TEST_F(BillingDashboardScreenTest, CloseBillingModeOpensOnCancelSoAnEnterStaysInBillingMode)
{
    int closed = 0;
    BillingDashboardScreen& screen = open(1280, 800, [&] { ++closed; });
    auto* product = screen.findChild<QLineEdit*>("productField");
    ASSERT_NE(product, nullptr);
    product->setFocus();
    ASSERT_TRUE(product->text().isEmpty());
    int asked = 0;
    QString focused;
    whenShown("closeBillingModeDialog", [&](QWidget* dialog) {
        ++asked;
        QWidget* start = dialog->focusWidget();
        focused = start ? start->objectName() : QStringLiteral("<nothing>");
        QTest::keyClick(start ? start : dialog, Qt::Key_Return);
    });
    QTest::keyClick(product, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(focused, "closeBillingModeCancelButton");
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(visibleTopLevel("closeBillingModeDialog"), nullptr);
}

TEST_F(BillingDashboardScreenTest, BackButtonOfEitherLayoutGoesThroughTheBackGuard)
{
    for (const int width : {800, 1280}) {
        int closed = 0;
        BillingDashboardScreen& screen = open(width, 800, [&] { ++closed; });
        auto* back = child<QToolButton>(&screen, "dashboardBackButton");
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isVisible()) << width;

        bool asked = false;
        whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCancelButton"); },
                  &asked);
        back->click();
        EXPECT_TRUE(asked) << width;
        EXPECT_EQ(closed, 0) << width;

        whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCloseButton"); });
        back->click();
        EXPECT_EQ(closed, 1) << width;
        screen_.reset();
    }
}

TEST_F(BillingDashboardScreenTest, EscapeActsAsBackWhereNoDialogIsOpen)
{
    int closed = 0;
    BillingDashboardScreen& screen = open(1280, 800, [&] { ++closed; });
    // From a control inside the page that has no use for the key.
    auto* inside = child<QToolButton>(&screen, "guideToggleButton");
    inside->setFocus();

    // Escape in the question itself only closes the question.
    int asked = 0;
    whenShown("closeBillingModeDialog", [&](QWidget* dialog) {
        ++asked;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(visibleTopLevel("closeBillingModeDialog"), nullptr);

    whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCloseButton"); });
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}

TEST_F(BillingDashboardScreenTest, EscapeClosesTheBackupAndPrinterSheets)
{
    int closed = 0;
    BillingDashboardScreen& screen = open(1280, 800, [&] { ++closed; });
    reactivate();
    const struct
    {
        void (BillingDashboardScreen::*open)();
        const char* sheet;
    } sheets[] = {{&BillingDashboardScreen::openBackupRestoreSheet, "backupRestoreSheet"},
                  {&BillingDashboardScreen::openPrinterSettingsSheet, "printerSettingsSheet"}};
    for (const auto& row : sheets) {
        bool escaped = false;
        whenShown(row.sheet, [&](QWidget* sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet, pelmar_test::kHangLimitMs))
                << row.sheet << " takes the keyboard as it opens";
            QWidget* focus = QApplication::focusWidget();
            const bool inside = focus && (focus == sheet || sheet->isAncestorOf(focus));
            QTest::keyClick(inside ? focus : sheet, Qt::Key_Escape);
            escaped = true;
        });
        (screen.*row.open)();
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return escaped; })) << row.sheet;
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return visibleTopLevel(row.sheet) == nullptr; })) << row.sheet;
        EXPECT_EQ(visibleTopLevel("closeBillingModeDialog"), nullptr) << "Escape went no further than the sheet";
    }
    EXPECT_EQ(closed, 0);
}

TEST_F(BillingDashboardScreenTest, RecoveryScreenHasAWayBack)
{
    saveSeed();
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{'");
    for (const bool byEscape : {false, true}) {
        int closed = 0;
        BillingDashboardScreen& screen = open(1280, 800, [&] { ++closed; });
        ASSERT_TRUE(screen.isShowingRecovery());
        auto* back = child<QToolButton>(&screen, "recoveryBackButton");
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isVisible());
        // Nothing here can be lost, so there is no question; one would be
        // answered with Cancel, and counted, within the wait below.
        auto asked = std::make_shared<bool>(false);
        whenShown("closeBillingModeDialog", [asked](QWidget* dialog) {
            *asked = true;
            click(dialog, "closeBillingModeCancelButton");
        }, nullptr, 20);
        if (byEscape)
            QTest::keyClick(child<QPushButton>(&screen, "retryLoadButton"), Qt::Key_Escape);
        else
            back->click();
        EXPECT_EQ(closed, 1) << byEscape;
        QTest::qWait(300);
        EXPECT_FALSE(*asked) << byEscape;
        screen_.reset();
    }
}

TEST_F(BillingDashboardScreenTest, BackInsideTheNavigatorAsksThenReturnsToTheModeChooser)
{
    AppNavigator navigator;
    navigator.resize(1280, 800);
    auto* chooser = new QWidget;
    navigator.push(chooser);
    QPointer<BillingDashboardScreen> screen = new BillingDashboardScreen;
    navigator.push(screen);
    navigator.show();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen->isStoreReady() && screen->isStoreIdle(); }));

    whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCancelButton"); });
    EXPECT_FALSE(navigator.maybePop());
    EXPECT_EQ(navigator.currentPage(), screen.data());

    whenShown("closeBillingModeDialog", [](QWidget* dialog) { click(dialog, "closeBillingModeCloseButton"); });
    navigator.maybePop();
    EXPECT_EQ(navigator.currentPage(), chooser);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isNull(); }));
}

TEST_F(BillingDashboardScreenTest, GuideModeAppBarActionsExplainInsteadOfActing)
{
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideMode", true));
    BillingDashboardScreen& screen = open(800, 600);
    child<QToolButton>(&screen, "backupButton")->click();
    GuideInfoSheet* sheet = nullptr;
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return (sheet = shownGuideSheet()) != nullptr; }));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->info().title, "Backup And Restore");
    EXPECT_EQ(visibleTopLevel("restoreFileDialog"), nullptr);
    sheet->reject();

    // The toggle itself is never held back by guide mode.
    child<QToolButton>(&screen, "guideToggleButton")->click();
    EXPECT_FALSE(screen.guideMode());
    EXPECT_EQ(PreferenceStore::instance()->getBool("billingGuideMode"), false);
    EXPECT_EQ(currentSnackBarText(&screen), "Guide Mode OFF. Buttons will work normally.");
}

TEST_F(BillingDashboardScreenTest, AppearanceSwitchRedrawsAtOnce)
{
    BillingDashboardScreen& screen = open();
    auto* shell = child<QWidget>(&screen, "dashboardShell");
    EXPECT_TRUE(shell->styleSheet().contains("#070B10", Qt::CaseInsensitive));
    AppearanceService::instance().setLightMode(true);
    EXPECT_TRUE(shell->styleSheet().contains("#F4F7F8", Qt::CaseInsensitive));
    // The tools menu offers the way back.
    screen.resize(1280, 800);
    bool dark = false;
    for (QAction* action : child<QMenu>(&screen, "toolsMenu")->actions())
        dark |= action->text() == "Switch to dark mode";
    EXPECT_TRUE(dark);
}

// --- Restore -------------------------------------------------------------------

TEST_F(BillingDashboardScreenTest, RecoveryButtonsHaveTheNormalButtonHeight)
{
    // The application's own theme, as the running program has it.
    app_main::applyPelmarTheme(false);
    QPushButton normal(QStringLiteral("Retry load"));
    normal.ensurePolished();
    const int normalHeight = normal.sizeHint().height();

    saveSeed();
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{'");
    BillingDashboardScreen& screen = open(1280, 800);
    ASSERT_TRUE(screen.isShowingRecovery());
    QApplication::processEvents();
    for (const char* name : {"retryLoadButton", "openRestoreToolsButton"}) {
        auto* button = child<QPushButton>(&screen, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_GE(button->height(), normalHeight) << name;
    }
    qApp->setStyleSheet(QString());
}

// Restores `backup` through the recovery screen's "Open restore tools": the
// sheet's Restore, the file dialog and the preview's "Restore Data". Ends
// when the restore has shown its outcome.
void restoreFromRecoveryScreen(BillingDashboardScreen& screen, const fs::path& backup)
{
    ASSERT_TRUE(screen.isShowingRecovery());
    bool previewSeen = false;
    whenShown("backupRestoreSheet", [](QWidget* sheet) { click(sheet, "restoreBackupButton"); });
    whenShown("restoreFileDialog", [&](QWidget* widget) {
        // Typed into the name field: the dialog's file list fills in later.
        auto* name = widget->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(backup.string()));
        static_cast<QDialog*>(widget)->accept();
        whenShown("backupRestorePreviewDialog", [&](QWidget* preview) {
            EXPECT_EQ(preview->findChild<QLabel*>("restorePreviewFileName")->text().toStdString(),
                      backup.filename().string());
            click(preview, "restorePreviewRestoreButton");
        }, &previewSeen);
    });
    child<QPushButton>(&screen, "openRestoreToolsButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return !currentSnackBarText(&screen).isEmpty(); }));
    EXPECT_TRUE(previewSeen);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
    // The recovery screen stays until the store is loaded again.
    EXPECT_TRUE(screen.isShowingRecovery());
}

// The recovery screen's retry, after a restore of the backup of seedStore(),
// opens on that store.
void retryOpensTheRestoredStore(BillingDashboardScreen& screen)
{
    child<QPushButton>(&screen, "retryLoadButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
}

// What the recovery screen's restore of `backup` says once it has kept the
// database that could not be read at `copy`; `more` follows it.
std::string restoredSaying(const fs::path& backup, const fs::path& copy, const std::string& more = "")
{
    return "Restored " + backup.filename().string() + ". The database that could not be read was kept at " +
           copy.string() + "." + more;
}

// The database files kept aside beside the store's own.
std::vector<fs::path> keptDatabases(const fs::path& folder)
{
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("pelmar_billing_before_restore_")
            && entry.path().extension() == ".db")
            kept.push_back(entry.path());
    return kept;
}

TEST_F(BillingDashboardScreenTest, RestoreOverAnUnreadableStoreKeepsTheOldFileAside)
{
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    saveSeed(BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({product("x", "Old"), product("y", "Kept")})}));
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'x'");
    const std::string unreadableBytes = pelmar_test::readFile(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());

    restoreFromRecoveryScreen(screen, backup);
    const QString restored = QStringLiteral("Restored %1.").arg(backup.filename().c_str());
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith(restored));
    bool safetyBackup = false;
    for (const auto& entry : fs::directory_iterator(dir_.file("documents") / "pelmar_billing_backups"))
        safetyBackup |= entry.path().filename().string().starts_with("pelmar_restore_safety_");
    EXPECT_TRUE(safetyBackup);

    const std::vector<fs::path> copies = keptDatabases(databases());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(pelmar_test::readFile(copies.front()), unreadableBytes);
    EXPECT_EQ(currentSnackBarText(&screen),
              restored + QStringLiteral(" The database that could not be read was kept at ")
                  + QString::fromStdString(copies.front().string()) + QStringLiteral("."));
    // The copy still holds the rows no backup has.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copies.front().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM billing_products WHERE id IN ('x', 'y')", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
    sqlite3_finalize(statement);
    sqlite3_close(db);

    retryOpensTheRestoredStore(screen);
    EXPECT_EQ(screen.drafts().count(3), 1u);
}

class UnopenableStoreTest : public BillingDashboardScreenTest,
                            public ::testing::WithParamInterface<pelmar_test::UnopenableDatabaseCase>
{
};

TEST_P(UnopenableStoreTest, RestoreWritesTheBackupIntoANewFileAndKeepsTheOldOneAside)
{
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    saveSeed(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>({product("x", "Old")})}));
    GetParam().spoil(databaseFile());
    const std::string unreadableBytes = pelmar_test::readFile(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());

    restoreFromRecoveryScreen(screen, backup);
    const std::vector<fs::path> kept = keptDatabases(databases());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(pelmar_test::readFile(kept.front()), unreadableBytes);
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(), restoredSaying(backup, kept.front()));

    child<QPushButton>(&screen, "retryLoadButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_FALSE(shown(&screen, "dashboardRecoveryView"));
    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_EQ(screen.store().nextBillNumber, 41);
    EXPECT_EQ(screen.drafts().count(3), 1u);
    // The new file is the store's from now on: a change is saved into it.
    waitFor(screen.saveBillingStore(addProduct("p9", "Coffee")));
    store_detail::resetForTesting();
    EXPECT_EQ(productNames(BillingStoreService::load()),
              (std::vector<std::string>{"Masala Tea", "Samosa", "Coffee"}));
    EXPECT_EQ(pelmar_test::readFile(kept.front()), unreadableBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenableStoreTest, ::testing::ValuesIn(pelmar_test::unopenableDatabaseCases()),
                         [](const ::testing::TestParamInfo<pelmar_test::UnopenableDatabaseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BillingDashboardScreenTest, ARestoreThatCannotWriteTheNewFilePutsTheOldOneBack)
{
    // A backup with two products under one id: the new file's second insert
    // breaks its key.
    const BillingStoreSnapshot clashing = BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({product("p1", "Masala Tea"), product("p1", "Samosa")})});
    const fs::path backup = BillingBackupService::createManualBackup(clashing);
    pelmar_test::writeFile(databaseFile(), "bills: Masala Tea x2 Rs 40.00 -- this is not a database");
    const std::string unreadableBytes = pelmar_test::readFile(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());

    restoreFromRecoveryScreen(screen, backup);
    EXPECT_EQ(currentSnackBarText(&screen), "Failed to restore backup file.");
    EXPECT_EQ(pelmar_test::readFile(databaseFile()), unreadableBytes);
    EXPECT_TRUE(keptDatabases(databases()).empty());
    for (const char* journal : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(databaseFile().string() + journal)) << journal;
    // Nothing was loaded from it either.
    child<QPushButton>(&screen, "retryLoadButton")->click();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
    EXPECT_TRUE(screen.isShowingRecovery());
}

#ifndef _WIN32
// Runs the dashboard's restore of `preview` over a store that could not be
// read, in a child process that is killed at the restore's step `killAt` (its
// file steps and the batches its write executes, counted together). Exits 0
// when the restore returned; never returns into the test framework.
[[noreturn]] void restoreInChildKilledAt(const BillingBackupPreview& preview, int killAt)
{
    int steps = 0;
    const auto step = [&] {
        if (++steps == killAt)
            raise(SIGKILL);
    };
    store_detail::setRestoreStepObserverForTesting([&](std::string_view) { step(); });
    store_detail::setFlushObserverForTesting([&](std::string_view, std::size_t) { step(); });
    int code = 0;
    try {
        std::optional<std::string> kept;
        detail::restoreStoreForDashboard(BillingStoreSnapshot::empty(), preview, &kept);
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

// A restore from the recovery screen killed at each of its steps in turn: the
// next start opens on the recovery screen over the damaged file and its -wal
// file, together where they were, or on the whole backup with them kept aside
// together; never on an empty shop.
TEST_F(BillingDashboardScreenTest, ARestoreKilledAtAnyStepOpensOnTheRecoveryScreenOrTheWholeBackup)
{
    const fs::path backupFile = BillingBackupService::createManualBackup(seedStore());
    const BillingBackupPreview preview = BillingBackupService::previewFile(backupFile).get();
    saveSeed(BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({product("x", "Old"), product("y", "Kept")})}));
    // The last commits, one of them unreadable, are still in the -wal file.
    pelmar_test::commitIntoJournal(databaseFile(), "INSERT INTO billing_products VALUES ('z', 2, 'New', '', "
                                                   "'{\"id\": \"z\", \"name\": \"New\"}');"
                                                   "UPDATE billing_products SET payload = '{' WHERE id = 'x'");
    const pelmar_test::DatabaseFileSet damaged = pelmar_test::readDatabaseFileSet(databaseFile());
    ASSERT_TRUE(damaged.contains("-wal") && damaged.contains("-shm"));

    int recoveryStarts = 0;
    int backupStarts = 0;
    int finishedAtStart = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("kill at step " + std::to_string(killAt));
        emptyDatabases();
        pelmar_test::writeDatabaseFileSet(databaseFile(), damaged);
        // Nothing of this process's store may cross the fork.
        store_detail::resetForTesting();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            restoreInChildKilledAt(preview, killAt);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool finished = WIFEXITED(status);
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
        if (finished) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }

        // A swap noted but not seen through: the start finishes it, and the
        // shop hears of it there, since the restore's own message never came.
        const bool swapNoted = fs::exists(databases() / "pelmar_billing_restore_swap");
        BillingDashboardScreen& screen = open();
        const std::vector<fs::path> kept = keptDatabases(databases());
        if (screen.isShowingRecovery()) {
            ++recoveryStarts;
            EXPECT_FALSE(finished);
            EXPECT_EQ(pelmar_test::readFile(databaseFile()), damaged.at(""));
            EXPECT_EQ(pelmar_test::readFile(databaseFile().string() + "-wal"), damaged.at("-wal"));
            EXPECT_TRUE(kept.empty());
        } else {
            ++backupStarts;
            ASSERT_TRUE(screen.isStoreReady());
            EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
            EXPECT_EQ(screen.store().nextBillNumber, 41);
            EXPECT_EQ(screen.drafts().count(3), 1u);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_TRUE(pelmar_test::readDatabaseFileSet(kept.front()) == damaged)
                << "the damaged files kept aside are not together";
            if (swapNoted) {
                ++finishedAtStart;
                EXPECT_EQ(currentSnackBarText(&screen),
                          QStringLiteral("A backup restore that was stopped part-way has been finished. The database "
                                         "that could not be read was kept at %1.")
                              .arg(QString::fromStdString(kept.front().string())));
            } else {
                EXPECT_EQ(currentSnackBarText(&screen), QString());
            }
        }
        EXPECT_FALSE(screen.isShowingRecovery() && swapNoted);
        closeScreen();
        if (finished || HasFatalFailure())
            break;
    }
    EXPECT_GT(recoveryStarts, 0);
    EXPECT_GT(backupStarts, 1);
    EXPECT_GT(finishedAtStart, 0);
}
#endif

// --- What a restore stopped part-way left beside the store ---------------------

constexpr const char* kRestoreNote = "pelmar_billing_restore_swap";
constexpr const char* kRestoredFile = "pelmar_billing_restored.db";
// The name of an earlier restore's kept copy, and of one still free.
constexpr const char* kEarlierCopy = "pelmar_billing_before_restore_20250301_090500.db";
constexpr const char* kFreeCopyName = "pelmar_billing_before_restore_20250301_090501.db";

// Every entry under a folder, by path: a file's bytes, a link's target.
std::map<fs::path, std::string> folderContent(const fs::path& folder)
{
    std::map<fs::path, std::string> content;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink())
            content[entry.path()] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            content[entry.path()] = pelmar_test::readFile(entry.path());
    }
    return content;
}

// The entries of a folder whose names start with `prefix`, links included.
std::vector<fs::path> entriesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}

struct LeftoverCase
{
    const char* name;
    // The note's bytes.
    std::string note;
    enum class Outcome
    {
        // The restore is finished; the old files go to a free name.
        OldFilesKeptUnderAFreeName,
        // The same, for a store file the restore had not found.
        FileFoundInPlaceKept,
        // The note is kept aside and every database file stays where it is.
        NoteKeptAside,
        // The restore is finished, but its file is no database: the recovery
        // screen tells where the old files went.
        RestoredFileIsNoDatabase,
    } outcome;
    bool noteIsALinkOutside = false;
    bool restoredFileIsALinkOutside = false;
    // No restored file beside the store: the swap had put it in place, or
    // the note is left over from something else.
    bool restoredFileGone = false;
    // The name the note holds is a link to a file outside the folder.
    bool notedNameIsALinkOutside = false;
};

std::vector<LeftoverCase> leftoverCases(const fs::path& outsideCopy)
{
    using Outcome = LeftoverCase::Outcome;
    return {
        {"a note naming an earlier restore's kept copy", kEarlierCopy, Outcome::OldFilesKeptUnderAFreeName},
        {"an empty note, with a store file in place", "", Outcome::FileFoundInPlaceKept},
        {"a note naming a file one folder up", std::string("../") + kEarlierCopy, Outcome::NoteKeptAside},
        {"a note naming a file one folder up, Windows style", std::string("..\\") + kEarlierCopy,
         Outcome::NoteKeptAside},
        {"a note naming a file by its absolute path", outsideCopy.string(), Outcome::NoteKeptAside},
        {"a note of ten megabytes", std::string(10 << 20, 'x'), Outcome::NoteKeptAside},
        {"a note whose name holds a NUL byte", std::string("pelmar_billing_before_restore_20250301_090500\0.db", 49),
         Outcome::NoteKeptAside},
        {"a note that is a link to a file outside", "", Outcome::NoteKeptAside, true},
        {"a restored file that is a link to a database outside", kFreeCopyName, Outcome::NoteKeptAside, false, true},
        {"a restored file that is no database", kFreeCopyName, Outcome::RestoredFileIsNoDatabase},
        // The store beside the note, with its -wal file, is no restored file
        // put in place: the copy the note names holds none of its files.
        {"a note naming an earlier restore's kept copy, with no restored file", kEarlierCopy, Outcome::NoteKeptAside,
         false, false, true},
        {"a note naming a link, with no restored file", kFreeCopyName, Outcome::NoteKeptAside, false, false, true,
         true},
    };
}

// Leftovers of a restore stopped part-way, mostly with the restored file
// beside the store, and an earlier restore's copy (with its -wal file) in the
// folder: no open moves a file onto another, none moves or changes a file
// outside the store's folder, a note it cannot use is kept aside and named
// (never the copy or link it names, which holds none of the store's files),
// and the shop is never locked out: the store opens, or the recovery screen
// (which names the files and what was kept) restores it.
TEST_F(BillingDashboardScreenTest, LeftoversOfAStoppedRestoreNeverReplaceAFileNorLockTheShopOut)
{
    const fs::path backupFile = BillingBackupService::createManualBackup(seedStore());
    // The restored file the swap was to put in place: the backup's store.
    std::string restoredBytes;
    {
        TempDir other;
        SqlDatabase::setDatabasesPath(other.path().string());
        saveSeed();
        restoredBytes = pelmar_test::readFile(other.file("pelmar_billing.db"));
        SqlDatabase::setDatabasesPath(databases().string());
    }
    // The shop's own store, its last commits in its -wal file; unreadable, or
    // readable.
    pelmar_test::DatabaseFileSet unreadableStore;
    pelmar_test::DatabaseFileSet readableStore;
    for (const bool unreadable : {true, false}) {
        saveSeed(BillingStoreSnapshot::empty().copyWith(
            {.products = makeRecordList<BillingProduct>({product("x", "Old"), product("y", "Kept")})}));
        const std::string lastCommits = "INSERT INTO billing_products VALUES ('z', 2, 'New', '', "
                                        "'{\"id\": \"z\", \"name\": \"New\"}');";
        pelmar_test::commitIntoJournal(databaseFile(), unreadable ? lastCommits + "UPDATE billing_products SET "
                                                                                  "payload = '{' WHERE id = 'x'"
                                                                  : lastCommits);
        (unreadable ? unreadableStore : readableStore) = pelmar_test::readDatabaseFileSet(databaseFile());
        emptyDatabases();
    }
    ASSERT_TRUE(unreadableStore.contains("-wal") && readableStore.contains("-wal"));
    const pelmar_test::DatabaseFileSet earlierCopy = {{"", "an earlier restore's copy"}, {"-wal", "and its -wal"}};
    const fs::path outside = dir_.file("outside");
    const fs::path outsideCopy = outside / kEarlierCopy;
    const auto lastRestoreKept = [](const fs::path& database) {
        return QStringLiteral("The database that could not be read was kept at %1.")
            .arg(QString::fromStdString(database.string()));
    };
    const auto noteKept = [](const fs::path& note) {
        return QStringLiteral("A backup restore note that could not be used was kept at %1. No database file was "
                              "moved.")
            .arg(QString::fromStdString(note.string()));
    };

    int rows = 0;
    for (const LeftoverCase& row : leftoverCases(outsideCopy)) {
        using Outcome = LeftoverCase::Outcome;
        const bool noteKeptAside = row.outcome == Outcome::NoteKeptAside;
        for (const bool unreadable : noteKeptAside ? std::vector<bool>{true, false} : std::vector<bool>{true}) {
            SCOPED_TRACE(std::string(row.name) + (unreadable ? ", over an unreadable store" : ", over a good store"));
            ++rows;
            const pelmar_test::DatabaseFileSet& store = unreadable ? unreadableStore : readableStore;
            emptyDatabases();
            fs::remove_all(outside);
            fs::create_directories(outside);
            pelmar_test::writeFile(outsideCopy, "a file outside the store's folder");
            pelmar_test::writeFile(outside / "outside.db", restoredBytes);
            pelmar_test::writeDatabaseFileSet(databases() / kEarlierCopy, earlierCopy);
            pelmar_test::writeDatabaseFileSet(databaseFile(), store);
            if (row.noteIsALinkOutside)
                fs::create_symlink(outsideCopy, databases() / kRestoreNote);
            else
                pelmar_test::writeFile(databases() / kRestoreNote, row.note);
            if (row.notedNameIsALinkOutside)
                fs::create_symlink(outsideCopy, databases() / row.note);
            if (row.restoredFileIsALinkOutside)
                fs::create_symlink(outside / "outside.db", databases() / kRestoredFile);
            else if (row.outcome == Outcome::RestoredFileIsNoDatabase)
                pelmar_test::writeFile(databases() / kRestoredFile, "bills: Masala Tea x2 -- this is not a database");
            else if (!row.restoredFileGone)
                pelmar_test::writeFile(databases() / kRestoredFile, restoredBytes);
            const std::map<fs::path, std::string> outsideBefore = folderContent(outside);

            BillingDashboardScreen& screen = open();
            EXPECT_TRUE(folderContent(outside) == outsideBefore) << "a file outside the store's folder changed";
            EXPECT_TRUE(pelmar_test::readDatabaseFileSet(databases() / kEarlierCopy) == earlierCopy)
                << "the earlier copy changed";
            EXPECT_FALSE(fs::exists(fs::symlink_status(databases() / kRestoreNote)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(databases() / kRestoredFile)));
            std::vector<fs::path> kept = keptDatabases(databases());
            std::erase(kept, databases() / kEarlierCopy);
            if (row.notedNameIsALinkOutside) {
                EXPECT_EQ(fs::read_symlink(databases() / row.note), outsideCopy);
                std::erase(kept, databases() / row.note);
            }
            const std::vector<fs::path> keptNotes =
                entriesStartingWith(databases(), std::string(kRestoreNote) + "_kept_");

            if (noteKeptAside) {
                EXPECT_TRUE(kept.empty());
                ASSERT_EQ(keptNotes.size(), 1u);
                if (row.noteIsALinkOutside) {
                    EXPECT_EQ(fs::read_symlink(keptNotes.front()), outsideCopy);
                } else {
                    EXPECT_TRUE(pelmar_test::readFile(keptNotes.front()) == row.note) << "the note kept changed";
                }
                // Every database file stays where it was.
                EXPECT_TRUE(pelmar_test::readFile(databaseFile()) == store.at("")) << "the store's file changed";
                EXPECT_TRUE(pelmar_test::readFile(databaseFile().string() + "-wal") == store.at("-wal"))
                    << "the store's -wal file changed";
                if (!unreadable) {
                    ASSERT_TRUE(screen.isStoreReady());
                    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Old", "Kept", "New"}));
                    EXPECT_EQ(currentSnackBarText(&screen), noteKept(keptNotes.front()));
                    closeScreen();
                    continue;
                }
                ASSERT_TRUE(screen.isShowingRecovery());
                EXPECT_EQ(child<QLabel>(&screen, "recoveryDatabasePath")->text().toStdString(),
                          databaseFile().string());
                EXPECT_TRUE(shown(&screen, "recoveryKeptText"));
                EXPECT_EQ(child<QLabel>(&screen, "recoveryKeptText")->text(), noteKept(keptNotes.front()));
            } else {
                EXPECT_TRUE(keptNotes.empty());
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_TRUE(pelmar_test::readDatabaseFileSet(kept.front()) == store)
                    << "the old files kept aside are not those the store had";
                if (row.outcome == Outcome::RestoredFileIsNoDatabase) {
                    ASSERT_TRUE(screen.isShowingRecovery());
                    EXPECT_EQ(child<QLabel>(&screen, "recoveryDatabasePath")->text().toStdString(),
                              databaseFile().string());
                    EXPECT_EQ(child<QLabel>(&screen, "recoveryKeptText")->text(), lastRestoreKept(kept.front()));
                } else {
                    ASSERT_TRUE(screen.isStoreReady());
                    EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
                    const QString lead =
                        QStringLiteral("A backup restore that was stopped part-way has been finished.");
                    EXPECT_EQ(currentSnackBarText(&screen),
                              lead + QLatin1Char(' ') +
                                  (row.outcome == Outcome::FileFoundInPlaceKept
                                       ? QStringLiteral("The database file found in its place was kept at %1.")
                                             .arg(QString::fromStdString(kept.front().string()))
                                       : lastRestoreKept(kept.front())));
                    closeScreen();
                    continue;
                }
            }

            // The recovery screen's restore works, and keeps what it replaces.
            restoreFromRecoveryScreen(screen, backupFile);
            const QString restored = QStringLiteral("Restored %1.").arg(backupFile.filename().c_str());
            EXPECT_TRUE(currentSnackBarText(&screen).startsWith(restored + QStringLiteral(" The database that could "
                                                                                          "not be read was kept at ")))
                << currentSnackBarText(&screen).toStdString();
            retryOpensTheRestoredStore(screen);
            EXPECT_TRUE(folderContent(outside) == outsideBefore) << "a file outside the store's folder changed";
            closeScreen();
        }
    }
    EXPECT_EQ(rows, 21);
}

// A failure on the way to the store (here while an open finishes a restore
// stopped part-way) names the file it concerns beside the store's own.
TEST_F(BillingDashboardScreenTest, ALoadStoppedByAnotherFileNamesThatFile)
{
    saveSeed();
    const pelmar_test::DatabaseFileSet store = pelmar_test::readDatabaseFileSet(databaseFile());
    pelmar_test::writeFile(databases() / kRestoreNote, kFreeCopyName);
    pelmar_test::writeFile(databases() / kRestoredFile, pelmar_test::readFile(databaseFile()));
    store_detail::setRestoreStepObserverForTesting([](std::string_view step) {
        if (step == "restored file in place")
            throw std::runtime_error("the disk is full");
    });
    BillingDashboardScreen& screen = open();
    store_detail::setRestoreStepObserverForTesting({});

    ASSERT_TRUE(screen.isShowingRecovery());
    EXPECT_EQ(child<QLabel>(&screen, "recoveryMessage")->text().toStdString(),
              BillingDashboardScreen::kLoadFailedMessage);
    EXPECT_EQ(child<QLabel>(&screen, "recoveryDatabasePath")->text().toStdString(), databaseFile().string());
    EXPECT_TRUE(shown(&screen, "recoveryConcernedFileLabel"));
    EXPECT_EQ(child<QLabel>(&screen, "recoveryConcernedFilePath")->text().toStdString(),
              (databases() / kRestoreNote).string());
    // The note still holds the swap: the next start finishes it.
    closeScreen();
    BillingDashboardScreen& again = open();
    ASSERT_TRUE(again.isStoreReady());
    EXPECT_EQ(productNames(again.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
    EXPECT_TRUE(pelmar_test::readDatabaseFileSet(databases() / kFreeCopyName) == store);
}

// --- Bill numbers after a restore -----------------------------------------------

constexpr std::int64_t kLargestBillNumber = std::numeric_limits<std::int64_t>::max();
const std::string kNumbersCannotGoOn =
    "This backup cannot be restored: its bill numbers have reached the largest number a bill can have.";

// A backup's text holding bills of the given numbers and the next bill number
// as the JSON text given (no key when it is empty).
std::string backupWithBillNumbers(const std::vector<std::int64_t>& numbers, const std::string& nextBillNumber)
{
    std::string bills;
    for (const std::int64_t number : numbers) {
        if (!bills.empty())
            bills += ", ";
        bills += R"({"id": "restored-)" + std::to_string(number) + R"(", "billNumber": )" + std::to_string(number) +
                 R"(, "status": "paid", "total": 20, "cashPaid": 20})";
    }
    std::string data = R"("products": [{"id": "p1", "name": "Masala Tea"}], "bills": [)" + bills + "]";
    if (!nextBillNumber.empty())
        data += R"(, "nextBillNumber": )" + nextBillNumber;
    return R"({"type": "pelmar_billing_backup", "version": 1, "source": "manual", "data": {)" + data + "}}";
}

std::vector<std::int64_t> billNumbersUpTo(std::int64_t highest)
{
    std::vector<std::int64_t> numbers;
    for (std::int64_t number = highest; number >= 1; --number)
        numbers.push_back(number);
    return numbers;
}

struct RestoredNumbersCase
{
    const char* name;
    std::vector<std::int64_t> bills;
    // The JSON text of the backup's next bill number; empty: no such key.
    std::string nextBillNumber;
    // The next bill number the shop gets; none when the restore is refused.
    std::optional<std::int64_t> kept;
};

std::vector<RestoredNumbersCase> restoredNumbersCases()
{
    const std::vector<std::int64_t> twenty = billNumbersUpTo(20);
    std::vector<std::int64_t> withLargest = twenty;
    withLargest.insert(withLargest.begin(), kLargestBillNumber);
    return {
        {"next 20 beside bill 20", twenty, "20", 21},
        {"next as the text 7", twenty, R"("7")", 21},
        {"next 1.0", twenty, "1.0", 21},
        {"next 0", twenty, "0", 21},
        {"next -5", twenty, "-5", 21},
        {"next missing", twenty, "", 21},
        {"next as the text 25, above every bill", twenty, R"("25")", 25},
        {"next one below the largest number", twenty, std::to_string(kLargestBillNumber - 1), kLargestBillNumber - 1},
        {"next 99999999999999999999", twenty, "99999999999999999999", std::nullopt},
        {"next 1e308", twenty, "1e308", std::nullopt},
        {"a bill numbered the largest number", withLargest, "5", std::nullopt},
        {"no bills, next 0", {}, "0", 1},
        {"no bills, next -5", {}, "-5", 1},
    };
}

std::vector<fs::path> safetyBackups(const fs::path& documents)
{
    const fs::path folder = documents / "pelmar_billing_backups";
    return fs::exists(folder) ? entriesStartingWith(folder, "pelmar_restore_safety_") : std::vector<fs::path>{};
}

// Whatever a backup holds, a restore leaves the next bill above every bill
// it restored, through the backup sheet's restore and the recovery screen's
// (into a new file) alike: in memory, in the file read again, and for the
// next checkout. A backup whose numbers cannot go on is refused before
// anything is written; the shop keeps its store.
TEST_F(BillingDashboardScreenTest, ARestoredBackupNeverRepeatsABillNumber)
{
    for (const bool intoNewFile : {false, true}) {
        for (const RestoredNumbersCase& row : restoredNumbersCases()) {
            SCOPED_TRACE(std::string(row.name) + (intoNewFile ? ", into a new file" : ", over the loaded store"));
            emptyDatabases();
            fs::remove_all(dir_.file("documents"));
            saveSeed();
            const BillingStoreSnapshot current = BillingStoreService::load();
            const fs::path backup = dir_.file("temporary") / "numbers.json";
            pelmar_test::writeFile(backup, backupWithBillNumbers(row.bills, row.nextBillNumber));
            const BillingBackupPreview preview = BillingBackupService::previewFile(backup).get();
            if (row.kept) {
                // The confirmation shows the number the shop will get.
                EXPECT_EQ(preview.summary.nextBillNumber, *row.kept);
            }

            std::optional<std::string> keptDatabase;
            std::optional<DashboardLoadedStore> restored;
            std::string refusal;
            try {
                restored = detail::restoreStoreForDashboard(current, preview, intoNewFile ? &keptDatabase : nullptr);
            } catch (const std::exception& error) {
                refusal = error.what();
            }
            store_detail::resetForTesting();
            const BillingStoreSnapshot reloaded = BillingStoreService::load();

            if (!row.kept) {
                EXPECT_EQ(refusal, kNumbersCannotGoOn);
                EXPECT_TRUE(safetyBackups(dir_.file("documents")).empty());
                EXPECT_TRUE(keptDatabases(databases()).empty());
                EXPECT_EQ(productNames(reloaded), (std::vector<std::string>{"Masala Tea", "Samosa"}));
                EXPECT_TRUE(reloaded.bills->empty());
                EXPECT_EQ(reloaded.nextBillNumber, 41);
                store_detail::resetForTesting();
                continue;
            }
            ASSERT_EQ(refusal, "");
            ASSERT_TRUE(restored.has_value());
            EXPECT_EQ(safetyBackups(dir_.file("documents")).size(), 1u);
            EXPECT_EQ(restored->snapshot.nextBillNumber, *row.kept);
            EXPECT_EQ(reloaded.bills->size(), row.bills.size());
            EXPECT_EQ(reloaded.nextBillNumber, *row.kept);

            BillingBill sold;
            sold.id = "sold";
            sold.status = "paid";
            const billing_home::CheckoutChange change = billing_home::checkoutSnapshot(
                reloaded, sold, {}, std::nullopt, makeRecordList<BillingDraft>());
            EXPECT_EQ(change.bill->billNumber, *row.kept);
            for (const std::int64_t number : row.bills)
                EXPECT_NE(change.bill->billNumber, number);
            EXPECT_EQ(change.snapshot.nextBillNumber, *row.kept + 1);
            store_detail::resetForTesting();
        }
    }
}

// The recovery screen's restore of such a backup says why it was refused and
// leaves the unreadable file where it was, with nothing written beside it.
TEST_F(BillingDashboardScreenTest, ARestoreWhoseBillNumbersCannotGoOnSaysSoAndChangesNothing)
{
    const fs::path backup = dir_.file("temporary") / "numbers.json";
    pelmar_test::writeFile(backup, backupWithBillNumbers(billNumbersUpTo(20), "1e308"));
    saveSeed();
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'p1'");
    const pelmar_test::DatabaseFileSet unreadable = pelmar_test::readDatabaseFileSet(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());

    restoreFromRecoveryScreen(screen, backup);
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(), kNumbersCannotGoOn);
    closeScreen();
    EXPECT_TRUE(pelmar_test::readDatabaseFileSet(databaseFile()) == unreadable) << "the store's files changed";
    EXPECT_TRUE(keptDatabases(databases()).empty());
    EXPECT_TRUE(safetyBackups(dir_.file("documents")).empty());
}

// --- A folder where a restore writes its new file -------------------------------

// A folder (holding a store) under the name the recovery screen's restore
// writes its new file to, or one of that file's journals, is kept aside whole
// under a name of its own, and the restore goes on and says what it was found
// under and where it went.
TEST_F(BillingDashboardScreenTest, AFolderUnderTheRestoredFileNameIsKeptAsideAndTheRestoreGoesOn)
{
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    for (const std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE("a folder under " + std::string(kRestoredFile) + suffix);
        emptyDatabases();
        saveSeed(
            BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>({product("x", "Old")})}));
        const std::string storeBytes = pelmar_test::readFile(databaseFile());
        execSql(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'x'");
        const fs::path name = databases() / (kRestoredFile + suffix);
        fs::create_directories(name);
        pelmar_test::writeFile(name / "pelmar_billing.db", storeBytes);
        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isShowingRecovery());
        EXPECT_TRUE(fs::is_directory(name));

        restoreFromRecoveryScreen(screen, backup);
        const std::vector<fs::path> folders = entriesStartingWith(databases(), name.filename().string() + "_kept_");
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_TRUE(fs::is_directory(folders.front()));
        EXPECT_TRUE(folderContent(folders.front()) ==
                    (std::map<fs::path, std::string>{{folders.front() / "pelmar_billing.db", storeBytes}}))
            << "the folder kept aside is not whole";
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
        const std::vector<fs::path> copies = keptDatabases(databases());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
                  restoredSaying(backup, copies.front(),
                                 " A folder found under the name " + name.filename().string() + " was kept at " +
                                     folders.front().string() + "."));

        retryOpensTheRestoredStore(screen);
        closeScreen();
    }
}

// A restore from the recovery screen whose swap note cannot be written (its
// name taken by a folder once the new file is whole): the damaged files stay
// where they were, nothing of the restore is left beside them, the folder is
// not touched, and the shop is told the restore failed. Once the name is
// free, the restore works.
TEST_F(BillingDashboardScreenTest, ARestoreWhoseSwapCannotBeNotedKeepsTheOldFilesAndLeavesNothingBehind)
{
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    saveSeed(
        BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>({product("x", "Old")})}));
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'x'");
    const std::string unreadable = pelmar_test::readFile(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());

    std::shared_ptr<pelmar_test::FolderInPlace> folder;
    store_detail::setRestoreStepObserverForTesting([&](std::string_view step) {
        if (step == "restored file written")
            folder = std::make_shared<pelmar_test::FolderInPlace>(databases() / kRestoreNote);
    });
    restoreFromRecoveryScreen(screen, backup);
    store_detail::setRestoreStepObserverForTesting({});
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(currentSnackBarText(&screen), "Failed to restore backup file.");
    EXPECT_TRUE(pelmar_test::readFile(databaseFile()) == unreadable) << "the store's file changed";
    EXPECT_TRUE(keptDatabases(databases()).empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(databases() / kRestoredFile))) << "the restore's file was left behind";
    EXPECT_TRUE(fs::exists(folder->path() / "held by another program"));

    folder->release();
    showSnackBar(&screen, QString());
    restoreFromRecoveryScreen(screen, backup);
    const std::vector<fs::path> copies = keptDatabases(databases());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(), restoredSaying(backup, copies.front()));
    retryOpensTheRestoredStore(screen);
}

// --- A file under those names that cannot be removed ---------------------------

// How a file beside the store is held, as a shop meets it: with the
// read-only attribute it cannot be removed but can be moved; open in another
// program (an antivirus scan, a sync client) it can be neither.
enum class Hold
{
    AgainstRemoval,
    AgainstRemovalAndMove,
};

// A file a stopped restore left under the name of its new file, or of one of
// that file's journals, that cannot be removed: a sound store opens all the
// same and leaves it where it is; the recovery screen's restore over an
// unreadable store sets it aside and goes on, naming it, or, when it cannot
// be moved either, says plainly that it is in the way and changes nothing;
// once it is let go, the restore works.
TEST_F(BillingDashboardScreenTest, AFileUnderTheRestoredFileNameThatCannotBeRemovedNeverLocksTheShopOut)
{
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    const std::string leftoverBytes = "left by a restore that was stopped";
    for (const std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        for (const Hold hold : {Hold::AgainstRemoval, Hold::AgainstRemovalAndMove}) {
            const fs::path leftover = databases() / (kRestoredFile + suffix);
            SCOPED_TRACE(leftover.filename().string() +
                         (hold == Hold::AgainstRemoval ? ", held against removal" : ", held against removal and move"));
            emptyDatabases();
            saveSeed(BillingStoreSnapshot::empty().copyWith(
                {.products = makeRecordList<BillingProduct>({product("x", "Old"), product("y", "Kept")})}));
            pelmar_test::writeFile(leftover, leftoverBytes);
            store_detail::setHeldFilesForTesting([leftover, hold](std::string_view operation, const fs::path& path) {
                return path == leftover && (operation == "remove" || hold == Hold::AgainstRemovalAndMove);
            });

            {
                BillingDashboardScreen& screen = open();
                ASSERT_TRUE(screen.isStoreReady());
                EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Old", "Kept"}));
                EXPECT_EQ(currentSnackBarText(&screen), QString());
                EXPECT_EQ(pelmar_test::readFile(leftover), leftoverBytes);
                waitFor(screen.saveBillingStore(addProduct("p9", "Coffee")));
                closeScreen();
            }

            execSql(databaseFile(), "UPDATE billing_products SET payload = '{' WHERE id = 'x'");
            const std::string unreadable = pelmar_test::readFile(databaseFile());
            store_detail::setHeldFilesForTesting([leftover, hold](std::string_view operation, const fs::path& path) {
                return path == leftover && (operation == "remove" || hold == Hold::AgainstRemovalAndMove);
            });
            BillingDashboardScreen& screen = open();
            ASSERT_TRUE(screen.isShowingRecovery());
            restoreFromRecoveryScreen(screen, backup);
            if (hold == Hold::AgainstRemovalAndMove) {
                EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
                          "Backup not restored: " + leftover.string() +
                              " is in the way and could not be removed or moved aside (Device or resource busy). "
                              "Close any program that may be using it, or delete it, then restore again.");
                EXPECT_TRUE(pelmar_test::readFile(databaseFile()) == unreadable) << "the store's file changed";
                EXPECT_TRUE(keptDatabases(databases()).empty());
                EXPECT_EQ(pelmar_test::readFile(leftover), leftoverBytes);
                // Let go, it is no longer in the way.
                store_detail::setHeldFilesForTesting({});
                showSnackBar(&screen, QString());
                restoreFromRecoveryScreen(screen, backup);
                EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
                const std::vector<fs::path> copies = keptDatabases(databases());
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_EQ(currentSnackBarText(&screen).toStdString(), restoredSaying(backup, copies.front()));
            } else {
                const std::vector<fs::path> keptLeftovers =
                    entriesStartingWith(databases(), leftover.filename().string() + "_kept_");
                ASSERT_EQ(keptLeftovers.size(), 1u);
                EXPECT_EQ(pelmar_test::readFile(keptLeftovers.front()), leftoverBytes);
                EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
                const std::vector<fs::path> copies = keptDatabases(databases());
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_TRUE(pelmar_test::readFile(copies.front()) == unreadable) << "the file kept is not the store's";
                EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
                          restoredSaying(backup, copies.front(),
                                         " A file found under the name " + leftover.filename().string() +
                                             " that could not be removed was kept at " +
                                             keptLeftovers.front().string() + "."));
            }
            retryOpensTheRestoredStore(screen);
            closeScreen();
        }
    }
}

// A restore note nothing rests on any more (its restored file is in place,
// or the note names nothing a restore writes) that another program holds:
// the store opens all the same, the note is left where it is, and a note
// that was used tells where the old files went.
TEST_F(BillingDashboardScreenTest, ARestoreNoteThatCannotBeRemovedNeverLocksTheShopOut)
{
    const pelmar_test::DatabaseFileSet oldFiles = {{"", "the store the restore replaced"}};
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable ? "a note naming the old files' copy" : "a note naming a file one folder up");
        emptyDatabases();
        saveSeed();
        pelmar_test::writeDatabaseFileSet(databases() / kFreeCopyName, oldFiles);
        const std::string note = usable ? std::string(kFreeCopyName) : std::string("../") + kFreeCopyName;
        pelmar_test::writeFile(databases() / kRestoreNote, note);
        store_detail::setHeldFilesForTesting(
            [this](std::string_view, const fs::path& path) { return path == databases() / kRestoreNote; });

        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        EXPECT_EQ(productNames(screen.store()), (std::vector<std::string>{"Masala Tea", "Samosa"}));
        EXPECT_EQ(pelmar_test::readFile(databases() / kRestoreNote), note);
        EXPECT_TRUE(pelmar_test::readDatabaseFileSet(databases() / kFreeCopyName) == oldFiles);
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
                  usable ? "A backup restore that was stopped part-way has been finished. The database that could "
                           "not be read was kept at " +
                               (databases() / kFreeCopyName).string() + "."
                         : std::string());
        waitFor(screen.saveBillingStore(addProduct("p9", "Coffee")));
        closeScreen();
    }
}

// --- Pages damaged below the reads -----------------------------------------------

// A store whose pages are damaged in a way the load's reads pass over shows
// the recovery screen before anything is written into it: checked by the
// load for a small file, or on a worker after the shop has opened for a
// large one. A sound store opens and saves as before.
TEST_F(BillingDashboardScreenTest, PagesDamagedBelowTheReadsShowTheRecoveryScreenBeforeAnyWrite)
{
    std::vector<pelmar_test::DamagedPagesCase> cases = pelmar_test::damagedPagesCases();
    cases.push_back({"no damage", [](const fs::path&) {}});
    for (const bool onWorker : {false, true}) {
        for (const pelmar_test::DamagedPagesCase& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (onWorker ? ", checked on a worker" : ", checked by the load"));
            emptyDatabases();
            saveSeed(pelmar_test::storeWithTwentyBills());
            row.damage(databaseFile());
            const std::string damaged = pelmar_test::readFile(databaseFile());
            if (onWorker)
                store_detail::setFileCheckInLoadLimitForTesting(0);

            BillingDashboardScreen& screen = open();
            if (std::string(row.name) != "no damage") {
                EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isShowingRecovery(); }));
                EXPECT_EQ(child<QLabel>(&screen, "recoveryMessage")->text().toStdString(),
                          BillingStoreLoadException::kMessage);
                EXPECT_EQ(child<QLabel>(&screen, "recoveryDatabasePath")->text().toStdString(),
                          databaseFile().string());
                // A change meanwhile is not saved either.
                EXPECT_TRUE(failed(screen.saveBillingStore(addProduct("p9", "Coffee"))));
                closeScreen();
                EXPECT_TRUE(pelmar_test::readFile(databaseFile()) == damaged) << "the damaged file was written";
                continue;
            }
            ASSERT_TRUE(screen.isStoreReady());
            EXPECT_EQ(screen.store().bills->size(), 20u);
            waitFor(screen.saveBillingStore(addProduct("p9", "Coffee")));
            EXPECT_FALSE(screen.isShowingRecovery());
            closeScreen();
            const BillingStoreSnapshot again = BillingStoreService::load();
            EXPECT_EQ(again.bills->size(), 20u);
            EXPECT_EQ(again.products->size(), 4u);
            EXPECT_EQ(pelmar_test::idsOf(again.parties), std::vector<std::string>{"party-1"});
            store_detail::resetForTesting();
        }
    }
}

// --- Appearance ----------------------------------------------------------------

// Writes the dashboard as PNG files for a look by eye, when
// PELMAR_DASHBOARD_SCREENSHOTS names a folder.
TEST_F(BillingDashboardScreenTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_DASHBOARD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_DASHBOARD_SCREENSHOTS to write screenshots";
    saveSeed();
    const auto shoot = [&](const QString& what) {
        for (const bool light : {false, true}) {
            AppearanceService::instance().setLightMode(light);
            for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
                screen_->resize(size);
                QTest::qWait(50);
                SCOPED_TRACE((what + (light ? " light" : " dark")).toStdString());
                EXPECT_EQ(screen_->size(), size) << screen_->minimumSizeHint().width() << "x"
                                                 << screen_->minimumSizeHint().height();
                const QString name = QStringLiteral("%1/%2_%3x%4_%5.png")
                                         .arg(QString::fromUtf8(folder), what)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(light ? "light" : "dark");
                EXPECT_TRUE(screen_->grab().save(name));
            }
        }
    };
    open();
    shoot("dashboard");
    screen_->selectBottomIndex(3);
    shoot("products");
    const QString dialogShot = QString::fromUtf8(folder) + QStringLiteral("/close_dialog.png");
    whenShown("closeBillingModeDialog", [&](QWidget* dialog) {
        dialog->grab().save(dialogShot);
        click(dialog, "closeBillingModeCancelButton");
    });
    screen_->handleBackNavigation();
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideMode", true));
    screen_->setGuideMode(true);
    screen_->selectBottomIndex(0);
    while (GuideInfoSheet* sheet = shownGuideSheet())
        sheet->reject();
    shoot("guide");
    screen_->setGuideMode(false);
    const fs::path backup = BillingBackupService::createManualBackup(seedStore());
    whenShown("restoreFileDialog", [&](QWidget* widget) {
        widget->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(backup.string()));
        static_cast<QDialog*>(widget)->accept();
        whenShown("backupRestorePreviewDialog", [&](QWidget* preview) {
            preview->grab().save(QString::fromUtf8(folder) + QStringLiteral("/restore_preview.png"));
            click(preview, "restorePreviewCancelButton");
        });
    });
    screen_->restoreBackupFromFile();
    QTest::qWait(300);
    screen_.reset();
    store_detail::resetForTesting();
    execSql(databaseFile(), "UPDATE billing_products SET payload = '{'");
    open();
    shoot("recovery");
}

} // namespace

} // namespace billing_dashboard_screen_test
