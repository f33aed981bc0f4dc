// Billing mode opened on a store that another program holds, on one whose
// -shm file this program may not write, and on one missing from its place:
// each is told as what it is, with what the shop can do about it, and never
// with advice that would replace a healthy store or a silent empty shop. A
// store that is really damaged keeps its recovery screen.

#include "components/snack_bar.h"
#include "models/billing_formatters.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "support/bill_stores.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/store_held_elsewhere.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>


namespace store_whereabouts_start_test {

namespace fs = std::filesystem;

namespace {

constexpr int kBills = 205;

bool shown(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

std::string textOf(QWidget* parent, const char* name)
{
    if (auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text().toStdString();
    if (auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name)))
        return button->text().toStdString();
    return {};
}

class StoreWhereaboutsStartTest : public pelmar_test::DashboardFixture
{
protected:
    BillingStoreSnapshot seedShop()
    {
        const BillingStoreSnapshot shop = pelmar_test::teaBillStore("bill-", kBills);
        seed(shop);
        return shop;
    }

    void press(BillingDashboardScreen& screen, const char* button)
    {
        auto* control = screen.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(control, nullptr) << button;
        ASSERT_TRUE(control->isVisible()) << button;
        control->click();
        waitIdle();
    }

    // A scanner's Enter on the card only tries again: the keys start there,
    // not on the message nor on a button that changes the store.
    void expectTheKeysStartOnTryAgain(BillingDashboardScreen& screen)
    {
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
        pelmar_test::settle();
        const QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, screen.findChild<QPushButton*>("retryLoadButton"))
            << "the keys are on " << (focused ? focused->objectName().toStdString() : "nothing");
    }

    // The buttons the card shows, in its order.
    std::vector<std::string> buttonsShown(BillingDashboardScreen& screen)
    {
        std::vector<std::string> buttons;
        for (const char* name : {"retryLoadButton", "restoreLatestBackupButton", "openRestoreToolsButton",
                                 "startEmptyStoreButton"})
            if (shown(&screen, name))
                buttons.push_back(textOf(&screen, name));
        return buttons;
    }
};

} // namespace

#ifndef _WIN32

class HeldStoreStartTest : public StoreWhereaboutsStartTest,
                           public ::testing::WithParamInterface<pelmar_test::OtherProgram>
{
};

// Another program has the store open as billing mode opens: the screen says
// so in those words, with "Try again" alone (no restore tools, no backup to
// restore, no advice to stop), and while the other program holds it, Try
// again says the same. Once it lets go, Try again opens the whole store.
TEST_P(HeldStoreStartTest, AStoreHeldByAnotherProgramSaysSoAndTryAgainOpensItOnceReleased)
{
    const BillingStoreSnapshot shop = seedShop();
    (void)BillingBackupService::createDailyAutoBackupIfNeeded(shop);
    pelmar_test::StoreHeldElsewhere other(databaseFile(), GetParam());
    ASSERT_TRUE(other.holding()) << describe(GetParam());

    BillingDashboardScreen& screen = open();
    expectTheKeysStartOnTryAgain(screen);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(screen.isShowingHeldStore());
        EXPECT_FALSE(screen.isStoreReady());
        EXPECT_TRUE(shown(&screen, "dashboardRecoveryView"));
        EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data is in use");
        EXPECT_EQ(textOf(&screen, "recoveryMessage"),
                  "The billing data is open in another program. Close it, then choose Try again.");
        EXPECT_EQ(buttonsShown(screen), std::vector<std::string>{"Try again"});
        EXPECT_FALSE(shown(&screen, "recoveryStopLine"));
        EXPECT_FALSE(shown(&screen, "recoveryBackupLabel"));
        EXPECT_EQ(textOf(&screen, "recoveryDatabasePath"), databaseFile().string());
        press(screen, "retryLoadButton");
    }

    other.release();
    press(screen, "retryLoadButton");
    ASSERT_TRUE(screen.isStoreReady());
    EXPECT_FALSE(shown(&screen, "dashboardRecoveryView"));
    EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
    EXPECT_EQ(screen.store().nextBillNumber, kBills + 1);
}

// During the day the shop's program has the store open: another program
// that opens it then is refused and reads nothing, and the shop's bills go
// on being saved.
TEST_P(HeldStoreStartTest, AnotherProgramOpeningTheStoreDuringTheDayIsRefusedAndBillsGoOnBeingSaved)
{
    seedShop();
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    const int refused = GetParam() == pelmar_test::OtherProgram::ThisProgramsLayer ? SQLITE_BUSY : SQLITE_PROTOCOL;
    EXPECT_EQ(pelmar_test::otherProgramReads(databaseFile(), GetParam()), refused);

    QFuture<void> save = screen.saveBillingStore([](const BillingStoreSnapshot& latest) {
        return latest.copyWith({.bills = prependRecords<BillingBill>({pelmar_test::teaBill("bill-", kBills + 1)},
                                                                     latest.bills),
                                .nextBillNumber = kBills + 2});
    });
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return save.isFinished(); }));
    EXPECT_NO_THROW(save.waitForFinished());
    EXPECT_EQ(pelmar_test::otherProgramReads(databaseFile(), GetParam()), refused);
    EXPECT_EQ(reloadFromFile().bills->size(), std::size_t(kBills + 1));
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, HeldStoreStartTest, ::testing::ValuesIn(pelmar_test::kOtherPrograms),
                         pelmar_test::otherProgramName<::testing::TestParamInfo<pelmar_test::OtherProgram>>);

// A -shm file this program may not open for writing: the screen names it,
// says it holds no bills and what to do, with "Try again" alone; once it may
// be written, Try again opens the store.
TEST_F(StoreWhereaboutsStartTest, AShmFileThisProgramMayNotWriteIsToldAsSuchWithTryAgain)
{
    seedShop();
    const fs::path index = databaseFile().string() + "-shm";
    pelmar_test::UnwritableFile unwritable(index);
    if (!unwritable.held())
        GTEST_SKIP() << "no file here can be made one this process may not write";

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingHeldStore());
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data cannot be opened");
    EXPECT_EQ(textOf(&screen, "recoveryMessage"),
              "The billing data cannot be opened: this program may not write to its file " + index.string() +
                  ", which another user or a run with other rights left. That file holds no bills. Close any "
                  "program that has the billing data open, delete that file, then choose Try again.");
    EXPECT_EQ(buttonsShown(screen), std::vector<std::string>{"Try again"});

    unwritable.release();
    press(screen, "retryLoadButton");
    ASSERT_TRUE(screen.isStoreReady());
    EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
}

#endif

// Damage is damage, whoever else might hold the store: the recovery screen
// with its restore advice and tools.
TEST_F(StoreWhereaboutsStartTest, AReallyDamagedStoreKeepsTheRecoveryScreen)
{
    seedShop();
    pelmar_test::execSqlOn(databaseFile(), "UPDATE billing_bills SET payload = '{\"id\": ' WHERE id = 'bill-7'");

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());
    EXPECT_FALSE(screen.isShowingHeldStore());
    EXPECT_FALSE(screen.isShowingMissingStore());
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data needs recovery");
    EXPECT_EQ(textOf(&screen, "recoveryMessage"), BillingStoreLoadException::kMessage);
    EXPECT_EQ(buttonsShown(screen), (std::vector<std::string>{"Retry load", "Open restore tools"}));
    EXPECT_TRUE(shown(&screen, "recoveryStopLine"));
}

// ---------------------------------------------------------------------------
// Missing from its place

class MissingStoreStartTest : public StoreWhereaboutsStartTest
{
protected:
    // A shop with its daily backup, its store file then taken from its place
    // with the program closed; gives the backup.
    fs::path leaveShopWithoutItsStore(const std::function<void(const fs::path&)>& takeAway)
    {
        const BillingStoreSnapshot shop = seedShop();
        const std::optional<fs::path> backup = BillingBackupService::createDailyAutoBackupIfNeeded(shop);
        EXPECT_TRUE(backup);
        takeAway(databaseFile());
        return backup.value_or(fs::path());
    }

    void expectMissingScreen(BillingDashboardScreen& screen, const fs::path& backup)
    {
        ASSERT_TRUE(screen.isShowingMissingStore());
        EXPECT_FALSE(screen.isStoreReady());
        EXPECT_TRUE(screen.store().bills->empty());
        EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data is missing");
        const std::string written = billing_formatters::formatDateTime([&] {
            const auto system = std::chrono::file_clock::to_sys(fs::last_write_time(backup));
            return BillingDateTime::fromMicrosecondsSinceEpoch(
                std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count());
        }());
        EXPECT_EQ(textOf(&screen, "recoveryMessage"),
                  "The billing data is missing from its place, though this shop's records show it was there. If its "
                  "file was moved or renamed, put it back and choose Try again. Otherwise restore the latest backup, " +
                      backup.filename().string() + ", written " + written + ".");
        EXPECT_EQ(textOf(&screen, "recoveryStopLine"),
                  "Start an empty store only if this shop is to begin again: its bill numbers would start again "
                  "from 1.");
        EXPECT_EQ(textOf(&screen, "recoveryDatabasePath"), databaseFile().string());
        EXPECT_EQ(textOf(&screen, "recoveryBackupLabel"), "Latest backup");
        EXPECT_EQ(textOf(&screen, "recoveryBackupPath"), backup.string());
        EXPECT_EQ(buttonsShown(screen),
                  (std::vector<std::string>{"Try again", "Restore latest backup", "Start empty store"}));
        EXPECT_FALSE(fs::exists(databaseFile())) << "an empty store was made";
    }
};

// Moved away while the program was closed: the start says the store is
// missing and makes none; put back, Try again opens it whole.
TEST_F(MissingStoreStartTest, AMovedStoreIsToldMissingAndTryAgainOpensItOncePutBack)
{
    const fs::path moved = dir_.file("moved by hand.db");
    const fs::path backup = leaveShopWithoutItsStore([&](const fs::path& store) { fs::rename(store, moved); });

    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);
    press(screen, "retryLoadButton");
    expectMissingScreen(screen, backup);

    fs::rename(moved, databaseFile());
    press(screen, "retryLoadButton");
    ASSERT_TRUE(screen.isStoreReady());
    EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
    EXPECT_EQ(screen.store().nextBillNumber, kBills + 1);
}

// Deleted: the latest backup is restored from the screen, after its preview,
// and billing opens on it with its numbers going on.
TEST_F(MissingStoreStartTest, ADeletedStoreIsRestoredFromTheLatestBackupAndOpens)
{
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);

    bool previewSeen = false;
    pelmar_test::whenShown("backupRestorePreviewDialog", [&](QWidget* preview) {
        previewSeen = true;
        EXPECT_EQ(preview->findChild<QLabel*>("restorePreviewFileName")->text().toStdString(),
                  backup.filename().string());
        preview->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
    });
    press(screen, "restoreLatestBackupButton");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_TRUE(previewSeen);
    EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
    EXPECT_EQ(screen.store().nextBillNumber, kBills + 1);
    EXPECT_EQ(reloadFromFile().bills->size(), std::size_t(kBills));
}

// Deleted, and the shop begins again on purpose: "Start empty store" asks
// first, saying the bill numbers start again; Cancel keeps the screen, and
// once confirmed billing opens on an empty store numbered from 1, which the
// next start opens as it is.
TEST_F(MissingStoreStartTest, AnEmptyStoreIsStartedOnlyOnceConfirmed)
{
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);

    std::string asked;
    pelmar_test::whenShown("confirmDialog", [&](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text().toStdString();
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    press(screen, "startEmptyStoreButton");
    EXPECT_EQ(asked, "Billing starts again with no products, bills or parties, and bill numbers start again from 1, "
                     "repeating numbers this shop has already given. The backups stay where they are; one can still "
                     "be restored later.");
    expectMissingScreen(screen, backup);

    pelmar_test::whenShown("confirmDialog", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("confirmYesButton")->click();
    });
    press(screen, "startEmptyStoreButton");
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_TRUE(screen.store().bills->empty());
    EXPECT_EQ(screen.store().nextBillNumber, 1);
    EXPECT_TRUE(fs::exists(databaseFile()));

    closeScreen();
    billing_store_service::detail::resetForTesting();
    BillingDashboardScreen& next = open();
    EXPECT_TRUE(next.isStoreReady());
}

// The missing store's card is run from the keyboard: Tab reaches each of its
// buttons, Space presses one, and Escape answers its question as Cancel
// does, the keys going back to the button.
TEST_F(MissingStoreStartTest, TheCardIsRunFromTheKeyboard)
{
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);
    expectTheKeysStartOnTryAgain(screen);
    screen.findChild<QLabel*>("recoveryMessage")->setFocus();

    std::vector<std::string> reached;
    for (int press = 0; press < 12 && reached.size() < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == "retryLoadButton" || name == "restoreLatestBackupButton" || name == "startEmptyStoreButton")
            reached.push_back(name.toStdString());
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"retryLoadButton", "restoreLatestBackupButton",
                                                 "startEmptyStoreButton"}));

    auto* startEmpty = screen.findChild<QPushButton*>("startEmptyStoreButton");
    ASSERT_EQ(QApplication::focusWidget(), startEmpty);
    bool asked = false;
    pelmar_test::whenShown("confirmDialog", [&](QWidget* dialog) {
        asked = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(startEmpty, Qt::Key_Space);
    EXPECT_TRUE(asked);
    QWidget* focused = screen.focusWidget();
    EXPECT_EQ(focused, startEmpty) << (focused ? focused->objectName().toStdString() : "<nothing>");
    expectMissingScreen(screen, backup);
}

// The restore of the latest backup from the card, then a start after the
// store went missing again: the card names, and restores, the newest backup
// that holds the shop's bills, never a copy of the empty store it stood on.
// Once after a restore that failed (another program held the place of the
// restored file) and Try again; once after a restore that succeeded, the
// store then lost again the same day, when no new daily backup is written.
class MissingStoreAgainTest : public MissingStoreStartTest, public ::testing::WithParamInterface<bool>
{
protected:
    void restoreFromTheCard(BillingDashboardScreen& screen)
    {
        pelmar_test::whenShown("backupRestorePreviewDialog", [](QWidget* preview) {
            preview->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
        });
        press(screen, "restoreLatestBackupButton");
    }
};

TEST_P(MissingStoreAgainTest, TheCardStillNamesAndRestoresTheShopsLatestBackup)
{
    const bool restoreFailed = GetParam();
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen* screen = &open();
    expectMissingScreen(*screen, backup);

    const fs::path restoredPlace = databaseFile().parent_path() / "pelmar_billing_restored.db";
    if (restoreFailed) {
        pelmar_test::writeFile(restoredPlace, "another program's file");
        billing_store_service::detail::setHeldFilesForTesting(
            [restoredPlace](std::string_view, const fs::path& path) { return path == restoredPlace; });
        restoreFromTheCard(*screen);
        EXPECT_TRUE(pelmar_test::waitUntil(
            [&] { return currentSnackBarText(screen).startsWith(QStringLiteral("Backup not restored")); }))
            << currentSnackBarText(screen).toStdString();
        press(*screen, "retryLoadButton");
        billing_store_service::detail::setHeldFilesForTesting({});
    } else {
        restoreFromTheCard(*screen);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen->isStoreReady(); }));
        EXPECT_EQ(screen->store().bills->size(), std::size_t(kBills));
        closeScreen();
        billing_store_service::detail::resetForTesting();
        fs::remove(databaseFile());
        screen = &open();
    }
    expectMissingScreen(*screen, backup);

    fs::remove(restoredPlace);
    restoreFromTheCard(*screen);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen->isStoreReady(); }));
    EXPECT_EQ(screen->store().bills->size(), std::size_t(kBills));
    EXPECT_EQ(screen->store().nextBillNumber, kBills + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingStoreAgainTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterAFailedRestore" : "AfterASecondLossTheSameDay");
                         });

// A store of the shop's deleted before any backup of it was written: the
// start says it is missing all the same, with no backup to name, and offers
// the restore tools and an empty store started on purpose.
TEST_F(MissingStoreStartTest, AStoreDeletedBeforeAnyBackupIsToldMissing)
{
    seedShop();
    fs::remove(databaseFile());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingMissingStore());
    EXPECT_TRUE(screen.store().bills->empty());
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data is missing");
    EXPECT_FALSE(shown(&screen, "recoveryBackupLabel"));
    EXPECT_EQ(buttonsShown(screen),
              (std::vector<std::string>{"Try again", "Open restore tools", "Start empty store"}));
    EXPECT_FALSE(fs::exists(databaseFile())) << "an empty store was made";
}

// "Start an empty store?" opens with the keys on Cancel: a stray Enter, or a
// scanner's, answers Cancel and leaves the missing store's card as it was.
TEST_F(MissingStoreStartTest, AnEnterOnTheEmptyStoreQuestionAnswersCancel)
{
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);

    std::string keysOn;
    pelmar_test::whenShown("confirmDialog", [&](QWidget* dialog) {
        QWidget* focused = dialog->focusWidget();
        keysOn = focused ? focused->objectName().toStdString() : "nothing";
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
    });
    press(screen, "startEmptyStoreButton");
    EXPECT_EQ(keysOn, "confirmNoButton");
    expectMissingScreen(screen, backup);
}

// "Start empty store" where the store's folder is no longer there (a drive
// unplugged since the start): the card says the folder is not there, naming
// it, with "Try again" alone, never that the data could not be loaded safely.
TEST_F(MissingStoreStartTest, AnEmptyStoreWhereTheFolderIsNoLongerThereSaysTheFolderIsNotThere)
{
    const fs::path backup = leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    BillingDashboardScreen& screen = open();
    expectMissingScreen(screen, backup);
    const fs::path folder = databaseFile().parent_path();
    fs::remove_all(folder);

    pelmar_test::whenShown("confirmDialog", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("confirmYesButton")->click();
    });
    press(screen, "startEmptyStoreButton");
    ASSERT_TRUE(screen.isShowingHeldStore());
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data cannot be opened");
    EXPECT_EQ(textOf(&screen, "recoveryMessage"),
              "The billing data cannot be opened: its folder " + folder.string() +
                  " is not there. If it is on a drive or network folder that is no longer connected, connect it "
                  "again, then choose Try again.");
    EXPECT_EQ(buttonsShown(screen), std::vector<std::string>{"Try again"});
    EXPECT_FALSE(fs::exists(folder));
}

// A genuine first start (no store, no backups, no backup keys) opens billing
// on an empty store as ever.
TEST_F(MissingStoreStartTest, AGenuineFirstStartOpensAnEmptyStore)
{
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    EXPECT_FALSE(screen.isShowingRecovery());
    EXPECT_TRUE(screen.store().bills->empty());
    EXPECT_TRUE(fs::exists(databaseFile()));
}

#ifndef _WIN32

// Writes the screens of a held, an unwritable and a missing store as PNG
// files for a look by eye, at the smallest and largest window, when
// PELMAR_DASHBOARD_SCREENSHOTS names a folder.
TEST_F(MissingStoreStartTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_DASHBOARD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_DASHBOARD_SCREENSHOTS to write screenshots";
    const auto shoot = [&](const QString& what) {
        for (const bool light : {false, true}) {
            AppearanceService::instance().setLightMode(light);
            for (const QSize size : {QSize(1024, 600), QSize(1920, 1040)}) {
                screen_->resize(size);
                // A window manager answers the resize in its own time.
                EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->size() == size; }));
                QApplication::processEvents();
                EXPECT_TRUE(screen_->grab().save(QStringLiteral("%1/%2_%3x%4_%5.png")
                                                     .arg(QString::fromUtf8(folder), what)
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(light ? "light" : "dark")));
            }
        }
    };
    {
        seedShop();
        pelmar_test::StoreHeldElsewhere other(databaseFile(), pelmar_test::OtherProgram::SqliteLibrary);
        open();
        shoot("store_held");
        closeScreen();
    }
    billing_store_service::detail::resetForTesting();
    {
        pelmar_test::UnwritableFile unwritable(databaseFile().string() + "-shm");
        open();
        shoot("store_index_file_not_writable");
        closeScreen();
    }
    billing_store_service::detail::resetForTesting();
    leaveShopWithoutItsStore([](const fs::path& store) { fs::remove(store); });
    open();
    shoot("store_missing");
    // "Start an empty store?" over the card of a window filling the screen,
    // as a person sees it: under a display server, the whole screen.
    // On a 1024 x 600 screen a window manager gives the window less than
    // that, its title bar's height: what it gives is taken.
    screen_->resize(1024, 600);
    pelmar_test::settle();
    pelmar_test::whenShown("confirmDialog", [&](QWidget* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, pelmar_test::kHangLimitMs));
        pelmar_test::settle();
        const QPixmap shot = QGuiApplication::platformName() == QLatin1String("offscreen")
                                 ? dialog->grab()
                                 : dialog->screen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QStringLiteral("%1/start_empty_store_question.png").arg(QString::fromUtf8(folder))));
        static_cast<QDialog*>(dialog)->reject();
    });
    press(*screen_, "startEmptyStoreButton");
    closeScreen();
    billing_store_service::detail::resetForTesting();
    // A copy kept beside the store that holds its last 20 bills, which the
    // store lacks.
    seedShop();
    fs::copy_file(databaseFile(), databaseFile().parent_path() / "pelmar_billing_kept_20250301_101500.db");
    pelmar_test::execSqlOn(databaseFile(), "DELETE FROM billing_bills WHERE bill_number > 185");
    open();
    shoot("store_kept_copy");
    closeScreen();
    billing_store_service::detail::resetForTesting();
    fs::remove(databaseFile());
    open();
    shoot("store_missing_with_kept_copy");
}

#endif

} // namespace store_whereabouts_start_test
