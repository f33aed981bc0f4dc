#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/bill_stores.h"
#include "support/database_file_set.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

// Killing a save part-way needs fork(), which Windows lacks; there the program
// runs and reports the test skipped.
#ifdef _WIN32

TEST(BillingStoreCrashTest, AKilledSaveLeavesTheWholeOldOrTheWholeNewStore)
{
    GTEST_SKIP() << "needs fork()";
}

TEST(BillingStoreCrashTest, ARestoreKilledAtAnyStepLeavesTheDamagedFilesTogetherOrTheWholeBackup)
{
    GTEST_SKIP() << "needs fork()";
}

#else

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace billing_store_crash_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;
using pelmar_test::DatabaseFileSet;
using pelmar_test::teaBillStore;
using pelmar_test::TempDir;

namespace {

constexpr int kOldBills = 500;
constexpr int kNewBills = 20'000;

std::vector<std::string> billIds(const BillingStoreSnapshot& snapshot)
{
    std::vector<std::string> ids;
    for (const auto& bill : *snapshot.bills)
        ids.push_back(bill->id);
    return ids;
}

std::vector<std::string> productIds(const BillingStoreSnapshot& snapshot)
{
    std::vector<std::string> ids;
    for (const auto& product : *snapshot.products)
        ids.push_back(product->id);
    return ids;
}

std::uintmax_t sizeOrZero(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The child loads the old store (so its save starts from a filled cache, as
// the dashboard's does), signals, saves the new store whole and exits. It
// never returns into the test framework.
[[noreturn]] void runChild(int signalFd)
{
    int code = 0;
    try {
        const BillingStoreSnapshot loaded = BillingStoreService::load();
        const BillingStoreSnapshot next = teaBillStore("new-", kNewBills);
        const char started = 's';
        if (write(signalFd, &started, 1) != 1)
            _exit(3);
        BillingStoreService::save(next);
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

// Kills a process that is saving a large store part-way and checks that the
// file then holds the whole old store or the whole new one, never a mix.
TEST(BillingStoreCrashTest, AKilledSaveLeavesTheWholeOldOrTheWholeNewStore)
{
    const std::string previousPath = SqlDatabase::databasesPath();
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    const BillingStoreSnapshot oldStore = teaBillStore("old-", kOldBills);
    const BillingStoreSnapshot newStore = teaBillStore("new-", kNewBills);
    int oldOutcomes = 0;
    int newOutcomes = 0;
    // The write-ahead log and the time of a whole save, measured by the first
    // round, which lets its child finish.
    std::uintmax_t fullLog = 0;
    std::chrono::microseconds fullSave{0};

    for (int round = 0; round < 7; ++round) {
        TempDir dir;
        detail::resetForTesting();
        SqlDatabase::setDatabasesPath(dir.path().string());
        PreferenceStore::setInstancePath(dir.file("shared_preferences.json").string());
        BillingStoreService::save(oldStore);
        // No connection may cross the fork.
        detail::resetForTesting();

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runChild(fds[1]);
        }
        close(fds[1]);
        char signal = 0;
        ASSERT_EQ(read(fds[0], &signal, 1), 1) << "the child failed before its save";
        close(fds[0]);

        // Kill at a different point of the save each round: while the log is
        // written (at a random size of it), or after a random time late in
        // the save (around the commit and the checkpoint that follows).
        const auto started = std::chrono::steady_clock::now();
        const fs::path wal = dir.file("pelmar_billing.db-wal");
        const bool letFinish = round == 0;
        const bool byLogSize = round >= 1 && round <= 3;
        const std::uintmax_t walThreshold =
            byLogSize ? std::uniform_int_distribution<std::uintmax_t>(1, std::max<std::uintmax_t>(fullLog, 2))(random)
                      : UINTMAX_MAX;
        const auto killAt =
            letFinish || byLogSize
                ? started + std::chrono::seconds(60)
                : started + std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(
                                fullSave.count() / 2, fullSave.count() * 11 / 10)(random));
        int status = 0;
        bool exited = false;
        while (sizeOrZero(wal) < walThreshold && std::chrono::steady_clock::now() < killAt) {
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!exited) {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child's save failed";
        }
        if (letFinish) {
            ASSERT_TRUE(exited);
            fullLog = sizeOrZero(wal);
            fullSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                             started);
        }

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        const bool isOld = billIds(loaded) == billIds(oldStore);
        const bool isNew = billIds(loaded) == billIds(newStore);
        ASSERT_TRUE(isOld || isNew) << "round " << round << ": " << loaded.bills->size() << " bills";
        if (letFinish) {
            ASSERT_TRUE(isNew);
        }
        const BillingStoreSnapshot& expected = isOld ? oldStore : newStore;
        EXPECT_EQ(productIds(loaded), productIds(expected)) << "round " << round;
        EXPECT_EQ(loaded.nextBillNumber, expected.nextBillNumber) << "round " << round;
        if (!letFinish)
            (isOld ? oldOutcomes : newOutcomes) += 1;
        detail::resetForTesting();
    }

    std::cout << "killed saves: " << oldOutcomes << " left the old store, " << newOutcomes
              << " had committed the new one\n";
    SqlDatabase::setDatabasesPath(previousPath);
}

// A store that cannot be read, its last commits still in the -wal file
// beside it: the files a restore must keep together, byte for byte.
struct DamagedStoreCase
{
    const char* name;
    std::function<void(const fs::path& database)> damage;
};

std::vector<DamagedStoreCase> damagedStoreCases()
{
    return {
        {"a row that cannot be read, in the -wal file",
         [](const fs::path& database) {
             pelmar_test::commitIntoJournal(database, "UPDATE billing_bills SET status = 'void' WHERE id = 'old-2';"
                                                      "UPDATE billing_products SET payload = '{' WHERE id = "
                                                      "'old-product3'");
         }},
        {"a file cut short before its -wal file",
         [](const fs::path& database) {
             pelmar_test::commitIntoJournal(database, "UPDATE billing_bills SET status = 'void' WHERE id = 'old-2'");
             fs::resize_file(database, 3 * 4096);
         }},
    };
}

constexpr std::string_view kAsidePrefix = "pelmar_billing_before_restore_";

// The files a restore kept aside, as sets by their database file's path.
std::map<fs::path, DatabaseFileSet> keptAside(const fs::path& folder)
{
    std::map<fs::path, DatabaseFileSet> kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(kAsidePrefix))
            continue;
        name = name.substr(0, name.find(".db") + 3);
        kept.try_emplace(folder / name, pelmar_test::readDatabaseFileSet(folder / name));
    }
    return kept;
}

// The child runs the restore and counts its steps (and the batches its write
// executes): it throws at step `failAt`, so the restore undoes what it did,
// and is killed at step `killAt`. Exits 0 when the restore returned, 2 when
// it raised. It never returns into the test framework.
[[noreturn]] void restoreInChild(const BillingStoreSnapshot& backup, int failAt, int killAt)
{
    int steps = 0;
    const auto step = [&] {
        ++steps;
        if (steps == failAt)
            throw std::runtime_error("this step fails");
        if (steps == killAt)
            raise(SIGKILL);
    };
    detail::setRestoreStepObserverForTesting([&](std::string_view) { step(); });
    detail::setFlushObserverForTesting([&](std::string_view, std::size_t) { step(); });
    int code = 0;
    try {
        // Where the old files went is no concern of a process about to end.
        (void)BillingStoreService::saveIntoNewDatabase(backup, BillingDateTime::local(2025, 3, 1, 9, 5));
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

// How one restore in a child process ended, and what the next start found.
struct RestoreRound
{
    bool finished = false;
    bool refused = false;
};

// Restores `backup` over `damagedFiles` in a child process that a step fails
// in or is killed at (0: none), then starts the store afresh and checks that
// it finds either the damaged files together where they were (and refuses
// them, for the recovery screen) or the whole backup with the damaged files
// together aside; never an empty store, never a file apart from its -wal.
void runRestoreRound(const DatabaseFileSet& damagedFiles, const BillingStoreSnapshot& backup, int failAt, int killAt,
                     RestoreRound& result)
{
    result = {};
    const std::string round = "fail at step " + std::to_string(failAt) + ", kill at step " + std::to_string(killAt);
    SCOPED_TRACE(round);
    TempDir dir;
    detail::resetForTesting();
    SqlDatabase::setDatabasesPath(dir.path().string());
    PreferenceStore::setInstancePath(dir.file("shared_preferences.json").string());
    const fs::path database = dir.file("pelmar_billing.db");
    pelmar_test::writeDatabaseFileSet(database, damagedFiles);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        restoreInChild(backup, failAt, killAt);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed || WIFEXITED(status));
    result.finished = !killed;
    const int exitCode = killed ? -1 : WEXITSTATUS(status);
    if (result.finished) {
        ASSERT_TRUE(exitCode == 0 || (exitCode == 2 && failAt != 0)) << "exit code " << exitCode;
    }

    // The next start.
    detail::resetForTesting();
    const bool swapNoted = fs::exists(dir.file("pelmar_billing_restore_swap"));
    BillingStoreSnapshot loaded = BillingStoreSnapshot::empty();
    try {
        loaded = BillingStoreService::load();
    } catch (const BillingStoreLoadException&) {
        result.refused = true;
    }
    const std::optional<BillingFinishedRestore> finishedAtStart = BillingStoreService::takeFinishedRestore();
    // A swap noted is always seen through, and told of once.
    EXPECT_EQ(finishedAtStart.has_value(), swapNoted);
    EXPECT_FALSE(BillingStoreService::takeFinishedRestore().has_value());
    const std::map<fs::path, DatabaseFileSet> kept = keptAside(dir.path());
    if (result.refused) {
        // Opened and refused, the file and its -wal file are as they were
        // (SQLite may redo its -shm index).
        DatabaseFileSet home = pelmar_test::readDatabaseFileSet(database);
        ASSERT_TRUE(home.contains("-shm"));
        home["-shm"] = damagedFiles.at("-shm");
        EXPECT_TRUE(home == damagedFiles) << "the damaged files are not together where they were";
        EXPECT_TRUE(kept.empty());
        // A restore that raised left them so.
        EXPECT_NE(exitCode, 0);
    } else {
        EXPECT_EQ(billIds(loaded), billIds(backup));
        EXPECT_EQ(productIds(loaded), productIds(backup));
        EXPECT_EQ(loaded.nextBillNumber, backup.nextBillNumber);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.begin()->first, dir.file("pelmar_billing_before_restore_20250301_090500.db"));
        EXPECT_TRUE(kept.begin()->second == damagedFiles) << "the damaged files kept aside are not together";
        EXPECT_NE(exitCode, 2);
        if (finishedAtStart) {
            EXPECT_EQ(finishedAtStart->keptDatabasePath, kept.begin()->first.string());
        }
    }
    // Nothing of the restore's own is left beside the store.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with("pelmar_billing.db") || name.starts_with(kAsidePrefix) ||
                    name == "shared_preferences.json")
            << name;
    }
    detail::resetForTesting();
}

// A restore over a store that cannot be read, killed after each of its steps
// in turn: the new file's writes and commit, the move aside, the swap; and
// the same after each step fails, through the undo that follows.
TEST(BillingStoreCrashTest, ARestoreKilledAtAnyStepLeavesTheDamagedFilesTogetherOrTheWholeBackup)
{
    const std::string previousPath = SqlDatabase::databasesPath();
    const BillingStoreSnapshot backup = teaBillStore("backup-", 8);
    for (const DamagedStoreCase& damaged : damagedStoreCases()) {
        SCOPED_TRACE(damaged.name);
        DatabaseFileSet damagedFiles;
        {
            TempDir dir;
            detail::resetForTesting();
            SqlDatabase::setDatabasesPath(dir.path().string());
            PreferenceStore::setInstancePath(dir.file("shared_preferences.json").string());
            BillingStoreService::save(teaBillStore("old-", 5));
            detail::resetForTesting();
            damaged.damage(dir.file("pelmar_billing.db"));
            damagedFiles = pelmar_test::readDatabaseFileSet(dir.file("pelmar_billing.db"));
            ASSERT_TRUE(damagedFiles.contains("-wal") && damagedFiles.contains("-shm"));
            EXPECT_THROW(BillingStoreService::load(), BillingStoreLoadException);
            detail::resetForTesting();
        }

        int refusedRounds = 0;
        int restoredRounds = 0;
        RestoreRound round;
        // The steps of a restore that runs through, each a kill point.
        int steps = 0;
        for (int killAt = 1; !round.finished; ++killAt) {
            runRestoreRound(damagedFiles, backup, 0, killAt, round);
            if (HasFatalFailure())
                return;
            (round.refused ? refusedRounds : restoredRounds) += 1;
            steps = killAt - 1;
        }
        for (int failAt = 1; failAt <= steps; ++failAt) {
            round.finished = false;
            for (int killAt = failAt + 1; !round.finished; ++killAt) {
                runRestoreRound(damagedFiles, backup, failAt, killAt, round);
                if (HasFatalFailure())
                    return;
                (round.refused ? refusedRounds : restoredRounds) += 1;
            }
        }
        EXPECT_GT(steps, 6);
        EXPECT_GT(refusedRounds, 0);
        EXPECT_GT(restoredRounds, 0);
        std::cout << damaged.name << ": " << steps << " steps; " << refusedRounds
                  << " rounds left the damaged files in place, " << restoredRounds << " the backup\n";
    }
    SqlDatabase::setDatabasesPath(previousPath);
}

} // namespace

} // namespace billing_store_crash_test

#endif
