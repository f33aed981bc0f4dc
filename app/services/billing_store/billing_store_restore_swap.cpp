#include "services/billing_store/billing_store_restore_swap.h"

#include "services/billing_store/billing_store_files.h"
#include "utils/atomic_file.h"
#include "utils/utf8_path.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <system_error>

namespace billing_store_restore_swap {

namespace {

namespace fs = std::filesystem;
using utf8_path::pathFromUtf8;
using utf8_path::utf8FromPath;
using billing_store_files::currentFailureText;
using billing_store_files::firstFreeName;
using billing_store_files::isPlainFile;
using billing_store_files::keepAside;
using billing_store_files::moveName;
using billing_store_files::nameTaken;
using billing_store_files::removeName;
using billing_store_files::withSuffix;

struct SwapState
{
    std::function<void(std::string_view)> stepObserver;
    std::optional<BillingFinishedRestore> finishedRestore;
    // A restore note the last open could not use: where it was kept.
    std::optional<std::string> keptRestoreNote;
    // What a restore found under its new file's names and set aside.
    std::vector<BillingKeptRestoreLeftover> keptRestoreLeftovers;
};

// Touched only while the store's lock is held.
SwapState& swapState()
{
    static SwapState shared;
    return shared;
}

// The database file and the files SQLite keeps beside it. A journal belongs
// to its own file alone: beside another file SQLite would play it into that
// file, or throw it away.
constexpr std::string_view kDatabaseFileSuffixes[] = {"", "-journal", "-wal", "-shm"};
// The same, in the order they are removed or cleared away: the file last,
// since while it is there its journals may be too.
constexpr std::string_view kJournalsFirstSuffixes[] = {"-wal", "-shm", "-journal", ""};

// A restore into a new database file writes the whole store into this file
// beside the store's own, and closes it, before anything is moved.
constexpr std::string_view kRestoredFileName = "pelmar_billing_restored.db";
// While this note lies beside the store, a restore is putting the restored
// file in place of the old files; it names the file the old ones go to
// (nothing when there were none). Every open finishes that work before it
// looks at the store, so a kill at any moment leaves either the old files
// together where they were or the whole restored store in their place.
constexpr std::string_view kRestoreNoteFileName = "pelmar_billing_restore_swap";
constexpr std::string_view kAsideFilePrefix = "pelmar_billing_before_restore_";

std::string fileStep(std::string_view step, const fs::path& file)
{
    return std::string(step) + " " + utf8FromPath(file.filename());
}

// A note the open cannot use is kept under this name and a time stamp, never
// deleted: it may tell whoever looks into the folder what went wrong.
constexpr std::string_view kKeptNotePrefix = "pelmar_billing_restore_swap_kept_";
// Longer than any name a restore notes.
constexpr std::uintmax_t kRestoreNoteSizeLimit = 128;

bool databaseFilesExist(const fs::path& file)
{
    return std::any_of(std::begin(kDatabaseFileSuffixes), std::end(kDatabaseFileSuffixes),
                       [&file](std::string_view suffix) { return nameTaken(withSuffix(file, suffix)); });
}

// Removes a database file and its journals, the file last: while it is
// there, its journals may be too. A link goes, never what it points at.
void removeDatabaseFiles(const fs::path& file)
{
    for (const std::string_view suffix : kJournalsFirstSuffixes) {
        const fs::path path = withSuffix(file, suffix);
        if (removeName(path))
            restoreStep(fileStep("removed", path));
    }
}

// Moves those of a database file and its journals that are at `from` to
// `to`, under the same suffixes; each move is on the disk before the next.
// A move never replaces a file: a name taken at `to` fails it.
void moveDatabaseFiles(const fs::path& from, const fs::path& to, std::string_view step)
{
    for (const std::string_view suffix : kDatabaseFileSuffixes) {
        const fs::path source = withSuffix(from, suffix);
        if (!nameTaken(source))
            continue;
        moveName(source, withSuffix(to, suffix));
        restoreStep(fileStep(step, source));
    }
}

// A name beside the database file that neither it nor its journals take yet.
fs::path databaseAsidePath(const fs::path& database, const BillingDateTime& now)
{
    const std::string base =
        utf8FromPath(database.parent_path() / pathFromUtf8(kAsideFilePrefix)) + now.toFileStamp();
    return firstFreeName(base, ".db", [](const fs::path& candidate) { return databaseFilesExist(candidate); });
}

// The name of a kept copy as a restore makes it: the prefix, the time stamp
// and perhaps a number, then ".db". Nothing else is a name a note may hold:
// no folder, no other file, no character a path could read otherwise.
bool isOwnAsideName(std::string_view name)
{
    static const std::regex own(std::string(kAsideFilePrefix) + "[0-9]{8}_[0-9]{6}(_[0-9]{1,6})?\\.db");
    return std::regex_match(name.begin(), name.end(), own);
}

void writeRestoreNote(const RestoreFiles& files, const std::optional<fs::path>& aside)
{
    atomic_file::writeFileAtomically(files.note, aside ? utf8FromPath(aside->filename()) : std::string());
    restoreStep("swap noted");
}

// What a note asks of the open, when it can be used: where the old files go,
// none when the restore found none.
struct RestoreNote
{
    bool usable = false;
    std::optional<fs::path> aside;
};

// A note is usable when it is a file of its own holding nothing or the name
// of a kept copy in the store's folder. Anything else (a link, a folder, a
// path, a name with a NUL byte, a large text, a file that cannot be read)
// was not written by a restore and must move nothing.
RestoreNote readRestoreNote(const RestoreFiles& files)
{
    if (!isPlainFile(files.note))
        return {};
    std::ifstream in(files.note, std::ios::binary);
    std::string name(kRestoreNoteSizeLimit + 1, '\0');
    in.read(name.data(), std::streamsize(name.size()));
    if (in.bad() || (!in && !in.eof()))
        return {};
    name.resize(std::size_t(in.gcount()));
    if (name.size() > kRestoreNoteSizeLimit)
        return {};
    if (name.empty())
        return {.usable = true, .aside = std::nullopt};
    if (!isOwnAsideName(name))
        return {};
    return {.usable = true, .aside = files.database.parent_path() / pathFromUtf8(name)};
}

// Whether the noted name is free for the old files still at the store's
// name: none of them would land on a file there. What this swap moved there
// before it was stopped (or its undo had not moved back yet) never shares a
// suffix with a file still at home; an earlier restore's copy under that name
// does.
bool asideFreeForTheRest(const fs::path& database, const fs::path& aside)
{
    return std::none_of(std::begin(kDatabaseFileSuffixes), std::end(kDatabaseFileSuffixes),
                        [&](std::string_view suffix) {
                            return nameTaken(withSuffix(database, suffix)) && nameTaken(withSuffix(aside, suffix));
                        });
}

void removeRestoreNote(const RestoreFiles& files)
{
    removeName(files.note);
    atomic_file::flushFolder(files.note.parent_path());
    restoreStep("swap note removed");
}

// Sets a note the open cannot use aside under a free name of its own.
fs::path keepUnusableNote(const RestoreFiles& files)
{
    const std::string base =
        utf8FromPath(files.note.parent_path() / pathFromUtf8(kKeptNotePrefix)) + BillingDateTime::now().toFileStamp();
    const fs::path kept = firstFreeName(base, "", [](const fs::path& candidate) { return nameTaken(candidate); });
    moveName(files.note, kept);
    restoreStep("note kept aside");
    return kept;
}

// Sets what lies under a name of the restored file or of its journals aside
// (keepAside) and notes it for the restore's message.
void keepLeftoverAside(const fs::path& path, bool folder)
{
    const fs::path kept = keepAside(path);
    restoreStep(fileStep(folder ? "folder kept aside" : "file kept aside", path));
    std::clog << "Billing store: " << (folder ? "a folder" : "a file that could not be removed") << " in the way of "
              << "the restored database was kept at " << utf8FromPath(kept) << "\n";
    swapState().keptRestoreLeftovers.push_back(
        {.foundUnder = utf8FromPath(path.filename()), .keptAt = utf8FromPath(kept), .folder = folder});
}

// What a restore left under its new file's names with no note to send it
// anywhere is thrown away: files and links, never a folder, which is no
// restore's. Nothing rests on them, so what cannot be removed (held by
// another program) is left where it is, and the store opens all the same;
// a restore later sets it aside or says it is in its way.
void removeLeftoversIfPossible(const RestoreFiles& files)
{
    for (const std::string_view suffix : kJournalsFirstSuffixes) {
        const fs::path path = withSuffix(files.restored, suffix);
        std::error_code error;
        const fs::file_type type = fs::symlink_status(path, error).type();
        if (error || (type != fs::file_type::regular && type != fs::file_type::symlink))
            continue;
        try {
            if (removeName(path))
                restoreStep(fileStep("removed", path));
        } catch (const fs::filesystem_error& failure) {
            std::clog << "Billing store: a leftover of a restore was left where it is: " << failure.what() << "\n";
        }
    }
}

// The restored file goes only where no file is: the old ones have gone aside.
void moveRestoredFileInPlace(const RestoreFiles& files)
{
    moveName(files.restored, files.database);
    restoreStep("restored file in place");
}

// Whether the files at the store's name are as the swap a note tells of
// left them once its restored file was in place: a store file of its own,
// written whole and closed, with no journal beside it; and under the noted
// name, if the old files went there, no link or folder. Anything else (a
// store with its -wal file, no store at all) was not put there by that swap:
// the note is left over from something else, and what it names is not
// where this store's old files went.
bool restoredFileLooksPutInPlace(const RestoreFiles& files, const RestoreNote& note)
{
    if (!isPlainFile(files.database))
        return false;
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"})
        if (nameTaken(withSuffix(files.database, suffix)))
            return false;
    return !note.aside || !nameTaken(*note.aside) || isPlainFile(*note.aside);
}

// Runs a step on a note that nothing rests on any more; one that cannot be
// done (the note held by another program) leaves the note where it is.
template <class Step>
bool noteStepIfPossible(Step&& step)
{
    try {
        step();
        return true;
    } catch (const fs::filesystem_error& failure) {
        std::clog << "Billing store: a restore note was left where it is: " << failure.what() << "\n";
        return false;
    }
}

void finishNotedRestore(const RestoreFiles& files)
{
    const RestoreNote note = readRestoreNote(files);
    const bool restoredFileThere = nameTaken(files.restored);
    // A restored file that is a link or a folder is no file of the restore's
    // own: put in place, it would make the store a file somewhere else.
    if (!note.usable || (restoredFileThere && !isPlainFile(files.restored))
        || (!restoredFileThere && !restoredFileLooksPutInPlace(files, note))) {
        std::optional<fs::path> kept;
        noteStepIfPossible([&] { kept = keepUnusableNote(files); });
        if (kept) {
            std::clog << "Billing store: the restore note could not be used and was kept at " << utf8FromPath(*kept)
                      << "; no database file was moved\n";
            swapState().keptRestoreNote = utf8FromPath(*kept);
        }
        // What no note sends anywhere is thrown away.
        removeLeftoversIfPossible(files);
        return;
    }
    BillingFinishedRestore finished;
    std::optional<fs::path> aside = note.aside;
    if (restoredFileThere) {
        if (databaseFilesExist(files.database)) {
            // The restore found no old files, yet some are there now; or the
            // noted name holds files this swap did not move there (an earlier
            // restore's copy). Neither is replaced: the old files go to a free
            // name, noted first, so that a stop on the way sends the rest of
            // them after the first.
            finished.foundInPlace = !aside;
            if (!aside || !asideFreeForTheRest(files.database, *aside)) {
                aside = databaseAsidePath(files.database, BillingDateTime::now());
                writeRestoreNote(files, aside);
            }
            moveDatabaseFiles(files.database, *aside, "moved aside");
        }
        moveRestoredFileInPlace(files);
    }
    // Without a restored file the swap had put it in place already; the note
    // still tells where the old files went, and nothing more rests on it.
    if (restoredFileThere)
        removeRestoreNote(files);
    else
        noteStepIfPossible([&] { removeRestoreNote(files); });
    // The shop never saw the restore's own message, so it hears of the file
    // it replaced now; journals alone were kept, but are no store.
    if (aside && nameTaken(*aside))
        finished.keptDatabasePath = utf8FromPath(*aside);
    std::clog << "Billing store: a restore stopped part-way was finished";
    if (finished.keptDatabasePath)
        std::clog << "; the database it replaced is kept at " << *finished.keptDatabasePath;
    std::clog << "\n";
    swapState().finishedRestore = std::move(finished);
}


} // namespace

RestoreFiles::RestoreFiles(fs::path databaseFile)
    : database(std::move(databaseFile)),
      restored(database.parent_path() / pathFromUtf8(kRestoredFileName)),
      note(database.parent_path() / pathFromUtf8(kRestoreNoteFileName))
{
}

void restoreStep(std::string_view step)
{
    if (const auto& observer = swapState().stepObserver)
        observer(step);
}

// Before a restore writes its new file, nothing may lie under the file's
// names: SQLite would open a file there as the new store, or play a journal
// there into it. A folder there was put there by no restore and may hold
// what someone wants back (a store copied there by hand): it is set aside
// whole, never removed. Files and links go, journals first; a file that
// cannot be removed (held by another program, a read-only attribute) is set
// aside whole as well. What can be neither removed nor set aside stops the
// restore before it writes anything, naming it.
void clearRestoredFileNames(const RestoreFiles& files)
{
    for (const std::string_view suffix : kJournalsFirstSuffixes) {
        const fs::path path = withSuffix(files.restored, suffix);
        if (!nameTaken(path))
            continue;
        std::error_code error;
        const bool folder = fs::symlink_status(path, error).type() == fs::file_type::directory;
        std::string reason;
        if (!folder) {
            try {
                removeName(path);
                restoreStep(fileStep("removed", path));
                continue;
            } catch (const fs::filesystem_error& removal) {
                reason = removal.code().message();
            }
        }
        try {
            keepLeftoverAside(path, folder);
        } catch (const fs::filesystem_error& move) {
            throw BillingRestoreBlocked(utf8FromPath(path), reason.empty() ? move.code().message() : reason);
        }
    }
}

// Ends a restore into a new file that was stopped part-way, before the store
// is opened: after its note was written the old files go aside and the
// restored file into place; before, a restored file being written is thrown
// away. Two looks at the folder when there is nothing to do. A failure names
// the file it concerns.
void finishInterruptedRestore(const fs::path& database)
{
    const RestoreFiles files(database);
    try {
        if (nameTaken(files.note))
            finishNotedRestore(files);
        else
            // A restored file being written when its restore stopped.
            removeLeftoversIfPossible(files);
    } catch (const fs::filesystem_error&) {
        throw;
    } catch (const std::exception& error) {
        throw fs::filesystem_error(std::string("the backup restore stopped part-way could not be finished: ") +
                                       error.what(),
                                   files.note, std::make_error_code(std::errc::io_error));
    }
}

void discardRestoredFile(const RestoreFiles& files)
{
    try {
        removeDatabaseFiles(files.restored);
    } catch (const std::exception&) {
        // Without a note, the next open removes what is left of it.
    }
}

std::optional<fs::path> putRestoredFileInPlace(const RestoreFiles& files, const BillingDateTime& now)
{
    const bool hadFile = fs::exists(files.database);
    // Journals without their file go aside too: beside the restored file
    // SQLite would take them for its own.
    const std::optional<fs::path> aside = databaseFilesExist(files.database)
                                              ? std::optional(databaseAsidePath(files.database, now))
                                              : std::nullopt;
    try {
        writeRestoreNote(files, aside);
        if (aside)
            moveDatabaseFiles(files.database, *aside, "moved aside");
        moveRestoredFileInPlace(files);
    } catch (...) {
        // Not yet in place: the old files go back where they were (stopped
        // meanwhile, the next open finishes the swap instead). Once it is in
        // place, nothing is left to fail.
        if (fs::exists(files.restored)) {
            const std::string failure = currentFailureText();
            try {
                if (aside)
                    moveDatabaseFiles(*aside, files.database, "moved back");
                // A folder under the note's name is none of this restore's
                // (the note could not be written there): it stays.
                if (isPlainFile(files.note))
                    removeRestoreNote(files);
                removeDatabaseFiles(files.restored);
            } catch (...) {
                throw std::runtime_error("the restored database could not be put in place (" + failure +
                                         "), nor the old one kept where it was (" + currentFailureText() +
                                         "); the next open of the store puts it in place");
            }
            throw;
        }
    }
    return hadFile ? aside : std::nullopt;
}

void endSwap(const RestoreFiles& files)
{
    removeRestoreNote(files);
}

std::optional<BillingFinishedRestore> takeFinishedRestore()
{
    return std::exchange(swapState().finishedRestore, std::nullopt);
}

std::optional<std::string> takeKeptRestoreNote()
{
    return std::exchange(swapState().keptRestoreNote, std::nullopt);
}

std::vector<BillingKeptRestoreLeftover> takeKeptRestoreLeftovers()
{
    return std::exchange(swapState().keptRestoreLeftovers, {});
}

void setStepObserver(std::function<void(std::string_view step)> observer)
{
    swapState().stepObserver = std::move(observer);
}

void resetForTesting()
{
    swapState() = {};
}

} // namespace billing_store_restore_swap
