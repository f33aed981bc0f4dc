#pragma once

#include "services/sql/sql_batch.h"
#include "services/sql/sql_exception.h"
#include "services/sql/sql_row.h"
#include "services/sql/sql_statements.h"
#include "services/sql/sql_value.h"
#include "utils/text_hash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqlDatabase;

// One row of a select being stepped through, read where SQLite holds it: no
// column is copied unless asked for. Valid only while the callback that got
// it runs.
class SqlRowView
{
public:
    explicit SqlRowView(sqlite3_stmt* statement) : statement_(statement) {}

    int columnCount() const;
    std::string_view columnName(int column) const;
    // A copy of the column's value.
    SqlValue value(int column) const;
    // The bytes of a text or blob column; none for other kinds.
    std::optional<std::string_view> bytes(int column) const;

private:
    sqlite3_stmt* statement_;
};

// How a database file is opened. With a version above 0, a file whose stored
// version (PRAGMA user_version) is lower gets onCreate (stored version 0, a
// new file) or onUpgrade (stored version 1 or more), and the new version
// stamp, all in one exclusive transaction. A file whose stored version is
// higher is left as it is; openedVersion() tells what was found.
struct SqlOpenOptions
{
    int version = 0;
    // Without it, a missing file is an error rather than created. Give no
    // version then.
    bool createIfMissing = true;
    // Runs on every open, before the version is looked at (journal mode,
    // synchronous level, foreign keys).
    std::function<void(SqlDatabase&)> onConfigure;
    std::function<void(SqlDatabase&, int version)> onCreate;
    std::function<void(SqlDatabase&, int oldVersion, int newVersion)> onUpgrade;
};

// A select over one table. Names must be plain identifiers; the where clause
// is SQL text written by our own code with a '?' for each value in whereArgs.
struct SqlSelect
{
    // Empty selects every column.
    std::vector<std::string> columns{};
    std::string where{};
    std::vector<SqlValue> whereArgs{};
    // "created_at DESC, bill_number DESC": columns with ASC or DESC.
    std::string orderBy{};
    std::optional<std::int64_t> limit{};
};

// Statements run on one connection, by their first keyword. Tests use these
// to show which statements an operation issued, or that it wrote nothing.
struct SqlStatementCounts
{
    std::int64_t selects = 0;
    // INSERT, INSERT OR REPLACE and REPLACE.
    std::int64_t inserts = 0;
    std::int64_t updates = 0;
    std::int64_t deletes = 0;

    std::int64_t writes() const { return inserts + updates + deletes; }
};

// One connection to a SQLite database file, closed when the object goes.
// Every value reaches SQLite as a bound parameter; table and column names are
// checked to be identifiers. A connection is used by one thread at a time.
class SqlDatabase
{
public:
    // The folder in which bare database file names are opened, shared by the
    // whole process. Empty until set.
    static void setDatabasesPath(const std::string& path);
    static std::string databasesPath();
    // A relative name joined to the databases path; an absolute path and
    // ":memory:" as they are. SqlException when a relative name is given and
    // the databases path is not set.
    static std::string resolvePath(std::string_view fileName);

    // Opens (creating when missing) the file and runs the configure, create
    // and upgrade steps. Any failure closes the file again and is raised.
    static std::unique_ptr<SqlDatabase> open(std::string_view fileName, const SqlOpenOptions& options = {});

    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    const std::string& path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // Closes the file; a later call on this object raises SqlException. A
    // file that has left its name (fileHasMoved) first gets what its -wal
    // file holds (checkpointJournal): SQLite itself folds the journal in at
    // close only for a file still at its name, and the journal stays behind
    // under the old name, where a new file there would throw it away. So
    // does a file whose -wal file has left its name (journalHasMoved), and
    // then nothing is removed: SQLite would remove whatever lies under the
    // journal's name now.
    void close();
    // Makes the statement running on this connection, on another thread,
    // stop with SQLITE_INTERRUPT as soon as it can. The caller keeps the
    // connection from being closed meanwhile.
    void interrupt();
    // Closes the file and leaves it and its -wal file as they are: closed
    // plainly, the last connection folds the -wal file into the database
    // file and removes it.
    void closeLeavingJournal();

    // The version stored in the file when it was opened, before any create or
    // upgrade step.
    int openedVersion() const { return openedVersion_; }
    int userVersion();
    void setUserVersion(int version);

    // One statement (trailing statements are refused), any rows ignored.
    void execute(std::string_view sql, const std::vector<SqlValue>& args = {});
    SqlRows rawQuery(std::string_view sql, const std::vector<SqlValue>& args = {});
    SqlRows query(std::string_view table, const SqlSelect& select = {});
    // The same select, each row handed to `row` in turn instead of being
    // collected: a large table is never held twice, as rows and as what the
    // caller makes of them. An exception from `row` ends the select.
    void forEachRow(std::string_view table, const SqlSelect& select,
                    const std::function<void(const SqlRowView&)>& row);
    // Returns the row id of the inserted row.
    std::int64_t insert(std::string_view table, const SqlColumnValues& values,
                        SqlConflict conflict = SqlConflict::None);
    // Return the number of rows changed. An empty where clause means every row.
    std::int64_t update(std::string_view table, const SqlColumnValues& values, std::string_view where = {},
                        const std::vector<SqlValue>& whereArgs = {});
    std::int64_t remove(std::string_view table, std::string_view where = {},
                        const std::vector<SqlValue>& whereArgs = {});

    // Runs body(*this) between BEGIN IMMEDIATE and COMMIT and returns what it
    // returns. Any exception rolls the transaction back and goes on to the
    // caller. Transactions do not nest.
    template <typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&, SqlDatabase&>;
    bool inTransaction() const;

    // Runs the queued statements in order inside the current transaction, or
    // inside a transaction of its own when none is open. One result per
    // statement: the row id for an insert, the changed rows for an update or
    // delete, 0 for a plain statement; none at all with noResult.
    std::vector<std::int64_t> executeBatch(const SqlBatch& batch, bool noResult = false);

    // Rows changed by this connection since it was opened, read without a
    // statement.
    std::int64_t totalChanges() const;
    // A number that moves with every commit to the main database: this
    // connection's own as it commits, another connection's or process's once
    // this connection next starts a transaction. Read without a statement
    // and without starting a transaction, so a value read after a commit
    // holds until someone commits again.
    std::int64_t dataVersion() const;
    // Whether the file this connection has open has left its name since it
    // was opened (removed, or renamed with another file or a folder put in
    // its place): SQLite's own check. Never on Windows, where an open file
    // cannot be removed or renamed.
    bool fileHasMoved() const;
    // Whether the -wal file this connection opened with the database file
    // has left its name since (removed, or renamed, perhaps with something
    // else put in its place): the connection goes on writing into it all the
    // same. A name that cannot be looked at, twice, counts as in place.
    // Never on Windows, nor for a connection that opened no -wal file.
    bool journalHasMoved() const;
    // Where the file this connection has open is now: the path the system
    // gives its open file (Linux), which follows a rename of the file or of
    // any folder above it. None where the system cannot tell, or when the
    // file has no name left (removed).
    std::optional<std::string> currentFilePath() const;
    // Writes every change the -wal file holds into the database file and
    // empties the -wal file (a truncating checkpoint), through the files this
    // connection has open, wherever their names are now; the database file
    // is flushed to the disk first. False when another connection's read
    // kept part of it back past the busy timeout, or it failed; what was
    // written stays written. True at once outside WAL mode.
    bool checkpointJournal();
    // Writes everything this connection reads, its -wal file's changes
    // included, into a new database file at `path`, page for page, through
    // the files it has open wherever their names are now. The new file is
    // made for the owner alone; a name that is taken is refused. Raises
    // SqlException; what was written of the new file is left for the caller.
    void copyInto(const std::string& path);

    SqlStatementCounts statementCounts() const { return counts_; }
    void resetStatementCounts() { counts_ = {}; }

private:
    enum class StatementKind
    {
        Other,
        Select,
        Insert,
        Update,
        Delete,
    };

    struct CachedStatement
    {
        sqlite3_stmt* handle = nullptr;
        StatementKind kind = StatementKind::Other;
        std::uint64_t lastUse = 0;
    };

    class StatementRun;

    explicit SqlDatabase(std::string path);

    sqlite3* connection() const;
    void closeFile(bool foldJournalOfMovedFile);
    [[noreturn]] void raise() const;
    CachedStatement& prepare(std::string_view sql);
    void count(StatementKind kind);
    // Runs a statement to its end; collects its rows when rows is given.
    void run(std::string_view sql, const std::vector<SqlValue>& args, SqlRows* rows,
             const std::function<void(const SqlRowView&)>* visit = nullptr);
    void finalizeAll();

    void begin(const char* sql);
    void commit();
    void rollbackQuietly();

    // The device and file number of the file opened, for finding it again
    // among the process's open files once it has left its name.
    struct FileIdentity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    std::string path_;
    sqlite3* db_ = nullptr;
    std::optional<FileIdentity> identity_;
    std::optional<FileIdentity> journalIdentity_;
    int openedVersion_ = 0;
    // Looked up by the statement's text as given, without copying it.
    std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> statements_;
    std::uint64_t useClock_ = 0;
    SqlStatementCounts counts_;
};

template <typename Body>
auto SqlDatabase::transaction(Body&& body) -> std::invoke_result_t<Body&, SqlDatabase&>
{
    using Result = std::invoke_result_t<Body&, SqlDatabase&>;
    begin("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<Result>) {
            body(*this);
            commit();
        } else {
            Result result = body(*this);
            commit();
            return result;
        }
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}
