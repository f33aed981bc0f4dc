#pragma once

#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class SqlDatabase;

// A store that holds records it cannot read. Billing must not go on with it:
// saving over it would lose those records.
class BillingStoreLoadException : public std::runtime_error
{
public:
    static constexpr std::string_view kMessage =
        "Billing database could not be read safely. Restore from the latest backup before continuing.";

    explicit BillingStoreLoadException(std::string databasePath, std::string reason = {});

    // Always kMessage. what() is "BillingStoreLoadException: " + message.
    const std::string& message() const { return message_; }
    // The full path of the database file.
    const std::string& databasePath() const { return databasePath_; }
    // What was found wrong, where it is known (SQLite's check of the file's
    // pages tells it); empty otherwise.
    const std::string& reason() const { return reason_; }

private:
    std::string message_;
    std::string databasePath_;
    std::string reason_;
};

// A store that could not be opened because the disk holding it is full: a
// write its open needs (a new file, a schema brought up to date) was refused
// for want of space. Nothing stored is damaged, so no
// restore is called for: the same load succeeds once room is made.
class BillingStoreDiskFullException : public std::runtime_error
{
public:
    // What to free, said in the message: the write-ahead log grows to about
    // 4 MiB before SQLite folds it into the database file, which can grow
    // as much; twice that, with room for the file system's own bookkeeping,
    // lets the store open and take a day's saves.
    static constexpr std::uintmax_t kRoomToFree = 20 * 1024 * 1024;

    BillingStoreDiskFullException(std::string folder, std::string reason);

    // "The disk holding <folder> is full. Free at least 20 MB on it, then
    // try again." what() is the same.
    const std::string& message() const { return message_; }
    // The folder of the database file, as the user's file manager shows it.
    const std::string& folder() const { return folder_; }
    // What refused the write (SQLite's or the system's words), for the log.
    const std::string& reason() const { return reason_; }

private:
    std::string message_;
    std::string folder_;
    std::string reason_;
};

// What a full disk is told as, wherever a write was refused for it: "The disk
// holding <folder> is full. Free at least <room, in whole MB> on it, then try
// again."
std::string billingDiskFullMessage(const std::string& folder,
                                   std::uintmax_t room = BillingStoreDiskFullException::kRoomToFree);

// A store that another program has open (a second copy of this program, a
// database viewer, SQLite's command line), or whose -shm file this process
// may not open for writing (another user's, or a run with other rights left
// it), or whose folder this process may not write in or cannot find (a drive
// unplugged). Nothing stored is damaged and no restore is called for: the
// same load opens the store whole once the other program lets go, the file
// is gone, or the folder is back and may be written. Nothing is read from a
// store held so, and nothing written into it.
class BillingStoreHeldException : public std::runtime_error
{
public:
    enum class Cause
    {
        OpenElsewhere,
        IndexFileNotWritable,
        // The folder of the database file refuses this process a new file
        // (its rights, a read-only disk): the -shm file, or the store itself.
        FolderNotWritable,
        // The folder of the database file is not there, where a new store
        // would be made.
        FolderMissing,
    };
    static constexpr std::string_view kOpenElsewhereMessage =
        "The billing data is open in another program. Close it, then choose Try again.";

    BillingStoreHeldException(Cause cause, std::string databasePath, std::string reason);

    Cause cause() const { return cause_; }
    // kOpenElsewhereMessage; for a -shm file: "The billing data cannot be
    // opened: this program may not write to its file <path>-shm, which
    // another user or a run with other rights left. That file holds no
    // bills. Close any program that has the billing data open, delete that
    // file, then choose Try again."; for the folder: "The billing data
    // cannot be opened: this program may not write in its folder <folder>.
    // ..." or "The billing data cannot be opened: its folder <folder> is not
    // there. ..." what() is the same.
    const std::string& message() const { return message_; }
    // The full path of the database file.
    const std::string& databasePath() const { return databasePath_; }
    // The -shm file this process may not write, for IndexFileNotWritable;
    // empty otherwise.
    const std::string& indexFile() const { return indexFile_; }
    // What refused the open (SQLite's or the system's words), for the log.
    const std::string& reason() const { return reason_; }

private:
    Cause cause_;
    std::string message_;
    std::string databasePath_;
    std::string indexFile_;
    std::string reason_;
};

// A load that found no database file in its place (or an empty one) where
// the shop's own records show that a store was there: the note that a store
// was made on this computer (kStoreMadePreferenceKey), its automatic or
// restore-safety backups, or the automatic backup's keys in the
// preferences. It makes no new, empty store in its place, which would show
// the shop nothing and start its bill numbers again; the file may have been
// moved or renamed, and can be put back, or the latest backup restored, or
// an empty store started on purpose (BillingStoreService::startEmptyStore).
// A copy kept beside the store of a database file that lost its name while
// open (BillingKeptStoreFile::Kind::OpenFileWithoutName): where, when it was
// written, and how many bills it holds.
struct BillingKeptCopy
{
    std::string path;
    BillingDateTime keptAt;
    std::int64_t bills = 0;

    bool operator==(const BillingKeptCopy&) const = default;
};

class BillingStoreMissingException : public std::runtime_error
{
public:
    BillingStoreMissingException(std::string databasePath, std::optional<std::string> latestBackup,
                                 std::optional<BillingDateTime> latestBackupTime,
                                 std::optional<BillingKeptCopy> keptCopy = std::nullopt);

    // The full path the database file belongs at.
    const std::string& databasePath() const { return databasePath_; }
    // The newest backup file found that holds any of the shop's records (a
    // manual one in the temporary folder too), and when it was written; none
    // when there is no such file.
    const std::optional<std::string>& latestBackup() const { return latestBackup_; }
    const std::optional<BillingDateTime>& latestBackupTime() const { return latestBackupTime_; }
    // The newest copy kept beside the store that holds any of the shop's
    // records (the store removed while open, say): it may be opened in the
    // store's place (BillingStoreService::openKeptCopy).
    const std::optional<BillingKeptCopy>& keptCopy() const { return keptCopy_; }

private:
    std::string databasePath_;
    std::optional<std::string> latestBackup_;
    std::optional<BillingDateTime> latestBackupTime_;
    std::optional<BillingKeptCopy> keptCopy_;
};

// A file the store set aside whole, unasked, so that nothing it holds is
// lost: told once to the first call after it happened.
struct BillingKeptStoreFile
{
    enum class Kind
    {
        // The database file the store had open lost its name while open
        // (removed, or another file renamed over it): everything it held,
        // every change told saved included, was copied to keptAt.
        OpenFileWithoutName,
        // A journal under the store's -wal name that the store had found was
        // not its file's own (another file put there, or the journal of a
        // file that lost its name): SQLite would have played it into the
        // store as it opened.
        ForeignJournal,
    };
    Kind kind = Kind::OpenFileWithoutName;
    // The name it was found under, without folders.
    std::string foundUnder;
    // The full path it was kept at.
    std::string keptAt;
    // For a journal: the bills it holds (billing_store_files::billsInJournal);
    // none when it could not be read as one.
    std::optional<std::int64_t> bills;

    bool operator==(const BillingKeptStoreFile&) const = default;
};

// A load that found, beside the store, a copy kept of a database file that
// lost its name while open (BillingKeptStoreFile::Kind::OpenFileWithoutName)
// holding bills the store at its place lacks: a copy renamed over the open
// store, say, while every bill told saved went into the copy kept. Billing on
// the store at its place would give the kept bills' numbers again. The shop
// opens the kept copy (BillingStoreService::openKeptCopy) or goes on without
// it (BillingStoreService::keepStoreWithoutKeptCopy).
class BillingKeptCopyFound : public std::runtime_error
{
public:
    BillingKeptCopyFound(std::string databasePath, std::string keptCopy, BillingDateTime keptAt,
                         std::int64_t billsOnlyInCopy, std::int64_t billsOnlyInStore);

    // The full path of the store's database file.
    const std::string& databasePath() const { return databasePath_; }
    // The full path of the kept copy, and when it was written.
    const std::string& keptCopy() const { return keptCopy_; }
    const BillingDateTime& keptAt() const { return keptAt_; }
    // Bills the kept copy holds that the store lacks, and the other way round.
    std::int64_t billsOnlyInCopy() const { return billsOnlyInCopy_; }
    std::int64_t billsOnlyInStore() const { return billsOnlyInStore_; }

private:
    std::string databasePath_;
    std::string keptCopy_;
    BillingDateTime keptAt_;
    std::int64_t billsOnlyInCopy_ = 0;
    std::int64_t billsOnlyInStore_ = 0;
};

// The billing store: loads and saves the whole store snapshot in the SQLite
// database "pelmar_billing.db" in the SQL layer's databases folder, and gives
// every new record its identifier.
//
// load, save and saveDraftsAndKotLogs run one at a time, in the order they
// were called, from any thread. A save writes only the rows whose record
// objects differ from the ones last written or read, so callers must build a
// new record object for every change and never reuse one for other content.
// What an open of the store tells of a restore it finished for a process
// that was stopped part-way: where the file it replaced was kept (none when
// there was no file).
struct BillingFinishedRestore
{
    std::optional<std::string> keptDatabasePath;
    // The restore had found no database file, yet one was in its place when
    // the swap was finished: that file is the one kept.
    bool foundInPlace = false;
};

// Something a restore into a new database file found under the name of that
// file or of one of its journals ("pelmar_billing_restored.db-wal") and set
// aside whole before it went on: a folder, which no restore removes, or a
// file that could not be removed (held by another program, a read-only
// attribute).
struct BillingKeptRestoreLeftover
{
    // The name it was found under, without folders.
    std::string foundUnder;
    // The full path it was kept at.
    std::string keptAt;
    bool folder = true;

    bool operator==(const BillingKeptRestoreLeftover&) const = default;
};

// A restore into a new database file stopped before it wrote anything: a
// file lies under the name of its new file or of one of that file's
// journals and could neither be removed nor set aside. Its message names
// the file and is meant for the user as it is.
class BillingRestoreBlocked : public std::runtime_error
{
public:
    BillingRestoreBlocked(const std::string& path, const std::string& reason);
};

// A journal of the store ("pelmar_billing.db-wal" or "-journal") that an
// open found with no database file beside it, or an empty one, and set
// aside whole under its name with "_kept_" and a time stamp: SQLite would
// have removed it as it made a new store, with every change it holds.
struct BillingKeptJournal
{
    // The name it was found under, without folders.
    std::string foundUnder;
    // The full path it was kept at.
    std::string keptAt;
    // The bills a -wal file holds (billing_store_files::billsInJournal);
    // none for a -journal file, or one that could not be read.
    std::optional<std::int64_t> bills;

    bool operator==(const BillingKeptJournal&) const = default;
};

// An open of the store stopped before it made anything: journals lay under
// the store's names with no database file beside them, and were set aside
// (BillingKeptJournal). The next open makes a new, empty store.
class BillingJournalKeptAside : public std::runtime_error
{
public:
    BillingJournalKeptAside(std::string databasePath, std::vector<BillingKeptJournal> kept);

    // The full path of the database file that was not found.
    const std::string& databasePath() const { return databasePath_; }
    const std::vector<BillingKeptJournal>& kept() const { return kept_; }

private:
    std::string databasePath_;
    std::vector<BillingKeptJournal> kept_;
};

class BillingStoreService
{
public:
    static constexpr std::string_view kDatabaseFileName = "pelmar_billing.db";
    static constexpr int kSchemaVersion = 6;
    // The store's older home in the preference store, and the copy of it kept
    // when it was moved into the database.
    static constexpr std::string_view kLegacyStoreKey = "billingStoreV1";
    static constexpr std::string_view kLegacyStoreBackupKey = "billingStoreV1BeforeSqliteMigration";
    // Set, to the database file's path, once a store has been opened on this
    // computer: from then on a start that finds no store in its place says
    // so (BillingStoreMissingException) rather than make an empty one.
    static constexpr std::string_view kStoreMadePreferenceKey = "billingStoreMadeAt";

    // A new record id (billing_record_id::newId): the present time in
    // microseconds since the Unix epoch, as decimal text, strictly increasing
    // within the process.
    static std::string newId();

    // The number the next bill takes once `snapshot` is the whole store: its
    // own next number, raised above every bill it holds and to at least 1,
    // so that no number is given twice; none when numbering cannot go on
    // from there (a bill, or that number, is the largest integer, which has
    // no next). A restore keeps this number, or is refused.
    [[nodiscard]] static std::optional<std::int64_t> continuedNextBillNumber(const BillingStoreSnapshot& snapshot);

    // The whole store. Products, parties and drafts come back in the order
    // they were saved, every other list newest first. Raises
    // BillingStoreLoadException when the database holds records that cannot
    // be read, or whose pages SQLite's own check finds damaged (a file
    // larger than a few dozen megabytes is checked once the load has
    // returned: see fileCheck); a database without records that cannot be
    // read gives the legacy preference store's snapshot when that holds data,
    // else the empty snapshot for a file that did not exist before, unless
    // the shop's records show that a store was there
    // (BillingStoreMissingException). Raises BillingJournalKeptAside when it
    // found a journal without its database file and set it aside,
    // BillingStoreHeldException, with nothing read, while another program
    // holds the store, and BillingKeptCopyFound when a copy kept beside the
    // store holds bills the store lacks and the shop has not chosen yet.
    static BillingStoreSnapshot load();

    // Makes every table hold exactly the snapshot's records, in one
    // transaction. Any failure leaves the database as it was and is raised.
    // Where an open file may lose its name (not on Windows), a save that
    // finds the database file moved writes the journal into that file
    // first, so that it holds every change saved, and fails naming where it
    // is now; a file with no name left (removed, or another renamed over
    // it) is first copied whole beside the store, and the failure names the
    // copy. One that finds the -wal file moved writes it into the database
    // file and goes on with a new journal.
    static void save(const BillingStoreSnapshot& snapshot);

    // Replaces the stored drafts by `drafts` and adds the new KOT cancel logs
    // (a log whose id is already stored fails the call); nothing else is
    // touched. Any failure leaves the database as it was and is raised.
    static void saveDraftsAndKotLogs(const BillingRecordList<BillingDraft>& drafts,
                                     const BillingRecordList<BillingKotCancelLog>& kotCancelLogs);

    // Makes a new, empty store where no database file is, although the
    // shop's records show that one was there (BillingStoreMissingException):
    // the shop chose to start again, its bill numbers from 1. A file that is
    // there is opened as it is, never emptied.
    static void startEmptyStore();

    // For a kept copy a load found (BillingKeptCopyFound, or one a missing
    // store's load names): the copy becomes the store, as a restore into a
    // new database file does
    // (saveIntoNewDatabase), its numbers going on after the bills of both.
    // The copy stays where it is; the store's present files go aside whole.
    // Gives the path they were kept at; none when there was no file.
    [[nodiscard]] static std::optional<std::string> openKeptCopy(const std::string& keptCopy,
                                                                 const BillingDateTime& now);
    // For a kept copy a load found: the shop goes on with the store at its
    // place. Its next bill number goes past every number the copy gave, so
    // none is given twice, and the copy is not asked about again; it stays
    // where it is.
    static void keepStoreWithoutKeptCopy(const std::string& keptCopy);

    // What the store set aside whole since the last call (a file that lost
    // its name while open, a journal found not to be the store's own).
    [[nodiscard]] static std::vector<BillingKeptStoreFile> takeKeptStoreFiles();

    // Saves the snapshot as the whole store into a new database file, for a
    // store whose file cannot be read (a damaged row, or a file SQLite cannot
    // open at all), and keeps the store on that new file. The new file is
    // written whole beside the present one first; then the present file,
    // with its -journal, -wal and -shm files, is moved aside unchanged as
    // "pelmar_billing_before_restore_<yyyymmdd_hhmmss>.db" (a number is added
    // when that name is taken) and the new file takes its place; no move ever
    // replaces a file, and an open that finishes a swap sends the old files
    // to a free name when the noted one is taken. When the
    // new file cannot be written or put in place, the present files stay or
    // go back where they were and the failure is raised; a process stopped
    // part-way has the next open of the store leave either the present files
    // where they were or the whole new store in their place. Gives the path
    // the old file was kept at; none when there was no file.
    [[nodiscard]] static std::optional<std::string> saveIntoNewDatabase(const BillingStoreSnapshot& snapshot,
                                                                         const BillingDateTime& now);

    // A restore into a new database file that a stopped process had left
    // part-way and an open of the store has since finished: given once, to
    // the first call after that open; none otherwise.
    [[nodiscard]] static std::optional<BillingFinishedRestore> takeFinishedRestore();

    // A restore note beside the store that the last open could not use (it
    // names no file of a restore's own, or the restored file beside it is no
    // file of its own): the path it was kept at, with every database file
    // left where it was. Given once, to the first call after that open.
    [[nodiscard]] static std::optional<std::string> takeKeptRestoreNote();

    // What a restore into a new database file found under the names of
    // that file or its journals ("pelmar_billing_restored.db" ...) and set
    // aside whole, under its name with "_kept_" and a time stamp added,
    // before it went on: every folder, and a file that could not be removed.
    // Given once, to the first call after that restore. A file that could
    // be neither removed nor set aside stops the restore before it writes
    // anything (BillingRestoreBlocked). Outside a restore such leftovers are
    // no concern of the store's: an open removes what it can and leaves the
    // rest where it is.
    [[nodiscard]] static std::vector<BillingKeptRestoreLeftover> takeKeptRestoreLeftovers();

    // SQLite's check of every page of the store's file, for a file the last
    // load found too large to check before it returned: started on a worker
    // of its own at the first call (a caller that has more to do after the
    // load calls this once it is done). Ends when the file passed (at once
    // when there is nothing to check) and raises BillingStoreLoadException
    // when the check found damage. Saves wait for it (a save before any call
    // checks the file itself), and nothing is written into a file that
    // failed it: every save raises the same.
    static std::shared_future<void> fileCheck();

    // The database file's full path; SqlException when the databases path is
    // not set.
    static std::string databasePath();
};

// Internal to the store; its tests and benchmark use it.
namespace billing_store_service::detail {

inline constexpr std::size_t kBatchSize = 250;
// A legacy store text longer than this many UTF-16 code units is kept in a
// file rather than in the preference store.
inline constexpr std::size_t kLegacyTextLimit = 1'048'576;
inline constexpr std::string_view kLegacyBackupFileName = "billingStoreV1BeforeSqliteMigration.json";

// The sixteen record tables in snapshot order.
inline constexpr std::string_view kRecordTables[] = {
    "billing_products",         "billing_parties",          "billing_bills",           "billing_sales_returns",
    "billing_drafts",           "billing_purchases",        "billing_purchase_returns", "billing_collections",
    "billing_expenses",         "billing_supplier_payments", "billing_day_closes",      "billing_staff_shifts",
    "billing_gtc_transfers",    "billing_stock_movements",  "billing_kot_cancel_logs", "billing_product_logs",
};

// A first-come, first-served lock. Taking it again on the thread that holds
// it is a programming error (std::logic_error), not a deadlock.
class StoreLock
{
public:
    void lock();
    void unlock();
    // Threads waiting for the lock now.
    std::size_t waiting();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
    bool held_ = false;
    std::thread::id owner_;
};

// The one lock of the store's three entries.
StoreLock& storeLock();

// The database file's full path; SqlException when the databases path is
// not set.
std::string databaseFilePath();

// The row key of a record: its id trimmed, or prefix_index when that is empty.
std::string rowId(std::string_view id, std::string_view prefix, std::size_t index);

// UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(std::string_view text);

// Closes the database handle and forgets the payload cache, so the next entry
// opens the file afresh (a test that changes the databases path needs this).
void resetForTesting();
// The open database handle, or none before the first entry.
SqlDatabase* openDatabaseHandle();
// With false, every save reads each table's keys instead of trusting what
// the store knows of the table's rows since its last load or save (the slow
// path, which the fast one must match statement for statement).
void setKnownRowsEnabledForTesting(bool enabled);
// Called with the table and the statement count of every batch the diff
// writer executes; an empty function stops it.
void setFlushObserverForTesting(std::function<void(std::string_view table, std::size_t statements)> observer);
// Called with the name of each step of a restore into a new database file
// (BillingStoreService::saveIntoNewDatabase), and of an open finishing one
// that was stopped part-way, once the step is done; an empty function stops
// it. A test stops the process there, or throws to fail the step.
void setRestoreStepObserverForTesting(std::function<void(std::string_view step)> observer);
// Makes the store's removals and moves of files beside the database (a
// restore's files, its note, the files it sets aside) fail for the names
// `held` answers true for, as they fail for a file another program holds
// open (on Windows an antivirus scan or a sync client holds a file for
// seconds) or, for a removal, one with the read-only attribute. `operation`
// is "remove" or "move". An empty function stops it; resetForTesting
// removes it.
void setHeldFilesForTesting(std::function<bool(std::string_view operation, const std::filesystem::path& path)> held);
// Makes the store's looks at the names of its files fail (what lies under
// the -wal and -shm names before a write, and under the database file's
// and its journals' names before an open) for the names `failing` answers
// true for, as a look fails on a disk's or a network share's passing fault.
// An empty function stops it; resetForTesting removes it.
void setFailingLooksForTesting(std::function<bool(const std::filesystem::path& path)> failing);
// Whether `failure` is a write refused for want of space on the disk that
// holds `folder`: SQLite's "disk is full"; an I/O error, or a file that
// could not be opened or made, where the system said so (ENOSPC, a full
// quota; on Windows ERROR_DISK_FULL); or SQLite's I/O error or failed open
// while that disk has less than BillingStoreDiskFullException::kRoomToFree
// left.
bool isDiskFullFailure(const std::exception_ptr& failure, const std::filesystem::path& folder);

// What the store's check of the database file at `path` finds wrong with it,
// on a connection of its own; none when nothing.
std::optional<std::string> checkDatabaseFile(const std::string& path);
// Files up to `bytes` (with their -wal file) are checked by the load itself,
// larger ones on a worker once the load has returned; 0 sends every file
// with content to the worker. resetForTesting puts the usual limit back.
void setFileCheckInLoadLimitForTesting(std::uintmax_t bytes);
// Runs `gate` on the worker of every check started from now on, before the
// check itself: a test holds the check there, so that saves wait for it as
// they would for a large file's. resetForTesting removes it.
void setFileCheckGateForTesting(std::function<void()> gate);

} // namespace billing_store_service::detail

// Whether `failure` is a write refused for want of space on the disk that
// holds `folder` (see detail::isDiskFullFailure): what the dashboard tells
// as a full disk, with what to free, for a save or a backup it refused.
inline bool isBillingDiskFullFailure(const std::exception_ptr& failure, const std::filesystem::path& folder)
{
    return billing_store_service::detail::isDiskFullFailure(failure, folder);
}
