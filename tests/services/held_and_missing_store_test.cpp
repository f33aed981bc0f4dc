#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/bill_stores.h"
#include "support/billing_store_folder.h"
#include "support/database_file_set.h"
#include "support/failing_write.h"
#include "support/store_held_elsewhere.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>


// A store another program holds is told as such, never taken for damage nor
// replaced by a fallback; a store missing from its place where the shop's
// backups show one was is told as such, never replaced by a silent empty
// store.
namespace held_and_missing_store_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;

namespace {

constexpr int kBills = 205;

class StoreFilesTest : public ::testing::Test
{
public:
    fs::path databaseFile() const { return dir_.file("pelmar_billing.db"); }
    fs::path backupsFolder() const { return BillingBackupService::backupsFolder(); }

protected:
    void SetUp() override
    {
        BillingBackupService::setDocumentsDirectory(dir_.file("documents"));
        fs::create_directories(dir_.file("documents"));
        BillingBackupService::setTemporaryDirectory(dir_.file("temporary"));
        fs::create_directories(dir_.file("temporary"));
    }
    void TearDown() override { BillingBackupService::setTemporaryDirectory({}); }

    // A shop's store of kBills bills, closed as the program leaves it.
    BillingStoreSnapshot seedShop()
    {
        const BillingStoreSnapshot shop = pelmar_test::teaBillStore("bill-", kBills);
        BillingStoreService::save(shop);
        detail::resetForTesting();
        return shop;
    }

    pelmar_test::BillingStoreFolder folder_;
    const pelmar_test::TempDir& dir_ = folder_.dir();
};

} // namespace

#ifdef _WIN32

// ---------------------------------------------------------------------------
// Held by another program, on Windows

// Another program holds the store as billing starts: a backup or sync tool
// that has the database file open letting others only read it, or no one,
// or another copy of this program with its -shm file locked. Each is told
// as held, never as damage: nothing is read or written, a restore into a
// new file refuses to move it, and once the other program lets go, the
// same load opens the whole store.
TEST_F(StoreFilesTest, AStoreHeldByAnotherProgramOnWindowsIsToldAsHeld)
{
    using Way = pelmar_test::FileHeldByAnotherProcess::Way;
    struct HolderCase
    {
        const char* name;
        const char* suffix;
        Way way;
    };
    const HolderCase cases[] = {
        {"a backup tool reading the database file", "", Way::OthersMayRead},
        {"a sync tool holding the database file alone", "", Way::Alone},
        {"another copy of this program, by its -shm file", "-shm", Way::WholeFileLocked},
    };
    seedShop();
    for (const HolderCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string storeBytes = pelmar_test::readFile(databaseFile());
        pelmar_test::FileHeldByAnotherProcess other(databaseFile().string() + row.suffix, row.way);
        ASSERT_TRUE(other.holding());
        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "a store another program holds was read";
        } catch (const BillingStoreHeldException& held) {
            EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::OpenElsewhere);
            EXPECT_EQ(held.message(), BillingStoreHeldException::kOpenElsewhereMessage);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "told as: " << error.what();
        }
        try {
            (void)BillingStoreService::saveIntoNewDatabase(BillingStoreSnapshot::empty(), BillingDateTime::now());
            ADD_FAILURE() << "a restore moved a store another program holds";
        } catch (const BillingStoreHeldException& held) {
            EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::OpenElsewhere);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "a restore was told: " << error.what();
        }
        other.release();
        EXPECT_EQ(pelmar_test::readFile(databaseFile()), storeBytes);
        const BillingStoreSnapshot loaded = BillingStoreService::load();
        EXPECT_EQ(loaded.bills->size(), std::size_t(kBills));
        EXPECT_EQ(loaded.nextBillNumber, kBills + 1);
        detail::resetForTesting();
    }
}

#else

// ---------------------------------------------------------------------------
// Held by another program

class StoreHeldElsewhereTest : public StoreFilesTest, public ::testing::WithParamInterface<pelmar_test::OtherProgram>
{
};

// The other program has the store open when the shop starts billing: the
// load says so, reads nothing, writes nothing (no fallback, no empty store,
// no migration) and leaves every file as it was; once the other program
// lets go, the same load opens the store whole. A restore into a new file,
// the recovery screen's, refuses to move a store in use.
TEST_P(StoreHeldElsewhereTest, ALoadWhileAnotherProgramHoldsTheStoreSaysSoAndOpensItOnceReleased)
{
    seedShop();
    pelmar_test::StoreHeldElsewhere other(databaseFile(), GetParam());
    ASSERT_TRUE(other.holding()) << describe(GetParam());
    const std::string storeBytes = pelmar_test::readFile(databaseFile());

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "a store another program holds was read";
        } catch (const BillingStoreHeldException& held) {
            EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::OpenElsewhere);
            EXPECT_EQ(held.message(), "The billing data is open in another program. Close it, then choose Try again.");
            EXPECT_EQ(std::string(held.what()), held.message());
            EXPECT_EQ(held.databasePath(), databaseFile().string());
        }
    }
    try {
        (void)BillingStoreService::saveIntoNewDatabase(BillingStoreSnapshot::empty(), BillingDateTime::now());
        ADD_FAILURE() << "a restore moved a store another program holds";
    } catch (const BillingStoreHeldException& held) {
        EXPECT_EQ(held.message(), BillingStoreHeldException::kOpenElsewhereMessage);
    }
    EXPECT_EQ(pelmar_test::readFile(databaseFile()), storeBytes);
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("pelmar_billing_before_restore_"))
            << entry.path();

    other.release();
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    EXPECT_EQ(loaded.bills->size(), std::size_t(kBills));
    EXPECT_EQ(loaded.nextBillNumber, kBills + 1);
}

// While the shop's program has the store open, another program that opens
// it is refused and reads nothing, stale or not: this program's own layer at
// once with "database is locked", SQLite's own shared memory with "locking
// protocol" once its retries are over. The shop's saves go on and are
// stored.
TEST_P(StoreHeldElsewhereTest, AnotherProgramOpeningTheStoreDuringTheDayIsRefusedAndTheSavesGoOn)
{
    const int refused = GetParam() == pelmar_test::OtherProgram::ThisProgramsLayer ? SQLITE_BUSY : SQLITE_PROTOCOL;
    BillingStoreSnapshot shop = seedShop();
    shop = BillingStoreService::load();
    for (int number = kBills + 1; number <= kBills + 3; ++number) {
        EXPECT_EQ(pelmar_test::otherProgramReads(databaseFile(), GetParam()), refused) << describe(GetParam());
        shop = shop.copyWith({.bills = prependRecords<BillingBill>({pelmar_test::teaBill("bill-", number)}, shop.bills),
                              .nextBillNumber = number + 1});
        BillingStoreService::save(shop);
    }
    detail::resetForTesting();
    EXPECT_EQ(pelmar_test::otherProgramReads(databaseFile(), GetParam()), SQLITE_OK);
    EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(kBills + 3));
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, StoreHeldElsewhereTest, ::testing::ValuesIn(pelmar_test::kOtherPrograms),
                         pelmar_test::otherProgramName<::testing::TestParamInfo<pelmar_test::OtherProgram>>);

// A -shm file this program may not open for writing (another user's, or a
// run with other rights left it): told as what it is, naming the file, not
// as damage; once it may be written, the store opens whole.
TEST_F(StoreFilesTest, AShmFileThisProgramMayNotWriteIsToldAsSuchNotAsDamage)
{
    seedShop();
    const fs::path index = databaseFile().string() + "-shm";
    pelmar_test::UnwritableFile unwritable(index);
    if (!unwritable.held())
        GTEST_SKIP() << "no file here can be made one this process may not write";

    try {
        (void)BillingStoreService::load();
        ADD_FAILURE() << "a store whose -shm file cannot be written was read";
    } catch (const BillingStoreHeldException& held) {
        EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::IndexFileNotWritable);
        EXPECT_EQ(held.indexFile(), index.string());
        EXPECT_EQ(held.message(),
                  "The billing data cannot be opened: this program may not write to its file " + index.string() +
                      ", which another user or a run with other rights left. That file holds no bills. Close any "
                      "program that has the billing data open, delete that file, then choose Try again.");
    }

    unwritable.release();
    EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(kBills));
}

#ifdef __linux__

// A folder this program may not write in (another user's, an immutable or
// read-only one; root is refused only by the last two): the -shm file, or a
// first start's store, cannot be made there. Told as the folder that cannot
// be written, naming it, never as another user's file to delete; once it may
// be written, the store opens.
TEST_F(StoreFilesTest, AFolderThisProgramMayNotWriteIsToldAsSuch)
{
    struct FolderCase
    {
        const char* name;
        bool withStore;
    };
    for (const FolderCase row : {FolderCase{"a store beside no -shm file", true}, FolderCase{"a first start", false}}) {
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        if (row.withStore)
            seedShop();
        ASSERT_FALSE(fs::exists(databaseFile().string() + "-shm"));
        pelmar_test::ImmovableFile unwritable(dir_.path());
        if (!unwritable.held())
            GTEST_SKIP() << "no folder here can be made one this process may not write";
        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "a store opened in a folder this program may not write";
        } catch (const BillingStoreHeldException& held) {
            EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::FolderNotWritable);
            EXPECT_EQ(held.message(), "The billing data cannot be opened: this program may not write in its folder " +
                                          dir_.path().string() +
                                          ". Let this user change files in that folder (its owner or an "
                                          "administrator can), or make its disk writable again, then choose Try "
                                          "again.");
        }
        EXPECT_FALSE(fs::exists(databaseFile().string() + "-shm"));
        unwritable.release();
        EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(row.withStore ? kBills : 0));
        detail::resetForTesting();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(databaseFile().string() + suffix);
        // The next case stands for another computer, where no store was made.
        ASSERT_TRUE(PreferenceStore::instance()->remove(BillingStoreService::kStoreMadePreferenceKey));
    }
}

#endif

// "Start empty store" where the store's folder is no longer there (a drive
// unplugged): told as the folder that is not there, naming it; nothing is
// made elsewhere, and once the folder is back the empty store is made.
TEST_F(StoreFilesTest, AnEmptyStoreStartedWhereTheFolderIsNoLongerThereSaysSo)
{
    const fs::path drive = dir_.file("drive");
    const fs::path folder = drive / "databases";
    fs::create_directories(folder);
    SqlDatabase::setDatabasesPath(folder.string());
    detail::resetForTesting();
    ASSERT_TRUE(BillingBackupService::createDailyAutoBackupIfNeeded(seedShop()));
    fs::remove_all(drive);

    EXPECT_THROW((void)BillingStoreService::load(), BillingStoreMissingException);
    try {
        BillingStoreService::startEmptyStore();
        ADD_FAILURE() << "a store was started in a folder that is not there";
    } catch (const BillingStoreHeldException& held) {
        EXPECT_EQ(held.cause(), BillingStoreHeldException::Cause::FolderMissing);
        EXPECT_EQ(held.message(), "The billing data cannot be opened: its folder " + folder.string() +
                                      " is not there. If it is on a drive or network folder that is no longer "
                                      "connected, connect it again, then choose Try again.");
    }
    EXPECT_FALSE(fs::exists(drive));

    fs::create_directories(folder);
    BillingStoreService::startEmptyStore();
    EXPECT_FALSE(BillingStoreService::load().hasBusinessData());
}

#endif

// A store that is really damaged is still damage, whatever else: the load
// refuses it with the restore advice.
TEST_F(StoreFilesTest, AReallyDamagedStoreKeepsItsRestoreAdvice)
{
    seedShop();
    pelmar_test::commitIntoJournal(databaseFile(), "UPDATE billing_bills SET payload = '{\"id\": ' WHERE id = 'bill-7'");
    EXPECT_THROW((void)BillingStoreService::load(), BillingStoreLoadException);
}

// ---------------------------------------------------------------------------
// Missing from its place

struct MissingCase
{
    const char* name;
    // Takes the store file from its place as the program finds it at start;
    // gives a step that puts it back, or none.
    std::function<std::function<void()>(const fs::path& database, const fs::path& elsewhere)> takeAway;
};

class MissingStoreTest : public StoreFilesTest, public ::testing::WithParamInterface<MissingCase>
{
};

// With the program closed, the store file is moved or deleted. The shop's
// daily backup shows a store was there: the start says the store is missing,
// names the latest backup and its time, and makes no empty store; put back,
// the file opens whole; the shop may start an empty store on purpose, which
// then stays.
TEST_P(MissingStoreTest, AStartWithoutTheStoreWhereItsBackupsShowOneWasSaysSoAndMakesNoEmptyStore)
{
    const BillingStoreSnapshot shop = seedShop();
    const std::optional<fs::path> backup = BillingBackupService::createDailyAutoBackupIfNeeded(shop);
    ASSERT_TRUE(backup);
    const BillingDateTime backupTime = [&] {
        const auto system = std::chrono::file_clock::to_sys(fs::last_write_time(*backup));
        return BillingDateTime::fromMicrosecondsSinceEpoch(
            std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count());
    }();
    const pelmar_test::TempDir elsewhere;
    const std::function<void()> putBack = GetParam().takeAway(databaseFile(), elsewhere.path());

    try {
        (void)BillingStoreService::load();
        ADD_FAILURE() << "a store was made where the shop's backups show one was";
    } catch (const BillingStoreMissingException& missing) {
        EXPECT_EQ(missing.databasePath(), databaseFile().string());
        EXPECT_EQ(missing.latestBackup(), backup->string());
        EXPECT_EQ(missing.latestBackupTime(), backupTime);
    }
    EXPECT_FALSE(fs::exists(databaseFile())) << "an empty store was made";

    if (putBack) {
        putBack();
        EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(kBills));
        return;
    }
    BillingStoreService::startEmptyStore();
    const BillingStoreSnapshot empty = BillingStoreService::load();
    EXPECT_FALSE(empty.hasBusinessData());
    EXPECT_EQ(empty.nextBillNumber, 1);
    detail::resetForTesting();
    EXPECT_FALSE(BillingStoreService::load().hasBusinessData());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingStoreTest,
    ::testing::Values(MissingCase{"moved",
                                  [](const fs::path& database, const fs::path& elsewhere) -> std::function<void()> {
                                      const fs::path moved = elsewhere / "pelmar_billing.db";
                                      fs::rename(database, moved);
                                      return [database, moved] { fs::rename(moved, database); };
                                  }},
                      MissingCase{"deleted",
                                  [](const fs::path& database, const fs::path&) -> std::function<void()> {
                                      fs::remove(database);
                                      return nullptr;
                                  }}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// What tells a start that a store was there: any of the shop's own backups
// of it, or the automatic backup's keys; the newest file is the one named.
// A genuine first start has none of them and opens an empty store as ever.
TEST_F(StoreFilesTest, TheShopsBackupsAndBackupKeysTellAStoreWasThereAndAFirstStartHasNone)
{
    struct TraceCase
    {
        const char* name;
        // Leaves the shop's records as the case has them; gives the backup
        // the start should name, if any.
        std::function<std::optional<fs::path>(StoreFilesTest&)> leave;
    };
    const TraceCase cases[] = {
        {"a first start: no backups, no keys", [](StoreFilesTest&) { return std::optional<fs::path>(); }},
        {"the automatic backup's keys alone",
         [](StoreFilesTest&) {
             EXPECT_TRUE(PreferenceStore::instance()->setString(BillingBackupService::kAutoBackupLastDateKey,
                                                                "20250301"));
             return std::optional<fs::path>();
         }},
        {"a restore-safety backup and an older automatic one",
         [](StoreFilesTest& test) {
             const BillingStoreSnapshot shop = pelmar_test::teaBillStore("bill-", 3);
             fs::create_directories(test.backupsFolder());
             const fs::path automatic = test.backupsFolder() / "pelmar_auto_backup_20250301.json";
             pelmar_test::writeFile(automatic, BillingBackupService::encodePayload(shop, "auto_daily"));
             fs::last_write_time(automatic, fs::file_time_type::clock::now() - std::chrono::hours(48));
             return std::optional(BillingBackupService::createRestoreSafetyBackup(shop));
         }},
        // A copy of an empty store (an earlier build's restore-safety copy
        // of the empty store a recovery screen holds) is no backup of the
        // shop's: the older one that holds its bills is named.
        {"a copy of an empty store newer than the automatic backup",
         [](StoreFilesTest& test) {
             fs::create_directories(test.backupsFolder());
             const fs::path automatic = test.backupsFolder() / "pelmar_auto_backup_20250301.json";
             pelmar_test::writeFile(automatic, BillingBackupService::encodePayload(
                                                   pelmar_test::teaBillStore("bill-", 3), "auto_daily"));
             fs::last_write_time(automatic, fs::file_time_type::clock::now() - std::chrono::hours(48));
             pelmar_test::writeFile(test.backupsFolder() / "pelmar_restore_safety_20250302_101500.json",
                                    BillingBackupService::encodePayload(BillingStoreSnapshot::empty(),
                                                                        "restore_safety"));
             return std::optional(automatic);
         }},
    };
    for (const TraceCase& row : cases) {
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().filename().string().starts_with("pelmar_billing"))
                fs::remove_all(entry.path());
        fs::remove_all(backupsFolder());
        ASSERT_TRUE(PreferenceStore::instance()->remove(BillingBackupService::kAutoBackupLastDateKey));
        const std::optional<fs::path> named = row.leave(*this);
        const bool firstStart = std::string(row.name).starts_with("a first start");
        try {
            EXPECT_FALSE(BillingStoreService::load().hasBusinessData());
            EXPECT_TRUE(firstStart) << "an empty store was made where the shop's records show one was";
            EXPECT_TRUE(fs::exists(databaseFile()));
        } catch (const BillingStoreMissingException& missing) {
            EXPECT_FALSE(firstStart);
            EXPECT_EQ(missing.latestBackup(), named ? std::optional(named->string()) : std::nullopt);
        }
    }
}

// A store of the shop's deleted with the program closed before any backup
// of it reached the backups folder or the settings, where the shop's only
// backup is a manual one in the temporary folder, or there is none: the
// start says the store is missing, naming that manual backup when there is
// one, and makes no empty store in its place. A store never made on this
// computer still opens empty at once (above).
TEST_F(StoreFilesTest, AStoreOnceMadeHereIsToldMissingWithAManualBackupOnlyOrNone)
{
    struct OnlyBackupCase
    {
        const char* name;
        bool manualBackup;
    };
    const OnlyBackupCase cases[] = {{"a manual backup only", true}, {"no backup at all", false}};
    for (const OnlyBackupCase& row : cases) {
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        const BillingStoreSnapshot shop = seedShop();
        const std::optional<fs::path> manual =
            row.manualBackup ? std::optional(BillingBackupService::createManualBackup(shop)) : std::nullopt;
        fs::remove(databaseFile());

        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "an empty store numbering from 1 was made where the shop's store was";
        } catch (const BillingStoreMissingException& missing) {
            EXPECT_EQ(missing.databasePath(), databaseFile().string());
            EXPECT_EQ(missing.latestBackup(), manual ? std::optional(manual->string()) : std::nullopt);
        }
        EXPECT_FALSE(fs::exists(databaseFile())) << "an empty store was made";
        for (const auto& entry : fs::directory_iterator(dir_.file("temporary")))
            fs::remove(entry.path());
    }
}

} // namespace held_and_missing_store_test
