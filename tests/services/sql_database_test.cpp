/*
 * Exercises the SQLite layer against real files: opening with create, upgrade and configure steps,
 * transactions, batches, value conversion, refused names and the counters. SqlDatabase::open
 * resolves a name against a process-wide folder, runs the steps the options ask for and returns a
 * connection that closes when it is destroyed. Tests therefore reset or scope one connection
 * before they reopen the same file to see what was really stored. Failures are expected as
 * SqlException with an SQLite code, except that exceptions thrown by a caller's own step or
 * transaction body come through with their own type.
 */
#include "services/sql/sql_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace sql_database_test {

namespace {

using pelmar_test::TempDir;

// Every test gets its own databases folder and leaves the process-wide path
// as it found it.
class SqlDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before it is overwritten; TearDown puts it back even when the test body failed.
        previousPath_ = SqlDatabase::databasesPath();
        SqlDatabase::setDatabasesPath(dir_.path().string());
    }
    void TearDown() override { SqlDatabase::setDatabasesPath(previousPath_); }

    // Leaves a version 1 file with one table. Only id and sort_order matter to most rows; id is
    // the key that duplicate tests collide on, and sort_order is the NOT NULL column.
    std::unique_ptr<SqlDatabase> openWithTable(const std::string& name = "test.db")
    {
        SqlOpenOptions options;
        options.version = 1;
        options.onCreate = [](SqlDatabase& db, int) {
            db.execute("CREATE TABLE items (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
                       "name TEXT, amount REAL, data BLOB)");
        };
        return SqlDatabase::open(name, options);
    }

    std::vector<std::string> tableNames(SqlDatabase& db)
    {
        std::vector<std::string> names;
        // Filtering on the type matters: SQLite also lists the automatic index behind a TEXT
        // PRIMARY KEY in sqlite_master.
        for (const auto& row : db.rawQuery("SELECT name FROM sqlite_master WHERE type = ? ORDER BY name", {"table"}))
            names.push_back(*sqlText(row["name"]));
        return names;
    }

    std::vector<std::string> itemIds(SqlDatabase& db)
    {
        std::vector<std::string> ids;
        // Sorted by id, so the expected lists do not depend on the order of insertion.
        for (const auto& row : db.query("items", {.columns = {"id"}, .orderBy = "id ASC"}))
            ids.push_back(*sqlText(row["id"]));
        return ids;
    }

    TempDir dir_;

private:
    std::string previousPath_;
};

TEST_F(SqlDatabaseTest, NewFileRunsCreateAndVersionStampInsideOneExclusiveTransaction)
{
    // These start with values the create step cannot leave behind, so a step that never ran fails
    // the checks too.
    int createdWithVersion = -1;
    bool createInTransaction = false;
    int versionDuringCreate = -1;
    SqlOpenOptions options;
    options.version = 6;
    options.onCreate = [&](SqlDatabase& db, int version) {
        createdWithVersion = version;
        createInTransaction = db.inTransaction();
        // Still 0 here, because the version is stamped after the step and within the same
        // transaction; a file can then never carry the version without its tables.
        versionDuringCreate = db.userVersion();
        db.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    };
    options.onUpgrade = [](SqlDatabase&, int, int) { FAIL() << "a new file is created, not upgraded"; };

    auto db = SqlDatabase::open("store.db", options);

    EXPECT_EQ(createdWithVersion, 6);
    EXPECT_TRUE(createInTransaction);
    EXPECT_EQ(versionDuringCreate, 0);
    // openedVersion() keeps what the file had before the steps, while userVersion() reads what it
    // has now: 0 against 6.
    EXPECT_EQ(db->openedVersion(), 0);
    EXPECT_EQ(db->userVersion(), 6);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(tableNames(*db), std::vector<std::string>{"meta"});
    EXPECT_EQ(db->path(), (dir_.path() / "store.db").string());
}

TEST_F(SqlDatabaseTest, FailedCreateLeavesVersionZeroAndNoTables)
{
    SqlOpenOptions options;
    options.version = 6;
    options.onCreate = [](SqlDatabase& db, int) {
        db.execute("CREATE TABLE first (id TEXT PRIMARY KEY)");
        db.execute("INSERT INTO first (id) VALUES (?)", {"row"});
        // Thrown after a table and a row were written, so the rollback has something to undo.
        // SQLite takes back CREATE TABLE like any other write.
        throw std::runtime_error("create step failed");
    };
    EXPECT_THROW(SqlDatabase::open("store.db", options), std::runtime_error);

    // Opened without options, so no step runs that could hide what the failed attempt left.
    auto reopened = SqlDatabase::open("store.db");
    EXPECT_EQ(reopened->userVersion(), 0);
    EXPECT_TRUE(tableNames(*reopened).empty());
}

TEST_F(SqlDatabaseTest, FailingStatementInCreateIsRaisedAsSqlException)
{
    SqlOpenOptions options;
    options.version = 2;
    options.onCreate = [](SqlDatabase& db, int) {
        db.execute("CREATE TABLE first (id TEXT PRIMARY KEY)");
        // The first statement succeeds and the repeated one fails, which shows that the earlier
        // table is rolled back as well.
        db.execute("CREATE TABLE first (id TEXT PRIMARY KEY)");
    };
    try {
        SqlDatabase::open("store.db", options);
        FAIL() << "the second CREATE TABLE must fail";
    } catch (const SqlException& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_ERROR);
        // SQLITE_ERROR is SQLite's general code, so the text is needed to tell that the repeated
        // table was the cause.
        EXPECT_NE(error.message().find("already exists"), std::string::npos) << error.message();
    }
    auto reopened = SqlDatabase::open("store.db");
    EXPECT_EQ(reopened->userVersion(), 0);
    EXPECT_TRUE(tableNames(*reopened).empty());
}

TEST_F(SqlDatabaseTest, OlderFileGetsUpgradeWithOldAndNewVersionAndKeepsItsRows)
{
    {
        // The inner scope closes this connection, so the upgrade below starts from a finished
        // version 1 file.
        auto db = openWithTable();
        db->insert("items", {{"id", "a"}, {"sort_order", 0}});
    }
    std::vector<std::pair<int, int>> upgrades;
    SqlOpenOptions options;
    options.version = 4;
    options.onCreate = [](SqlDatabase&, int) { FAIL() << "an existing file is not created again"; };
    options.onUpgrade = [&](SqlDatabase& db, int oldVersion, int newVersion) {
        EXPECT_TRUE(db.inTransaction());
        upgrades.emplace_back(oldVersion, newVersion);
        db.execute("CREATE TABLE IF NOT EXISTS extras (id TEXT PRIMARY KEY)");
    };

    auto db = SqlDatabase::open("test.db", options);
    // The step is called once with the whole span, 1 to 4, and not once per version in between; it
    // has to handle skipped versions itself.
    EXPECT_EQ(upgrades, (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_EQ(db->openedVersion(), 1);
    EXPECT_EQ(db->userVersion(), 4);
    EXPECT_EQ(tableNames(*db), (std::vector<std::string>{"extras", "items"}));
    EXPECT_EQ(itemIds(*db), std::vector<std::string>{"a"});
    // Closed so that the next open reads the version from the file again.
    db.reset();

    // At the asked version nothing runs.
    auto again = SqlDatabase::open("test.db", options);
    EXPECT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(again->openedVersion(), 4);
}

TEST_F(SqlDatabaseTest, FailedUpgradeRollsBackAndKeepsTheOldVersion)
{
    // Creates the version 1 file and closes it at once.
    openWithTable().reset();
    SqlOpenOptions options;
    options.version = 3;
    options.onUpgrade = [](SqlDatabase& db, int, int) {
        db.execute("CREATE TABLE extras (id TEXT PRIMARY KEY)");
        // Removing the only table is the harshest step to undo: after the rollback it must be
        // there again and extras must be gone.
        db.execute("DROP TABLE items");
        throw std::runtime_error("upgrade failed");
    };
    EXPECT_THROW(SqlDatabase::open("test.db", options), std::runtime_error);

    auto db = SqlDatabase::open("test.db");
    EXPECT_EQ(db->userVersion(), 1);
    EXPECT_EQ(tableNames(*db), std::vector<std::string>{"items"});
}

TEST_F(SqlDatabaseTest, NewerFileIsLeftAloneAndItsVersionIsReported)
{
    // The temporary connection ends with this statement, leaving a file at version 7, above the 6
    // that is asked for below.
    SqlDatabase::open("test.db")->setUserVersion(7);
    bool stepRan = false;
    SqlOpenOptions options;
    options.version = 6;
    options.onCreate = [&](SqlDatabase&, int) { stepRan = true; };
    options.onUpgrade = [&](SqlDatabase&, int, int) { stepRan = true; };

    auto db = SqlDatabase::open("test.db", options);
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(db->openedVersion(), 7);
    EXPECT_EQ(db->userVersion(), 7);
}

TEST_F(SqlDatabaseTest, ConfigureRunsOnEveryOpenBeforeTheVersionSteps)
{
    std::vector<std::string> calls;
    SqlOpenOptions options;
    options.version = 1;
    // SQLite refuses a change into WAL mode within a transaction, so this step has to run before
    // the one that wraps the version steps.
    options.onConfigure = [&](SqlDatabase& db) {
        calls.push_back("configure");
        db.execute("PRAGMA journal_mode=WAL;");
        db.execute("PRAGMA synchronous=FULL;");
    };
    options.onCreate = [&](SqlDatabase& db, int) {
        calls.push_back("create");
        db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    };

    // WAL mode is stored in the file, but synchronous belongs to the connection. The second round
    // would lose FULL if configure ran just on creation.
    for (int open = 0; open < 2; ++open) {
        auto db = SqlDatabase::open("wal.db", options);
        EXPECT_EQ(sqlText(db->rawQuery("PRAGMA journal_mode").at(0).at(0)), "wal");
        EXPECT_EQ(sqlFirstInt(db->rawQuery("PRAGMA synchronous")), 2) << "2 is FULL";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"configure", "create", "configure"}));
}

TEST_F(SqlDatabaseTest, FailingConfigureFailsTheOpen)
{
    SqlOpenOptions options;
    options.onConfigure = [](SqlDatabase& db) { db.execute("PRAGMA no_such_pragma_here = (1"); };
    EXPECT_THROW(SqlDatabase::open("test.db", options), SqlException);
}

TEST_F(SqlDatabaseTest, FileNamesResolveAgainstTheDatabasesPath)
{
    TempDir elsewhere;
    const std::string absolute = (elsewhere.path() / "absolute.db").string();
    // A bare name lands in the databases folder and an absolute path is kept. ":memory:" is
    // SQLite's own name for a database without a file, so joining it to the folder would wrongly
    // create one.
    EXPECT_EQ(SqlDatabase::resolvePath("bare.db"), (dir_.path() / "bare.db").string());
    EXPECT_EQ(SqlDatabase::resolvePath(absolute), absolute);
    EXPECT_EQ(SqlDatabase::resolvePath(":memory:"), ":memory:");

    SqlDatabase::open("bare.db").reset();
    SqlDatabase::open(absolute).reset();
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "bare.db"));
    EXPECT_TRUE(std::filesystem::exists(absolute));

    SqlDatabase::setDatabasesPath("");
    EXPECT_THROW(SqlDatabase::open("bare.db"), SqlException);
    EXPECT_THROW(SqlDatabase::open(""), SqlException);
    EXPECT_NO_THROW(SqlDatabase::open(absolute));
}

TEST_F(SqlDatabaseTest, FileThatIsNotADatabaseFailsToOpenAndIsNotChanged)
{
    const std::string content = "this is not a database, just some text that is long enough";
    pelmar_test::writeFile(dir_.file("broken.db"), content);
    SqlOpenOptions options;
    options.version = 1;
    options.onConfigure = [](SqlDatabase& db) { db.execute("PRAGMA journal_mode=WAL"); };
    try {
        SqlDatabase::open("broken.db", options);
        FAIL() << "opening a text file must fail";
    } catch (const SqlException& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_NOTADB);
    }
    // The refusal must leave the bytes as they were, since the file may be someone's misplaced
    // data.
    EXPECT_EQ(pelmar_test::readFile(dir_.file("broken.db")), content);
}

TEST_F(SqlDatabaseTest, TransactionCommitsAndReturnsTheBodysValue)
{
    auto db = openWithTable();
    const auto changed = db->transaction([](SqlDatabase& tx) {
        tx.insert("items", {{"id", "a"}, {"sort_order", 0}});
        tx.insert("items", {{"id", "b"}, {"sort_order", 1}});
        // Without a condition the update touches both rows just inserted, so 2 comes back through
        // transaction() as the body's own return value.
        return tx.update("items", {{"name", "named"}});
    });
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(itemIds(*db), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SqlDatabaseTest, ExceptionInTransactionRollsBackEverythingAndPropagates)
{
    auto db = openWithTable();
    db->insert("items", {{"id", "keep"}, {"sort_order", 0}, {"name", "original"}});
    // The committed state byte for byte. The comparison at the end works because this database
    // keeps the default rollback journal; in WAL mode, commits may stay outside the main file.
    const std::string before = pelmar_test::readFile(dir_.file("test.db"));

    struct Cases
    {
        const char* name;
        std::function<void(SqlDatabase&)> failure;
    };
    // One failure comes from the body's own code and two from SQLite, as all of them have to end
    // in the same rollback.
    const Cases cases[] = {
        {"own exception", [](SqlDatabase&) { throw std::logic_error("stop"); }},
        {"constraint violation", [](SqlDatabase& tx) { tx.insert("items", {{"id", "keep"}, {"sort_order", 9}}); }},
        {"not null violation", [](SqlDatabase& tx) { tx.insert("items", {{"id", "x"}, {"sort_order", nullptr}}); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_ANY_THROW(db->transaction([&](SqlDatabase& tx) {
            tx.insert("items", {{"id", "new"}, {"sort_order", 1}});
            tx.update("items", {{"name", "changed"}}, "id = ?", {"keep"});
            tx.remove("items", "id = ?", {"keep"});
            // The row is put back under its old key, so "keep" exists again when the constraint
            // case inserts it a second time. It also means that a missing rollback would show as
            // the name "replaced".
            tx.insert("items", {{"id", "keep"}, {"sort_order", 5}, {"name", "replaced"}});
            testCase.failure(tx);
        }));
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(itemIds(*db), std::vector<std::string>{"keep"});
        EXPECT_EQ(sqlText(db->query("items").at(0)["name"]), "original");
    }
    // Closed before the bytes are compared, so nothing the connection still holds can be missing
    // from the file.
    db.reset();
    EXPECT_EQ(pelmar_test::readFile(dir_.file("test.db")), before);
}

TEST_F(SqlDatabaseTest, TheOwnExceptionTypeReachesTheCaller)
{
    auto db = openWithTable();
    EXPECT_THROW(db->transaction([](SqlDatabase&) { throw std::out_of_range("mine"); }), std::out_of_range);
    // The refusal of the inner transaction passes through the outer body, so the outer one is
    // rolled back too; the check below confirms that none stays open.
    EXPECT_THROW(db->transaction([](SqlDatabase& tx) { tx.transaction([](SqlDatabase&) {}); }), SqlException)
        << "transactions do not nest";
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqlDatabaseTest, BatchRunsItsStatementsInQueuedOrder)
{
    auto db = openWithTable();
    db->insert("items", {{"id", "old"}, {"sort_order", 0}});

    SqlBatch batch;
    // Each step builds on the one before: the name goes from "first" to "second" to
    // "second+third", and the replacing insert then makes it "fourth". Run in another order, the
    // counts or the final row would differ.
    batch.insert("items", {{"id", "a"}, {"sort_order", 1}, {"name", "first"}});
    batch.update("items", {{"name", "second"}}, "id = ?", {"a"});
    batch.execute("UPDATE items SET name = name || ? WHERE id = ?", {"+third", "a"});
    batch.remove("items", "id = ?", {"old"});
    batch.insert("items", {{"id", "a"}, {"sort_order", 2}, {"name", "fourth"}}, SqlConflict::Replace);
    batch.update("items", {{"amount", 1.5}}, "id = ?", {"missing"});
    EXPECT_EQ(batch.size(), 6u);

    const auto results = db->executeBatch(batch);
    // One result per queued statement, at the same index, including those that changed nothing.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[1], 1) << "one row updated";
    EXPECT_EQ(results[2], 0) << "plain statements give 0";
    EXPECT_EQ(results[3], 1) << "one row deleted";
    EXPECT_EQ(results[5], 0) << "no row matched";

    EXPECT_EQ(itemIds(*db), std::vector<std::string>{"a"});
    const auto row = db->query("items").at(0);
    EXPECT_EQ(sqlText(row["name"]), "fourth");
    // The replacing insert brought the whole new row, not just the name.
    EXPECT_EQ(sqlInt(row["sort_order"]), 2);
    EXPECT_FALSE(db->inTransaction());

    SqlBatch quiet;
    quiet.insert("items", {{"id", "b"}, {"sort_order", 3}});
    // The second argument drops the results, but the statements still run, as the new row shows.
    EXPECT_TRUE(db->executeBatch(quiet, true).empty());
    EXPECT_EQ(itemIds(*db), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SqlDatabaseTest, BatchJoinsTheCurrentTransactionAndFailsAsAWhole)
{
    auto db = openWithTable();
    db->insert("items", {{"id", "taken"}, {"sort_order", 0}});

    // Inside a transaction the batch belongs to it: the later failure takes
    // the batch's rows back too.
    EXPECT_THROW(db->transaction([](SqlDatabase& tx) {
        SqlBatch batch;
        batch.insert("items", {{"id", "a"}, {"sort_order", 1}});
        tx.executeBatch(batch);
        // The batch must not commit on its own here: the transaction was opened by the caller, and
        // only its end decides about the rows.
        EXPECT_TRUE(tx.inTransaction());
        throw std::runtime_error("later failure");
    }),
                 std::runtime_error);
    EXPECT_EQ(itemIds(*db), std::vector<std::string>{"taken"});

    // Alone, a batch that fails half way stores nothing.
    SqlBatch failing;
    // The first insert is good, the second hits the existing key and the third is never reached;
    // afterwards "b" must be missing too.
    failing.insert("items", {{"id", "b"}, {"sort_order", 1}});
    failing.insert("items", {{"id", "taken"}, {"sort_order", 2}});
    failing.insert("items", {{"id", "c"}, {"sort_order", 3}});
    try {
        db->executeBatch(failing);
        FAIL() << "the duplicate key must fail the batch";
    } catch (const SqlException& error) {
        // code() carries SQLite's extended result, which names the primary key; primaryCode() is
        // the general class used in other tests.
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(itemIds(*db), std::vector<std::string>{"taken"});
}

TEST_F(SqlDatabaseTest, NamesThatAreNotIdentifiersAreRefusedBeforeAnythingRuns)
{
    auto db = openWithTable();
    db->insert("items", {{"id", "a"}, {"sort_order", 0}});

    struct Case
    {
        const char* name;
        std::function<void(SqlDatabase&)> call;
    };
    // Table and column names cannot be bound as arguments, so they become part of the SQL text and
    // have to be checked as identifiers. The batch case fails while it is being queued, before a
    // database is involved.
    const Case cases[] = {
        {"injected table in select", [](SqlDatabase& d) { d.query("items; DROP TABLE items"); }},
        {"quoted table in select", [](SqlDatabase& d) { d.query("items\" ; DROP TABLE \"items"); }},
        {"table with space", [](SqlDatabase& d) { d.query("items x"); }},
        {"empty table", [](SqlDatabase& d) { d.query(""); }},
        {"table starting with digit", [](SqlDatabase& d) { d.query("1items"); }},
        {"expression as column", [](SqlDatabase& d) { d.query("items", {.columns = {"id, (SELECT 1)"}}); }},
        {"injected ordering", [](SqlDatabase& d) { d.query("items", {.orderBy = "id; DROP TABLE items"}); }},
        {"ordering with subquery", [](SqlDatabase& d) { d.query("items", {.orderBy = "id DESC, (SELECT 1)"}); }},
        {"ordering with bad direction", [](SqlDatabase& d) { d.query("items", {.orderBy = "id DOWN"}); }},
        {"injected table in insert",
         [](SqlDatabase& d) { d.insert("items (id) VALUES ('x'); DROP TABLE items; --", {{"id", "x"}}); }},
        {"injected column in insert", [](SqlDatabase& d) { d.insert("items", {{"id) VALUES ('x'); --", "x"}}); }},
        {"injected column in update", [](SqlDatabase& d) { d.update("items", {{"name = 'x', id", "y"}}); }},
        {"injected table in delete", [](SqlDatabase& d) { d.remove("items WHERE 1 = 1 OR id"); }},
        {"injected table in batch", [](SqlDatabase&) { SqlBatch().remove("items; DROP TABLE items"); }},
        {"second statement in execute", [](SqlDatabase& d) { d.execute("SELECT 1; DROP TABLE items"); }},
        {"second statement in raw query", [](SqlDatabase& d) { d.rawQuery("SELECT 1; DELETE FROM items"); }},
        {"too few arguments", [](SqlDatabase& d) { d.execute("DELETE FROM items WHERE id = ? OR id = ?", {"a"}); }},
        {"too many arguments", [](SqlDatabase& d) { d.query("items", {.where = "id = ?", .whereArgs = {"a", "b"}}); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            testCase.call(*db);
            ADD_FAILURE() << "not refused";
        } catch (const SqlException& error) {
            // Refused by the layer itself, not by SQLite after parsing.
            const bool argumentCount = std::string(testCase.name).find("arguments") != std::string::npos;
            // A name passed on to SQLite would come back as SQLITE_ERROR for bad syntax or a
            // missing table. SQLITE_MISUSE shows that the layer stopped it first; a wrong number
            // of arguments gives SQLITE_RANGE.
            EXPECT_EQ(error.code(), argumentCount ? SQLITE_RANGE : SQLITE_MISUSE) << error.what();
        }
    }
    EXPECT_EQ(itemIds(*db), std::vector<std::string>{"a"});
    // The CREATE TABLE made while opening does not count as a write, so 1 is the setup insert
    // alone.
    EXPECT_EQ(db->statementCounts().writes(), 1) << "only the setup insert ran";
}

TEST_F(SqlDatabaseTest, BoundValuesAreStoredVerbatim)
{
    auto db = openWithTable();
    // Texts that look like SQL, quotes or placeholders must come back unchanged. The length 10 is
    // given for the text with a zero byte, since a plain literal would end after "nul".
    const std::vector<std::string> texts = {
        "Robert'); DROP TABLE items; --",
        "\"double\" and 'single' quotes",
        "?, ?1, :name, @p, $x",
        "नमस्ते ₹ 1,250.00",
        std::string("nul\0inside", 10),
        "",
    };
    // Each text serves as key and as value, so it is tested in a condition as well as in storage.
    // The texts must differ, or the primary key would refuse one.
    for (std::size_t i = 0; i < texts.size(); ++i)
        db->insert("items", {{"id", texts[i]}, {"sort_order", std::int64_t(i)}, {"name", texts[i]}});

    const auto rows = db->query("items", {.orderBy = "sort_order ASC"});
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(sqlText(rows[i]["id"]), texts[i]);
        EXPECT_EQ(sqlText(rows[i]["name"]), texts[i]);
        // Looking a text up by itself must find its own row, which the position kept in sort_order
        // proves.
        const auto found = db->query("items", {.columns = {"sort_order"}, .where = "id = ?", .whereArgs = {texts[i]}});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(sqlInt(found[0].at(0)), std::int64_t(i));
    }
    EXPECT_EQ(tableNames(*db), std::vector<std::string>{"items"});
}

TEST_F(SqlDatabaseTest, EveryValueTypeRoundTrips)
{
    auto db = openWithTable();
    // Contains a zero byte, so a conversion that treated the blob as text would cut it short.
    const SqlBlob bytes = {0x00, 0xff, 0x27, 0x22, 0x3b};
    db->insert("items", {{"id", "a"},
                         {"sort_order", std::numeric_limits<std::int64_t>::max()},
                         {"name", nullptr},
                         {"amount", 1234.5678},
                         {"data", bytes}});
    // The two ends of the 64-bit range would lose digits if they passed through a double. The name
    // is left out here and becomes NULL.
    db->insert("items", {{"id", "b"},
                         {"sort_order", std::numeric_limits<std::int64_t>::min()},
                         {"amount", -0.1},
                         {"data", SqlBlob{}}});

    const auto a = db->query("items", {.where = "id = ?", .whereArgs = {"a"}}).at(0);
    EXPECT_EQ(sqlInt(a["sort_order"]), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(sqlIsNull(a["name"]));
    EXPECT_EQ(std::get<double>(a["amount"]), 1234.5678);
    EXPECT_EQ(std::get<SqlBlob>(a["data"]), bytes);
    // Without a column list the row has the columns in the order of the table's definition.
    EXPECT_EQ(a.columns(), (std::vector<std::string>{"id", "sort_order", "name", "amount", "data"}));

    const auto b = db->query("items", {.where = "id = ?", .whereArgs = {"b"}}).at(0);
    EXPECT_EQ(sqlInt(b["sort_order"]), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(std::get<double>(b["amount"]), -0.1);
    EXPECT_EQ(std::get<SqlBlob>(b["data"]), SqlBlob{}) << "an empty blob is not NULL";
    // find() is for columns that may be absent and gives null; the index operator treats a missing
    // column as an error.
    EXPECT_EQ(b.find("missing"), nullptr);
    EXPECT_THROW(b["missing"], SqlException);
}

TEST_F(SqlDatabaseTest, SelectAppliesColumnsFilterOrderAndLimit)
{
    auto db = openWithTable();
    for (int i = 0; i < 5; ++i)
        db->insert("items", {{"id", "id" + std::to_string(i)}, {"sort_order", i}, {"name", i % 2 ? "odd" : "even"}});

    // The even rows are id0, id2 and id4; in descending order with a limit of 2, id4 and id2
    // remain. The filter column need not be among the columns returned.
    const auto rows = db->query("items", {.columns = {"id", "sort_order"},
                                          .where = "name = ?",
                                          .whereArgs = {"even"},
                                          .orderBy = "sort_order DESC",
                                          .limit = 2});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns(), (std::vector<std::string>{"id", "sort_order"}));
    EXPECT_EQ(sqlText(rows[0]["id"]), "id4");
    EXPECT_EQ(sqlText(rows[1]["id"]), "id2");

    // A limit of 0 means no rows and must not be taken for "no limit".
    EXPECT_EQ(db->query("items", {.limit = 0}).size(), 0u);
    EXPECT_EQ(sqlFirstInt(db->rawQuery("SELECT COUNT(*) AS count FROM items")), 5);
    // No row gives an empty result, which callers can tell from a stored 0.
    EXPECT_EQ(sqlFirstInt(db->rawQuery("SELECT id FROM items WHERE id = ?", {"none"})), std::nullopt);
    // Removes the rows at 3 and 4, so the update without a condition then reaches the remaining
    // three.
    EXPECT_EQ(db->remove("items", "sort_order >= ?", {3}), 2);
    EXPECT_EQ(db->update("items", {{"name", "all"}}), 3);
}

TEST_F(SqlDatabaseTest, InsertOrReplaceReplacesWherePlainInsertFails)
{
    auto db = openWithTable();
    db->insert("items", {{"id", "a"}, {"sort_order", 0}, {"name", "one"}});
    // The failed insert must leave the first row alone; the replacing one then swaps it without
    // adding a second.
    EXPECT_THROW(db->insert("items", {{"id", "a"}, {"sort_order", 1}, {"name", "two"}}), SqlException);
    db->insert("items", {{"id", "a"}, {"sort_order", 1}, {"name", "two"}}, SqlConflict::Replace);
    const auto rows = db->query("items");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(sqlText(rows[0]["name"]), "two");
}

TEST_F(SqlDatabaseTest, StatementCountsTellReadsFromWrites)
{
    auto db = openWithTable();
    // Sets the counters back, so the sums below cover only the calls that follow.
    db->resetStatementCounts();

    db->query("items");
    db->rawQuery("SELECT COUNT(*) FROM items");
    db->userVersion();
    db->execute("PRAGMA synchronous=FULL");
    // The table query and the raw count make 2; reading the version is not counted as a select.
    EXPECT_EQ(db->statementCounts().selects, 2);
    EXPECT_EQ(db->statementCounts().writes(), 0) << "reads and pragmas are no writes";

    db->insert("items", {{"id", "a"}, {"sort_order", 0}});
    db->insert("items", {{"id", "a"}, {"sort_order", 0}}, SqlConflict::Replace);
    db->execute("INSERT INTO items (id, sort_order) VALUES (?, ?)", {"b", 1});
    db->update("items", {{"name", "x"}}, "id = ?", {"nothing matches"});
    db->remove("items", "id = ?", {"b"});
    SqlBatch batch;
    batch.insert("items", {{"id", "c"}, {"sort_order", 2}});
    batch.update("items", {{"name", "y"}});
    batch.remove("items", "id = ?", {"c"});
    db->executeBatch(batch, true);

    const auto counts = db->statementCounts();
    // Statements are counted, not rows. Two insert() calls, the raw INSERT and the batched one
    // make 4; the update that matches nothing still counts, giving 2 updates, and 2 deletes bring
    // the writes to 8.
    EXPECT_EQ(counts.inserts, 4);
    EXPECT_EQ(counts.updates, 2);
    EXPECT_EQ(counts.deletes, 2);
    EXPECT_EQ(counts.writes(), 8);

    // Another connection has its own counts.
    auto other = SqlDatabase::open("test.db");
    EXPECT_EQ(other->statementCounts().writes(), 0);
}

TEST_F(SqlDatabaseTest, DataVersionMovesWithEveryCommitAndAnotherConnectionsOnceATransactionStarts)
{
    auto db = openWithTable();
    // Set before the second connection opens, so both work in WAL mode.
    db->execute("PRAGMA journal_mode=WAL");
    auto other = SqlDatabase::open("test.db");
    db->transaction([](SqlDatabase& t) { t.insert("items", {{"id", "a"}, {"sort_order", 0}}); });
    // Taken after a first commit, so the comparisons below are about differences and not about
    // starting values.
    const std::int64_t changes = db->totalChanges();
    std::int64_t version = db->dataVersion();

    // Reads and transactions that start leave it as it is; a commit moves it.
    db->query("items");
    db->transaction([&](SqlDatabase& t) {
        // Checked before the insert: starting a transaction does not move the version when nobody
        // else has committed.
        EXPECT_EQ(t.dataVersion(), version);
        t.insert("items", {{"id", "b"}, {"sort_order", 1}});
    });
    EXPECT_NE(db->dataVersion(), version);
    // One row was inserted since the baseline, and the reads add nothing.
    EXPECT_EQ(db->totalChanges(), changes + 1);
    version = db->dataVersion();
    db->query("items");
    EXPECT_EQ(db->dataVersion(), version);

    // Another connection's commit shows once this one starts a transaction.
    other->insert("items", {{"id", "c"}, {"sort_order", 2}});
    // The other connection has committed, yet this one has not looked at the file again, so a
    // check outside a transaction does not notice it. Callers who need to know must ask inside
    // one, as the next line does.
    EXPECT_EQ(db->dataVersion(), version);
    db->transaction([&](SqlDatabase& t) { EXPECT_NE(t.dataVersion(), version); });
    EXPECT_EQ(db->totalChanges(), changes + 1) << "another connection's rows are not this one's changes";

    db->close();
    // After close() the counters throw like other work, instead of handing out an old number.
    EXPECT_THROW(db->dataVersion(), SqlException);
    EXPECT_THROW(db->totalChanges(), SqlException);
}

TEST_F(SqlDatabaseTest, ClosedDatabaseRefusesWork)
{
    auto db = openWithTable();
    EXPECT_TRUE(db->isOpen());
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_THROW(db->query("items"), SqlException);
    EXPECT_THROW(db->execute("SELECT 1"), SqlException);
    // Closing a second time is allowed and does nothing.
    db->close();
}

TEST_F(SqlDatabaseTest, ManyDistinctStatementsStayCorrectPastTheStatementCache)
{
    auto db = openWithTable();
    // The number is written into the SQL text, so these are 300 different statements; with
    // sort_order bound as an argument, one prepared statement would serve them all. The id is
    // bound as usual.
    for (int i = 0; i < 300; ++i)
        db->execute("INSERT INTO items (id, sort_order) VALUES (?, " + std::to_string(i) + ")", {std::to_string(i)});
    // Samples nine rows from 0 to 296, early and late ones, to show that no statement ran with the
    // text or arguments of another.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(sqlFirstInt(db->rawQuery("SELECT sort_order FROM items WHERE id = ?", {std::to_string(i)})), i);
    EXPECT_EQ(sqlFirstInt(db->rawQuery("SELECT COUNT(*) FROM items")), 300);
}

} // namespace

} // namespace sql_database_test
