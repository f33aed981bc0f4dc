#pragma once

// The store's looks at its own files, apart from the rows it reads and
// writes: whether the files are where the store left them (moved, replaced,
// missing from their place), whether another program holds them, and what
// is kept aside when they are not. Internal to the store: the store service
// calls these while it holds its lock, and its tests reach the hooks below
// through billing_store_service::detail.

#include "models/billing_date_time.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SqlDatabase;

namespace billing_store_files {

// What the exception being handled says (call inside a catch block).
std::string currentFailureText();

// --- Names ---------------------------------------------------------------------

// The path with `suffix` ("-wal") added to its last name.
std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix);

// Whether anything lies under the name: a file, a folder or a link, even a
// link to nothing. Raises what keeps the name from being looked at.
bool nameTaken(const std::filesystem::path& path);
// A file of its own under the name: not a link, nor a folder.
bool isPlainFile(const std::filesystem::path& path);

// Removes the name (a file, a link, an empty folder); false when nothing was
// there. Raises what stops it, naming the path.
bool removeName(const std::filesystem::path& path);
// Moves a name to one where nothing is (atomic_file::renameDurablyWithoutReplacing).
void moveName(const std::filesystem::path& from, const std::filesystem::path& to);

// `base` + `ending`, or with "_2", "_3" ... before the ending, the first such
// name that `taken` does not refuse.
std::filesystem::path firstFreeName(const std::string& base, std::string_view ending,
                                    const std::function<bool(const std::filesystem::path&)>& taken);
// Sets what lies under a name aside whole under a free name of its own,
// "<name>_kept_<yyyymmdd_hhmmss>", and gives that name.
std::filesystem::path keepAside(const std::filesystem::path& path);

// The bytes of the database file and its -wal file.
std::uintmax_t databaseBytes(const std::filesystem::path& database);

// What one look at a name beside the store's files finds there.
struct NameLook
{
    enum class Kind
    {
        Nothing,
        File,
        // A folder, a link, a device.
        Other,
        // The look failed (a disk's or a network share's passing fault, a
        // right refused): it says nothing of what lies there.
        Unknown,
    };
    Kind kind = Kind::Unknown;
    std::uintmax_t size = 0;
};

// A failed look is taken once more before it counts as unknown: such faults
// pass.
NameLook lookAt(const std::filesystem::path& path);

// --- Moved and replaced files --------------------------------------------------

// A file of the store's that has left its name while the connection had it
// open (not on Windows, where an open file cannot be renamed or removed).
struct Displacement
{
    enum class Of
    {
        DatabaseFile,
        Journal,
        // The -shm file, SQLite's index of the journal.
        JournalIndex,
    };
    Of of = Of::DatabaseFile;
    // The name it left.
    std::string name;
    // Nothing lies under that name now.
    bool nameFree = false;
};

// Where a file the store holds open may be removed or renamed by another
// program, the connection goes on writing into it after it has left the
// store's name: into a file no one opens again. Told here: the database file
// moved (SQLite's own check), the -wal file the connection writes gone from
// its name or another file in its place (SqlDatabase::journalHasMoved), or a
// journal name taken by anything but a file (a folder, after which SQLite
// could not open the store again); none while all is in place. A journal
// name that cannot be looked at, twice, counts as in place: SQLite has just
// found the file beside it where it was, so the fault is the disk's or the
// share's; and a move missed by one write is found by the next, which first
// writes the moved journal into the file. Only what is really found there
// fails a healthy write.
std::optional<Displacement> displacedStoreFile(SqlDatabase& db);

// A database file the connection has open that no name reaches any more:
// removed, or another file renamed over it (a copy put in its place while
// the program ran). Every change told saved is in it and in its -wal file
// alone, and goes with it when the connection closes. Where the system
// cannot tell whether a moved file still has a name, it counts as having
// none.
bool hasNoNameLeft(SqlDatabase& db);

// Copies what the connection's open file holds, its journal's changes
// included, into a new file beside the store, "pelmar_billing_kept_<yyyymmdd_hhmmss>.db",
// made for the owner alone, and gives its path. Raises what stops it (the
// new file is then removed).
std::filesystem::path keepOpenFileAside(SqlDatabase& db, const BillingDateTime& now);

// The message of a write refused because a file left its name: which file,
// and where every change told saved is now (`keptAt`: the copy of a file
// with no name left).
std::string displacedMessage(SqlDatabase& db, const Displacement& displaced, bool folded,
                             const std::optional<std::filesystem::path>& keptAt);

// --- Journals that are not the store's ------------------------------------------

// SQLite takes a journal beside no database file, or beside an empty one,
// for a leftover: it removes it as it makes a new store, and with it every
// change the journal holds. Such a journal is set aside whole under its name
// with "_kept_" and a time stamp, and the open stops there
// (BillingJournalKeptAside); the next open makes the new store. An empty
// journal holds nothing, and a name that cannot be looked at moves nothing.
void keepLoneJournalsAside(const std::filesystem::path& database);

// Notes, durably, that the file now under the store's -wal name is not the
// journal of the database file under the store's name (another file put
// there, or the journal of a file that has left the name), so that no open
// plays it into the store: keepForeignJournalAside sets it aside first.
// `owner` is where the database file whose own journal it is lies now, when
// that is known (a file moved away while open, whose journal stayed): should
// that very file come back under the store's name, the journal is its own
// again. Nothing is noted for an empty file or an empty name; raises what
// keeps the note from being written.
void noteForeignJournal(const std::filesystem::path& database, const std::optional<std::filesystem::path>& owner);

// A journal set aside whole, and how many bills it holds (none when it
// could not be read as a journal).
struct KeptJournalFile
{
    std::filesystem::path keptAt;
    std::optional<std::int64_t> bills;
};

// Before the store's file is opened: a journal noted as foreign that still
// lies under the -wal name, the same file, is set aside whole under its name
// with "_kept_" and a time stamp, and its kept path given; the note goes in
// any case. A journal whose own database file is back under the store's
// name (the very file, not a copy) is the store's own, and stays. None when
// nothing was set aside. Raises what keeps the journal from being set aside
// (the note then stays).
std::optional<KeptJournalFile> keepForeignJournalAside(const std::filesystem::path& database);

// The bills a write-ahead log holds in the pages its commits wrote: each
// bill row found in the last committed image of a page, counted once (pages
// the log's own last state gives back as free are passed over). None for a
// file that is no such log, or cannot be read.
std::optional<std::int64_t> billsInJournal(const std::filesystem::path& journal);

// --- A store missing from its place --------------------------------------------

// What the shop's own records say of a store whose file is not in its
// place: the note the store keeps in the preferences once it has made a
// store on this computer (see noteStoreMadeHere), its automatic or
// restore-safety backups in the backups folder, or the automatic backup's
// keys in the preferences, show that one was there.
struct StoreTraces
{
    // The newest backup that holds any of the shop's records (in the
    // backups folder, or a manual one in the temporary folder), and when it
    // was written; none when there is no such backup.
    std::optional<std::filesystem::path> latestBackup;
    std::optional<BillingDateTime> latestBackupTime;
};
// None when the shop has no such record: a first start.
std::optional<StoreTraces> storeTraces();

// Notes in the preferences that a store was made on this computer, the
// first time it opens, so that it is never replaced by an empty one without
// the shop's word (storeTraces). A note that cannot be written is told to
// the log; the store opens all the same, its backups tell the rest.
void noteStoreMadeHere(const std::filesystem::path& database);

// --- Copies kept beside the store -------------------------------------------------

// The copies kept of a database file that lost its name while open
// (keepOpenFileAside), beside the store, newest first: plain files whose
// names the store gives such copies, and nothing else.
std::vector<std::filesystem::path> keptStoreCopies(const std::filesystem::path& database);

// --- Held by another program -----------------------------------------------------

// Whether `failure` (of an open or a read of the store) says that another
// process holds the store: SQLite's "database is locked", which the in-memory
// log index gives at once while another process has the file's -shm file
// locked; or a -shm file this process may not open for writing (another
// user's, a run with other rights); or, where no -shm file is there to
// blame, or no database file, a folder this process may not write in.
// Raises BillingStoreHeldException for each; returns otherwise.
void raiseIfHeld(const std::exception_ptr& failure, const std::filesystem::path& database);
// Raises BillingStoreHeldException (FolderMissing) when the folder the
// database file belongs in is not there: SQLite would fail to make the
// store there without saying why.
void requireFolderThere(const std::filesystem::path& database);
// Raises BillingStoreHeldException when another process holds the store's
// file (it has the -shm file locked; on Windows also one that holds the
// database file itself); returns otherwise, also when the file cannot be
// looked at. For a step that moves the store's files, which must
// never move a store another program is using.
void requireNotHeld(const std::filesystem::path& database);

// --- Tests -------------------------------------------------------------------------

void setHeldFiles(std::function<bool(std::string_view operation, const std::filesystem::path& path)> held);
void setFailingLooks(std::function<bool(const std::filesystem::path& path)> failing);
void resetForTesting();

} // namespace billing_store_files
