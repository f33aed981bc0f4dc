// The store on a disk that is nearly full, on a file system of its own: a
// save, a start, the recovery restore and a start after a kill are each
// either done or refused, never the end of the program, and with room on the
// disk the same step is done. Each step runs in a child process, so that a
// step that ends the program fails its row instead of the test run.

#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "services/sql/sql_exception.h"
#include "support/bill_stores.h"
#include "support/billing_store_folder.h"
#include "support/failing_write.h"
#include "support/small_disk.h"
#include "support/hang_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nearly_full_disk_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;
using pelmar_test::ChildEnd;
using pelmar_test::SmallDisk;
using pelmar_test::teaBillStore;

namespace {

constexpr int kBills = 2'000;
// A save whose log outgrows a nearly full disk many times over.
constexpr int kLargeBills = 5'000;
// What a disk "with room" has free: the control of every row.
constexpr std::uintmax_t kRoom = 8 * 1024 * 1024;

// How a child's step ended, as its exit code.
enum StepEnd : int
{
    kDone = 0,
    // Refused because the disk is full, and said so.
    kRefusedForSpace = 2,
    // Refused in other words, or done wrong.
    kWrong = 3,
    // A healthy store read as a damaged one.
    kReadAsDamaged = 4,
    // The disk could not be filled as the row asks.
    kNotFilled = 5,
};

// The store with a new bill at the head of its list, as a checkout saves it.
BillingStoreSnapshot withNewBill(const BillingStoreSnapshot& store)
{
    std::vector<BillingRecordPtr<BillingBill>> bills(store.bills->begin(), store.bills->end());
    bills.insert(bills.begin(), pelmar_test::teaBill("new-", int(store.nextBillNumber)));
    return store.copyWith({.bills = makeRecordList(std::move(bills)), .nextBillNumber = store.nextBillNumber + 1});
}

// A refusal that says the disk is full, as SQLite or the store says it.
// Windows builds compile this file without the tests that mount a disk.
[[maybe_unused]] bool refusedForSpace(const std::exception& error)
{
    if (dynamic_cast<const BillingStoreDiskFullException*>(&error))
        return true;
    const auto* sql = dynamic_cast<const SqlException*>(&error);
    return sql && sql->primaryCode() == SQLITE_FULL;
}

struct Row
{
    const char* name;
    SmallDisk::Kind kind;
    // Free bytes left when the step starts.
    std::uintmax_t free;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

constexpr std::uintmax_t KiB(std::uintmax_t count)
{
    return count * 1024;
}

class NearlyFullDiskTest : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "a step that ends the program is caught with fork(), which Windows lacks";
#else
        disk_.emplace(GetParam().kind);
        if (!disk_->mounted())
            GTEST_SKIP() << disk_->failure();
        previousPath_ = SqlDatabase::databasesPath();
        detail::resetForTesting();
        fs::create_directories(folder());
        SqlDatabase::setDatabasesPath(folder().string());
        PreferenceStore::setInstancePath(preferences_.file("shared_preferences.json").string());
#endif
    }

    void TearDown() override
    {
        detail::resetForTesting();
        if (!previousPath_.empty())
            SqlDatabase::setDatabasesPath(previousPath_);
        disk_.reset();
    }

    fs::path folder() const { return disk_->root() / "databases"; }
    fs::path databaseFile() const { return folder() / std::string(BillingStoreService::kDatabaseFileName); }

    // The store saved and closed with room on the disk, as a shop's store
    // stands before its disk fills up.
    void seed(const BillingStoreSnapshot& store)
    {
        BillingStoreService::save(store);
        // No connection may cross a fork.
        detail::resetForTesting();
    }

    // Leaves the row's free space (to the file system's block): whether it
    // could.
    bool fillDisk()
    {
        const std::uintmax_t left = disk_->leaveFree(GetParam().free);
        return left <= GetParam().free && left + KiB(4) > GetParam().free;
    }

    // The store as the next start reads it, with room on the disk again.
    BillingStoreSnapshot loadWithRoom()
    {
        detail::resetForTesting();
        disk_->freeAll();
        BillingStoreSnapshot store = BillingStoreService::load();
        detail::resetForTesting();
        return store;
    }

    bool hasRoom() const { return GetParam().free >= kRoom; }

    // Runs the step in a child process and checks that it ended by itself,
    // done, or refused because the disk is full, where it has too little
    // room; with room it must be done.
    StepEnd runStep(const std::function<void()>& step)
    {
#ifdef _WIN32
        return kWrong;
#else
        const ChildEnd end = pelmar_test::runInChildProcess([&] {
            try {
                step();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                ::_exit(dynamic_cast<const BillingStoreLoadException*>(&error) ? kReadAsDamaged
                        : refusedForSpace(error)                                  ? kRefusedForSpace
                                                                                  : kWrong);
            }
        });
        EXPECT_TRUE(end.exited) << "the step ended the program: " << end.describe();
        if (!end.exited)
            return kWrong;
        EXPECT_TRUE(end.exitCode == kDone || (!hasRoom() && end.exitCode == kRefusedForSpace))
            << end.describe()
            << " (2: refused for want of space, 3: refused in other words, 4: read as damaged, 5: disk not filled)";
        return StepEnd(end.exitCode);
#endif
    }

    std::optional<SmallDisk> disk_;
    pelmar_test::TempDir preferences_;
    std::string previousPath_;
};

// --- telling a full disk from damage ----------------------------------------

// What the store takes for a full disk, on a folder with room: a damaged
// file never reads as one, whatever error the connection met before.
TEST(DiskFullFailure, IsToldByTheCodesOfTheFailure)
{
    // The system's code for no space, as SQLite keeps it.
#ifdef _WIN32
    constexpr int kNoSpace = 112;
#else
    constexpr int kNoSpace = ENOSPC;
#endif
    struct Case
    {
        const char* name;
        std::exception_ptr failure;
        bool diskFull;
    };
    const pelmar_test::TempDir room;
    const std::vector<Case> cases = {
        {"SQLite's disk is full", std::make_exception_ptr(SqlException(SQLITE_FULL, "database or disk is full")),
         true},
        {"a write refused for want of space",
         std::make_exception_ptr(SqlException(SQLITE_IOERR_WRITE, "disk I/O error", kNoSpace)), true},
        {"the log index's file not made for want of space",
         std::make_exception_ptr(SqlException(SQLITE_CANTOPEN, "unable to open database file", kNoSpace)), true},
        {"a damaged page after a write refused for want of space",
         std::make_exception_ptr(SqlException(SQLITE_CORRUPT, "database disk image is malformed", kNoSpace)), false},
        {"an I/O error with room on the disk",
         std::make_exception_ptr(SqlException(SQLITE_IOERR_READ, "disk I/O error", EIO)), false},
        {"a file beside the store not made, no space",
         std::make_exception_ptr(fs::filesystem_error("cannot write", room.path(),
                                                      std::make_error_code(std::errc::no_space_on_device))),
         true},
        {"a file beside the store held by another program",
         std::make_exception_ptr(fs::filesystem_error("cannot move", room.path(),
                                                      std::make_error_code(std::errc::device_or_resource_busy))),
         false},
        {"a row that cannot be read", std::make_exception_ptr(std::runtime_error("Malformed row payload")), false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(detail::isDiskFullFailure(row.failure, room.path()), row.diskFull) << row.name;
}

// --- a one-bill save ---------------------------------------------------------

class SaveOnANearlyFullDisk : public NearlyFullDiskTest
{
};

// The store was opened with room; the disk filled up since. The bill is
// stored exactly when the save said so.
TEST_P(SaveOnANearlyFullDisk, IsSavedOrRefusedAndNeverEndsTheProgram)
{
    seed(teaBillStore("old-", kBills));
    const StepEnd end = runStep([&] {
        const BillingStoreSnapshot loaded = BillingStoreService::load();
        if (!fillDisk())
            ::_exit(kNotFilled);
        BillingStoreService::save(withNewBill(loaded));
    });
    const BillingStoreSnapshot after = loadWithRoom();
    EXPECT_EQ(after.bills->size(), std::size_t(end == kDone ? kBills + 1 : kBills));
    EXPECT_EQ(after.nextBillNumber, end == kDone ? kBills + 2 : kBills + 1);
}

INSTANTIATE_TEST_SUITE_P(Free, SaveOnANearlyFullDisk,
                         ::testing::Values(Row{"ext4_32KiB", SmallDisk::Kind::Ext4, KiB(32)},
                                           Row{"ext4_40KiB", SmallDisk::Kind::Ext4, KiB(40)},
                                           Row{"ext4_48KiB", SmallDisk::Kind::Ext4, KiB(48)},
                                           Row{"ext4_52KiB", SmallDisk::Kind::Ext4, KiB(52)},
                                           Row{"ext4_56KiB", SmallDisk::Kind::Ext4, KiB(56)},
                                           Row{"ext4_60KiB", SmallDisk::Kind::Ext4, KiB(60)},
                                           Row{"ext4_64KiB", SmallDisk::Kind::Ext4, KiB(64)},
                                           Row{"tmpfs_48KiB", SmallDisk::Kind::Tmpfs, KiB(48)},
                                           Row{"ext4_with_room", SmallDisk::Kind::Ext4, kRoom},
                                           Row{"tmpfs_with_room", SmallDisk::Kind::Tmpfs, kRoom}),
                         rowName);

// --- a start -----------------------------------------------------------------

class StartOnANearlyFullDisk : public NearlyFullDiskTest
{
};

// A healthy store opens with every bill, or is refused because its disk is
// full; never read as damaged.
TEST_P(StartOnANearlyFullDisk, OpensOrSaysTheDiskIsFullAndNeverEndsTheProgram)
{
    seed(teaBillStore("old-", kBills));
    ASSERT_TRUE(fillDisk());
    runStep([] {
        if (BillingStoreService::load().bills->size() != std::size_t(kBills))
            ::_exit(kWrong);
    });
    EXPECT_EQ(loadWithRoom().bills->size(), std::size_t(kBills));
}

INSTANTIATE_TEST_SUITE_P(Free, StartOnANearlyFullDisk,
                         ::testing::Values(Row{"ext4_0KiB", SmallDisk::Kind::Ext4, 0},
                                           Row{"ext4_4KiB", SmallDisk::Kind::Ext4, KiB(4)},
                                           Row{"ext4_8KiB", SmallDisk::Kind::Ext4, KiB(8)},
                                           Row{"ext4_10KiB", SmallDisk::Kind::Ext4, KiB(10)},
                                           Row{"ext4_12KiB", SmallDisk::Kind::Ext4, KiB(12)},
                                           Row{"ext4_15KiB", SmallDisk::Kind::Ext4, KiB(15)},
                                           Row{"tmpfs_0KiB", SmallDisk::Kind::Tmpfs, 0},
                                           Row{"ext4_with_room", SmallDisk::Kind::Ext4, kRoom}),
                         rowName);

// --- the recovery restore ----------------------------------------------------

class RestoreOnANearlyFullDisk : public NearlyFullDiskTest
{
};

// A store that cannot be read, restored from a backup from its recovery
// screen: the backup becomes the store, or the restore is refused with the
// unreadable file left as it was.
TEST_P(RestoreOnANearlyFullDisk, IsMadeOrRefusedAndNeverEndsTheProgram)
{
    seed(teaBillStore("old-", kBills));
    const std::string unreadable(16384, 'x');
    pelmar_test::writeFile(databaseFile(), unreadable);
    const BillingStoreSnapshot backup = teaBillStore("backup-", 200);
    ASSERT_TRUE(fillDisk());
    const StepEnd end = runStep([&] {
        try {
            BillingStoreService::load();
            ::_exit(kWrong);
        } catch (const BillingStoreLoadException&) {
        }
        (void)BillingStoreService::saveIntoNewDatabase(backup, BillingDateTime::now());
    });
    if (end == kDone) {
        EXPECT_EQ(pelmar_test::idsOf(loadWithRoom().bills), pelmar_test::idsOf(backup.bills));
    } else {
        EXPECT_EQ(pelmar_test::readFile(databaseFile()), unreadable);
        EXPECT_THROW(loadWithRoom(), BillingStoreLoadException);
    }
}

INSTANTIATE_TEST_SUITE_P(Free, RestoreOnANearlyFullDisk,
                         ::testing::Values(Row{"ext4_8KiB", SmallDisk::Kind::Ext4, KiB(8)},
                                           Row{"ext4_12KiB", SmallDisk::Kind::Ext4, KiB(12)},
                                           Row{"ext4_15KiB", SmallDisk::Kind::Ext4, KiB(15)},
                                           Row{"ext4_40KiB", SmallDisk::Kind::Ext4, KiB(40)},
                                           Row{"tmpfs_12KiB", SmallDisk::Kind::Tmpfs, KiB(12)},
                                           Row{"ext4_with_room", SmallDisk::Kind::Ext4, kRoom}),
                         rowName);

// --- a start after a kill ---------------------------------------------------

class StartAfterAKillOnANearlyFullDisk : public NearlyFullDiskTest
{
};

// A large save on the nearly full disk, killed once its log has grown (or
// ended before that, refused): the next start opens the old store or the new
// one whole, or says its disk is full.
TEST_P(StartAfterAKillOnANearlyFullDisk, OpensAWholeStoreOrSaysTheDiskIsFull)
{
#ifndef _WIN32
    seed(teaBillStore("old-", kBills));
    const BillingStoreSnapshot large = teaBillStore("large-", kLargeBills);
    ASSERT_TRUE(fillDisk());
    const fs::path log = folder() / "pelmar_billing.db-wal";
    const auto logSize = [&] {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(log, error);
        return error ? 0 : size;
    };
    const std::uintmax_t logBefore = logSize();
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        try {
            BillingStoreService::load();
            BillingStoreService::save(large);
        } catch (...) {
        }
        ::_exit(0);
    }
    bool ended = false;
    const auto hang = std::chrono::steady_clock::now() + pelmar_test::kHangLimit;
    while (!(ended = ::waitpid(saver, nullptr, WNOHANG) == saver) && logSize() <= logBefore + KiB(8) &&
           std::chrono::steady_clock::now() < hang)
        std::this_thread::yield();
    if (!ended) {
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
    }

    runStep([] {
        const std::size_t bills = BillingStoreService::load().bills->size();
        if (bills != std::size_t(kBills) && bills != std::size_t(kLargeBills))
            ::_exit(kWrong);
    });
    const std::size_t opened = loadWithRoom().bills->size();
    EXPECT_TRUE(opened == std::size_t(kBills) || opened == std::size_t(kLargeBills)) << opened << " bills";
#endif
}

INSTANTIATE_TEST_SUITE_P(Free, StartAfterAKillOnANearlyFullDisk,
                         ::testing::Values(Row{"ext4_8KiB", SmallDisk::Kind::Ext4, KiB(8)},
                                           Row{"ext4_16KiB", SmallDisk::Kind::Ext4, KiB(16)},
                                           Row{"ext4_24KiB", SmallDisk::Kind::Ext4, KiB(24)},
                                           Row{"ext4_32KiB", SmallDisk::Kind::Ext4, KiB(32)},
                                           Row{"tmpfs_4KiB", SmallDisk::Kind::Tmpfs, KiB(4)},
                                           Row{"ext4_with_room", SmallDisk::Kind::Ext4, kRoom}),
                         rowName);

} // namespace

} // namespace nearly_full_disk_test
