#include "services/billing_store/billing_store_files.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "services/sql/sql_wal_index.h"
#include "utils/atomic_file.h"
#include "utils/utf8_path.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace billing_store_files {

namespace {

namespace fs = std::filesystem;
using utf8_path::pathFromUtf8;
using utf8_path::utf8FromPath;

// What a restore or an open sets aside from its way (a folder, a file that
// cannot be removed, a journal) is kept under its own name with this and a
// time stamp added.
constexpr std::string_view kKeptInfix = "_kept_";
// A copy of what a database file with no name left held.
constexpr std::string_view kKeptStoreFilePrefix = "pelmar_billing_kept_";
// While this note lies beside the store, the file under the store's -wal
// name was found not to be its database file's own journal; it names that
// file by its device and number.
constexpr std::string_view kForeignJournalNoteName = "pelmar_billing_foreign_journal";
// Longer than any note this store writes.
constexpr std::uintmax_t kForeignJournalNoteSizeLimit = 64;

struct Hooks
{
    // Names whose removal or move tests make fail.
    std::function<bool(std::string_view, const fs::path&)> heldFiles;
    // Names whose look tests make fail.
    std::function<bool(const fs::path&)> failingLooks;
};

// Touched only while the store's lock is held.
Hooks& hooks()
{
    static Hooks shared;
    return shared;
}

// Whether a test makes the operation on the name fail as for a held file.
bool heldForTesting(std::string_view operation, const fs::path& path)
{
    const auto& held = hooks().heldFiles;
    return held && held(operation, path);
}

NameLook lookOnce(const fs::path& path)
{
    if (const auto& failing = hooks().failingLooks; failing && failing(path))
        return {};
    // A name that is not there reads as not found, with the error set;
    // any other error leaves what is there unknown.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found)
        return {.kind = NameLook::Kind::Nothing};
    if (error)
        return {};
    if (status.type() != fs::file_type::regular)
        return {.kind = NameLook::Kind::Other};
    const std::uintmax_t size = fs::file_size(path, error);
    return {.kind = NameLook::Kind::File, .size = error ? 0 : size};
}

fs::path foreignJournalNote(const fs::path& database)
{
    return database.parent_path() / pathFromUtf8(kForeignJournalNoteName);
}

#ifndef _WIN32
// The device and number of the plain file under a name; none for anything
// else or a look that fails.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fileNumber(const fs::path& path)
{
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return std::pair{std::uint64_t(found.st_dev), std::uint64_t(found.st_ino)};
}

std::string noteText(const std::pair<std::uint64_t, std::uint64_t>& number)
{
    return std::to_string(number.first) + " " + std::to_string(number.second);
}

// The note's text, when it is a file of its own no longer than any note
// this store writes; none otherwise.
std::optional<std::string> readNote(const fs::path& note)
{
    if (!isPlainFile(note))
        return std::nullopt;
    std::ifstream in(note, std::ios::binary);
    std::string text(kForeignJournalNoteSizeLimit + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad() || (!in && !in.eof()))
        return std::nullopt;
    text.resize(std::size_t(in.gcount()));
    if (text.empty() || text.size() > kForeignJournalNoteSizeLimit)
        return std::nullopt;
    return text;
}

#endif

void removeNote(const fs::path& note)
{
    std::error_code error;
    fs::remove(note, error);
    if (error)
        std::clog << "Billing store: " << utf8FromPath(note) << " could not be removed: " << error.message() << "\n";
    atomic_file::flushFolder(note.parent_path());
}

// The -shm file a message names, as the user's file manager shows it.
std::string indexFileOf(const fs::path& database)
{
    return utf8FromPath(fs::path(withSuffix(database, "-shm")).make_preferred());
}

std::string failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        return currentFailureText();
    }
}

} // namespace

std::string currentFailureText()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "an unknown failure";
    }
}

// --- Names ---------------------------------------------------------------------

fs::path withSuffix(const fs::path& file, std::string_view suffix)
{
    return pathFromUtf8(utf8FromPath(file) + std::string(suffix));
}

bool nameTaken(const fs::path& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    // A name that is not there sets the error too.
    if (type == fs::file_type::not_found)
        return false;
    if (error)
        throw fs::filesystem_error("cannot look at", path, error);
    return true;
}

bool isPlainFile(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular && !error;
}

bool removeName(const fs::path& path)
{
    std::error_code error;
    if (heldForTesting("remove", path) && fs::exists(fs::symlink_status(path, error)))
        throw fs::filesystem_error("cannot remove", path, std::make_error_code(std::errc::device_or_resource_busy));
    return fs::remove(path);
}

void moveName(const fs::path& from, const fs::path& to)
{
    if (heldForTesting("move", from))
        throw fs::filesystem_error("cannot move", from, to, std::make_error_code(std::errc::device_or_resource_busy));
    atomic_file::renameDurablyWithoutReplacing(from, to);
}

fs::path firstFreeName(const std::string& base, std::string_view ending,
                       const std::function<bool(const fs::path&)>& taken)
{
    fs::path name = pathFromUtf8(base + std::string(ending));
    for (int attempt = 2; taken(name); ++attempt)
        name = pathFromUtf8(base + "_" + std::to_string(attempt) + std::string(ending));
    return name;
}

fs::path keepAside(const fs::path& path)
{
    const std::string base = utf8FromPath(path) + std::string(kKeptInfix) + BillingDateTime::now().toFileStamp();
    const fs::path kept = firstFreeName(base, "", [](const fs::path& candidate) { return nameTaken(candidate); });
    moveName(path, kept);
    return kept;
}

std::uintmax_t databaseBytes(const fs::path& database)
{
    std::uintmax_t size = 0;
    for (const std::string_view suffix : {"", "-wal"}) {
        std::error_code error;
        const std::uintmax_t bytes = fs::file_size(withSuffix(database, suffix), error);
        if (!error)
            size += bytes;
    }
    return size;
}

NameLook lookAt(const fs::path& path)
{
    NameLook look = lookOnce(path);
    if (look.kind == NameLook::Kind::Unknown)
        look = lookOnce(path);
    return look;
}

// --- Moved and replaced files --------------------------------------------------

std::optional<Displacement> displacedStoreFile(SqlDatabase& db)
{
    if (db.fileHasMoved())
        return Displacement{.of = Displacement::Of::DatabaseFile, .name = db.path()};
    for (const std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path name = withSuffix(pathFromUtf8(db.path()), suffix);
        const NameLook look = lookAt(name);
        const Displacement::Of of = suffix == "-wal" ? Displacement::Of::Journal : Displacement::Of::JournalIndex;
        switch (look.kind) {
        case NameLook::Kind::Unknown:
            std::clog << "Billing store: " << utf8FromPath(name) << " could not be looked at; taken as in place\n";
            continue;
        case NameLook::Kind::Other:
            return Displacement{.of = of, .name = utf8FromPath(name)};
        case NameLook::Kind::Nothing:
        case NameLook::Kind::File:
            break;
        }
        if (of == Displacement::Of::Journal && db.journalHasMoved())
            return Displacement{.of = of, .name = utf8FromPath(name), .nameFree = look.kind == NameLook::Kind::Nothing};
    }
    return std::nullopt;
}

bool hasNoNameLeft(SqlDatabase& db)
{
    return db.fileHasMoved() && !db.currentFilePath();
}

fs::path keepOpenFileAside(SqlDatabase& db, const BillingDateTime& now)
{
    const fs::path folder = pathFromUtf8(db.path()).parent_path();
    const std::string base = utf8FromPath(folder / pathFromUtf8(kKeptStoreFilePrefix)) + now.toFileStamp();
    const fs::path kept = firstFreeName(base, ".db", [](const fs::path& candidate) {
        return nameTaken(candidate) || nameTaken(withSuffix(candidate, "-wal")) ||
               nameTaken(withSuffix(candidate, "-journal"));
    });
    try {
        db.copyInto(utf8FromPath(kept));
        atomic_file::flushFile(kept);
        atomic_file::flushFolder(folder);
    } catch (...) {
        std::error_code ignored;
        fs::remove(kept, ignored);
        throw;
    }
    std::clog << "Billing store: " << db.path() << " lost its name while open; what it held is kept at "
              << utf8FromPath(kept) << "\n";
    return kept;
}

std::string displacedMessage(SqlDatabase& db, const Displacement& displaced, bool folded,
                             const std::optional<fs::path>& keptAt)
{
    if (displaced.of == Displacement::Of::DatabaseFile && keptAt)
        return "the database file " + displaced.name +
               " was replaced or removed while it was open; everything it held, every change saved so far "
               "included, is kept at " +
               utf8FromPath(*keptAt);
    std::string message = "the database file " + displaced.name + " was moved or replaced while it was open";
    if (displaced.of == Displacement::Of::DatabaseFile) {
        if (const std::optional<std::string> now = db.currentFilePath())
            message += "; the store is now at " + *now +
                       (folded ? "" : ", without its latest changes, which its journal still holds");
    } else if (displaced.of == Displacement::Of::Journal && folded) {
        message += "; every change saved so far is in " + db.path();
    }
    return message;
}

// --- Journals that are not the store's ------------------------------------------

void keepLoneJournalsAside(const fs::path& database)
{
    const NameLook file = lookAt(database);
    if (file.kind == NameLook::Kind::Unknown || file.kind == NameLook::Kind::Other ||
        (file.kind == NameLook::Kind::File && file.size > 0))
        return;
    std::vector<BillingKeptJournal> kept;
    for (const std::string_view suffix : {"-wal", "-journal"}) {
        const fs::path journal = withSuffix(database, suffix);
        const NameLook look = lookAt(journal);
        if (look.kind != NameLook::Kind::File || look.size == 0)
            continue;
        fs::path keptAt;
        try {
            keptAt = keepAside(journal);
        } catch (const fs::filesystem_error& failure) {
            throw fs::filesystem_error("the database file was not found, but its journal was, and the journal could "
                                       "not be kept aside",
                                       journal, failure.code());
        }
        std::clog << "Billing store: " << utf8FromPath(journal) << " was found without its database file and kept at "
                  << utf8FromPath(keptAt) << "\n";
        kept.push_back({.foundUnder = utf8FromPath(journal.filename()), .keptAt = utf8FromPath(keptAt)});
    }
    if (!kept.empty())
        throw BillingJournalKeptAside(utf8FromPath(database), std::move(kept));
}

void noteForeignJournal(const fs::path& database)
{
#ifndef _WIN32
    const fs::path journal = withSuffix(database, "-wal");
    const NameLook look = lookAt(journal);
    if (look.kind != NameLook::Kind::File || look.size == 0)
        return;
    const std::optional<std::pair<std::uint64_t, std::uint64_t>> number = fileNumber(journal);
    if (!number)
        return;
    atomic_file::writeFileAtomically(foreignJournalNote(database), noteText(*number));
    std::clog << "Billing store: " << utf8FromPath(journal) << " is not the journal of " << utf8FromPath(database)
              << "; no open of the store will play it into the store\n";
#else
    // An open file can neither be renamed nor removed here: a journal never
    // finds itself beside another database file.
    (void)database;
#endif
}

std::optional<fs::path> keepForeignJournalAside(const fs::path& database)
{
    const fs::path note = foreignJournalNote(database);
    if (!nameTaken(note))
        return std::nullopt;
    std::optional<fs::path> keptAt;
#ifndef _WIN32
    const fs::path journal = withSuffix(database, "-wal");
    const std::optional<std::string> noted = readNote(note);
    const std::optional<std::pair<std::uint64_t, std::uint64_t>> number = fileNumber(journal);
    // Another file under the name since (a new journal, made once the noted
    // one had gone) is the store's own.
    if (noted && number && *noted == noteText(*number)) {
        try {
            keptAt = keepAside(journal);
        } catch (const fs::filesystem_error& failure) {
            throw fs::filesystem_error("a journal found not to be the store's own could not be kept aside", journal,
                                       failure.code());
        }
        std::clog << "Billing store: " << utf8FromPath(journal) << ", not the store's own journal, was kept at "
                  << utf8FromPath(*keptAt) << "\n";
    }
#endif
    removeNote(note);
    return keptAt;
}

// --- A store missing from its place --------------------------------------------

std::optional<StoreTraces> storeTraces()
{
    const std::vector<BillingBackupFileInfo> backups = BillingBackupService::storeBackupsInFolder();
    const bool recorded = BillingBackupService::autoBackupRecorded(*PreferenceStore::instance());
    if (backups.empty() && !recorded)
        return std::nullopt;
    StoreTraces traces;
    if (!backups.empty()) {
        traces.latestBackup = backups.front().path;
        traces.latestBackupTime = backups.front().time;
    }
    return traces;
}

// --- Held by another program -----------------------------------------------------

namespace {

// Whether this process may make a file in the folder: its rights, and a disk
// that is not read-only. A folder that cannot be looked at counts as one
// that may be written: nothing is known against it.
bool folderWritable(const fs::path& folder)
{
#ifdef _WIN32
    // Windows tells a folder's rights only by trying them: a file made and
    // gone at once.
    const fs::path probe = folder / pathFromUtf8(".pelmar_write_check_" + std::to_string(GetCurrentProcessId()));
    const HANDLE handle = CreateFileW(probe.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT;
#else
    // Root too is refused by a read-only disk and an immutable folder.
    if (::access(folder.c_str(), W_OK) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
#endif
}

[[noreturn]] void raiseFolderNotWritable(const fs::path& database, const std::exception_ptr& failure)
{
    std::clog << "Billing store: " << utf8FromPath(database.parent_path()) << " may not be written by this program\n";
    throw BillingStoreHeldException(BillingStoreHeldException::Cause::FolderNotWritable, utf8FromPath(database),
                                    failureText(failure));
}

} // namespace

void raiseIfHeld(const std::exception_ptr& failure, const fs::path& database)
{
    int code = 0;
    int systemError = 0;
    try {
        std::rethrow_exception(failure);
    } catch (const SqlException& error) {
        code = error.code();
        systemError = error.systemError();
    } catch (...) {
        return;
    }
    const std::string path = utf8FromPath(database);
    // The -shm file, or a new store's database file, could not be made or
    // opened for writing in a folder this process may not write in: the
    // folder is what to mend, whatever lies there.
    const bool newStoreRefused = (code & 0xff) == SQLITE_CANTOPEN && lookAt(database).kind == NameLook::Kind::Nothing;
    if ((code == sql_wal_index::kIndexFileNotWritable || newStoreRefused) && !folderWritable(database.parent_path()))
        raiseFolderNotWritable(database, failure);
    if (code == sql_wal_index::kIndexFileNotWritable) {
        std::clog << "Billing store: " << indexFileOf(database) << " cannot be opened for writing\n";
        throw BillingStoreHeldException(BillingStoreHeldException::Cause::IndexFileNotWritable, path,
                                        failureText(failure));
    }
#ifdef _WIN32
    // Another program took the database file without letting others write
    // it between the look before the open and SQLite's own open.
    const bool sharingRefused = (code & 0xff) == SQLITE_CANTOPEN &&
                                (systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_LOCK_VIOLATION);
#else
    const bool sharingRefused = false;
    (void)systemError;
#endif
    if ((code & 0xff) == SQLITE_BUSY || sharingRefused) {
        std::clog << "Billing store: " << path << " is held by another program\n";
        throw BillingStoreHeldException(BillingStoreHeldException::Cause::OpenElsewhere, path, failureText(failure));
    }
}

void requireFolderThere(const fs::path& database)
{
    if (lookAt(database.parent_path()).kind != NameLook::Kind::Nothing)
        return;
    std::clog << "Billing store: the folder " << utf8FromPath(database.parent_path()) << " is not there\n";
    throw BillingStoreHeldException(BillingStoreHeldException::Cause::FolderMissing, utf8FromPath(database),
                                    "the folder is not there");
}

void requireNotHeld(const fs::path& database)
{
    if (sql_wal_index::heldByAnotherProcess(utf8FromPath(database)))
        throw BillingStoreHeldException(BillingStoreHeldException::Cause::OpenElsewhere, utf8FromPath(database),
                                        "another process holds its file or its -shm file");
}

// --- Tests -------------------------------------------------------------------------

void setHeldFiles(std::function<bool(std::string_view operation, const fs::path& path)> held)
{
    hooks().heldFiles = std::move(held);
}

void setFailingLooks(std::function<bool(const fs::path& path)> failing)
{
    hooks().failingLooks = std::move(failing);
}

void resetForTesting()
{
    hooks() = {};
}

} // namespace billing_store_files

// --- The exceptions ------------------------------------------------------------------

namespace {

std::string heldMessage(BillingStoreHeldException::Cause cause, const std::string& databasePath)
{
    const std::string folder = utf8_path::utf8FromPath(
        std::filesystem::path(utf8_path::pathFromUtf8(databasePath).parent_path()).make_preferred());
    switch (cause) {
    case BillingStoreHeldException::Cause::OpenElsewhere:
        return std::string(BillingStoreHeldException::kOpenElsewhereMessage);
    case BillingStoreHeldException::Cause::FolderNotWritable:
        return "The billing data cannot be opened: this program may not write in its folder " + folder +
               ". Let this user change files in that folder (its owner or an administrator can), or make its disk "
               "writable again, then choose Try again.";
    case BillingStoreHeldException::Cause::FolderMissing:
        return "The billing data cannot be opened: its folder " + folder +
               " is not there. If it is on a drive or network folder that is no longer connected, connect it again, "
               "then choose Try again.";
    case BillingStoreHeldException::Cause::IndexFileNotWritable:
        break;
    }
    return "The billing data cannot be opened: this program may not write to its file " +
           billing_store_files::indexFileOf(utf8_path::pathFromUtf8(databasePath)) +
           ", which another user or a run with other rights left. That file holds no bills. Close any program that "
           "has the billing data open, delete that file, then choose Try again.";
}

} // namespace

BillingStoreHeldException::BillingStoreHeldException(Cause cause, std::string databasePath, std::string reason)
    : std::runtime_error(heldMessage(cause, databasePath)),
      cause_(cause),
      message_(what()),
      databasePath_(std::move(databasePath)),
      indexFile_(cause == Cause::IndexFileNotWritable
                     ? billing_store_files::indexFileOf(utf8_path::pathFromUtf8(databasePath_))
                     : std::string()),
      reason_(std::move(reason))
{
}

BillingStoreMissingException::BillingStoreMissingException(std::string databasePath,
                                                           std::optional<std::string> latestBackup,
                                                           std::optional<BillingDateTime> latestBackupTime)
    : std::runtime_error("the database file " + databasePath +
                         " is not in its place, though the shop's backups show a store was there"),
      databasePath_(std::move(databasePath)),
      latestBackup_(std::move(latestBackup)),
      latestBackupTime_(std::move(latestBackupTime))
{
}
