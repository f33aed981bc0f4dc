#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/bill_stores.h"
#include "support/billing_store_folder.h"
#include "support/database_file_set.h"
#include "support/failing_write.h"
#include "support/journal_left_behind.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Where an open file can lose its name (not on Windows), files of the store
// that leave their names while the program runs must cost no bill told
// saved, and the files' names that cannot be looked at for a moment must not
// fail a healthy save.
namespace moved_store_files_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;

namespace {

// The counter at work: bills `from` to `to` saved a few at a time, each
// save a new head on the bills saved before, as the dashboard saves them.
// Gives the store saved last; every bill in it was told saved.
BillingStoreSnapshot sellBills(BillingStoreSnapshot store, int from, int to, int perSave = 20)
{
    for (int first = from; first <= to; first += perSave) {
        std::vector<BillingRecordPtr<BillingBill>> sold;
        for (int number = std::min(to, first + perSave - 1); number >= first; --number)
            sold.push_back(pelmar_test::teaBill("bill-", number));
        const BillingStoreSnapshot next = store.copyWith(
            {.bills = prependRecords<BillingBill>(sold, store.bills),
             .nextBillNumber = std::int64_t(sold.size()) + store.nextBillNumber});
        BillingStoreService::save(next);
        store = next;
    }
    return store;
}

// The bills a database file holds on its own, read on a connection of its
// own with no journal beside it (none while its tables are still only in
// its journal).
std::int64_t billsInFileAlone(const fs::path& file)
{
    SqlOpenOptions options;
    options.createIfMissing = false;
    const std::unique_ptr<SqlDatabase> db = SqlDatabase::open(file.string(), options);
    if (db->rawQuery("SELECT name FROM sqlite_master WHERE name = 'billing_bills'").empty())
        return 0;
    return sqlFirstInt(db->rawQuery("SELECT COUNT(*) FROM billing_bills")).value_or(-1);
}

// A copy of the database file without its journal: what the file itself
// holds now. Windows builds compile this file without the tests that move
// an open file.
[[maybe_unused]] std::int64_t billsInFileWithoutJournal(const fs::path& database, const fs::path& copy)
{
    fs::copy_file(database, copy, fs::copy_options::overwrite_existing);
    return billsInFileAlone(copy);
}

std::vector<fs::path> keptFiles(const fs::path& folder)
{
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("_kept_") != std::string::npos)
            kept.push_back(entry.path());
    return kept;
}

class MovedStoreFilesTest : public ::testing::Test
{
protected:
    fs::path databaseFile() const { return dir_.file("pelmar_billing.db"); }
    fs::path journal() const { return dir_.file("pelmar_billing.db-wal"); }

    pelmar_test::BillingStoreFolder folder_;
    const pelmar_test::TempDir& dir_ = folder_.dir();
    // Elsewhere on the same disk, where a file can be renamed to.
    pelmar_test::TempDir elsewhere_;
};

} // namespace

#ifndef _WIN32

// The database file renamed away while the store has it open: the bills
// saved before the move whose pages were still in the -wal file must be in
// the moved file, whether a save came after the move (it is refused, saying
// where the store is now) or the store was closed first; SQLite itself never
// writes a journal into a file that left its name.
TEST_F(MovedStoreFilesTest, ADatabaseFileMovedWhileOpenHoldsEveryBillToldSaved)
{
    for (const bool saveAfterMove : {true, false}) {
        SCOPED_TRACE(saveAfterMove ? "a save after the move" : "closed with no save after the move");
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove_all(entry.path());
        const BillingStoreSnapshot saved = sellBills(BillingStoreSnapshot::empty(), 1, 1560);
        ASSERT_LT(billsInFileWithoutJournal(databaseFile(), elsewhere_.file("copy.db")), 1560)
            << "every bill was in the file before the move: nothing here rests on its journal";

        const fs::path moved = elsewhere_.file("moved away.db");
        fs::remove(moved);
        fs::rename(databaseFile(), moved);
        if (saveAfterMove) {
            const std::string expected = "the database file " + databaseFile().string() +
                                         " was moved or replaced while it was open; the store is now at " +
                                         moved.string();
            try {
                sellBills(saved, 1561, 1561, 1);
                ADD_FAILURE() << "a bill saved into a moved file passed for saved";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), expected);
            }
            try {
                BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>(),
                                                          makeRecordList<BillingKotCancelLog>());
                ADD_FAILURE() << "open bills saved into a moved file passed for saved";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), expected);
            }
        }
        // As the program ends.
        detail::resetForTesting();

        EXPECT_EQ(billsInFileAlone(moved), 1560);
        // What the old name keeps holds nothing a new store there would lose;
        // and no empty store is made where the shop's store was.
        std::error_code error;
        EXPECT_EQ(fs::file_size(journal(), error), 0u);
        EXPECT_THROW((void)BillingStoreService::load(), BillingStoreMissingException);
        EXPECT_TRUE(keptFiles(dir_.path()).empty());
    }
}

// The -wal file renamed away while the store has it open, then more bills
// saved and the program killed: every bill told saved, before the move and
// after it, is in the store the next start reads. The save that finds the
// journal gone writes it into the database file and goes on with a new one
// under the store's name; with another file in its place, the save is
// refused and says where the bills are.
TEST_F(MovedStoreFilesTest, AJournalMovedWhileOpenLosesNoBillToldSavedWhenTheProgramIsKilled)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        int toldSaved = 0;
        try {
            BillingStoreSnapshot store = BillingStoreService::load();
            store = sellBills(store, 1, 600);
            toldSaved = 600;
            fs::rename(journal(), elsewhere_.file("moved away.db-wal"));
            for (int first = 601; first <= 1200; first += 20) {
                store = sellBills(store, first, first + 19);
                toldSaved = first + 19;
            }
        } catch (...) {
        }
        if (write(pipeEnds[1], &toldSaved, sizeof toldSaved) != sizeof toldSaved)
            _exit(3);
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    close(pipeEnds[1]);
    int toldSaved = -1;
    ASSERT_EQ(read(pipeEnds[0], &toldSaved, sizeof toldSaved), ssize_t(sizeof toldSaved));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(toldSaved, 1200) << "a save after the journal left its name was refused";
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    ASSERT_EQ(loaded.bills->size(), std::size_t(toldSaved));
    for (int number = 1; number <= toldSaved; ++number)
        EXPECT_EQ(loaded.bills->at(std::size_t(toldSaved - number))->id, "bill-" + std::to_string(number));
}

TEST_F(MovedStoreFilesTest, AJournalReplacedByAnotherFileRefusesTheSaveWithEveryBillInTheDatabaseFile)
{
    const BillingStoreSnapshot saved = sellBills(BillingStoreService::load(), 1, 1200);
    ASSERT_LT(billsInFileWithoutJournal(databaseFile(), elsewhere_.file("copy.db")), 1200);
    fs::rename(journal(), elsewhere_.file("moved away.db-wal"));
    pelmar_test::writeFile(journal(), "another program's file");

    try {
        sellBills(saved, 1201, 1201, 1);
        ADD_FAILURE() << "a bill saved beside another program's journal passed for saved";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "the database file " + journal().string() +
                                                 " was moved or replaced while it was open; every change saved so "
                                                 "far is in " +
                                                 databaseFile().string());
    }
    EXPECT_EQ(billsInFileWithoutJournal(databaseFile(), elsewhere_.file("copy.db")), 1200);
    // Closed, the store leaves the other program's file where it lies.
    detail::resetForTesting();
    EXPECT_EQ(pelmar_test::readFile(journal()), "another program's file");
}

// A copy of the store file (what the file alone held some saves ago, as a
// hand or a sync client copies it) renamed over the open store file, while
// the journal still holds bills told saved: the open file, no longer under
// any name, holds them, and would take them with it as the program closes.
// The store copies what the open file holds beside the store first, whether
// a save finds the file replaced (it is refused, naming the copy) or the
// program closes first; nothing of its journal is played into the copy now
// at the store's name. The next start says the kept copy holds bills the
// copy at the store's name lacks, and the shop opens the kept copy, or goes
// on without it, its numbers then going on after the kept copy's.
TEST_F(MovedStoreFilesTest, ACopyRenamedOverTheOpenStoreKeepsEveryBillToldSavedBesideIt)
{
    struct ReplacedCase
    {
        const char* name;
        bool saveAfterReplacing;
        bool openKeptCopy;
    };
    const ReplacedCase cases[] = {
        {"saves after the copy was put in place, the kept copy opened", true, true},
        {"closed with no save after it, billing going on without the kept copy", false, false},
    };
    for (const ReplacedCase& row : cases) {
        const bool saveAfterReplacing = row.saveAfterReplacing;
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove_all(entry.path());
        const BillingStoreSnapshot saved = sellBills(BillingStoreSnapshot::empty(), 1, 1200);
        const fs::path copy = elsewhere_.file("copy.db");
        const std::int64_t billsInCopy = billsInFileWithoutJournal(databaseFile(), copy);
        ASSERT_LT(billsInCopy, 1200) << "every bill was in the file: nothing here rests on its journal";
        fs::rename(copy, databaseFile());

        if (saveAfterReplacing) {
            for (int number = 1201; number <= 1203; ++number) {
                try {
                    sellBills(saved, number, number, 1);
                    ADD_FAILURE() << "a bill saved into a replaced file passed for saved";
                } catch (const std::runtime_error& error) {
                    const std::vector<fs::path> kept = keptFiles(dir_.path());
                    ASSERT_EQ(kept.size(), 1u);
                    EXPECT_EQ(std::string(error.what()),
                              "the database file " + databaseFile().string() +
                                  " was replaced or removed while it was open; everything it held, every change "
                                  "saved so far included, is kept at " +
                                  kept.front().string());
                }
            }
        }
        // As the program ends.
        detail::resetForTesting();

        const std::vector<fs::path> kept = keptFiles(dir_.path());
        ASSERT_EQ(kept.size(), 1u) << "what the replaced file held went with it";
        EXPECT_EQ(kept.front().parent_path(), dir_.path());
        EXPECT_TRUE(kept.front().filename().string().starts_with("pelmar_billing_kept_"));
        EXPECT_EQ(kept.front().extension(), ".db");
        EXPECT_EQ(billsInFileAlone(kept.front()), 1200);
        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "the kept copy was not told";
        } catch (const BillingKeptCopyFound& found) {
            EXPECT_EQ(found.databasePath(), databaseFile().string());
            EXPECT_EQ(found.keptCopy(), kept.front().string());
            EXPECT_EQ(found.billsOnlyInCopy(), 1200 - billsInCopy);
            EXPECT_EQ(found.billsOnlyInStore(), 0);
        }
        // The copy at the store's name is as it was put there: the replaced
        // file's journal was not played into it.
        EXPECT_EQ(billsInFileAlone(databaseFile()), billsInCopy);
        EXPECT_EQ(detail::checkDatabaseFile(databaseFile().string()), std::nullopt);

        std::optional<std::string> aside;
        if (row.openKeptCopy)
            aside = BillingStoreService::openKeptCopy(kept.front().string(), BillingDateTime::now());
        else
            BillingStoreService::keepStoreWithoutKeptCopy(kept.front().string());
        const BillingStoreSnapshot opened = BillingStoreService::load();
        EXPECT_EQ(opened.bills->size(), row.openKeptCopy ? 1200u : std::size_t(billsInCopy));
        EXPECT_EQ(opened.nextBillNumber, 1201);
        EXPECT_EQ(aside.has_value(), row.openKeptCopy);
        if (aside) {
            EXPECT_EQ(billsInFileAlone(*aside), billsInCopy);
        }
        EXPECT_EQ(billsInFileAlone(kept.front()), 1200) << "the kept copy is left as it was";
        // Chosen once: the next start asks no more.
        detail::resetForTesting();
        EXPECT_EQ(BillingStoreService::load().bills->size(), opened.bills->size());
    }
}

// A file under the store's -wal name that the store found was not its own
// journal (another database's, renamed there while the store had its own
// open): the save is refused, and the next start sets that file aside whole
// rather than let SQLite play it into the store, says where, and opens the
// store with every bill told saved.
TEST_F(MovedStoreFilesTest, AJournalFoundNotToBeTheStoresOwnIsKeptAsideAndNeverPlayedIntoIt)
{
    const BillingStoreSnapshot saved = sellBills(BillingStoreService::load(), 1, 600);
    const fs::path other = elsewhere_.file("other.db");
    fs::copy_file(databaseFile(), other);
    fs::copy_file(journal(), other.string() + "-wal");
    pelmar_test::commitIntoJournal(other, "DELETE FROM billing_bills");
    const std::string foreignBytes = pelmar_test::readFile(other.string() + "-wal");
    ASSERT_FALSE(foreignBytes.empty());
    fs::rename(other.string() + "-wal", journal());
    EXPECT_THROW(sellBills(saved, 601, 601, 1), std::runtime_error);
    // As the program ends.
    detail::resetForTesting();

    const BillingStoreSnapshot loaded = BillingStoreService::load();
    EXPECT_EQ(loaded.bills->size(), 600u);
    EXPECT_EQ(detail::checkDatabaseFile(databaseFile().string()), std::nullopt);
    const std::vector<BillingKeptStoreFile> told = BillingStoreService::takeKeptStoreFiles();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().kind, BillingKeptStoreFile::Kind::ForeignJournal);
    EXPECT_EQ(told.front().foundUnder, "pelmar_billing.db-wal");
    EXPECT_EQ(fs::path(told.front().keptAt).parent_path(), dir_.path());
    EXPECT_TRUE(fs::path(told.front().keptAt).filename().string().starts_with("pelmar_billing.db-wal_kept_"));
    EXPECT_EQ(pelmar_test::readFile(told.front().keptAt), foreignBytes);
    // Its last state holds no bill: the pages that held them it gives back
    // as free.
    EXPECT_EQ(told.front().bills, 0);
    // Told once; the next start has nothing more to set aside.
    detail::resetForTesting();
    EXPECT_EQ(BillingStoreService::load().bills->size(), 600u);
    EXPECT_TRUE(BillingStoreService::takeKeptStoreFiles().empty());
}

// The store file renamed away while open, with the fold of its journal into
// the moved file held back by a read kept open: the save after the move is
// refused, saying the moved store lacks its latest changes. The file is put
// back as that invites, after the program was killed, or while it still ran
// and more bills were saved after. Either way the journal under the store's
// name is the store's own: the next start plays it into the store, with
// every bill told saved, and sets nothing aside.
TEST_F(MovedStoreFilesTest, TheStoresOwnJournalIsNeverSetAsideOnceItsMovedFileIsBack)
{
    struct PutBackCase
    {
        const char* name;
        bool whileRunning;
        int toldSaved;
    };
    const PutBackCase cases[] = {{"put back after the kill", false, 60},
                                 {"put back while the program ran, more bills saved after", true, 95}};
    for (const PutBackCase& row : cases) {
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove_all(entry.path());
        const fs::path moved = elsewhere_.file("moved away.db");
        fs::remove(moved);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pelmar_test::ChildEnd end = pelmar_test::runInChildProcess([&] {
            close(pipeEnds[0]);
            int seen[2] = {0, 0};
            // Kept open until the kill: closed, it would fold the journal in.
            std::unique_ptr<SqlDatabase> reader;
            try {
                BillingStoreSnapshot store = sellBills(BillingStoreSnapshot::empty(), 1, 48, 12);
                reader = SqlDatabase::open(databaseFile().string());
                reader->execute("BEGIN");
                (void)reader->rawQuery("SELECT COUNT(*) FROM billing_bills");
                store = sellBills(store, 49, 60, 1);
                seen[0] = 60;
                fs::rename(databaseFile(), moved);
                try {
                    sellBills(store, 61, 61, 1);
                } catch (const std::runtime_error& error) {
                    seen[1] = std::string(error.what()).ends_with(", without its latest changes, which its "
                                                                  "journal still holds");
                }
                if (row.whileRunning) {
                    fs::rename(moved, databaseFile());
                    for (int number = 61; number <= 95; ++number) {
                        store = sellBills(store, number, number, 1);
                        seen[0] = number;
                    }
                }
            } catch (...) {
            }
            if (write(pipeEnds[1], seen, sizeof seen) != sizeof seen)
                _exit(3);
            kill(getpid(), SIGKILL);
        });
        close(pipeEnds[1]);
        int seen[2] = {-1, -1};
        ASSERT_EQ(read(pipeEnds[0], seen, sizeof seen), ssize_t(sizeof seen));
        close(pipeEnds[0]);
        ASSERT_EQ(end.signal, SIGKILL) << end.describe();
        EXPECT_EQ(seen[0], row.toldSaved);
        EXPECT_EQ(seen[1], 1) << "the save after the move was not refused for want of the journal's changes";
        if (!row.whileRunning)
            fs::rename(moved, databaseFile());

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        ASSERT_EQ(loaded.bills->size(), std::size_t(row.toldSaved));
        for (int number = 1; number <= row.toldSaved; ++number)
            EXPECT_EQ(loaded.bills->at(std::size_t(row.toldSaved - number))->id, "bill-" + std::to_string(number));
        EXPECT_TRUE(BillingStoreService::takeKeptStoreFiles().empty());
        EXPECT_TRUE(keptFiles(dir_.path()).empty());
    }
}

// The program killed with its last bills only in its journal, the database
// file then removed while it was stopped: the journal set aside is told with
// the bills it holds.
TEST_F(MovedStoreFilesTest, AJournalSetAsideIsToldWithTheBillsItHolds)
{
    const pelmar_test::ChildEnd end = pelmar_test::runInChildProcess([&] {
        sellBills(BillingStoreSnapshot::empty(), 1, 37, 37);
        kill(getpid(), SIGKILL);
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.describe();
    fs::remove(databaseFile());
    try {
        (void)BillingStoreService::load();
        ADD_FAILURE() << "a store was made over a journal without its database file";
    } catch (const BillingJournalKeptAside& kept) {
        ASSERT_EQ(kept.kept().size(), 1u);
        EXPECT_EQ(kept.kept()[0].foundUnder, "pelmar_billing.db-wal");
        EXPECT_EQ(kept.kept()[0].bills, 37);
    }
}

#endif

struct LoneJournalCase
{
    const char* name;
    // What lies under the database file's name: nothing, or an empty file.
    bool emptyFileInPlace;
    const char* suffix;
};

// A start that finds a journal under the store's name with no database file
// beside it (the file moved or removed while the program was stopped before
// it could fold its journal in) keeps the journal aside, whole, says so, and
// makes no store over it; SQLite would have removed it as it made a new,
// empty store. The start after that makes the new store.
TEST_F(MovedStoreFilesTest, ALoneJournalAtStartIsKeptAsideAndNoEmptyStoreIsMadeOverIt)
{
    const LoneJournalCase cases[] = {
        {"a -wal file and no database file", false, "-wal"},
        {"a -wal file beside an empty database file", true, "-wal"},
        {"a -journal file and no database file", false, "-journal"},
    };
    for (const LoneJournalCase& row : cases) {
        SCOPED_TRACE(row.name);
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove_all(entry.path());
        // Each case starts where no store was made yet.
        ASSERT_TRUE(PreferenceStore::instance()->remove(BillingStoreService::kStoreMadePreferenceKey));
        const std::string journalBytes = pelmar_test::leaveJournalWithoutItsFile(databaseFile());
        ASSERT_FALSE(journalBytes.empty());
        const fs::path lone = dir_.file(std::string("pelmar_billing.db") + row.suffix);
        if (std::string_view(row.suffix) != "-wal")
            fs::rename(journal(), lone);
        if (row.emptyFileInPlace)
            std::ofstream(databaseFile(), std::ios::binary);

        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "a store was made over a journal without its database file";
        } catch (const BillingJournalKeptAside& kept) {
            EXPECT_EQ(kept.databasePath(), databaseFile().string());
            ASSERT_EQ(kept.kept().size(), 1u);
            EXPECT_EQ(kept.kept()[0].foundUnder, lone.filename().string());
            const fs::path keptAt = kept.kept()[0].keptAt;
            EXPECT_EQ(keptAt.parent_path(), dir_.path());
            EXPECT_EQ(keptAt.filename().string().rfind(lone.filename().string() + "_kept_", 0), 0u);
            EXPECT_EQ(pelmar_test::readFile(keptAt), journalBytes);
            // A -wal file is counted (it holds no bill here); a -journal
            // file holds pages as they were before, and is not.
            EXPECT_EQ(kept.kept()[0].bills,
                      std::string_view(row.suffix) == "-wal" ? std::optional<std::int64_t>(0) : std::nullopt);
            EXPECT_EQ(std::string(kept.what()), "the database file " + databaseFile().string() +
                                                    " was not found, but its journal was: " +
                                                    lone.filename().string() + " was kept at " + keptAt.string());
        }
        EXPECT_FALSE(fs::exists(lone));
        std::error_code error;
        EXPECT_EQ(fs::exists(databaseFile()) ? fs::file_size(databaseFile(), error) : 0u, 0u)
            << "a store was made";

        // The next start makes the new store; the journal stays kept.
        EXPECT_TRUE(BillingStoreService::load().bills->empty());
        EXPECT_EQ(keptFiles(dir_.path()).size(), 1u);
    }
}

// Controls: an empty journal holds nothing and a store whose file is there
// opens as ever; neither sets anything aside.
TEST_F(MovedStoreFilesTest, AnEmptyJournalOrOneBesideItsFileIsLeftToSqlite)
{
    std::ofstream(journal(), std::ios::binary);
    EXPECT_TRUE(BillingStoreService::load().bills->empty());
    sellBills(BillingStoreService::load(), 1, 40);
    detail::resetForTesting();
    EXPECT_EQ(BillingStoreService::load().bills->size(), 40u);
    EXPECT_TRUE(keptFiles(dir_.path()).empty());
}

// A look at a journal's name that fails (a passing fault of a network share
// or a disk: an input/output error, a right refused for a moment) says
// nothing of what lies there: the healthy save goes on and is stored, once
// or for as long as the fault lasts. A folder really found there still
// fails it.
TEST_F(MovedStoreFilesTest, AJournalNameThatCannotBeLookedAtDoesNotFailAHealthySave)
{
    const BillingStoreSnapshot saved = sellBills(BillingStoreService::load(), 1, 20);
    struct FaultCase
    {
        const char* name;
        int failingLooks;
    };
    const FaultCase cases[] = {{"no fault", 0}, {"a fault that passes", 1}, {"a fault that lasts", 1'000'000}};
    BillingStoreSnapshot store = saved;
    int next = 21;
    for (const FaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        auto left = std::make_shared<int>(row.failingLooks);
        detail::setFailingLooksForTesting([left](const fs::path& path) {
            const std::string name = path.filename().string();
            const bool journalName = name.ends_with("-wal") || name.ends_with("-shm");
            return journalName && (*left)-- > 0;
        });
        EXPECT_NO_THROW(store = sellBills(store, next, next + 19));
        next += 20;
        detail::setFailingLooksForTesting({});
    }
    detail::resetForTesting();
    EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(next - 1));

#ifndef _WIN32
    pelmar_test::FolderInPlace folder(journal());
    EXPECT_THROW(sellBills(BillingStoreService::load(), next, next), std::runtime_error);
#endif
}

} // namespace moved_store_files_test
