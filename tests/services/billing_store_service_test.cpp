/*
 * Checks the billing store against real SQLite files in a temporary folder: schema and upgrades,
 * saves, loads, a new database beside a kept old one, and the move out of the legacy preference
 * document. A typical test saves a snapshot, calls resetForTesting so that the next load starts
 * from the file, and compares records, raw rows or the connection's statement counts. Many save
 * tests run twice, once with remembered rows and once with keys read from the tables. The store
 * and its test switches belong to the whole process, so a test that turns one must leave it as
 * later tests expect.
 */
#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/billing_store_folder.h"
#include "support/failing_write.h"
#include "support/hang_limit.h"
#include "support/temp_dir.h"
#include "support/unopenable_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace billing_store_service_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;
using pelmar_test::idsOf;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

namespace {

// Statements of the meta write that ends every full save (an INSERT OR
// REPLACE, which the counters count as an insert).
constexpr std::int64_t kMetaWrite = 1;

// Year and month are fixed, so sort orders and file names built from a date are the same in each
// run: dayAt(1, 9, 5) is the 20250301_090500 expected in the name of a kept file.
BillingDateTime dayAt(int day, int hour = 12, int minute = 0)
{
    return BillingDateTime::local(2025, 3, day, hour, minute);
}

// Each call makes a new object. That matters to the save tests: the store writes a row again for a
// new record object even when its fields equal the stored ones, and skips a row whose record it
// already knows.
BillingRecordPtr<BillingProduct> makeProduct(const std::string& id, const std::string& name = "Tea")
{
    BillingProduct product;
    product.id = id;
    product.name = name;
    product.salePrice = 20;
    return std::make_shared<const BillingProduct>(product);
}

// The id follows from the number, so bill 7 is "bill-7". The single line has two units at half the
// total, so the line's amount, the cash paid and the total agree: a total of 100 gives 2 x 50.
BillingRecordPtr<BillingBill> makeBill(std::int64_t number, BillingDateTime createdAt, double total = 100)
{
    BillingBill bill;
    bill.id = "bill-" + std::to_string(number);
    bill.billNumber = number;
    bill.createdAt = createdAt;
    bill.status = "paid";
    bill.total = total;
    bill.cashPaid = total;
    BillingBillItem item;
    item.productId = "p1";
    item.productName = "Tea";
    item.quantity = 2;
    item.rate = total / 2;
    bill.items = {item};
    return std::make_shared<const BillingBill>(bill);
}

// The slot is the draft's key, so a different `itemCount` changes the stored draft without
// changing its row: makeDraft(3, 3) is slot 3 with item1 to item3, and a count of 0 gives a draft
// with no lines.
BillingRecordPtr<BillingDraft> makeDraft(std::int64_t slot, int itemCount = 1)
{
    BillingDraft draft;
    draft.slotNumber = slot;
    draft.updatedAt = dayAt(1);
    for (int i = 0; i < itemCount; ++i) {
        BillingBillItem item;
        item.productId = "item" + std::to_string(i + 1);
        item.productName = "Item";
        item.quantity = 1;
        draft.items.push_back(item);
    }
    return std::make_shared<const BillingDraft>(draft);
}

// Pass a blank id to get a log that the store has to key by its position in the list.
BillingRecordPtr<BillingKotCancelLog> makeKotLog(const std::string& id)
{
    BillingKotCancelLog log;
    log.id = id;
    log.time = dayAt(2);
    log.productName = "Tea";
    return std::make_shared<const BillingKotCancelLog>(log);
}

// Ids count from 0, so an id tells its position in the fresh list: makeProducts(4) ends with p3.
// Tests that move or replace records rely on this.
std::vector<BillingRecordPtr<BillingProduct>> makeProducts(int count, const std::string& prefix = "p")
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < count; ++i)
        products.push_back(makeProduct(prefix + std::to_string(i), "Product " + std::to_string(i)));
    return products;
}

// Newest first, numbers counting down, as the dashboard keeps them.
std::vector<BillingRecordPtr<BillingBill>> makeBills(int count)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // Bill i is dated i minutes after this midnight, so three bills come out as bill-3 at 00:03,
    // bill-2 at 00:02 and bill-1 at 00:01. Even 1500 bills end at 01:00 on 2 March, so a bill that
    // a test dates 20 March is newer than the whole list.
    const auto first = dayAt(1, 0);
    for (int i = count; i >= 1; --i)
        bills.push_back(makeBill(i, first.addMicroseconds(std::int64_t(i) * 60'000'000)));
    return bills;
}

// One record in every list.
BillingStoreSnapshot fullSnapshot()
{
    // The lists with two dated records are written newest first, as a load returns them, so the
    // JSON before a save and after a load can be compared directly. Bill b2 has a party and b1 has
    // none, which covers the nullable column, and nextBillNumber is one past the highest bill, the
    // same number the store works out when the stored one is unreadable.
    return BillingStoreSnapshot::fromJson(BillingJson::parse(R"({
        "products": [{"id": "p1", "name": "Tea"}, {"id": "p2", "name": "Coffee"}],
        "parties": [{"id": "s1", "name": "Supplier", "type": "supplier"}],
        "bills": [{"id": "b2", "billNumber": 2, "createdAt": "2025-03-02T10:00:00.000", "partyId": "s1"},
                  {"id": "b1", "billNumber": 1, "createdAt": "2025-03-01T10:00:00.000"}],
        "salesReturns": [{"id": "r1", "date": "2025-03-02T11:00:00.000", "originalBillId": "b1"}],
        "drafts": [{"slotNumber": 1, "items": [{"productId": "p1", "productName": "Tea", "quantity": 1}]}],
        "purchases": [{"id": "pu1", "date": "2025-03-01T09:00:00.000", "supplierId": "s1"}],
        "purchaseReturns": [{"id": "pr1", "date": "2025-03-01T09:30:00.000", "originalPurchaseId": "pu1"}],
        "collections": [{"id": "c1", "date": "2025-03-01T12:00:00.000", "borrowerId": "x"}],
        "expenses": [{"id": "e1", "date": "2025-03-01T13:00:00.000", "category": "Rent"}],
        "supplierPayments": [{"id": "sp1", "date": "2025-03-01T14:00:00.000", "supplierId": "s1"}],
        "dayCloses": [{"id": "d1", "businessDate": "2025-03-01T00:00:00.000"}],
        "staffShifts": [{"id": "sh1", "staffName": "Ravi", "openedAt": "2025-03-01T08:00:00.000"}],
        "gtcTransfers": [{"id": "g1", "date": "2025-03-01T15:00:00.000"}],
        "stockMovements": [{"id": "m1", "date": "2025-03-01T15:00:00.000", "productId": "p1"}],
        "kotCancelLogs": [{"id": "k1", "time": "2025-03-01T16:00:00.000"}],
        "productLogs": [{"id": "l1", "time": "2025-03-01T17:00:00.000", "productId": "p1", "action": "added"}],
        "nextBillNumber": 3
    })"));
}

// GoogleTest builds a new fixture object for each test, and with it a new folder. The query
// helpers run on the store's own connection, so their SELECTs enter its statement counts: call
// them before resetStatementCounts, or copy the counts before calling them.
class BillingStoreServiceTest : public ::testing::Test
{
protected:
    // Observers set by the tests capture local variables by reference. Left in place, one would be
    // called by a later test's save after those variables are gone.
    void TearDown() override { detail::setFlushObserverForTesting({}); }

    // The store's own connection, open after its first entry.
    SqlDatabase& db()
    {
        // The handle is null until the store has opened its file, so a test has to load or save
        // first. The throw turns a wrong order into a failed test with a message instead of a null
        // dereference.
        SqlDatabase* handle = detail::openDatabaseHandle();
        if (!handle)
            throw std::logic_error("the store has not opened its database yet");
        return *handle;
    }

    // Put together from the test's folder rather than asked of the store, so that comparing it
    // with detail::databaseFilePath() proves something.
    fs::path databaseFile() const { return dir_.file("pelmar_billing.db"); }

    // A connection of its own, for changing the file behind the store's back
    // after resetForTesting.
    std::unique_ptr<SqlDatabase> rawConnection() { return SqlDatabase::open(databaseFile().string()); }

    std::shared_ptr<PreferenceStore> preferences() { return PreferenceStore::instance(); }
    // For a case that starts afresh in the same preferences: no store was
    // made on this computer yet.
    void forgetStoreMadeHere()
    {
        // Needed where a test removes the database file or turns to an empty folder but keeps the
        // preferences, so that the next load may start a new store there.
        EXPECT_TRUE(preferences()->remove(BillingStoreService::kStoreMadePreferenceKey));
    }

    std::set<std::string> schemaNames(SqlDatabase& database, const std::string& type)
    {
        // Names beginning with sqlite_ are left out because SQLite makes those itself, such as the
        // automatic indexes behind text primary keys; they would upset the expected counts.
        std::set<std::string> names;
        for (const auto& row : database.rawQuery(
                 "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type}))
            names.insert(*sqlText(row["name"]));
        return names;
    }

    std::int64_t rowCount(const std::string& table)
    {
        // The table name is joined into the text because SQL parameters stand for values, not for
        // names. Pass a literal table name.
        return *sqlFirstInt(db().rawQuery("SELECT COUNT(*) FROM " + table));
    }

    std::optional<std::string> meta(const std::string& key)
    {
        // A key with no row gives nullopt, which keeps "not stored" apart from a stored value.
        const auto rows = db().rawQuery("SELECT value FROM billing_meta WHERE key = ?", {key});
        if (rows.empty())
            return std::nullopt;
        return sqlText(rows.front()["value"]);
    }

    // Every row of every table, as text, to tell whether anything changed.
    std::string dump(const std::string& exceptTable = {})
    {
        // Table names come from a sorted set and rows are sorted by their first column, the key,
        // so equal contents give equal text in whatever order the rows were written. A value that
        // reads neither as text nor as an integer appears as -1. `exceptTable` leaves out the one
        // table a test means to change.
        std::string text;
        for (const auto& table : schemaNames(db(), "table")) {
            if (table == exceptTable)
                continue;
            text += "[" + table + "]\n";
            for (const auto& row : db().rawQuery("SELECT * FROM " + table + " ORDER BY 1")) {
                for (const auto& value : row.values())
                    text += sqlText(value).value_or(std::to_string(sqlInt(value).value_or(-1))) + "|";
                text += "\n";
            }
        }
        return text;
    }

    std::map<std::string, std::int64_t> sortOrders(const std::string& table)
    {
        // Works for tables with an id column; billing_drafts is keyed by slot_number and has none.
        std::map<std::string, std::int64_t> orders;
        for (const auto& row : db().rawQuery("SELECT id, sort_order FROM " + table))
            orders[*sqlText(row["id"])] = *sqlInt(row["sort_order"]);
        return orders;
    }

    // Must stay declared before dir_, which refers into it: members are initialised in the order
    // of their declaration.
    pelmar_test::BillingStoreFolder folder_;
    const TempDir& dir_ = folder_.dir();
};

// ---------------------------------------------------------------------------
// Database file and schema

TEST_F(BillingStoreServiceTest, NewFileGetsTheWholeSchemaInWalModeAndStartsEmpty)
{
    // The folder is empty here, so this load is what creates the file, the schema and the first
    // meta rows.
    const BillingStoreSnapshot snapshot = BillingStoreService::load();

    EXPECT_FALSE(snapshot.hasBusinessData());
    EXPECT_EQ(snapshot.nextBillNumber, 1);
    ASSERT_TRUE(fs::exists(databaseFile()));
    EXPECT_EQ(detail::databaseFilePath(), databaseFile().string());

    const auto tables = schemaNames(db(), "table");
    // Sixteen record tables and billing_meta. The count is checked as well as the names, so an
    // additional table fails the test too.
    EXPECT_EQ(tables.size(), 17u);
    EXPECT_TRUE(tables.contains("billing_meta"));
    for (const auto table : detail::kRecordTables)
        EXPECT_TRUE(tables.contains(std::string(table))) << table;
    EXPECT_EQ(schemaNames(db(), "index"),
              (std::set<std::string>{"idx_billing_bills_created_at", "idx_billing_collections_date",
                                     "idx_billing_day_closes_business_date", "idx_billing_expenses_date",
                                     "idx_billing_gtc_date", "idx_billing_product_logs_time",
                                     "idx_billing_purchase_returns_date", "idx_billing_purchases_date",
                                     "idx_billing_sales_returns_date", "idx_billing_staff_shifts_opened_at",
                                     "idx_billing_stock_movements_date"}));
    EXPECT_EQ(db().userVersion(), 6);
    EXPECT_EQ(sqlText(db().rawQuery("PRAGMA journal_mode").front().at(0)), "wal");
    // In WAL mode FULL syncs the log at each commit, so a save that returned outlasts a power cut;
    // with NORMAL the last commits could be lost.
    EXPECT_EQ(sqlInt(db().rawQuery("PRAGMA synchronous").front().at(0)), 2); // FULL
    // With no legacy document there was nothing to move, yet the flag is set: from then on the
    // store does not take in a document that turns up under the legacy key.
    EXPECT_EQ(meta("legacyMigrationDone"), "true");
    EXPECT_EQ(meta("nextBillNumber"), "1");
}

TEST_F(BillingStoreServiceTest, ColumnsComeInKeySortOrderCopiedPayloadOrder)
{
    BillingStoreService::load();
    // Reads the column names in the order of the table's definition. The INSERT statements further
    // down give their values by position and depend on that order.
    const auto columns = [&](const std::string& table) {
        std::vector<std::string> names;
        for (const auto& row : db().rawQuery("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}))
            names.push_back(*sqlText(row["name"]));
        return names;
    };
    EXPECT_EQ(columns("billing_bills"), (std::vector<std::string>{"id", "sort_order", "bill_number", "created_at",
                                                                  "status", "party_id", "payload"}));
    EXPECT_EQ(columns("billing_drafts"),
              (std::vector<std::string>{"slot_number", "sort_order", "updated_at", "payload"}));
    EXPECT_EQ(columns("billing_product_logs"),
              (std::vector<std::string>{"id", "sort_order", "time", "product_id", "action", "payload"}));
    EXPECT_EQ(columns("billing_meta"), (std::vector<std::string>{"key", "value"}));

    // Only a bill's party may be missing.
    EXPECT_NO_THROW(db().execute("INSERT INTO billing_bills VALUES ('b', 0, 1, 'x', 'paid', NULL, '{}')"));
    // Same shape as the row accepted just above, with NULL in created_at instead of a text, so it
    // is the NOT NULL rule that rejects it and not the number of values.
    EXPECT_THROW(db().execute("INSERT INTO billing_bills VALUES ('c', 0, 1, NULL, 'paid', NULL, '{}')"),
                 SqlException);
    EXPECT_THROW(db().execute("INSERT INTO billing_purchases VALUES ('p', 0, 'x', NULL, 'godown', '{}')"),
                 SqlException);
}

TEST_F(BillingStoreServiceTest, OpeningAgainReusesTheHandle)
{
    BillingStoreService::load();
    // The handle's address serves as the identity of the connection: the same pointer after a save
    // and another load means that neither of them opened the file again.
    SqlDatabase* first = detail::openDatabaseHandle();
    BillingStoreService::save(BillingStoreSnapshot::empty());
    BillingStoreService::load();
    EXPECT_EQ(detail::openDatabaseHandle(), first);

    // A handle that was closed under the store is replaced.
    first->close();
    // This load may destroy the closed handle, so `first` must not be used from here on; the next
    // line asks for the handle afresh.
    EXPECT_NO_THROW(BillingStoreService::load());
    EXPECT_TRUE(detail::openDatabaseHandle()->isOpen());
}

TEST_F(BillingStoreServiceTest, SaveWaitsForAnotherConnectionsWriteLock)
{
    BillingStoreService::load();

    // Another process writing to (or backing up) the file holds its lock for
    // a moment; the save must wait for it rather than fail at once.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().string().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a write of its own, so the lock is
    // surely held before the save starts.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> released{false};
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Set before the COMMIT, not after it. The save can go on the moment the lock is gone, and
        // with the order turned round it might return before the flag is set and fail the check by
        // chance.
        released = true;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });

    const BillingStoreSnapshot snapshot =
        BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>({makeProduct("p1")})});
    EXPECT_NO_THROW(BillingStoreService::save(snapshot));
    EXPECT_TRUE(released.load());
    // The thread still uses `other` for its COMMIT, so it has to end before the connection is
    // closed.
    holder.join();
    sqlite3_close(other);
    EXPECT_EQ(rowCount("billing_products"), 1);
}

// The store's check of its file on a worker, seen from inside SQLite: every
// connection opened on another thread (the check's own) has the statements
// it starts written down, and its quick check held at its first step until
// the test is about to stop it, then going on a step a millisecond, so that
// the stop lands in its middle.
class CheckConnectionWatch
{
public:
    CheckConnectionWatch()
    {
        // The pointer is set before the callback is registered, because from then on a connection
        // opened by another thread runs `attach`, which reads it. SQLite declares the callback
        // without parameters and calls it with three, hence the cast.
        watch() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&attach));
    }
    ~CheckConnectionWatch()
    {
        // Unregistering first keeps a new connection from finding a watch that is going away.
        // Connections already attached keep callbacks that point here, so the check must have
        // ended before the watch is destroyed; the test does this with resetForTesting and
        // outcome.get() inside the watch's scope.
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&attach));
        watch() = nullptr;
    }
    // Not copyable, because SQLite's callbacks hold this object's address.
    CheckConnectionWatch(const CheckConnectionWatch&) = delete;
    CheckConnectionWatch& operator=(const CheckConnectionWatch&) = delete;

    // Waits for the quick check to take its first step (at most until a hang).
    bool waitForQuickCheck()
    {
        // `step` sets the flag and notifies when the quick check runs its first instruction. False
        // means that the time limit passed without one.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, pelmar_test::kHangLimit, [this] { return quickCheckUnderWay_; });
    }

    // Lets the held quick check go on: the test stops it next.
    void stopping()
    {
        // Has to come before the call that stops the check. That call waits for the check to end,
        // and a check still held in `step` would sit there until the hang limit.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }

    std::vector<std::string> statements()
    {
        // Returns a copy made under the lock, since the check's thread may still be adding to the
        // list.
        const std::lock_guard lock(mutex_);
        return statements_;
    }

private:
    static CheckConnectionWatch*& watch()
    {
        // SQLite passes no context of the caller's to an automatic extension, so the current watch
        // has to be found through a static. This allows one watch at a time.
        static CheckConnectionWatch* current = nullptr;
        return current;
    }

    // Runs inside the opening of a connection, on the thread that opens it. Comparing thread ids
    // leaves the store's main connection, opened by the test's own thread, without callbacks. An
    // interval of 1 asks for `step` at about each instruction of SQLite's virtual machine. Another
    // result than SQLITE_OK would make the opening fail.
    static int attach(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        CheckConnectionWatch* self = watch();
        if (self && std::this_thread::get_id() != self->testThread_) {
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &started, self);
            sqlite3_progress_handler(db, 1, &step, self);
        }
        return SQLITE_OK;
    }

    // For SQLITE_TRACE_STMT the last argument is the statement's SQL text, with parameters as
    // written. SQLite owns it, so it is copied into the list here. The statement recorded last is
    // the one `step` takes to be running.
    static int started(unsigned, void* context, void*, void* text)
    {
        auto* self = static_cast<CheckConnectionWatch*>(context);
        const std::lock_guard lock(self->mutex_);
        self->statements_.emplace_back(static_cast<const char*>(text));
        return 0;
    }

    // Called while any statement of the check's connection runs, but acts just on the quick check.
    // The first call reports it under way and blocks until stopping(); later calls find stopping_
    // set and pause a millisecond each, which keeps the check busy long enough to be stopped
    // half-way. It returns 0 throughout, because another value would interrupt the statement from
    // here and hide whether the store had stopped it.
    static int step(void* context)
    {
        auto* self = static_cast<CheckConnectionWatch*>(context);
        std::unique_lock lock(self->mutex_);
        if (self->statements_.empty() || !self->statements_.back().starts_with("PRAGMA quick_check"))
            return 0;
        self->quickCheckUnderWay_ = true;
        self->changed_.notify_all();
        self->changed_.wait_for(lock, pelmar_test::kHangLimit, [self] { return self->stopping_; });
        // Unlocked before the pause, so that the test's thread can get at the flags and the
        // statements meanwhile.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }

    // Taken when the watch is constructed, so construct it on the thread whose connections are to
    // be left alone.
    const std::thread::id testThread_ = std::this_thread::get_id();
    // Guards the statement list and both flags, which the check's thread shares with the test's
    // thread; changed_ is notified when either flag is set.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> statements_;
    bool quickCheckUnderWay_ = false;
    bool stopping_ = false;
};

// Closing the store (as a load, a restore or the app's end does) stops the
// check under way at once: the check runs nothing more on its connection
// while the one that stopped it waits, holding the store, and a stopped
// check finds nothing.
TEST_F(BillingStoreServiceTest, AStoppedFileCheckRunsNothingMore)
{
    // The rows give the quick check enough steps for the stop to land between two of them.
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList(makeProducts(50)), .bills = makeRecordList(makeBills(200))}));
    detail::resetForTesting();
    // A limit of zero keeps the check out of the load itself. It then runs on a worker thread with
    // a connection of its own, where the watch can tell it from the test's connection.
    detail::setFileCheckInLoadLimitForTesting(0);
    ASSERT_EQ(BillingStoreService::load().bills->size(), 200u);

    std::vector<std::string> statements;
    {
        // Has to exist before fileCheck() is called, since a connection opened earlier would not
        // be attached to it.
        CheckConnectionWatch watch;
        const std::shared_future<void> outcome = BillingStoreService::fileCheck();
        ASSERT_TRUE(watch.waitForQuickCheck());
        watch.stopping();
        // Closes the store and thereby stops the check. On return the check must have run its last
        // statement.
        detail::resetForTesting();
        // get() rethrows what the check found, so no exception here means that being stopped
        // half-way is not taken for damage.
        EXPECT_NO_THROW(outcome.get());
        statements = watch.statements();
    }
    const auto quickCheck = std::find_if(statements.begin(), statements.end(), [](const std::string& statement) {
        return statement.starts_with("PRAGMA quick_check");
    });
    ASSERT_NE(quickCheck, statements.end());
    // Whatever stands behind the quick check in the list was started after the stop. Comparing
    // with an empty vector, rather than testing for emptiness, prints the offending statements
    // when this fails.
    EXPECT_EQ(std::vector<std::string>(quickCheck + 1, statements.end()), std::vector<std::string>{});

    // Checked afresh, the file passes.
    detail::setFileCheckInLoadLimitForTesting(0);
    EXPECT_EQ(BillingStoreService::load().bills->size(), 200u);
    EXPECT_NO_THROW(BillingStoreService::fileCheck().get());
}

// The database files of the folder that were kept aside, by name.
std::set<std::string> keptAside(const fs::path& folder)
{
    // Matched by prefix, so -wal and -shm files kept beside a database count as well, and an empty
    // set means that nothing at all was kept.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("pelmar_billing_before_restore_"))
            names.insert(entry.path().filename().string());
    return names;
}

// Opened read-only, so that counting does not write into the kept database file. SQLite reads a
// -wal file beside it too, so rows that were committed but not yet folded in are counted.
std::int64_t productRowsIn(const std::string& file)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM billing_products", -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const std::int64_t count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

TEST_F(BillingStoreServiceTest, ANewDatabaseKeepsTheOldFileAsideWithItsJournalUntouched)
{
    const auto products = [](std::vector<std::string> ids) {
        std::vector<BillingRecordPtr<BillingProduct>> list;
        for (const std::string& id : ids)
            list.push_back(makeProduct(id));
        return BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(std::move(list))});
    };
    // No file yet: nothing to keep.
    EXPECT_EQ(BillingStoreService::saveIntoNewDatabase(products({"p0"}), dayAt(1)), std::nullopt);
    EXPECT_EQ(idsOf(BillingStoreService::load().products), std::vector<std::string>{"p0"});

    // With the store's connection open, the last save may still be only in
    // the -wal file; closing the connection must not fold it in.
    BillingStoreService::save(products({"p1", "p2"}));
    ASSERT_TRUE(fs::exists(databaseFile().string() + "-wal"));
    // The bytes are read while the connection is still open. Had closing folded the log into the
    // database, both files would differ from these copies afterwards.
    const std::string fileBytes = readFile(databaseFile());
    const std::string walBytes = readFile(databaseFile().string() + "-wal");
    const auto first = BillingStoreService::saveIntoNewDatabase(products({"p3"}), dayAt(1, 9, 5));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(fs::path(*first), databaseFile().parent_path() / "pelmar_billing_before_restore_20250301_090500.db");
    // The bytes are compared before productRowsIn opens the kept file, because opening a database
    // in WAL mode can touch its companion files.
    EXPECT_EQ(readFile(*first), fileBytes);
    EXPECT_EQ(readFile(*first + "-wal"), walBytes);
    // p1 and p2 can be counted from the kept file and its log alone, so the pair is a working
    // database and not just two equal copies.
    EXPECT_EQ(productRowsIn(*first), 2);
    // The store goes on with the new file on the connection it opened.
    EXPECT_EQ(rowCount("billing_products"), 1);
    // Dropping the connection shows that p3 is in the file under the store's usual name, not
    // merely in what the connection holds.
    detail::resetForTesting();
    EXPECT_EQ(idsOf(BillingStoreService::load().products), std::vector<std::string>{"p3"});

    // The same second again: a name of its own.
    const auto second = BillingStoreService::saveIntoNewDatabase(products({"p4"}), dayAt(1, 9, 5));
    ASSERT_TRUE(second.has_value());
    // The second restore at 09:05:00 finds the plain name taken and gets "_2" before the
    // extension. The first kept file is not overwritten.
    EXPECT_EQ(fs::path(*second), databaseFile().parent_path() / "pelmar_billing_before_restore_20250301_090500_2.db");
    EXPECT_EQ(productRowsIn(*second), 1);
}

// Each case brings a `spoil` step that changes or removes the stored file before the new database
// is tried over it.
class UnwritableNewDatabaseTest : public BillingStoreServiceTest,
                                  public ::testing::WithParamInterface<pelmar_test::UnopenableDatabaseCase>
{
};

TEST_P(UnwritableNewDatabaseTest, PutsTheOldFileBackAndRaises)
{
    BillingStoreService::save(fullSnapshot());
    // Closes the store's connection first, so that `spoil` works on a file nobody holds open.
    detail::resetForTesting();
    GetParam().spoil(databaseFile());
    const bool hadFile = fs::exists(databaseFile());
    // An empty text stands for "no file"; hadFile says which of the two it is, and the content is
    // compared only when there was a file.
    const std::string before = hadFile ? readFile(databaseFile()) : std::string();

    // Two products under one id: the new file's second insert breaks its key.
    const BillingStoreSnapshot clashing = BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({makeProduct("p1", "Tea"), makeProduct("p1", "Coffee")})});
    EXPECT_THROW(BillingStoreService::saveIntoNewDatabase(clashing, dayAt(1, 9, 5)), SqlException);

    EXPECT_EQ(fs::exists(databaseFile()), hadFile);
    if (hadFile) {
        EXPECT_EQ(readFile(databaseFile()), before);
    }
    // SQLite pairs a database with its journals by name alone. Left behind, a journal of the
    // failed new file would be taken for one of the old file that is back in its place.
    for (const char* journal : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(databaseFile().string() + journal)) << journal;
    EXPECT_TRUE(keptAside(dir_.path()).empty());
}

// Besides the damaged files, none at all.
std::vector<pelmar_test::UnopenableDatabaseCase> unwritableNewDatabaseCases()
{
    std::vector<pelmar_test::UnopenableDatabaseCase> cases = pelmar_test::unopenableDatabaseCases();
    // Covers the branch with nothing to put back: after the failure there must be no database
    // file, neither an old one nor a half-made new one.
    cases.push_back({"no_file", [](const fs::path& database) { fs::remove(database); }});
    return cases;
}

// GoogleTest accepts letters, digits and underscores in these names, so a case's `name` has to
// keep to them.
INSTANTIATE_TEST_SUITE_P(Cases, UnwritableNewDatabaseTest, ::testing::ValuesIn(unwritableNewDatabaseCases()),
                         [](const ::testing::TestParamInfo<pelmar_test::UnopenableDatabaseCase>& info) {
                             return std::string(info.param.name);
                         });

struct UpgradeCase
{
    const char* name;
    // Written into the file's user_version, the number the store upgrades from.
    int storedVersion;
    // The tables the file did not have at that version.
    std::vector<std::string> missingTables;
};

class BillingStoreUpgradeTest : public BillingStoreServiceTest, public ::testing::WithParamInterface<UpgradeCase>
{
};

TEST_P(BillingStoreUpgradeTest, OlderAndNewerFilesEndAtVersionSixWithEveryTableAndTheirRows)
{
    const UpgradeCase& upgrade = GetParam();
    BillingStoreService::save(fullSnapshot());
    detail::resetForTesting();
    {
        auto raw = rawConnection();
        // An older file is imitated from a current one: the tables it did not have are dropped and
        // its version number is stamped on. The block closes this connection before the store
        // opens the file.
        for (const auto& table : upgrade.missingTables)
            raw->execute("DROP TABLE " + table);
        raw->setUserVersion(upgrade.storedVersion);
    }

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    // The file stamped 7 comes down to 6 as well, with its rows kept.
    EXPECT_EQ(db().userVersion(), 6);
    EXPECT_EQ(schemaNames(db(), "table").size(), 17u);
    // Dropping a table drops its indexes with it, so the full count of eleven shows that the
    // upgrade makes the indexes again and not the tables alone.
    EXPECT_EQ(schemaNames(db(), "index").size(), 11u);
    EXPECT_EQ(idsOf(loaded.bills), (std::vector<std::string>{"b2", "b1"}));
    EXPECT_EQ(idsOf(loaded.products), (std::vector<std::string>{"p1", "p2"}));
    // The dropped tables held a record each in fullSnapshot; made again, they are empty.
    for (const auto& table : upgrade.missingTables)
        EXPECT_EQ(rowCount(table), 0) << table;
    // A later version stamp is not taken for a new file: nothing is created
    // over the rows and the store stays readable.
    if (upgrade.missingTables.empty()) {
        EXPECT_EQ(idsOf(loaded.purchaseReturns), (std::vector<std::string>{"pr1"}));
    }
}

// The versions cover an old file with five tables to add, one in between with three, one whose
// last table is there already, so that creating it must not fail, and one newer than the current
// version.
INSTANTIATE_TEST_SUITE_P(
    Versions, BillingStoreUpgradeTest,
    ::testing::Values(UpgradeCase{"version1",
                                  1,
                                  {"billing_day_closes", "billing_sales_returns", "billing_expenses",
                                   "billing_staff_shifts", "billing_purchase_returns"}},
                      UpgradeCase{"version3",
                                  3,
                                  {"billing_expenses", "billing_staff_shifts", "billing_purchase_returns"}},
                      UpgradeCase{"version5WithPurchaseReturnsAlready", 5, {}},
                      UpgradeCase{"version7", 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BillingStoreServiceTest, UpgradeFromVersionThreeCreatesOnlyTheLaterTables)
{
    BillingStoreService::save(fullSnapshot());
    detail::resetForTesting();
    {
        // The day-close table goes too: a version-3 file always had it, so
        // no step may create it, and its absence shows which steps ran.
        auto raw = rawConnection();
        for (const char* table : {"billing_day_closes", "billing_expenses", "billing_staff_shifts",
                                  "billing_purchase_returns"})
            raw->execute(std::string("DROP TABLE ") + table);
        raw->setUserVersion(3);
    }
    // Reading the missing table then fails, in a store that holds records.
    EXPECT_THROW(BillingStoreService::load(), BillingStoreLoadException);
    // The refused load leaves the connection open, so the schema can still be read. It also shows
    // that the upgrade took effect before the reading failed.
    const auto tables = schemaNames(db(), "table");
    EXPECT_FALSE(tables.contains("billing_day_closes"));
    EXPECT_TRUE(tables.contains("billing_expenses"));
    EXPECT_TRUE(tables.contains("billing_staff_shifts"));
    EXPECT_TRUE(tables.contains("billing_purchase_returns"));
}

// ---------------------------------------------------------------------------
// Save

// Every save test runs twice: with the store trusting what it knows of each
// table since its last load or save, and reading every table's keys instead.
// Both must issue the same writes.
class BillingStoreSaveTest : public BillingStoreServiceTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        BillingStoreServiceTest::SetUp();
        // The switch is set after the base fixture is ready. True lets a save rely on remembered
        // rows; false makes it read the stored keys of each table.
        detail::setKnownRowsEnabledForTesting(GetParam());
    }
    void TearDown() override
    {
        // The switch outlives the fixture, so it goes back to true for the tests that do not
        // choose a path.
        detail::setKnownRowsEnabledForTesting(true);
        BillingStoreServiceTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, BillingStoreSaveTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "knownRows" : "storedKeys"; });

TEST_F(BillingStoreServiceTest, SavedSnapshotLoadsBackWithTheSameRecords)
{
    const BillingStoreSnapshot saved = fullSnapshot();
    BillingStoreService::save(saved);
    // Without this the load could be answered from what the save left in memory, and the test
    // would not prove that the file holds the records.
    detail::resetForTesting();

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    EXPECT_EQ(loaded.toJson(), saved.toJson());
    EXPECT_EQ(meta("nextBillNumber"), "3");
    EXPECT_EQ(rowCount("billing_bills"), 2);
    // Ordered by id, row 0 is b1, which has no party and must be stored as NULL rather than as an
    // empty text; row 1 is b2 with party s1.
    const auto partyIds = db().rawQuery("SELECT id, party_id FROM billing_bills ORDER BY id");
    EXPECT_TRUE(sqlIsNull(partyIds[0]["party_id"]));
    EXPECT_EQ(sqlText(partyIds[1]["party_id"]), "s1");
}

TEST_P(BillingStoreSaveTest, ResavingAFreshlyLoadedSnapshotWritesNoRow)
{
    BillingStoreService::save(fullSnapshot());
    detail::resetForTesting();
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    std::vector<std::size_t> flushes;
    detail::setFlushObserverForTesting([&](std::string_view, std::size_t count) { flushes.push_back(count); });
    db().resetStatementCounts();

    // A changed number with unchanged lists. The lists hold the very record objects the load made,
    // which is how the store can tell that no row needs writing.
    BillingStoreService::save(loaded.copyWith({.nextBillNumber = 77}));

    // Copied before meta() runs its SELECT on the same connection, which would otherwise be
    // counted below.
    const SqlStatementCounts counts = db().statementCounts();
    EXPECT_EQ(meta("nextBillNumber"), "77");
    EXPECT_EQ(counts.inserts, kMetaWrite);
    EXPECT_EQ(counts.updates, 0);
    EXPECT_EQ(counts.deletes, 0);
    // Nothing at all when the store trusts what it knows (the load saw the
    // migration flag, and the change marks are read without statements);
    // else the migration flag and the keys of each of the sixteen tables.
    EXPECT_EQ(counts.selects, GetParam() ? 0 : 1 + 16);
    EXPECT_TRUE(flushes.empty());
}

TEST_P(BillingStoreSaveTest, OneNewBillAtTheHeadOfAThousandIsOneInsert)
{
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(makeBills(1000))}));
    detail::resetForTesting();
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    // Read before the counters are reset, because this is a query on the counted connection.
    const auto ordersBefore = sortOrders("billing_bills");

    std::vector<BillingRecordPtr<BillingBill>> bills = loaded.bills->toVector();
    bills.insert(bills.begin(), makeBill(1001, dayAt(20)));
    db().resetStatementCounts();
    BillingStoreService::save(loaded.copyWith({.bills = makeRecordList(bills), .nextBillNumber = 1002}));

    const SqlStatementCounts counts = db().statementCounts();
    EXPECT_EQ(counts.inserts - kMetaWrite, 1);
    EXPECT_EQ(counts.updates, 0);
    EXPECT_EQ(counts.deletes, 0);
    auto ordersAfter = sortOrders("billing_bills");
    // bill-1000 keeps its order 0, so two bills now share that number. This is allowed because a
    // load sorts bills by date, and it is what spares a thousand updates for one new bill.
    EXPECT_EQ(ordersAfter.at("bill-1001"), 0);
    ordersAfter.erase("bill-1001");
    EXPECT_EQ(ordersAfter, ordersBefore);
    EXPECT_EQ(meta("nextBillNumber"), "1002");
}

TEST_P(BillingStoreSaveTest, BillsPrependedToAListAreSavedAgainstWhatTheStoreHolds)
{
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(makeBills(50))}));
    detail::resetForTesting();
    const BillingStoreSnapshot loaded = BillingStoreService::load();

    // Onto the list the store holds: one insert.
    const BillingStoreSnapshot first =
        loaded.copyWith({.bills = prependRecords<BillingBill>({makeBill(51, dayAt(20))}, loaded.bills)});
    db().resetStatementCounts();
    BillingStoreService::save(first);
    // prependRecords builds on loaded.bills, the list the store itself holds, so the new bill is
    // the sole difference.
    EXPECT_EQ(db().statementCounts().inserts - kMetaWrite, 1);
    EXPECT_EQ(db().statementCounts().deletes, 0);

    // Onto the list from before that save: bill 51 is not in it, so it goes.
    const BillingStoreSnapshot second =
        loaded.copyWith({.bills = prependRecords<BillingBill>({makeBill(52, dayAt(21))}, loaded.bills)});
    BillingStoreService::save(second);
    // The very list saved last: nothing to write.
    db().resetStatementCounts();
    // The same list object as in the save before, so just the meta write remains.
    BillingStoreService::save(second);
    EXPECT_EQ(db().statementCounts().inserts, kMetaWrite);
    EXPECT_EQ(db().statementCounts().updates + db().statementCounts().deletes, 0);

    detail::resetForTesting();
    // Both id lists are sorted because this part asks which bills are stored, not in what order.
    auto stored = idsOf(BillingStoreService::load().bills);
    auto expected = idsOf(second.bills);
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    // Fifty bills from the start plus bill 52; bill 51 was deleted by the second save.
    EXPECT_EQ(rowCount("billing_bills"), 51);
}

TEST_P(BillingStoreSaveTest, ProductsReplacedInAThousandUpdateOnlyTheirRows)
{
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(makeProducts(1000))}));
    detail::resetForTesting();
    const BillingStoreSnapshot loaded = BillingStoreService::load();

    // Copies the product at one position of the given snapshot with a new stock. `from` matters:
    // the other fields come from that snapshot, which need not be the one saved last.
    const auto soldAt = [](const BillingStoreSnapshot& from, std::size_t at, double stock) {
        return std::make_shared<const BillingProduct>((*from.products)[at]->copyWith({.counterStock = stock}));
    };
    // Positions and records go in pairs: position 3 gets stock 7 and position 700 gets stock 8.
    const BillingStoreSnapshot first = loaded.copyWith(
        {.products = replaceRecords(loaded.products, {3, 700}, {soldAt(loaded, 3, 7), soldAt(loaded, 700, 8)})});
    db().resetStatementCounts();
    BillingStoreService::save(first);
    EXPECT_EQ(db().statementCounts().updates, 2);
    EXPECT_EQ(db().statementCounts().inserts, kMetaWrite);
    EXPECT_EQ(db().statementCounts().deletes, 0);

    // Built on the list saved last, then on one the store no longer holds:
    // the product sold in between is written back as that list has it.
    const BillingStoreSnapshot second =
        first.copyWith({.products = replaceRecords(first.products, {3}, {soldAt(first, 3, 6)})});
    BillingStoreService::save(second);
    const BillingStoreSnapshot fromLoaded =
        loaded.copyWith({.products = replaceRecords(loaded.products, {999}, {soldAt(loaded, 999, 5)})});
    db().resetStatementCounts();
    BillingStoreService::save(fromLoaded);
    // Product 999 is new in this list, while 3 and 700 go back to their state as loaded. Counting
    // one update here would mean that the store had compared with the wrong earlier list and left
    // old stock behind.
    EXPECT_EQ(db().statementCounts().updates, 3);

    detail::resetForTesting();
    const BillingStoreSnapshot stored = BillingStoreService::load();
    ASSERT_EQ(stored.products->size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i)
        EXPECT_EQ((*stored.products)[i]->toJson(), (*fromLoaded.products)[i]->toJson()) << i;
}

TEST_P(BillingStoreSaveTest, MovingTheSixthProductToTheFrontRewritesSixRowsWithTheirPayloads)
{
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(makeProducts(10))}));
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    const auto payloadsBefore = db().rawQuery("SELECT id, payload FROM billing_products ORDER BY id");

    std::vector<BillingRecordPtr<BillingProduct>> products = loaded.products->toVector();
    // Moves p5 to the front and shifts p0 to p4 back by one: p5, p0, p1, p2, p3, p4, p6 and so on.
    // Positions 0 to 5 change and 6 to 9 do not, hence six updates.
    std::rotate(products.begin(), products.begin() + 5, products.begin() + 6);
    db().resetStatementCounts();
    BillingStoreService::save(loaded.copyWith({.products = makeRecordList(products)}));

    const SqlStatementCounts counts = db().statementCounts();
    EXPECT_EQ(counts.updates, 6);
    EXPECT_EQ(counts.inserts, kMetaWrite);
    EXPECT_EQ(counts.deletes, 0);
    const auto orders = sortOrders("billing_products");
    // Unlike bills, products have no date to be sorted by, so the stored order has to match the
    // position exactly.
    for (std::size_t i = 0; i < products.size(); ++i)
        EXPECT_EQ(orders.at(products[i]->id), std::int64_t(i));
    const auto payloadsAfter = db().rawQuery("SELECT id, payload FROM billing_products ORDER BY id");
    ASSERT_EQ(payloadsAfter.size(), payloadsBefore.size());
    // A changed position must leave the payload as it was, to the byte.
    for (std::size_t i = 0; i < payloadsAfter.size(); ++i)
        EXPECT_EQ(payloadsAfter[i].values(), payloadsBefore[i].values());
    EXPECT_EQ(idsOf(BillingStoreService::load().products), idsOf(makeRecordList(products)));
}

TEST_P(BillingStoreSaveTest, SixHundredNewProductsGoOutInBatchesOfTwoHundredFifty)
{
    // Opens the database first, so that the observer set below sees just the batches of this save.
    BillingStoreService::load();
    std::vector<std::pair<std::string, std::size_t>> flushes;
    detail::setFlushObserverForTesting(
        [&](std::string_view table, std::size_t count) { flushes.emplace_back(std::string(table), count); });

    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(makeProducts(600))}));

    // Two full batches of 250 and the remaining 100. The meta write does not go through the
    // observer, so no billing_meta entry is expected.
    EXPECT_EQ(flushes, (std::vector<std::pair<std::string, std::size_t>>{
                           {"billing_products", 250}, {"billing_products", 250}, {"billing_products", 100}}));
    EXPECT_EQ(rowCount("billing_products"), 600);
}

TEST_P(BillingStoreSaveTest, ChangedRecordsAreRewrittenAndMissingOnesDeleted)
{
    BillingStoreService::save(fullSnapshot());
    const BillingStoreSnapshot loaded = BillingStoreService::load();

    // Records are shared as const, so a change is made on a copy. The new pointer marks this bill
    // as changed, while bill 0 keeps its pointer and is not written.
    auto changedBill = std::make_shared<BillingBill>(*loaded.bills->at(1));
    changedBill->total = 555;
    db().resetStatementCounts();
    BillingStoreService::save(loaded.copyWith({
        .bills = makeRecordList<BillingBill>({loaded.bills->at(0), changedBill}),
        .expenses = makeRecordList<BillingExpense>(),
    }));

    // One update for the copied bill and one delete for the expense that is no longer listed. The
    // other lists are the loaded ones and cost nothing.
    const SqlStatementCounts counts = db().statementCounts();
    EXPECT_EQ(counts.updates, 1);
    EXPECT_EQ(counts.deletes, 1);
    EXPECT_EQ(counts.inserts, kMetaWrite);
    EXPECT_EQ(rowCount("billing_expenses"), 0);
    detail::resetForTesting();
    EXPECT_EQ(BillingStoreService::load().bills->at(1)->total, 555);
}

TEST_P(BillingStoreSaveTest, ABlankIdIsStoredUnderItsPositionAndFollowsIt)
{
    auto products = makeProducts(4);
    // An id of spaces counts as blank, so the row is keyed by prefix and index: at index 3 that is
    // product_3.
    products[3] = makeProduct("  ", "Unnamed");
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(products)}));
    EXPECT_EQ(sortOrders("billing_products").count("product_3"), 1u);

    // With the first product gone the blank one stands at index 2, so its key becomes product_2
    // and the row product_3 has to go. The derived key belongs to the place, not to the record.
    products.erase(products.begin());
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(products)}));

    const auto orders = sortOrders("billing_products");
    EXPECT_EQ(orders.count("product_3"), 0u);
    EXPECT_EQ(orders.at("product_2"), 2);
    // The record keeps its own id in its payload.
    const auto payload = db().rawQuery("SELECT payload FROM billing_products WHERE id = ?", {"product_2"});
    // The payload keeps the two spaces, so a load gives back the record as saved and not with a
    // made-up id.
    EXPECT_EQ(BillingJson::parse(*sqlText(payload.front()["payload"]))["id"], "  ");
}

TEST_P(BillingStoreSaveTest, AFailedSaveChangesNothingAndForgetsWhatItQueued)
{
    BillingStoreService::save(fullSnapshot());
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    const std::string before = dump();

    auto changedBill = std::make_shared<BillingBill>(*loaded.bills->at(0));
    changedBill->total = 999;
    const auto bills = makeRecordList<BillingBill>({changedBill, loaded.bills->at(1)});
    // Product logs are written last, after the bill was queued.
    auto logs = loaded.productLogs->toVector();
    // Both logs have the id "dup", which no stored row has, so the second insert breaks the
    // primary key and fails the save.
    for (int i = 0; i < 2; ++i) {
        BillingProductLog log;
        log.id = "dup";
        logs.push_back(std::make_shared<const BillingProductLog>(log));
    }
    try {
        BillingStoreService::save(
            loaded.copyWith({.bills = bills, .productLogs = makeRecordList(logs), .nextBillNumber = 50}));
        FAIL() << "the duplicate key was accepted";
    } catch (const SqlException& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
    }
    // The bill's row was changed within the same transaction, and it must be back to its old
    // content.
    EXPECT_EQ(dump(), before);

    // The changed bill was never stored, so saving it again must write it.
    BillingStoreService::save(loaded.copyWith({.bills = bills}));
    detail::resetForTesting();
    EXPECT_EQ(BillingStoreService::load().bills->at(0)->total, 999);
}

struct DisplacedFileCase
{
    // More than a label: the test looks for "-wal" and "-shm" in it to know which file the error
    // must name, and compares it with "nothing displaced" to tell whether a failure is due.
    // Renaming a case can change what is expected.
    const char* name;
    // Takes the store's files from their names after the load; gives back a
    // step that puts them back, or none when they are gone.
    std::function<std::function<void()>(const fs::path& database)> displace;
    // What the refusal adds to the name of the file: where the store is
    // now, or where the moved journal's changes went.
    std::function<std::string(const fs::path& database)> said = [](const fs::path&) { return std::string(); };
    // The database file the store has open has no name left: what it holds
    // is copied aside, and the refusal names the copy instead.
    bool keptCopy = false;
};

// The copies the store kept of a database file that lost its name.
std::vector<fs::path> keptStoreCopies(const fs::path& folder)
{
    // A -wal or -shm file beside a copy would match the prefix too, so a single result also says
    // that the copy is one file that stands alone.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("pelmar_billing_kept_"))
            kept.push_back(entry.path());
    return kept;
}

// Where another program may remove or rename a file the store holds open
// (not on Windows), the store's connection would go on writing into files
// that have left the store's names, and report a save that nothing holds:
// the database file's name taken by a folder, its -wal or -shm name, or the
// whole databases folder replaced. Every write fails instead, naming the
// file, and keeps failing until the files are back; then it is stored.
TEST_F(BillingStoreServiceTest, AWriteIntoFilesThatLeftTheStoresNamesFailsAndSaysSo)
{
#ifdef _WIN32
    GTEST_SKIP() << "an open file keeps its name on Windows";
#endif
    const auto products = [](std::vector<std::string> ids) {
        std::vector<BillingRecordPtr<BillingProduct>> list;
        for (const std::string& id : ids)
            list.push_back(makeProduct(id));
        return BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(std::move(list))});
    };
    // Makes a `displace` step that puts a folder in the place of the file with this suffix. For
    // the database file itself it gives back no step, which the loop takes as gone for good. The
    // folder object sits in a shared pointer because std::function needs a callable that can be
    // copied.
    const auto folderInPlace = [](std::string suffix) {
        return [suffix](const fs::path& database) -> std::function<void()> {
            auto folder = std::make_shared<pelmar_test::FolderInPlace>(database.string() + suffix);
            if (suffix.empty())
                return nullptr;
            return [folder] { folder->release(); };
        };
    };
    // The first row is the control: with nothing displaced both writes must pass, which shows that
    // the errors in the other rows come from the displacement.
    const DisplacedFileCase cases[] = {
        {"nothing displaced", [](const fs::path&) -> std::function<void()> { return [] {}; }},
        {"the database file's name taken by a folder", folderInPlace(""), {}, true},
        {"its -wal name taken by a folder", folderInPlace("-wal"),
         [](const fs::path& database) { return "; every change saved so far is in " + database.string(); }},
        {"its -shm name taken by a folder", folderInPlace("-shm")},
        {"the databases folder replaced by an empty one",
         [](const fs::path& database) -> std::function<void()> {
             const fs::path folder = database.parent_path();
             const fs::path moved = folder.string() + "_moved";
             // The open connection follows the moved folder, while the name it was opened under
             // now leads into an empty one. Putting back has to remove that empty folder before
             // the rename, and captures both paths by value because it runs after this function
             // has returned.
             fs::rename(folder, moved);
             fs::create_directories(folder);
             return [folder, moved] {
                 fs::remove_all(folder);
                 fs::rename(moved, folder);
             };
         },
         [](const fs::path& database) {
             return "; the store is now at " +
                    (fs::path(database.parent_path().string() + "_moved") / database.filename()).string();
         }},
    };
    for (const DisplacedFileCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Closes the connection left by the row before, so that the folder is emptied of files
        // nobody holds open.
        detail::resetForTesting();
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove_all(entry.path());
        // p0 is the state known to be saved before the files are displaced. What a copy or a later
        // load holds is measured against it.
        BillingStoreService::save(products({"p0"}));
        ASSERT_EQ(idsOf(BillingStoreService::load().products), std::vector<std::string>{"p0"});
        const std::string displacedName =
            std::string(row.name).find("-wal") != std::string::npos   ? databaseFile().string() + "-wal"
            : std::string(row.name).find("-shm") != std::string::npos ? databaseFile().string() + "-shm"
                                                                      : databaseFile().string();
        const std::function<void()> putBack = row.displace(databaseFile());
        const bool displaced = std::string(row.name) != "nothing displaced";

        // The first attempt is a full save and the second a save of drafts and logs, so both ways
        // of writing must refuse, and the second shows that one failure does not clear the
        // condition.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0)
                    BillingStoreService::save(products({"p0", "p1"}));
                else
                    BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>(),
                                                              makeRecordList<BillingKotCancelLog>());
                // Reached when the write did not throw, which is right for the control row alone.
                EXPECT_FALSE(displaced) << "a write into files that left the store's names passed for saved";
            } catch (const std::runtime_error& error) {
                EXPECT_TRUE(displaced) << error.what();
                if (row.keptCopy) {
                    const std::vector<fs::path> kept = keptStoreCopies(dir_.path());
                    // Still one copy after the second attempt: the store names the copy it made
                    // the first time and does not make another.
                    ASSERT_EQ(kept.size(), 1u);
                    EXPECT_EQ(std::string(error.what()),
                              "the database file " + displacedName +
                                  " was replaced or removed while it was open; everything it held, every change "
                                  "saved so far included, is kept at " +
                                  kept.front().string());
                } else {
                    EXPECT_EQ(std::string(error.what()), "the database file " + displacedName +
                                                             " was moved or replaced while it was open" +
                                                             row.said(databaseFile()));
                }
            }
        }
        if (row.keptCopy) {
            const std::vector<fs::path> kept = keptStoreCopies(dir_.path());
            ASSERT_EQ(kept.size(), 1u);
            // The copy is placed under the store's usual file name in a folder of its own and
            // loaded as a store. It holds p0 and not p1, since the save of p1 was refused.
            const pelmar_test::BillingStoreFolder elsewhere;
            fs::copy_file(kept.front(), elsewhere.dir().file("pelmar_billing.db"));
            EXPECT_EQ(idsOf(BillingStoreService::load().products), std::vector<std::string>{"p0"});
        }
        if (!putBack) {
            // Gone for good: a load makes no empty store in its place, and
            // names the copy kept.
            try {
                (void)BillingStoreService::load();
                ADD_FAILURE() << "an empty store was made where the shop's store was";
            } catch (const BillingStoreMissingException& missing) {
                ASSERT_TRUE(missing.keptCopy());
                // The exception must lead to the copy already made, so that the user can be shown
                // where the records are.
                EXPECT_EQ(missing.keptCopy()->path, keptStoreCopies(dir_.path()).front().string());
                EXPECT_EQ(missing.keptCopy()->bills, 0) << "the store held products alone";
            }
            continue;
        }
        putBack();
        // With the files back the same process can save again without a restart. p1 does not come
        // back, since the save that held it failed as a whole.
        BillingStoreService::save(products({"p0", "p2"}));
        detail::resetForTesting();
        EXPECT_EQ(idsOf(BillingStoreService::load().products), (std::vector<std::string>{"p0", "p2"}));
    }
}

// A save that writes every row anew (a restored backup: the same rows, each
// record a new object) leaves the store knowing its rows as a load does: the
// very store saved writes nothing again, a new bill is one insert, a product
// moved to the front rewrites the rows it passed, and a whole rewrite that
// fails takes everything back and leaves the next save as cheap.
TEST_P(BillingStoreSaveTest, AStoreWrittenAnewWholeSavesItsNextChangesAsAfterALoad)
{
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList(makeProducts(1500)), .bills = makeRecordList(makeBills(1500))}));
    detail::resetForTesting();
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    // Going through JSON gives equal records in new objects, as reading a backup does. The store
    // cannot recognise them by pointer, so it writes each row.
    const BillingStoreSnapshot restored = BillingStoreSnapshot::fromJson(loaded.toJson());
    db().resetStatementCounts();
    BillingStoreService::save(restored);
    // 1500 products and 1500 bills, all as updates, because their keys are stored already.
    EXPECT_EQ(db().statementCounts().updates, 3000);

    db().resetStatementCounts();
    // The lists are those of the save just done, so nothing is written beyond the number. This
    // fails if a whole rewrite leaves the store without knowledge of its rows.
    BillingStoreService::save(restored.copyWith({.nextBillNumber = 1501}));
    EXPECT_EQ(db().statementCounts().inserts, kMetaWrite);
    EXPECT_EQ(db().statementCounts().updates + db().statementCounts().deletes, 0);

    const BillingStoreSnapshot sold =
        restored.copyWith({.bills = prependRecords<BillingBill>({makeBill(1501, dayAt(20))}, restored.bills)});
    db().resetStatementCounts();
    BillingStoreService::save(sold);
    EXPECT_EQ(db().statementCounts().inserts - kMetaWrite, 1);
    EXPECT_EQ(db().statementCounts().updates + db().statementCounts().deletes, 0);

    std::vector<BillingRecordPtr<BillingProduct>> products = sold.products->toVector();
    // p5 goes to the front and p0 to p4 move back by one, so six rows get a new order.
    std::rotate(products.begin(), products.begin() + 5, products.begin() + 6);
    const BillingStoreSnapshot moved = sold.copyWith({.products = makeRecordList(products)});
    db().resetStatementCounts();
    BillingStoreService::save(moved);
    EXPECT_EQ(db().statementCounts().updates, 6);
    EXPECT_EQ(db().statementCounts().inserts, kMetaWrite);

    // Two product logs under one id, written after every other row.
    const std::string before = dump();
    BillingProductLog log;
    log.id = "dup";
    const auto logs = makeRecordList<BillingProductLog>(
        {std::make_shared<const BillingProductLog>(log), std::make_shared<const BillingProductLog>(log)});
    try {
        // The JSON round trip makes the whole store new again, so the rows are being rewritten
        // when the second "dup" log breaks the key.
        BillingStoreService::save(BillingStoreSnapshot::fromJson(moved.toJson()).copyWith({.productLogs = logs}));
        FAIL() << "the duplicate key was accepted";
    } catch (const SqlException& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(dump(), before);
    // Built on `moved`, the last state that was stored, and not on the snapshot that failed. A
    // single insert afterwards proves that the store's knowledge went back together with the
    // tables.
    const BillingStoreSnapshot soldAgain =
        moved.copyWith({.bills = prependRecords<BillingBill>({makeBill(1502, dayAt(21))}, moved.bills)});
    db().resetStatementCounts();
    BillingStoreService::save(soldAgain);
    EXPECT_EQ(db().statementCounts().inserts - kMetaWrite, 1);
    EXPECT_EQ(db().statementCounts().updates + db().statementCounts().deletes, 0);

    detail::resetForTesting();
    const BillingStoreSnapshot stored = BillingStoreService::load();
    EXPECT_EQ(idsOf(stored.products), idsOf(soldAgain.products));
    // The 1500 first bills and the two added later, 1501 and 1502.
    EXPECT_EQ(stored.bills->size(), 1502u);
}

TEST_P(BillingStoreSaveTest, TwoRecordsOnOneStoredRowBothUpdateItAndTheLaterWins)
{
    // The row p0 is stored first on purpose. Two records under a key not yet stored would both be
    // inserts and the second would fail; here both are updates of one row, done in list order, so
    // "Second" stays.
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.products = makeRecordList(makeProducts(1))}));
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith(
        {.products = makeRecordList<BillingProduct>({makeProduct("p0", "First"), makeProduct("p0", "Second")})}));
    const auto rows = db().rawQuery("SELECT name, sort_order FROM billing_products");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(sqlText(rows.front()["name"]), "Second");
}

// Random edits of every kind, each saved at once, through both paths: every
// save must issue the same writes (or fail alike) and leave the same tables.
class BillingStoreRandomEditsTest : public BillingStoreServiceTest
{
protected:
    // What one pass leaves for comparison. `saves` has an entry per save, load or removal behind
    // the store, with the writes counted as inserts/updates/deletes; `tables` is the dump after
    // the last step.
    struct Run
    {
        std::vector<std::string> saves;
        std::string tables;
    };

    template <class T>
    static std::vector<BillingRecordPtr<T>> listOf(const BillingRecordList<T>& list)
    {
        return list->toVector();
    }

    // Plays 400 random edits on a store of its own. Both passes get the same seed and must draw
    // the same numbers in the same order, so a draw may depend on the records held but not on
    // `knownRows`. A difference in what the store holds therefore shows up soon as a different
    // sequence of edits.
    Run runEdits(bool knownRows, unsigned seed, const fs::path& folder)
    {
        detail::resetForTesting();
        detail::setKnownRowsEnabledForTesting(knownRows);
        fs::create_directories(folder);
        SqlDatabase::setDatabasesPath(folder.string());
        // The two passes share the preferences but not the folder, so the second one has to look
        // like a first start as well.
        forgetStoreMadeHere();
        std::mt19937 random(seed);
        // For an empty list the size is taken as 1, which avoids a modulo by zero and gives 0.
        // Callers that index with the result check for an empty list first.
        const auto pick = [&](std::size_t size) { return std::size_t(random() % std::max<std::size_t>(size, 1)); };
        // Counts up for products, bills and logs together, so a new record does not get an id that
        // an earlier one had.
        int serial = 0;
        const auto newProduct = [&](bool blankId) {
            ++serial;
            return makeProduct(blankId ? " " : "p" + std::to_string(serial), "Product " + std::to_string(serial));
        };
        const auto newBill = [&]() -> BillingRecordPtr<BillingBill> {
            ++serial;
            // Each bill is dated one second after the previous serial number and has that number
            // as its total, so bills differ in time and content.
            auto bill = std::make_shared<BillingBill>(
                *makeBill(serial, dayAt(1).addMicroseconds(std::int64_t(serial) * 1'000'000), serial));
            // About one bill in eight gets no id, so its row is keyed by position and changes its
            // key when the list shifts.
            if (random() % 8 == 0)
                bill->id = "";
            return bill;
        };

        Run run;
        // Also opens the database, which the lambda below needs for its counters.
        BillingStoreSnapshot current = BillingStoreService::load();
        // `current` moves on just when the save succeeded, so a refused edit is dropped and the
        // next step starts from what is stored. The counts are noted for failed saves too. A new
        // bill at the head with nothing else changed reads "bill at head: 2/0/0": the bill and the
        // meta write.
        const auto save = [&](const BillingStoreSnapshot& next, const std::string& what) {
            db().resetStatementCounts();
            std::string outcome = what + ": ";
            try {
                BillingStoreService::save(next);
                current = next;
            } catch (const SqlException&) {
                outcome += "failed ";
            }
            const auto counts = db().statementCounts();
            run.saves.push_back(outcome + std::to_string(counts.inserts) + "/" + std::to_string(counts.updates) +
                                "/" + std::to_string(counts.deletes));
        };

        // A snapshot of some steps ago: lists built from it are no longer
        // what the store last saved.
        BillingStoreSnapshot earlier = current;
        for (int step = 0; step < 400; ++step) {
            auto products = listOf(current.products);
            auto bills = listOf(current.bills);
            if (random() % 6 == 0)
                earlier = current;
            switch (random() % 16) {
            case 0:
                if (random() % 2) {
                    save(current.copyWith({.bills = prependRecords<BillingBill>({newBill()}, current.bills)}),
                         "bill prepended");
                    break;
                }
                bills.insert(bills.begin(), newBill());
                save(current.copyWith({.bills = makeRecordList(bills)}), "bill at head");
                break;
            case 1:
                // size + 1 makes the end of the list a possible place as well.
                bills.insert(bills.begin() + std::ptrdiff_t(pick(bills.size() + 1)), newBill());
                save(current.copyWith({.bills = makeRecordList(bills)}), "bill inside");
                break;
            case 2:
                // With no bills the list is saved unchanged, so the step still leaves an entry in
                // both passes.
                if (!bills.empty()) {
                    const std::size_t at = pick(bills.size());
                    auto changed = std::make_shared<BillingBill>(*bills[at]);
                    changed->total += 1;
                    bills[at] = changed;
                }
                save(current.copyWith({.bills = makeRecordList(bills)}), "bill changed");
                break;
            case 3:
                if (!bills.empty())
                    bills.erase(bills.begin() + std::ptrdiff_t(pick(bills.size())));
                save(current.copyWith({.bills = makeRecordList(bills)}), "bill removed");
                break;
            case 4:
                products.insert(products.begin() + std::ptrdiff_t(pick(products.size() + 1)),
                                newProduct(random() % 5 == 0));
                save(current.copyWith({.products = makeRecordList(products)}), "product added");
                break;
            case 5:
                if (!products.empty()) {
                    const std::size_t at = pick(products.size());
                    auto changed = std::make_shared<BillingProduct>(*products[at]);
                    changed->salePrice += 1;
                    products[at] = changed;
                }
                save(current.copyWith({.products = makeRecordList(products)}), "product changed");
                break;
            case 6:
                if (!products.empty())
                    products.erase(products.begin() + std::ptrdiff_t(pick(products.size())));
                save(current.copyWith({.products = makeRecordList(products)}), "product removed");
                break;
            case 7:
                if (!products.empty()) {
                    // The second position is drawn after the removal, from the shorter list, so
                    // putting the product back where it was is possible and must cost no update.
                    const std::size_t from = pick(products.size());
                    const auto moving = products[from];
                    products.erase(products.begin() + std::ptrdiff_t(from));
                    products.insert(products.begin() + std::ptrdiff_t(pick(products.size() + 1)), moving);
                }
                save(current.copyWith({.products = makeRecordList(products)}), "product moved");
                break;
            case 8:
                // A second record under a key already listed.
                if (!products.empty() && random() % 2) {
                    products.insert(products.begin() + std::ptrdiff_t(pick(products.size() + 1)),
                                    makeProduct(products[pick(products.size())]->id, "Twin"));
                    save(current.copyWith({.products = makeRecordList(products)}), "product twin");
                } else if (!bills.empty()) {
                    // A copy under the same id, put in front of the original. If the bill's row
                    // exists both update it; otherwise the second insert fails, and both passes
                    // must fail alike.
                    auto twin = std::make_shared<BillingBill>(*bills[pick(bills.size())]);
                    bills.insert(bills.begin(), twin);
                    save(current.copyWith({.bills = makeRecordList(bills)}), "bill twin");
                }
                break;
            case 9:
                // Replaces the records by the objects the load made, so later edits build on
                // loaded records as well as on saved ones.
                current = BillingStoreService::load();
                run.saves.push_back("load");
                break;
            case 10: {
                std::vector<BillingRecordPtr<BillingDraft>> drafts;
                // Each of the five slots is in or out by chance, so between two such steps drafts
                // are added, changed and removed.
                for (std::int64_t slot = 1; slot <= 5; ++slot)
                    if (random() % 2)
                        drafts.push_back(makeDraft(slot, int(random() % 3)));
                std::vector<BillingRecordPtr<BillingKotCancelLog>> logs;
                // A blank id falls back to the place in this short list. A first log without id
                // becomes kot_log_0, and if that row is stored already the whole call fails, which
                // the passes must agree on.
                for (unsigned i = random() % 3; i > 0; --i)
                    logs.push_back(makeKotLog(random() % 4 == 0 ? "" : "k" + std::to_string(++serial)));
                db().resetStatementCounts();
                std::string outcome = "drafts: ";
                try {
                    BillingStoreService::saveDraftsAndKotLogs(makeRecordList(drafts), makeRecordList(logs));
                    // The call adds logs and removes none, so the state to go on from is the new
                    // logs followed by those held before.
                    auto allLogs = logs;
                    allLogs.insert(allLogs.end(), current.kotCancelLogs->begin(), current.kotCancelLogs->end());
                    current = current.copyWith({.drafts = makeRecordList(drafts), .kotCancelLogs = makeRecordList(allLogs)});
                } catch (const SqlException&) {
                    outcome += "failed ";
                }
                const auto counts = db().statementCounts();
                run.saves.push_back(outcome + std::to_string(counts.inserts) + "/" + std::to_string(counts.updates) +
                                    "/" + std::to_string(counts.deletes));
                break;
            }
            case 11: {
                // Behind the store's back: the next save must see it.
                const char* table = random() % 2 ? "billing_products" : "billing_bills";
                // Deletes the row with the lowest rowid on the store's own connection. `current`
                // is left as it is, so the next full save that still lists the record has to write
                // it again.
                db().execute(std::string("DELETE FROM ") + table +
                                 " WHERE rowid = (SELECT rowid FROM " + table + " ORDER BY 1 LIMIT 1)");
                run.saves.push_back("row removed behind the store");
                break;
            }
            case 12:
                // Saving the same snapshot writes just the meta row, unless rows were removed
                // behind the store or changed their key in the meantime.
                save(current, "unchanged");
                break;
            case 13:
                // Both positions may be the same, in which case nothing moves.
                if (bills.size() >= 2)
                    std::swap(bills[pick(bills.size())], bills[pick(bills.size())]);
                save(current.copyWith({.bills = makeRecordList(bills)}), "bills swapped");
                break;
            case 14:
                // New records put before a list the store no longer holds.
                save(current.copyWith({.products = prependRecords<BillingProduct>({newProduct(random() % 5 == 0)},
                                                                                  earlier.products),
                                       .bills = prependRecords<BillingBill>({newBill()}, earlier.bills)}),
                     "prepended to an earlier list");
                break;
            case 15: {
                // Counter stock of a few products, as a sale leaves it, on
                // the list the store holds or on an earlier one.
                const BillingStoreSnapshot& from = random() % 3 ? current : earlier;
                std::vector<std::size_t> positions;
                std::vector<BillingRecordPtr<BillingProduct>> sold;
                // Positions rise by 1 to 6 from a start below 4, so none is named twice. A short
                // list may yield no position at all, which is a replacement of nothing.
                for (std::size_t at = pick(4); at < from.products->size(); at += 1 + pick(6)) {
                    positions.push_back(at);
                    sold.push_back(std::make_shared<const BillingProduct>(
                        (*from.products)[at]->copyWith({.counterStock = double(step)})));
                }
                save(current.copyWith({.products = replaceRecords(from.products, positions, sold)}),
                     "products replaced");
                break;
            }
            }
        }
        // Taken while this pass's store is still open, since dump() reads through its connection.
        run.tables = dump();
        detail::setKnownRowsEnabledForTesting(true);
        return run;
    }
};

TEST_F(BillingStoreRandomEditsTest, BothPathsIssueTheSameWritesAndLeaveTheSameTables)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Same seed, separate folders: neither pass sees the other's file.
    const Run known = runEdits(true, seed, dir_.path() / "known");
    const Run stored = runEdits(false, seed, dir_.path() / "stored");

    ASSERT_EQ(known.saves.size(), stored.saves.size());
    for (std::size_t i = 0; i < known.saves.size(); ++i) {
        // Stops at the first entry that differs, since later ones follow from it. Up to twelve
        // entries before it are printed: a difference at entry 20 shows 8 to 19. The test of i >
        // 12 keeps the unsigned subtraction from wrapping.
        if (known.saves[i] != stored.saves[i]) {
            std::string before;
            for (std::size_t j = i > 12 ? i - 12 : 0; j < i; ++j)
                before += "\n  " + known.saves[j];
            FAIL() << "step " << i << ": " << known.saves[i] << " against " << stored.saves[i] << ", after:" << before;
        }
    }
    EXPECT_EQ(known.tables, stored.tables);
}

TEST_F(BillingStoreServiceTest, ARowRemovedBehindTheStoresBackIsWrittenAgain)
{
    BillingStoreService::save(fullSnapshot());
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    db().execute("DELETE FROM billing_bills WHERE id = 'b1'");

    // The snapshot holds the same record objects as the load before, so judging by them alone the
    // store would find nothing to do. It has to notice the change in the file itself.
    BillingStoreService::save(loaded);

    EXPECT_EQ(rowCount("billing_bills"), 2);
    {
        // Another connection's change is seen too.
        auto other = rawConnection();
        other->execute("DELETE FROM billing_products WHERE id = 'p2'");
    }
    BillingStoreService::save(loaded);
    EXPECT_EQ(rowCount("billing_products"), 2);
}

// ---------------------------------------------------------------------------
// Load

TEST_F(BillingStoreServiceTest, DatedListsComeBackNewestFirstAndEqualTimesByHigherBillNumber)
{
    const auto sameTime = dayAt(5);
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList<BillingBill>({
        makeBill(1, sameTime),
        makeBill(3, sameTime),
        makeBill(4, dayAt(1)),
        makeBill(2, sameTime),
        makeBill(5, dayAt(9)),
    })}));
    detail::resetForTesting();

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    // Newest day first: bill 5 of 9 March, then the three of 5 March by falling number, then bill
    // 4 of 1 March. The list was saved in another order, so the stored position plays no part.
    EXPECT_EQ(idsOf(loaded.bills), (std::vector<std::string>{"bill-5", "bill-3", "bill-2", "bill-1", "bill-4"}));
}

TEST_F(BillingStoreServiceTest, UnreadablePayloadInAStoreWithRecordsRefusesTheLoad)
{
    BillingStoreService::save(fullSnapshot());
    // The other bill stays readable. One broken payload is enough to refuse the whole load, rather
    // than open the store with a bill short.
    db().execute("UPDATE billing_bills SET payload = ? WHERE id = ?", {std::string("{not json"), std::string("b1")});
    detail::resetForTesting();

    try {
        BillingStoreService::load();
        FAIL() << "the store was loaded";
    } catch (const BillingStoreLoadException& error) {
        EXPECT_EQ(error.databasePath(), databaseFile().string());
        EXPECT_EQ(error.message(),
                  "Billing database could not be read safely. Restore from the latest backup before continuing.");
        EXPECT_EQ(std::string(error.what()), "BillingStoreLoadException: " + error.message());
    }
    // The rows are still there for a restore or a fix.
    EXPECT_EQ(rowCount("billing_bills"), 2);
}

TEST_F(BillingStoreServiceTest, PayloadsThatAreNotObjectsAreSkipped)
{
    BillingStoreService::load();
    // These payloads are valid JSON but, apart from "d", not objects, and such rows are passed
    // over. Text that cannot be parsed is treated differently: it refuses the load, as the test
    // before shows.
    for (const auto& [id, payload] : std::vector<std::pair<std::string, std::string>>{
             {"a", "42"}, {"b", "[1, 2]"}, {"d", R"({"id": "d", "name": "Kept"})"}, {"e", "null"}})
        db().insert("billing_products",
                    {{"id", id}, {"sort_order", std::int64_t(0)}, {"name", id}, {"category", "x"}, {"payload", payload}});

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    EXPECT_EQ(idsOf(loaded.products), (std::vector<std::string>{"d"}));
    EXPECT_EQ(loaded.products->front()->name, "Kept");
}

TEST_F(BillingStoreServiceTest, UnreadableNextBillNumberFollowsTheHighestBill)
{
    // fullSnapshot holds bills 1 and 2; without bills numbering starts at 1.
    for (const bool withBills : {true, false}) {
        // Two kinds of damage: a value that is not a number and a row that is gone.
        for (const std::optional<std::string>& stored :
             {std::optional<std::string>("abc"), std::optional<std::string>()}) {
            BillingStoreSnapshot snapshot = fullSnapshot();
            if (!withBills)
                snapshot = snapshot.copyWith({.bills = makeRecordList<BillingBill>()});
            BillingStoreService::save(snapshot);
            if (stored)
                db().execute("UPDATE billing_meta SET value = ? WHERE key = 'nextBillNumber'", {*stored});
            else
                db().execute("DELETE FROM billing_meta WHERE key = 'nextBillNumber'");
            // The highest stored bill is 2, so the next is 3; with no bills the numbering starts
            // at 1.
            EXPECT_EQ(BillingStoreService::load().nextBillNumber, withBills ? 3 : 1) << stored.value_or("missing");
        }
    }
}

// What the legacy preference document holds decides whether an unreadable database file is an
// error.
struct FallbackCase
{
    const char* name;
    bool legacyBills;
    bool expectLegacy;
};

class BillingStoreFallbackTest : public BillingStoreServiceTest, public ::testing::WithParamInterface<FallbackCase>
{
};

TEST_P(BillingStoreFallbackTest, AFileThatIsNotADatabase)
{
    // A block of plain letters lacks the header SQLite looks for, so the file cannot be opened as
    // a database.
    writeFile(databaseFile(), std::string(4096, 'x'));
    if (GetParam().legacyBills) {
        ASSERT_TRUE(preferences()->setString("billingStoreV1", R"({"bills": [{"id": "legacy", "billNumber": 4}]})"));
    }

    if (GetParam().expectLegacy) {
        EXPECT_EQ(idsOf(BillingStoreService::load().bills), (std::vector<std::string>{"legacy"}));
    } else {
        EXPECT_THROW(BillingStoreService::load(), BillingStoreLoadException);
    }
    // In both cases the file stays as it was, byte for byte, for a later rescue; and no handle is
    // kept on it, so db() would throw here.
    EXPECT_EQ(readFile(databaseFile()), std::string(4096, 'x'));
    EXPECT_EQ(detail::openDatabaseHandle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, BillingStoreFallbackTest,
                         ::testing::Values(FallbackCase{"withoutLegacyDataRefuses", false, false},
                                           FallbackCase{"withLegacyBillsGivesThem", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Drafts and KOT logs

TEST_P(BillingStoreSaveTest, DraftsSaveKeepsExactlyTheGivenSlots)
{
    BillingStoreService::save(fullSnapshot());
    BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>({makeDraft(1), makeDraft(2), makeDraft(3)}),
                                              makeRecordList<BillingKotCancelLog>());
    // Taken after the setup and without the drafts table, so the comparison below proves that the
    // call touched nothing else.
    const std::string otherTables = dump("billing_drafts");
    db().resetStatementCounts();

    BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>({makeDraft(1, 2), makeDraft(3, 3)}),
                                              makeRecordList<BillingKotCancelLog>());

    const SqlStatementCounts counts = db().statementCounts();
    // Slots 1 and 3 are new objects and are rewritten, and slot 2 is no longer given and is
    // deleted.
    EXPECT_EQ(counts.updates, 2);
    EXPECT_EQ(counts.deletes, 1);
    // No meta write is subtracted here, unlike in the full saves: this call leaves the next bill
    // number alone.
    EXPECT_EQ(counts.inserts, 0);
    const auto draftSlots = db().rawQuery("SELECT slot_number FROM billing_drafts ORDER BY sort_order");
    ASSERT_EQ(draftSlots.size(), 2u);
    EXPECT_EQ(sqlInt(draftSlots[0]["slot_number"]), 1);
    EXPECT_EQ(sqlInt(draftSlots[1]["slot_number"]), 3);
    // The log k1 from fullSnapshot stays although the list given was empty: logs are added by this
    // call, while drafts are replaced.
    EXPECT_EQ(rowCount("billing_kot_cancel_logs"), 1);
    EXPECT_EQ(dump("billing_drafts"), otherTables);
    // Index 1 is slot 3, whose new version has three lines.
    EXPECT_EQ(BillingStoreService::load().drafts->at(1)->items.size(), 3u);
}

TEST_P(BillingStoreSaveTest, KotLogsAreAddedAndAnExistingIdFailsTheWholeCall)
{
    BillingStoreService::load();
    BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>({makeDraft(1)}),
                                              makeRecordList<BillingKotCancelLog>({makeKotLog("k1"), makeKotLog(" ")}));
    // The log with a blank id stands at index 1 and is stored as kot_log_1.
    EXPECT_EQ(sortOrders("billing_kot_cancel_logs"), (std::map<std::string, std::int64_t>{{"k1", 0}, {"kot_log_1", 1}}));
    const std::string before = dump();

    // The draft for slot 2 is fine by itself. It must still not appear, nor slot 1 disappear,
    // because drafts and logs are written together or not at all.
    EXPECT_THROW(BillingStoreService::saveDraftsAndKotLogs(makeRecordList<BillingDraft>({makeDraft(2)}),
                                                           makeRecordList<BillingKotCancelLog>({makeKotLog("k1")})),
                 SqlException);

    EXPECT_EQ(dump(), before);
}

// ---------------------------------------------------------------------------
// Legacy preference store

std::string legacyDocument()
{
    // Three products and ten bills dated 1 to 10 March, newest first, with the next number one
    // past the highest bill. It leaves out the other lists, so the migration has to cope without
    // them.
    BillingJson json = BillingJson::object();
    json["products"] = BillingJson::array();
    for (int i = 0; i < 3; ++i)
        json["products"].push_back({{"id", "lp" + std::to_string(i)}, {"name", "Legacy " + std::to_string(i)}});
    json["bills"] = BillingJson::array();
    for (int i = 10; i >= 1; --i)
        json["bills"].push_back({{"id", "lb" + std::to_string(i)},
                                 {"billNumber", i},
                                 {"createdAt", dayAt(i).toIsoString()}});
    json["nextBillNumber"] = 11;
    return json.dump();
}

TEST_F(BillingStoreServiceTest, LegacyStoreMovesIntoTheTablesOnce)
{
    const std::string legacy = legacyDocument();
    EXPECT_TRUE(preferences()->setString("billingStoreV1", legacy));

    const BillingStoreSnapshot first = BillingStoreService::load();

    EXPECT_EQ(first.products->size(), 3u);
    EXPECT_EQ(first.bills->size(), 10u);
    EXPECT_EQ(first.bills->front()->id, "lb10");
    EXPECT_EQ(first.nextBillNumber, 11);
    EXPECT_EQ(rowCount("billing_bills"), 10);
    // The legacy text is gone from its old key but kept unchanged under another one, so the move
    // can be traced back.
    EXPECT_FALSE(preferences()->containsKey("billingStoreV1"));
    EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), legacy);
    EXPECT_EQ(meta("legacyMigrationDone"), "true");

    // Once migrated, the database only reads its flag.
    EXPECT_TRUE(preferences()->setString("billingStoreV1", R"({"bills": [{"id": "late"}]})"));
    db().resetStatementCounts();
    const BillingStoreSnapshot second = BillingStoreService::load();
    EXPECT_EQ(idsOf(second.bills), idsOf(first.bills));
    EXPECT_TRUE(preferences()->containsKey("billingStoreV1"));
    EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), legacy);
    // The second load writes nothing, so loading a migrated store has no side effect on the file.
    EXPECT_EQ(db().statementCounts().writes(), 0);
}

TEST_F(BillingStoreServiceTest, LegacyStoreIsNotWrittenOverADatabaseWithRecords)
{
    BillingStoreService::save(fullSnapshot());
    // Without its flag the database looks as if it had not been migrated, although it holds
    // records.
    db().execute("DELETE FROM billing_meta WHERE key = 'legacyMigrationDone'");
    const std::string tablesBefore = dump();
    const std::string legacy = legacyDocument();
    EXPECT_TRUE(preferences()->setString("billingStoreV1", legacy));

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    EXPECT_EQ(idsOf(loaded.bills), (std::vector<std::string>{"b2", "b1"}));
    // The document is put away like a migrated one even though its records were not taken, so it
    // does not come up again at the next start.
    EXPECT_FALSE(preferences()->containsKey("billingStoreV1"));
    EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), legacy);
    EXPECT_EQ(meta("legacyMigrationDone"), "true");
    // The load has set the flag again. Taking it out once more makes the dump comparable with the
    // one made without it.
    db().execute("DELETE FROM billing_meta WHERE key = 'legacyMigrationDone'");
    EXPECT_EQ(dump(), tablesBefore);
}

// Saves read the migration flag only until they have seen it, yet a flag
// taken away behind the store's back is still noticed by the next save.
TEST_F(BillingStoreServiceTest, AMigrationFlagRemovedBehindTheStoresBackIsNoticedByTheNextSave)
{
    struct Case
    {
        const char* name;
        // The store has to notice both a commit by another connection and a statement run on its
        // own connection.
        bool byAnotherConnection;
        bool draftsAndLogsOnly;
    };
    for (const Case& c : {Case{"another connection, save", true, false},
                          Case{"the store's connection, save", false, false},
                          Case{"another connection, drafts and logs", true, true}}) {
        SCOPED_TRACE(c.name);
        // A copy from the round before would not be overwritten, so it is removed to let this
        // round's copy be checked.
        EXPECT_TRUE(preferences()->remove("billingStoreV1BeforeSqliteMigration"));
        BillingStoreService::save(fullSnapshot());
        const BillingStoreSnapshot loaded = BillingStoreService::load();
        // By now the store has seen the flag and would not read it again, which is the state this
        // test needs.
        BillingStoreService::save(loaded.copyWith({.nextBillNumber = 8}));
        const std::string removeFlag = "DELETE FROM billing_meta WHERE key = 'legacyMigrationDone'";
        if (c.byAnotherConnection)
            rawConnection()->execute(removeFlag);
        else
            db().execute(removeFlag);
        const std::string legacy = legacyDocument();
        EXPECT_TRUE(preferences()->setString("billingStoreV1", legacy));

        if (c.draftsAndLogsOnly)
            BillingStoreService::saveDraftsAndKotLogs(loaded.drafts, makeRecordList<BillingKotCancelLog>());
        else
            BillingStoreService::save(loaded.copyWith({.nextBillNumber = 9}));

        EXPECT_EQ(meta("legacyMigrationDone"), "true");
        EXPECT_FALSE(preferences()->containsKey("billingStoreV1"));
        EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), legacy);
        // Saving drafts and logs leaves the number of the save before, 8, while the full save
        // writes 9.
        EXPECT_EQ(meta("nextBillNumber"), c.draftsAndLogsOnly ? "8" : "9");
        // The tables held records, so the legacy document went into none.
        EXPECT_EQ(idsOf(BillingStoreService::load().bills), idsOf(loaded.bills));
    }
}

TEST_F(BillingStoreServiceTest, LegacyTextThatIsNotAnObjectMigratesAsEmpty)
{
    // The first is valid JSON of the wrong kind and the second does not parse. Neither may block
    // the start, and both end as an empty store.
    for (const std::string legacy : {"[]", "{broken"}) {
        // Closing the store comes before removing its file, since an open file cannot be removed
        // on every platform. The other lines take away what the round before left in the
        // preferences.
        detail::resetForTesting();
        fs::remove(databaseFile());
        forgetStoreMadeHere();
        EXPECT_TRUE(preferences()->remove("billingStoreV1BeforeSqliteMigration"));
        EXPECT_TRUE(preferences()->setString("billingStoreV1", legacy));

        const BillingStoreSnapshot loaded = BillingStoreService::load();

        EXPECT_FALSE(loaded.hasBusinessData()) << legacy;
        EXPECT_EQ(meta("nextBillNumber"), "1");
        // The text is kept as it was, readable or not, so nothing is lost by starting empty.
        EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), legacy);
        EXPECT_FALSE(preferences()->containsKey("billingStoreV1"));
    }
}

struct LargeLegacyCase
{
    const char* name;
    // Filler appended to a valid document, in UTF-8.
    std::string filler;
    // Whether the text is made one unit longer than the limit, and so whether the copy has to land
    // in a file.
    bool inFile;
};

class BillingStoreLargeLegacyTest : public BillingStoreServiceTest,
                                    public ::testing::WithParamInterface<LargeLegacyCase>
{
};

// Makes a valid document of exactly this length, counted in UTF-16 units and not in bytes.
// `utf16Units` must be at least the length of the document without filler, or the subtraction near
// the end wraps round, and `filler` must not be empty, or the loop does not end.
std::string legacyTextOfLength(std::size_t utf16Units, const std::string& filler)
{
    // A whole document, padded inside a string value up to the length.
    const std::string tail = "\"}";
    std::string text = R"({"products": [{"id": "lp", "name": "Big"}], "note": ")";
    std::size_t units = detail::utf16Length(text) + detail::utf16Length(tail);
    const std::size_t fillerUnits = detail::utf16Length(filler);
    while (units + fillerUnits <= utf16Units) {
        text += filler;
        units += fillerUnits;
    }
    // Fills what the filler could not: with a filler of two units one unit may be left over, and
    // "a" counts as one.
    text.append(utf16Units - units, 'a');
    return text + tail;
}

TEST_P(BillingStoreLargeLegacyTest, CopyGoesToAFileOnlyPastTheLimit)
{
    const std::size_t limit = 1'048'576;
    const std::string legacy =
        legacyTextOfLength(GetParam().inFile ? limit + 1 : limit, GetParam().filler);
    // Checks the text itself first, so that a miscounted input is not mistaken for a wrong limit
    // in the store.
    ASSERT_EQ(detail::utf16Length(legacy), GetParam().inFile ? limit + 1 : limit);
    EXPECT_TRUE(preferences()->setString("billingStoreV1", legacy));

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    EXPECT_EQ(idsOf(loaded.products), (std::vector<std::string>{"lp"}));
    const fs::path file = dir_.file("billingStoreV1BeforeSqliteMigration.json");
    const auto copy = preferences()->getString("billingStoreV1BeforeSqliteMigration");
    if (GetParam().inFile) {
        // The preference then holds "file:" and the path instead of the text, and the file holds
        // the text unchanged.
        EXPECT_EQ(copy, "file:" + file.string());
        EXPECT_EQ(readFile(file), legacy);
    } else {
        EXPECT_EQ(copy, legacy);
        EXPECT_FALSE(fs::exists(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, BillingStoreLargeLegacyTest,
    ::testing::Values(LargeLegacyCase{"exactlyTheLimitStays", "a", false},
                      LargeLegacyCase{"oneMoreGoesToFile", "a", true},
                      // Three UTF-8 bytes, one UTF-16 unit: counted by units.
                      LargeLegacyCase{"devanagariAtTheLimitStays", "\xE0\xA4\x95", false},
                      // Four UTF-8 bytes, two UTF-16 units.
                      LargeLegacyCase{"emojiPastTheLimitGoesToFile", "\xF0\x9F\x8D\xB5", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BillingStoreServiceTest, ALargeCopyLeftByAnEarlierRunMovesIntoTheFile)
{
    // Well past the limit of 1,048,576 units, and stored straight in the preferences, as a run
    // that did not use a file would leave it.
    const std::string earlier(2'000'000, 'x');
    EXPECT_TRUE(preferences()->setString("billingStoreV1BeforeSqliteMigration", earlier));
    EXPECT_TRUE(preferences()->setString("billingStoreV1", legacyDocument()));

    BillingStoreService::load();

    const fs::path file = dir_.file("billingStoreV1BeforeSqliteMigration.json");
    EXPECT_EQ(preferences()->getString("billingStoreV1BeforeSqliteMigration"), "file:" + file.string());
    // The file gets the earlier copy and not the new legacy document, whose key is nevertheless
    // cleared.
    EXPECT_EQ(readFile(file), earlier);
    // The copy is never overwritten by a later legacy text.
    EXPECT_FALSE(preferences()->containsKey("billingStoreV1"));
}

// ---------------------------------------------------------------------------
// Store lock

TEST(BillingStoreLockTest, WaitersAreServedInTheOrderTheyAsked)
{
    detail::StoreLock lock;
    // Held by the main thread while the four others queue up, so that none of them can get through
    // before all have asked.
    lock.lock();
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads wait.
        threads.emplace_back([&, i] {
            lock.lock();
            {
                std::lock_guard guard(orderMutex);
                order.push_back(i);
            }
            lock.unlock();
        });
        // The next thread asks only once this one is queued.
        while (lock.waiting() != std::size_t(i) + 1)
            std::this_thread::yield();
    }
    lock.unlock();
    for (auto& thread : threads)
        thread.join();
    // The threads were queued in the order 0 to 3, so another order here means that a later waiter
    // overtook an earlier one.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(BillingStoreLockTest, TakingItTwiceOnOneThreadIsRefused)
{
    detail::StoreLock lock;
    lock.lock();
    // A second lock() by the holder would wait for itself without end; the exception turns that
    // into an error that can be seen.
    EXPECT_THROW(lock.lock(), std::logic_error);
    lock.unlock();
    // Shows that the refused call left nothing in the queue: after a single unlock the lock can be
    // taken again.
    EXPECT_NO_THROW(lock.lock());
    lock.unlock();
}

TEST(BillingStoreRowIdTest, BlankIdsFallBackToPrefixAndIndex)
{
    // An id with visible characters is trimmed and used, and the index 3 plays no part. In the two
    // cases below nothing is left after trimming, so the key is the prefix, an underscore and the
    // index.
    EXPECT_EQ(detail::rowId(" 17 ", "bill", 3), "17");
    EXPECT_EQ(detail::rowId("", "product", 7), "product_7");
    EXPECT_EQ(detail::rowId(" \t", "kot_log", 0), "kot_log_0");
}

} // namespace

} // namespace billing_store_service_test
