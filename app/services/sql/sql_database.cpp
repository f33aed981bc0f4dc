/*
 * Runs SQL on one SQLite connection through a cache of prepared statements. Queries, changes,
 * batches and transaction commands end in run(), which takes a statement from prepare(), binds the
 * arguments, steps through the rows and leaves the statement reset for its next use. open() must
 * finish the handle, settings and schema version before it gives the object out, and closing
 * finalizes the cached statements before the handle goes. The remaining code watches whether the
 * database file or its -wal file was renamed or replaced while open, because that decides how the
 * journal is folded back on close.
 */
#include "services/sql/sql_database.h"
#include "services/sql/sql_wal_index.h"
#include "utils/utf8_path.h"

#include <sqlite3.h>

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <limits>
#include <mutex>
#include <utility>

using utf8_path::pathFromUtf8;
using utf8_path::utf8FromPath;

namespace {

// Enough for every statement the store builds (sixteen tables, each with its
// select, insert, update and delete) with room to spare.
constexpr std::size_t kStatementCacheSize = 128;

// The folder for relative file names, shared by the whole process. Both accessors hold the mutex
// and copy the string, so no reference to `path` outlives the lock.
struct DatabasesPath
{
    std::mutex mutex;
    std::string path;
};

// A local static is built on first use, so a call made while other globals are still being
// initialised finds it ready.
DatabasesPath& databasesPathState()
{
    static DatabasesPath state;
    return state;
}



// The semicolon counts as blank so that prepare() accepts "SELECT 1; " with its trailing
// separator. Comment text does not count: in "SELECT 1; -- x" the dash after the separator gets
// the statement refused.
bool isBlankOrSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';';
}

// Gives the first word in capitals, for the statement counters. Leading blanks, semicolons and
// opening brackets are skipped, so " (select 1)" gives "SELECT". Text that starts with anything
// else, such as a "--" comment, gives an empty word, which prepare() files under Other.
std::string firstKeyword(std::string_view sql)
{
    std::size_t i = 0;
    while (i < sql.size() && (isBlankOrSeparator(sql[i]) || sql[i] == '('))
        ++i;
    std::string word;
    for (; i < sql.size(); ++i) {
        char c = sql[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        word += c;
    }
    return word;
}

#ifndef _WIN32
// What lies under a name as one look tells, following no link at the end.
// An error of the look itself leaves `found` untouched and gives errno.
int lookAtName(const std::string& name, struct stat& found)
{
    return ::lstat(name.c_str(), &found) == 0 ? 0 : errno;
}
#endif

// Joins several lambdas into one visitor for std::visit. The using declaration brings their call
// operators into one overload set, so the type held by the variant picks the handler.
template <class... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Returns SQLite's result code and leaves the error to the caller. `index` counts from 1, as
// SQLite numbers parameters.
int bindValue(sqlite3_stmt* statement, int index, const SqlValue& value)
{
    // The arguments outlive the statement's run (the bindings are cleared
    // before run() returns), so SQLite need not copy them.
    return std::visit(
        Overloaded{
            [&](std::nullptr_t) { return sqlite3_bind_null(statement, index); },
            [&](std::int64_t number) { return sqlite3_bind_int64(statement, index, number); },
            [&](double number) { return sqlite3_bind_double(statement, index, number); },
            [&](const std::string& text) {
                // data() of an empty string is not null, so empty text is bound as '' and not as
                // NULL. The explicit size keeps NUL characters inside the text.
                return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            },
            [&](const SqlBlob& bytes) {
                // A null data pointer would bind NULL, so an empty blob is
                // bound as a zero-length blob.
                if (bytes.empty())
                    return sqlite3_bind_zeroblob(statement, index, 0);
                return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
            },
        },
        value);
}

// Copies one column out of the current row, so the value outlives the next step. The stored type
// decides the alternative; NULL falls to the default case.
SqlValue columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The byte count is asked for after the text: sqlite3_column_text may convert the value to
        // UTF-8, and the count must be that of the converted form.
        return std::string(text ? text : "", std::size_t(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const auto size = std::size_t(sqlite3_column_bytes(statement, column));
        // SQLite gives a null pointer for a zero-length blob, which must come back as an empty
        // blob and not as a null value.
        return bytes ? SqlBlob(bytes, bytes + size) : SqlBlob();
    }
    default:
        return nullptr;
    }
}

} // namespace

int SqlRowView::columnCount() const
{
    return sqlite3_column_count(statement_);
}

std::string_view SqlRowView::columnName(int column) const
{
    const char* name = sqlite3_column_name(statement_, column);
    return name ? std::string_view(name) : std::string_view();
}

SqlValue SqlRowView::value(int column) const
{
    return columnValue(statement_, column);
}

// Gives text or blob bytes without copying them. The view points into SQLite's memory and ends
// with the next step or reset of the statement, so a row callback must copy what it keeps. Numbers
// and NULL give none and are not converted; an empty text or blob gives an empty view.
std::optional<std::string_view> SqlRowView::bytes(int column) const
{
    const int type = sqlite3_column_type(statement_, column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return std::nullopt;
    const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement_, column))
                                           : sqlite3_column_blob(statement_, column);
    const auto size = std::size_t(sqlite3_column_bytes(statement_, column));
    return data ? std::string_view(static_cast<const char*>(data), size) : std::string_view();
}

// Puts a cached statement back to its unused state however its run ends, so
// the next use starts clean and no binding points at freed memory.
class SqlDatabase::StatementRun
{
public:
    explicit StatementRun(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementRun()
    {
        // The result is ignored on purpose: sqlite3_reset repeats the error of the last step,
        // which run() has already thrown.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* statement_;
};

void SqlDatabase::setDatabasesPath(const std::string& path)
{
    auto& state = databasesPathState();
    std::lock_guard lock(state.mutex);
    state.path = path;
}

std::string SqlDatabase::databasesPath()
{
    auto& state = databasesPathState();
    std::lock_guard lock(state.mutex);
    return state.path;
}

// With the folder "/data/db", "shop.db" becomes "/data/db/shop.db"; an absolute name and
// ":memory:" pass through unchanged. A relative name needs setDatabasesPath to have been called
// first, otherwise this throws instead of using the working directory.
std::string SqlDatabase::resolvePath(std::string_view fileName)
{
    if (fileName.empty())
        throw SqlException(SQLITE_MISUSE, "no database file name given");
    if (fileName == ":memory:")
        return std::string(fileName);
    const std::filesystem::path file = pathFromUtf8(fileName);
    if (file.is_absolute())
        return std::string(fileName);
    const std::string folder = databasesPath();
    if (folder.empty())
        throw SqlException(SQLITE_MISUSE,
                           "the databases path is not set; cannot open " + std::string(fileName));
    return utf8FromPath(pathFromUtf8(folder) / file);
}

// Opens the file, applies the caller's settings, then creates or upgrades the schema. A version of
// 0 skips the schema step. Whichever step fails, the handle is closed and the exception passes on,
// so the caller gets either a ready database or none.
std::unique_ptr<SqlDatabase> SqlDatabase::open(std::string_view fileName, const SqlOpenOptions& options)
{
    if (options.version < 0)
        throw SqlException(SQLITE_MISUSE, "a database version cannot be negative");
    if (!options.createIfMissing && options.version > 0)
        throw SqlException(SQLITE_MISUSE, "a database that is never created cannot be given a version");
    sql_wal_index::install();
    std::unique_ptr<SqlDatabase> database(new SqlDatabase(resolvePath(fileName)));

#ifndef _WIN32
    // SQLite would create the file with the process umask (often readable by
    // every user of the machine) and gives its -wal and -shm files the same
    // mode, so a new database file is made here first, for the owner alone.
    if (database->path_ != ":memory:" && options.createIfMissing) {
        // O_EXCL makes this fail when the name exists, and that failure is ignored: SQLite opens
        // the existing file below and its mode stays as it was. The descriptor is closed at once,
        // since creating the file was its whole purpose.
        const int file = ::open(database->path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file >= 0)
            ::close(file);
    }
#endif
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (options.createIfMissing ? SQLITE_OPEN_CREATE : 0);
    const int code = sqlite3_open_v2(database->path_.c_str(), &handle, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails. The code, message and system
    // error live in it, so they are read before it is closed; the close is still needed to release
    // it.
    if (code != SQLITE_OK) {
        const int extended = handle ? sqlite3_extended_errcode(handle) : code;
        const std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        const int systemError = handle ? sqlite3_system_errno(handle) : 0;
        sqlite3_close_v2(handle);
        throw SqlException(extended, message + " (" + database->path_ + ")", systemError);
    }
    // From here the object owns the handle, and close() or the destructor releases it.
    database->db_ = handle;
#ifndef _WIN32
    // SQLite has the file open now; what the name shows is that file.
    if (struct stat opened {}; database->path_ != ":memory:" && ::stat(database->path_.c_str(), &opened) == 0)
        database->identity_ = FileIdentity{std::uint64_t(opened.st_dev), std::uint64_t(opened.st_ino)};
#endif
    sqlite3_extended_result_codes(handle, 1);
    // A misspelt column in double quotes would otherwise be read as a text
    // literal and silently match nothing.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);

    try {
        // Runs outside a transaction, as settings such as foreign_keys and the change to WAL mode
        // cannot take effect inside one.
        if (options.onConfigure)
            options.onConfigure(*database);
        database->openedVersion_ = database->userVersion();
        // A new file has version 0, so opening it with version 3 calls onCreate with 3. A file at
        // 2 opened with 5 calls onUpgrade with 2 and 5. A file at 5 opened with 3 is left as it
        // is: neither callback runs and the stored version stays 5.
        if (options.version > 0 && database->openedVersion_ < options.version) {
            // Exclusive, so no other connection sees a half-built schema.
            database->begin("BEGIN EXCLUSIVE");
            try {
                if (database->openedVersion_ == 0) {
                    if (options.onCreate)
                        options.onCreate(*database, options.version);
                } else if (options.onUpgrade) {
                    options.onUpgrade(*database, database->openedVersion_, options.version);
                }
                // Written in the same transaction as the schema. If a callback or the commit
                // fails, both go back together and the next open starts again from the old
                // version.
                database->setUserVersion(options.version);
                database->commit();
            } catch (...) {
                database->rollbackQuietly();
                throw;
            }
        }
    } catch (...) {
        database->close();
        throw;
    }
#ifndef _WIN32
    // Having read the file, SQLite has its -wal file open, in WAL mode.
    if (struct stat journal {}; database->identity_ && lookAtName(database->path_ + "-wal", journal) == 0 &&
                                S_ISREG(journal.st_mode))
        database->journalIdentity_ = FileIdentity{std::uint64_t(journal.st_dev), std::uint64_t(journal.st_ino)};
#endif
    return database;
}

SqlDatabase::SqlDatabase(std::string path) : path_(std::move(path)) {}

SqlDatabase::~SqlDatabase()
{
    close();
}

void SqlDatabase::close()
{
    closeFile(true);
}

// Shared end of both ways to close; a second call finds db_ null and does nothing. The flag says
// whether to look for a renamed file or journal and fold the journal in first. The journal is
// looked at only when the database file is still in place.
void SqlDatabase::closeFile(bool foldJournalOfMovedFile)
{
    if (!db_)
        return;
    const bool fileMoved = foldJournalOfMovedFile && fileHasMoved();
    const bool journalMoved = foldJournalOfMovedFile && !fileMoved && journalHasMoved();
    if (fileMoved || journalMoved) {
        // The changes in the -wal file go into the file through the open
        // descriptors: at its new name it is then whole without the journal
        // left behind, which a new file at the old name would throw away;
        // at its own name it holds them without the journal that left.
        // What another connection keeps back stays in that journal.
        rollbackQuietly();
        (void)checkpointJournal();
        // The last connection to close would normally checkpoint again and delete the -wal file by
        // name. That name no longer leads to the journal this connection has open, so the clean-up
        // is switched off.
        if (journalMoved)
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // sqlite3_close_v2 keeps a connection alive until its last statement is finalized, so the
    // cache is emptied first and the file is released here.
    finalizeAll();
    // Closing rolls back a transaction that is still open.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Makes a running statement stop with SQLITE_INTERRUPT, which run() throws as an SqlException.
// SQLite permits this from another thread, but the connection must stay open during the call, so
// the caller has to keep close() from overlapping it.
void SqlDatabase::interrupt()
{
    if (db_)
        sqlite3_interrupt(db_);
}

// Leaves the -wal file and its changes beside the database for a later open to read. Passing false
// also skips the checkpoint that closeFile would do for a moved file.
void SqlDatabase::closeLeavingJournal()
{
    if (db_)
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeFile(false);
}

int SqlDatabase::userVersion()
{
    const auto version = sqlFirstInt(rawQuery("PRAGMA user_version"));
    return version ? int(*version) : 0;
}

void SqlDatabase::setUserVersion(int version)
{
    if (version < 0)
        throw SqlException(SQLITE_MISUSE, "a database version cannot be negative");
    // PRAGMA takes no bound parameters; the number is formatted here from an
    // int, never from text.
    execute("PRAGMA user_version = " + std::to_string(version));
}

void SqlDatabase::execute(std::string_view sql, const std::vector<SqlValue>& args)
{
    run(sql, args, nullptr);
}

SqlRows SqlDatabase::rawQuery(std::string_view sql, const std::vector<SqlValue>& args)
{
    SqlRows rows;
    run(sql, args, &rows);
    return rows;
}

namespace {

// The limit is bound after the where arguments.
std::vector<SqlValue> selectArgs(const SqlSelect& select)
{
    // The limit's position must match the SQL: where arguments 7 and "a" with a limit of 10 are
    // bound as 7, "a", 10. selectSql asks for a limit placeholder under the same condition.
    std::vector<SqlValue> args = select.whereArgs;
    if (select.limit)
        args.emplace_back(*select.limit);
    return args;
}

std::string selectSql(std::string_view table, const SqlSelect& select)
{
    return sql_detail::selectSql(table, select.columns, select.where, select.orderBy, select.limit.has_value());
}

} // namespace

SqlRows SqlDatabase::query(std::string_view table, const SqlSelect& select)
{
    return rawQuery(selectSql(table, select), selectArgs(select));
}

// Passes no row list to run(), so rows are handed over one at a time and a large table is not held
// in memory. The SqlRowView is good only during the callback; an exception from the callback ends
// the query and reaches the caller.
void SqlDatabase::forEachRow(std::string_view table, const SqlSelect& select,
                             const std::function<void(const SqlRowView&)>& row)
{
    run(selectSql(table, select), selectArgs(select), nullptr, &row);
}

std::int64_t SqlDatabase::insert(std::string_view table, const SqlColumnValues& values, SqlConflict conflict)
{
    run(sql_detail::insertSql(table, values, conflict), sql_detail::boundValues(values), nullptr);
    // SQLite keeps this number per connection, not per statement, so it has to be read before
    // another insert runs.
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t SqlDatabase::update(std::string_view table, const SqlColumnValues& values, std::string_view where,
                                 const std::vector<SqlValue>& whereArgs)
{
    run(sql_detail::updateSql(table, values, where), sql_detail::boundValues(values, whereArgs), nullptr);
    return sqlite3_changes64(db_);
}

std::int64_t SqlDatabase::remove(std::string_view table, std::string_view where,
                                 const std::vector<SqlValue>& whereArgs)
{
    run(sql_detail::deleteSql(table, where), whereArgs, nullptr);
    return sqlite3_changes64(db_);
}

// Counts changed rows since the connection was opened, so a caller compares two readings to learn
// whether something changed between them.
std::int64_t SqlDatabase::totalChanges() const
{
    return sqlite3_total_changes64(connection());
}

std::int64_t SqlDatabase::dataVersion() const
{
    unsigned int version = 0;
    const int code = sqlite3_file_control(connection(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (code != SQLITE_OK)
        throw SqlException(code, "the data version of " + path_ + " cannot be read");
    return std::int64_t(version);
}

bool SqlDatabase::fileHasMoved() const
{
    int moved = 0;
    // A file system SQLite cannot ask answers SQLITE_NOTFOUND: not moved.
    return sqlite3_file_control(connection(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// Tells whether the -wal name now leads to something other than the file recorded by open(). A
// missing name, a link or other non-regular file, or a different device and inode pair counts as
// moved. Without a recorded journal, on Windows, or when both looks fail for another reason, the
// answer is no, and closeFile then closes in the ordinary way.
bool SqlDatabase::journalHasMoved() const
{
#ifndef _WIN32
    if (!journalIdentity_)
        return false;
    const std::string name = path_ + "-wal";
    // A failed look is taken once more; such faults pass.
    for (int look = 0; look < 2; ++look) {
        struct stat found {};
        const int error = lookAtName(name, found);
        if (error == 0)
            return !S_ISREG(found.st_mode) ||
                   FileIdentity{std::uint64_t(found.st_dev), std::uint64_t(found.st_ino)} != *journalIdentity_;
        if (error == ENOENT || error == ENOTDIR)
            return true;
    }
#endif
    return false;
}

// Finds the present name of the open database file after a rename by searching the process's own
// descriptors for the recorded device and inode. Gives none outside Linux, for an in-memory
// database, for a deleted file, or when no name can be confirmed.
std::optional<std::string> SqlDatabase::currentFilePath() const
{
#ifdef __linux__
    if (!identity_)
        return std::nullopt;
    const auto isOpenedFile = [this](const struct stat& file) {
        return std::uint64_t(file.st_dev) == identity_->device && std::uint64_t(file.st_ino) == identity_->inode;
    };
    // Each entry names one open descriptor of the process; its target is
    // the open file itself, whatever became of its name.
    std::error_code error;
    std::filesystem::directory_iterator entry("/proc/self/fd", error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string descriptor = entry->path().string();
        struct stat file {};
        if (::stat(descriptor.c_str(), &file) != 0 || !isOpenedFile(file))
            continue;
        // No link left means the file was deleted while open, so there is no name to give.
        if (file.st_nlink == 0)
            return std::nullopt;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(descriptor.c_str(), target, sizeof(target));
        // readlink adds no terminator and cuts a long target without notice. A length that fills
        // the buffer may be a cut path, so it is passed over.
        if (length <= 0 || std::size_t(length) >= sizeof(target))
            continue;
        std::string path(target, std::size_t(length));
        // Renamed again meanwhile, the name given may be another file's.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && isOpenedFile(named))
            return path;
    }
#endif
    return std::nullopt;
}

// Writes the journal back into the database and empties it. A first column of 0 means it finished
// and gives true; 1 means another connection held it up and gives false. Errors also give false,
// so closeFile can go on closing. It cannot work inside an open transaction, which is why
// closeFile rolls back first.
bool SqlDatabase::checkpointJournal()
{
    try {
        // One row: whether it was kept from finishing, the frames in the
        // -wal file, and those written back.
        const SqlRows rows = rawQuery("PRAGMA wal_checkpoint(TRUNCATE)");
        return !rows.empty() && sqlFirstInt(rows) == 0;
    } catch (const SqlException&) {
        return false;
    }
}

// Copies the whole database into a new file through SQLite's backup interface, which includes
// changes still in the journal. A name already in use is refused, so an existing file is not
// overwritten. When the copy fails later, the file made here stays at `path`.
void SqlDatabase::copyInto(const std::string& path)
{
    sqlite3* source = connection();
#ifndef _WIN32
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        throw SqlException(SQLITE_CANTOPEN, "cannot make " + path, errno);
    ::close(made);
#else
    std::error_code looked;
    if (std::filesystem::exists(std::filesystem::symlink_status(pathFromUtf8(path), looked)) || looked)
        throw SqlException(SQLITE_CANTOPEN, "cannot make " + path + ": the name is taken");
#endif
    sqlite3* target = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
        if (!copy) {
            code = sqlite3_extended_errcode(target);
        } else {
            // With -1 the pages are copied in one call, and SQLITE_DONE is its success.
            // sqlite3_backup_finish does not repeat a SQLITE_BUSY or SQLITE_LOCKED from the step,
            // so the step's own code is kept unless it was SQLITE_DONE.
            code = sqlite3_backup_step(copy, -1);
            const int finished = sqlite3_backup_finish(copy);
            code = code == SQLITE_DONE ? finished : code;
        }
    }
    // The message belongs to the target handle and has to be copied before that handle is closed.
    const std::string message = target ? sqlite3_errmsg(target) : sqlite3_errstr(code);
    const int closed = sqlite3_close_v2(target);
    if (code == SQLITE_OK && closed != SQLITE_OK)
        code = closed;
    if (code != SQLITE_OK)
        throw SqlException(code, "cannot copy " + path_ + " into " + path + ": " + message);
}

// SQLite leaves autocommit mode while a transaction is open. A closed database answers false, so
// rollbackQuietly does nothing on it.
bool SqlDatabase::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

// Results line up with the queue: an insert gives its row id, an update or delete its changed
// rows, and a plain statement 0. With noResult, or for an empty batch, the list is empty. Inside a
// caller's transaction a failure is only passed on, and the caller decides whether to roll back
// what already ran.
std::vector<std::int64_t> SqlDatabase::executeBatch(const SqlBatch& batch, bool noResult)
{
    std::vector<std::int64_t> results;
    if (batch.empty())
        return results;
    if (!noResult)
        results.reserve(batch.size());
    // A batch is all or nothing: alone it gets a transaction of its own.
    const bool ownTransaction = !inTransaction();
    // IMMEDIATE takes the write lock at once, so a busy database fails here, before a queued
    // statement has run. It stands outside the try block because a failed begin leaves nothing to
    // undo.
    if (ownTransaction)
        begin("BEGIN IMMEDIATE");
    try {
        for (const auto& operation : batch.operations_) {
            run(operation.sql, operation.args, nullptr);
            if (noResult)
                continue;
            switch (operation.result) {
            case SqlBatch::Result::InsertedRowId:
                results.push_back(sqlite3_last_insert_rowid(db_));
                break;
            case SqlBatch::Result::ChangedRows:
                results.push_back(sqlite3_changes64(db_));
                break;
            case SqlBatch::Result::None:
                results.push_back(0);
                break;
            }
        }
        if (ownTransaction)
            commit();
    } catch (...) {
        if (ownTransaction)
            rollbackQuietly();
        throw;
    }
    return results;
}

// The check for a closed database: methods that come through here throw SQLITE_MISUSE instead of
// handing SQLite a null handle.
sqlite3* SqlDatabase::connection() const
{
    if (!db_)
        throw SqlException(SQLITE_MISUSE, "the database is closed (" + path_ + ")");
    return db_;
}

// Reads the connection's latest error, so it must be called straight after the failing call. In
// run() the exception is built before the guard resets the statement.
void SqlDatabase::raise() const
{
    throw SqlException(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), sqlite3_system_errno(db_));
}

// Finds the statement by its exact text or compiles and caches it. Values belong in arguments,
// since texts that differ only in a literal take separate entries. The reference stays good until
// that entry is evicted or finalizeAll empties the cache.
SqlDatabase::CachedStatement& SqlDatabase::prepare(std::string_view sql)
{
    sqlite3* db = connection();
    if (auto found = statements_.find(sql); found != statements_.end()) {
        found->second.lastUse = ++useClock_;
        return found->second;
    }
    std::string key(sql);
    // SQLite takes the length as an int, so a longer text must be stopped before the cast below.
    if (sql.size() > std::size_t(std::numeric_limits<int>::max()))
        throw SqlException(SQLITE_TOOBIG, "statement text too long");

    sqlite3_stmt* handle = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &handle, &tail) != SQLITE_OK)
        raise();
    // Blank or comment-only text compiles without an error but gives no statement.
    if (!handle)
        throw SqlException(SQLITE_MISUSE, "empty statement");
    // One statement per call: text after the first statement is refused
    // rather than silently ignored or run.
    for (const char* c = tail; c && c < sql.data() + sql.size(); ++c) {
        if (!isBlankOrSeparator(*c)) {
            sqlite3_finalize(handle);
            throw SqlException(SQLITE_MISUSE, "only one statement may be run at a time: " + key);
        }
    }

    // Drops the entry with the smallest lastUse: with 128 cached, the least recently used goes
    // before the 129th is added. This comes after compiling, so a statement with an error evicts
    // nothing.
    if (statements_.size() >= kStatementCacheSize) {
        auto oldest = statements_.begin();
        for (auto it = statements_.begin(); it != statements_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        sqlite3_finalize(oldest->second.handle);
        statements_.erase(oldest);
    }

    StatementKind kind = StatementKind::Other;
    const std::string keyword = firstKeyword(sql);
    if (keyword == "SELECT" || keyword == "VALUES")
        kind = StatementKind::Select;
    else if (keyword == "INSERT" || keyword == "REPLACE")
        kind = StatementKind::Insert;
    else if (keyword == "UPDATE")
        kind = StatementKind::Update;
    else if (keyword == "DELETE")
        kind = StatementKind::Delete;
    else if (keyword == "WITH" && sqlite3_stmt_readonly(handle))
        kind = StatementKind::Select;

    auto [inserted, ignored] = statements_.emplace(std::move(key), CachedStatement{handle, kind, ++useClock_});
    return inserted->second;
}

void SqlDatabase::count(StatementKind kind)
{
    switch (kind) {
    case StatementKind::Select:
        ++counts_.selects;
        break;
    case StatementKind::Insert:
        ++counts_.inserts;
        break;
    case StatementKind::Update:
        ++counts_.updates;
        break;
    case StatementKind::Delete:
        ++counts_.deletes;
        break;
    case StatementKind::Other:
        break;
    }
}

// Steps one statement to its end. Rows go to `visit`, to `rows`, or to neither; with both null
// they are still stepped through, so the statement completes.
void SqlDatabase::run(std::string_view sql, const std::vector<SqlValue>& args, SqlRows* rows,
                      const std::function<void(const SqlRowView&)>* visit)
{
    CachedStatement& statement = prepare(sql);
    sqlite3_stmt* handle = statement.handle;
    // Set up before binding, so a wrong argument count or a failed bind also leaves the cached
    // statement clean.
    StatementRun guard(handle);

    const int expected = sqlite3_bind_parameter_count(handle);
    // SQLite would treat an unbound parameter as NULL without complaint, so a mismatch is refused
    // before the statement runs.
    if (std::size_t(expected) != args.size())
        throw SqlException(SQLITE_RANGE, "the statement takes " + std::to_string(expected) + " arguments but " +
                                             std::to_string(args.size()) + " were given: " + std::string(sql));
    for (std::size_t i = 0; i < args.size(); ++i)
        if (bindValue(handle, int(i) + 1, args[i]) != SQLITE_OK)
            raise();

    // Counted before the first step, so a statement that then fails is included.
    count(statement.kind);
    // The rows of one result share a single list of column names, made at the first row; an empty
    // result makes none.
    std::shared_ptr<std::vector<std::string>> columns;
    while (true) {
        const int code = sqlite3_step(handle);
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW)
            raise();
        if (visit)
            (*visit)(SqlRowView(handle));
        if (!rows)
            continue;
        const int columnCount = sqlite3_column_count(handle);
        if (!columns) {
            columns = std::make_shared<std::vector<std::string>>();
            columns->reserve(std::size_t(columnCount));
            for (int i = 0; i < columnCount; ++i) {
                const char* name = sqlite3_column_name(handle, i);
                columns->emplace_back(name ? name : "");
            }
        }
        std::vector<SqlValue> values;
        values.reserve(std::size_t(columnCount));
        for (int i = 0; i < columnCount; ++i)
            values.push_back(columnValue(handle, i));
        rows->emplace_back(columns, std::move(values));
    }
}

void SqlDatabase::finalizeAll()
{
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement.handle);
    statements_.clear();
}

void SqlDatabase::begin(const char* sql)
{
    run(sql, {}, nullptr);
}

// A COMMIT refused as busy leaves the transaction open, so callers keep it inside the try block
// that rolls back.
void SqlDatabase::commit()
{
    run("COMMIT", {}, nullptr);
}

void SqlDatabase::rollbackQuietly()
{
    // SQLite may already have rolled back by itself (a full disk, an I/O
    // error); then there is nothing left to undo.
    if (!inTransaction())
        return;
    try {
        run("ROLLBACK", {}, nullptr);
    } catch (const SqlException&) {
        // The original failure is the one worth reporting.
    }
}
