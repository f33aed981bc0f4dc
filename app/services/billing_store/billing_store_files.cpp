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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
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
constexpr std::uintmax_t kForeignJournalNoteSizeLimit = 160;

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
// What tells one file from another for as long as the store looks: its
// device and number, and, where the system keeps it, when it was made, which
// tells a file apart from a later one given the number of a removed file.
struct FileMark
{
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;

    bool operator==(const FileMark&) const = default;
};

// The mark of the plain file under a name; none for anything else or a look
// that fails.
std::optional<FileMark> fileMark(const fs::path& path)
{
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    FileMark mark{.device = std::uint64_t(found.st_dev), .number = std::uint64_t(found.st_ino)};
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx born {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_INO, &born) == 0 &&
        (born.stx_mask & STATX_BTIME) && born.stx_ino == found.st_ino) {
        mark.bornSeconds = born.stx_btime.tv_sec;
        mark.bornNanoseconds = born.stx_btime.tv_nsec;
    }
#endif
    return mark;
}

// What the note holds: the journal found foreign, by device and number, and,
// when known, the file it is the journal of ("of" and that file's mark).
struct ForeignJournalNote
{
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::optional<FileMark> owner;
};

std::string noteText(const FileMark& journal, const std::optional<FileMark>& owner)
{
    std::string text = std::to_string(journal.device) + " " + std::to_string(journal.number);
    if (owner)
        text += " of " + std::to_string(owner->device) + " " + std::to_string(owner->number) + " " +
                std::to_string(owner->bornSeconds) + " " + std::to_string(owner->bornNanoseconds);
    return text;
}

std::optional<ForeignJournalNote> parseNote(const std::string& text)
{
    std::istringstream in(text);
    ForeignJournalNote note;
    if (!(in >> note.device >> note.number))
        return std::nullopt;
    std::string of;
    if (!(in >> of))
        return note;
    FileMark owner;
    if (of != "of" || !(in >> owner.device >> owner.number >> owner.bornSeconds >> owner.bornNanoseconds))
        return std::nullopt;
    note.owner = owner;
    std::string rest;
    if (in >> rest)
        return std::nullopt;
    return note;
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

// --- What a journal holds -------------------------------------------------------

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

std::uint32_t bigEndian16(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 8) | std::uint32_t(bytes[1]);
}

// SQLite's variable-length integer at `at`; false when it runs past `end`.
bool readVarint(const unsigned char*& at, const unsigned char* end, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        const unsigned char byte = *at++;
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

// The running checksum of a write-ahead log, over its header and frames.
struct LogChecksum
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    void add(const unsigned char* bytes, std::size_t size, bool bigEndianWords)
    {
        const auto word = [bigEndianWords](const unsigned char* at) {
            return bigEndianWords ? bigEndian32(at)
                                  : (std::uint32_t(at[3]) << 24) | (std::uint32_t(at[2]) << 16) |
                                        (std::uint32_t(at[1]) << 8) | std::uint32_t(at[0]);
        };
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            first += word(bytes + i) + second;
            second += word(bytes + i + 4) + first;
        }
    }
};

constexpr std::size_t kLogHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
// The bill table's rows: id, sort_order, bill_number, created_at, status,
// party_id and payload. No other table of the store has seven columns.
constexpr std::size_t kBillColumns = 7;

bool isTextColumn(std::uint64_t serialType)
{
    return serialType >= 13 && serialType % 2 == 1;
}

bool isIntegerColumn(std::uint64_t serialType)
{
    return (serialType >= 1 && serialType <= 6) || serialType == 8 || serialType == 9;
}

// The id of the bill row in a cell of a table's leaf page; none for a row of
// any other table, or a cell that does not read.
std::optional<std::string> billIdInCell(const unsigned char* page, std::size_t pageSize, std::size_t cellAt)
{
    const unsigned char* at = page + cellAt;
    const unsigned char* end = page + pageSize;
    std::uint64_t payloadSize = 0;
    std::uint64_t rowId = 0;
    if (!readVarint(at, end, payloadSize) || !readVarint(at, end, rowId))
        return std::nullopt;
    // The part of the row on the page itself; the rest lies on overflow pages.
    const std::uint64_t usable = pageSize;
    const std::uint64_t most = usable - 35;
    std::uint64_t local = payloadSize;
    if (payloadSize > most) {
        const std::uint64_t least = ((usable - 12) * 32 / 255) - 23;
        const std::uint64_t spread = least + ((payloadSize - least) % (usable - 4));
        local = spread <= most ? spread : least;
    }
    if (local > std::uint64_t(end - at))
        return std::nullopt;
    const unsigned char* record = at;
    const unsigned char* recordEnd = at + local;
    std::uint64_t headerSize = 0;
    if (!readVarint(at, recordEnd, headerSize) || headerSize > local)
        return std::nullopt;
    const unsigned char* headerEnd = record + headerSize;
    std::vector<std::uint64_t> types;
    while (at < headerEnd && types.size() <= kBillColumns) {
        std::uint64_t type = 0;
        if (!readVarint(at, headerEnd, type))
            return std::nullopt;
        types.push_back(type);
    }
    if (types.size() != kBillColumns || !isTextColumn(types[0]) || !isIntegerColumn(types[1]) ||
        !isIntegerColumn(types[2]) || !isTextColumn(types[3]) || !isTextColumn(types[4]) ||
        !(types[5] == 0 || isTextColumn(types[5])) || !isTextColumn(types[6]))
        return std::nullopt;
    const std::uint64_t idSize = (types[0] - 13) / 2;
    if (idSize > std::uint64_t(recordEnd - headerEnd))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(headerEnd), std::size_t(idSize));
}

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
        kept.push_back({.foundUnder = utf8FromPath(journal.filename()),
                        .keptAt = utf8FromPath(keptAt),
                        .bills = suffix == "-wal" ? billsInJournal(keptAt) : std::nullopt});
    }
    if (!kept.empty())
        throw BillingJournalKeptAside(utf8FromPath(database), std::move(kept));
}

void noteForeignJournal(const fs::path& database, const std::optional<fs::path>& owner)
{
#ifndef _WIN32
    const fs::path journal = withSuffix(database, "-wal");
    const NameLook look = lookAt(journal);
    if (look.kind != NameLook::Kind::File || look.size == 0)
        return;
    const std::optional<FileMark> mark = fileMark(journal);
    if (!mark)
        return;
    const std::optional<FileMark> ownerMark = owner ? fileMark(*owner) : std::nullopt;
    atomic_file::writeFileAtomically(foreignJournalNote(database), noteText(*mark, ownerMark));
    std::clog << "Billing store: " << utf8FromPath(journal) << " is not the journal of " << utf8FromPath(database);
    if (ownerMark)
        std::clog << " but of " << utf8FromPath(*owner) << ", until that file is back in its place";
    std::clog << "; no open of the store will play it into another file\n";
#else
    // An open file can neither be renamed nor removed here: a journal never
    // finds itself beside another database file.
    (void)database;
    (void)owner;
#endif
}

std::optional<KeptJournalFile> keepForeignJournalAside(const fs::path& database)
{
    const fs::path note = foreignJournalNote(database);
    if (!nameTaken(note))
        return std::nullopt;
    std::optional<KeptJournalFile> kept;
#ifndef _WIN32
    const fs::path journal = withSuffix(database, "-wal");
    const std::optional<std::string> text = readNote(note);
    const std::optional<ForeignJournalNote> noted = text ? parseNote(*text) : std::nullopt;
    const std::optional<FileMark> mark = fileMark(journal);
    // Another file under the name since (a new journal, made once the noted
    // one had gone) is the store's own; so is the noted one once the very
    // file it belongs to is back under the store's name.
    const bool notedJournal = noted && mark && mark->device == noted->device && mark->number == noted->number;
    const bool ownerBack = notedJournal && noted->owner && fileMark(database) == noted->owner;
    if (ownerBack)
        std::clog << "Billing store: " << utf8FromPath(journal) << " is the journal of " << utf8FromPath(database)
                  << " again, its file being back in its place\n";
    if (notedJournal && !ownerBack) {
        try {
            kept = KeptJournalFile{.keptAt = keepAside(journal), .bills = std::nullopt};
        } catch (const fs::filesystem_error& failure) {
            throw fs::filesystem_error("a journal found not to be the store's own could not be kept aside", journal,
                                       failure.code());
        }
        kept->bills = billsInJournal(kept->keptAt);
        std::clog << "Billing store: " << utf8FromPath(journal) << ", not the store's own journal, was kept at "
                  << utf8FromPath(kept->keptAt) << "\n";
    }
#endif
    removeNote(note);
    return kept;
}

std::optional<std::int64_t> billsInJournal(const fs::path& journal)
{
    std::ifstream in(journal, std::ios::binary);
    unsigned char header[kLogHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    const std::uint32_t magic = bigEndian32(header);
    const std::uint32_t pageSize = bigEndian32(header + 8);
    if ((magic & 0xfffffffe) != 0x377f0682 || bigEndian32(header + 4) != 3007000 || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    const bool bigEndianWords = (magic & 1) != 0;
    LogChecksum checksum;
    checksum.add(header, 24, bigEndianWords);
    if (checksum.first != bigEndian32(header + 24) || checksum.second != bigEndian32(header + 28))
        return std::nullopt;

    // Where the last committed image of each page lies in the file: frames
    // after the last commit, or past the first that does not read, are no
    // part of what the log holds.
    std::map<std::uint32_t, std::streamoff> committed;
    std::map<std::uint32_t, std::streamoff> pending;
    std::vector<unsigned char> frame(kFrameHeaderSize + pageSize);
    std::streamoff offset = kLogHeaderSize;
    while (in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()))) {
        const std::uint32_t page = bigEndian32(frame.data());
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0)
            break;
        LogChecksum next = checksum;
        next.add(frame.data(), 8, bigEndianWords);
        next.add(frame.data() + kFrameHeaderSize, pageSize, bigEndianWords);
        if (next.first != bigEndian32(frame.data() + 16) || next.second != bigEndian32(frame.data() + 20))
            break;
        checksum = next;
        pending[page] = offset + std::streamoff(kFrameHeaderSize);
        if (bigEndian32(frame.data() + 4) != 0) {
            for (const auto& [number, at] : pending)
                committed[number] = at;
            pending.clear();
        }
        offset += std::streamoff(frame.size());
    }
    in.clear();

    std::vector<unsigned char> image(pageSize);
    const auto readImage = [&](std::uint32_t page) {
        const auto found = committed.find(page);
        if (found == committed.end())
            return false;
        in.seekg(found->second);
        return bool(in.read(reinterpret_cast<char*>(image.data()), std::streamsize(pageSize)));
    };
    // Pages the log's last state gives back as free may still hold rows of
    // before; its list of them is followed as far as the log holds it.
    std::set<std::uint32_t> free;
    if (readImage(1)) {
        std::uint32_t trunk = bigEndian32(image.data() + 32);
        while (trunk != 0 && !free.contains(trunk) && readImage(trunk)) {
            free.insert(trunk);
            const std::uint32_t leaves = bigEndian32(image.data() + 4);
            for (std::uint32_t i = 0; i < leaves && 8 + 4 * std::size_t(i) + 4 <= pageSize; ++i)
                free.insert(bigEndian32(image.data() + 8 + 4 * std::size_t(i)));
            trunk = bigEndian32(image.data());
        }
    }
    std::unordered_set<std::string> bills;
    for (const auto& [page, at] : committed) {
        if (free.contains(page))
            continue;
        if (!readImage(page))
            return std::nullopt;
        // A table's leaf page; the first page begins with the file's header.
        const std::size_t head = page == 1 ? 100 : 0;
        if (image[head] != 0x0d)
            continue;
        const std::uint32_t cells = bigEndian16(image.data() + head + 3);
        for (std::uint32_t cell = 0; cell < cells; ++cell) {
            const std::size_t pointerAt = head + 8 + 2 * std::size_t(cell);
            if (pointerAt + 2 > pageSize)
                break;
            const std::size_t cellAt = bigEndian16(image.data() + pointerAt);
            if (cellAt < head + 8 || cellAt >= pageSize)
                continue;
            if (std::optional<std::string> id = billIdInCell(image.data(), pageSize, cellAt))
                bills.insert(std::move(*id));
        }
    }
    return std::int64_t(bills.size());
}

// --- A store missing from its place --------------------------------------------

std::optional<StoreTraces> storeTraces()
{
    const std::vector<BillingBackupFileInfo> backups = BillingBackupService::storeBackups();
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    const std::optional<std::string> made = preferences->getString(BillingStoreService::kStoreMadePreferenceKey);
    const bool inFolder = std::any_of(backups.begin(), backups.end(),
                                      [](const BillingBackupFileInfo& backup) { return !backup.manual; });
    if (!inFolder && !(made && !made->empty()) && !BillingBackupService::autoBackupRecorded(*preferences))
        return std::nullopt;
    StoreTraces traces;
    // A copy of an empty store (a safety copy of a screen that held none)
    // is no backup of the shop's.
    const auto latest = std::find_if(backups.begin(), backups.end(),
                                     [](const BillingBackupFileInfo& backup) { return backup.holdsRecords; });
    if (latest != backups.end()) {
        traces.latestBackup = latest->path;
        traces.latestBackupTime = latest->time;
    }
    return traces;
}

void noteStoreMadeHere(const fs::path& database)
{
    try {
        const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
        const std::optional<std::string> made = preferences->getString(BillingStoreService::kStoreMadePreferenceKey);
        if (made && !made->empty())
            return;
        if (preferences->setString(BillingStoreService::kStoreMadePreferenceKey, utf8FromPath(database)))
            return;
    } catch (const std::exception&) {
        // Told below, as a refused write is.
    }
    std::clog << "Billing store: that a store was made at " << utf8FromPath(database)
              << " could not be noted in the preferences\n";
}

// --- Copies kept beside the store -------------------------------------------------

std::vector<fs::path> keptStoreCopies(const fs::path& database)
{
    static const std::regex own(std::string(kKeptStoreFilePrefix) + "[0-9]{8}_[0-9]{6}(_[0-9]{1,6})?\\.db");
    std::vector<fs::path> copies;
    std::error_code error;
    for (fs::directory_iterator it(database.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = utf8FromPath(it->path().filename());
        if (std::regex_match(name, own) && isPlainFile(it->path()))
            copies.push_back(it->path());
    }
    // Newest first: by the time stamp, then by the number added after a name
    // taken in the same second (none for the first).
    const auto order = [](const fs::path& copy) {
        const std::string name = utf8FromPath(copy.filename()).substr(kKeptStoreFilePrefix.size());
        const std::string stamp = name.substr(0, 15);
        const int number = name.size() > 18 ? std::atoi(name.c_str() + 16) : 1;
        return std::pair(stamp, number);
    };
    std::sort(copies.begin(), copies.end(), [&](const fs::path& a, const fs::path& b) { return order(b) < order(a); });
    return copies;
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
                                                           std::optional<BillingDateTime> latestBackupTime,
                                                           std::optional<BillingKeptCopy> keptCopy)
    : std::runtime_error("the database file " + databasePath +
                         " is not in its place, though the shop's records show a store was there"),
      databasePath_(std::move(databasePath)),
      latestBackup_(std::move(latestBackup)),
      latestBackupTime_(std::move(latestBackupTime)),
      keptCopy_(std::move(keptCopy))
{
}
