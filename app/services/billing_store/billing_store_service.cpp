#include "services/billing_store/billing_store_service.h"

#include "models/billing_json.h"
#include "services/billing_store/billing_row_decoder.h"
#include "services/billing_store/billing_store_files.h"
#include "services/billing_store/billing_store_restore_swap.h"
#include "models/billing_record_id.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "utils/text_hash.h"
#include "utils/text_utils.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/utf8_path.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <deque>
#include <type_traits>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

using utf8_path::pathFromUtf8;
using utf8_path::utf8FromPath;

namespace fs = std::filesystem;
using namespace billing_store_service;
using namespace billing_store_service::detail;
using billing_store_files::Displacement;
using billing_store_files::withSuffix;
using billing_store_restore_swap::finishInterruptedRestore;
using billing_store_restore_swap::restoreStep;

// ---------------------------------------------------------------------------
// Shared state: the database handle and the payload cache. Both are touched
// only while the store lock is held.

namespace {

constexpr std::string_view kMetaTable = "billing_meta";
constexpr std::string_view kNextBillNumberKey = "nextBillNumber";
constexpr std::string_view kLegacyMigrationDoneKey = "legacyMigrationDone";

// What a row's payload column holds for the record object last written to or
// read from it (kept only for tables that rewrite moved rows; empty
// otherwise), and the row's sort order then. The record is held strongly:
// were it only remembered by address, a freed record's address could come
// back as a different record and be taken for unchanged.
struct CachedRowPayload
{
    std::shared_ptr<const void> record;
    // Only tables that rewrite moved rows keep the row's text; a pointer, as
    // every row of a year of bills has an entry and most hold no text.
    std::unique_ptr<const std::string> payload;
    std::int64_t sortOrder = -1;
};

std::unique_ptr<const std::string> keptPayload(std::string text)
{
    if (text.empty())
        return nullptr;
    return std::make_unique<const std::string>(std::move(text));
}

// A row's key in the payload cache. Keys as long as the store's own ids (a
// bill's id is sixteen digits, one more than a std::string holds in place)
// sit inside the entry, so a year of bills makes no half a million small
// allocations for them; longer keys go on the heap.
class RowKey
{
public:
    RowKey(std::string_view text) : size_(text.size())
    {
        char* to = inline_;
        if (size_ > kInline)
            to = heap_ = new char[size_];
        std::copy(text.begin(), text.end(), to);
    }
    RowKey(const RowKey& other) : RowKey(other.view()) {}
    RowKey& operator=(const RowKey&) = delete;
    ~RowKey()
    {
        if (size_ > kInline)
            delete[] heap_;
    }

    std::string_view view() const { return {size_ > kInline ? heap_ : inline_, size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }

    friend bool operator==(const RowKey& a, const RowKey& b) { return a.view() == b.view(); }
    friend bool operator==(const RowKey& a, std::string_view b) { return a.view() == b; }

private:
    static constexpr std::size_t kInline = 24;
    union {
        char inline_[kInline];
        char* heap_;
    };
    std::size_t size_;
};

using TableCache = std::unordered_map<RowKey, CachedRowPayload, TextHash, std::equal_to<>>;
using CachedRow = TableCache::value_type;

// The records of the list last loaded or saved, each with its row, kept
// last record first: new records join a list at its head, which here is the
// end of the vectors, so that costs no move of the whole list.
class ListedRows
{
public:
    std::size_t size() const { return records_.size(); }
    const void* record(std::size_t index) const { return records_[records_.size() - 1 - index]; }
    CachedRow* row(std::size_t index) const { return rows_[rows_.size() - 1 - index]; }

    void clear()
    {
        records_.clear();
        rows_.clear();
    }

    // The record at `index` is now `record`, kept in `row`.
    void set(std::size_t index, const void* record, CachedRow* row)
    {
        records_[records_.size() - 1 - index] = record;
        rows_[rows_.size() - 1 - index] = row;
    }

    // Takes a whole list in its order.
    void assign(std::vector<const void*> records, std::vector<CachedRow*> rows)
    {
        std::reverse(records.begin(), records.end());
        std::reverse(rows.begin(), rows.end());
        records_ = std::move(records);
        rows_ = std::move(rows);
    }

    // Puts `records` with their `rows` (in list order) in place of the
    // `replaced` entries that follow the first `head` ones.
    void replace(std::size_t head, std::size_t replaced, const std::vector<const void*>& records,
                 const std::vector<CachedRow*>& rows)
    {
        const std::size_t tail = records_.size() - head - replaced;
        replaceReversed(records_, tail, replaced, records);
        replaceReversed(rows_, tail, replaced, rows);
    }

private:
    template <class V>
    static void replaceReversed(std::vector<V>& kept, std::size_t from, std::size_t replaced,
                                const std::vector<V>& values)
    {
        const auto at = kept.erase(kept.begin() + std::ptrdiff_t(from),
                                   kept.begin() + std::ptrdiff_t(from + replaced));
        kept.insert(at, values.rbegin(), values.rend());
    }

    std::vector<const void*> records_;
    std::vector<CachedRow*> rows_;
};

// The payload cache of one table, and what the store knows of its rows.
struct TableState
{
    TableCache cache;
    // True while the cache holds an entry for exactly the rows the table
    // holds, with their sort orders, and the listed records and rows are the
    // list last loaded or saved, each record with its row. A save can then skip reading the
    // table's keys, and the records it shares with that list at its head and
    // its tail cost one pointer comparison each: what keeps a save after one
    // new bill cheap in a store of a hundred thousand bills.
    bool knowsRows = false;
    ListedRows listed;
    // The list object the listed records came from, while there is one: a
    // save of that very list has nothing to write, and a list built from it
    // by `prependRecords` differs from it only at its head. Held strongly, so
    // that its address cannot come back as another list.
    std::shared_ptr<const void> savedList;
    // Some listed row is keyed by its position (a record without an id), so
    // its key changes when it moves.
    bool positionKeys = false;

    void forgetKnownRows()
    {
        knowsRows = false;
        listed.clear();
        savedList.reset();
        positionKeys = false;
    }
};

// The connection's own row changes and the version other connections'
// commits bump. While both are as the store left them, nothing else has
// written the tables.
struct ChangeMark
{
    std::int64_t ownChanges = 0;
    std::int64_t dataVersion = 0;
    bool operator==(const ChangeMark&) const = default;
};

class FileCheck;

// A file up to this size (a couple of thousand bills) is checked before the
// load returns, for some 20 ms at most. A larger one is checked on a worker
// once the load has returned: at a busy year's size the check costs more than
// half as much as the load itself, which the shop would otherwise wait for
// at every start.
constexpr std::uintmax_t kFileCheckInLoadLimit = std::uintmax_t(8) << 20;

struct StoreState
{
    std::unique_ptr<SqlDatabase> database;
    // The payload cache, by table.
    std::unordered_map<std::string, TableState, TextHash, std::equal_to<>> tables;
    std::optional<ChangeMark> mark;
    // The file was seen to hold the legacy migration's done flag, and no one
    // else has written it since: saves need not read the flag again.
    bool legacyMigrationConfirmed = false;
    bool knownRowsEnabled = true;
    std::function<void(std::string_view, std::size_t)> flushObserver;
    // What the store set aside whole since it was last asked.
    std::vector<BillingKeptStoreFile> keptStoreFiles;
    // The copy kept of what the open connection's file held, once that file
    // was found with no name left: one copy per connection, as nothing is
    // written into the file after it.
    std::optional<fs::path> keptOpenFile;
    // SQLite's check of the file's pages, running on a worker or ended (a
    // failed one stays, so that every write is refused); none once passed.
    std::shared_ptr<FileCheck> fileCheck;
    // The file was not checked since this connection opened it: the next
    // write checks it first.
    bool fileCheckDue = false;
    // Files up to this size (with their -wal file) are checked by the load
    // itself; larger ones on a worker once the load has returned.
    std::uintmax_t fileCheckInLoadLimit = kFileCheckInLoadLimit;
    // Run on a check's worker before the check starts (tests hold it there).
    std::function<void()> fileCheckGate;

    // The program's end closes the connection; a file no name reaches any
    // more would take every change told saved with it.
    ~StoreState();
};

StoreState& state()
{
    static StoreState shared;
    return shared;
}

TableState& tableState(std::string_view table)
{
    auto& tables = state().tables;
    if (const auto found = tables.find(table); found != tables.end())
        return found->second;
    return tables[std::string(table)];
}

void forgetAllKnownRows()
{
    for (auto& [name, table] : state().tables)
        table.forgetKnownRows();
    state().mark.reset();
    state().legacyMigrationConfirmed = false;
}

// Read through the connection rather than by statements: a save after one new
// bill is a handful of statements, and two reads before and two after it were
// a good part of its time. Read after a commit, the data version is the one
// that commit left; a commit by someone else right after ours moves it only
// when our next transaction starts, so that save sees it (a statement after
// the commit would have started a read, taken the other's commit in and
// passed it for ours).
ChangeMark readChangeMark(SqlDatabase& db)
{
    return {db.totalChanges(), db.dataVersion()};
}

// At the start of a write transaction: what the store knows of the tables
// holds only if no one else has written them since its last commit or load.
void checkKnownRows(SqlDatabase& transaction)
{
    StoreState& shared = state();
    if (!shared.knownRowsEnabled || !shared.mark || readChangeMark(transaction) != *shared.mark)
        forgetAllKnownRows();
}

// After a commit or a load, which must not fail for this: without a mark
// the next save reads the tables' keys.
void rememberChangeMark(SqlDatabase& db) noexcept
{
    try {
        if (state().knownRowsEnabled)
            state().mark = readChangeMark(db);
    } catch (...) {
        forgetAllKnownRows();
    }
}

// Cache changes made while queuing one transaction, so that a transaction
// that rolls back also takes its cache changes back. Otherwise a record whose
// write was undone would still count as stored, and saving it again would
// skip it and lose the change.
class CacheJournal
{
public:
    CachedRow* set(TableCache& cache, std::string key, CachedRowPayload entry)
    {
        auto found = cache.find(key);
        if (found == cache.end()) {
            changes_.push_back({&cache, key, std::nullopt});
            return &*cache.emplace(std::move(key), std::move(entry)).first;
        }
        changes_.push_back({&cache, key, std::move(found->second)});
        found->second = std::move(entry);
        return &*found;
    }

    void erase(TableCache& cache, const std::string& key)
    {
        auto found = cache.find(key);
        if (found == cache.end())
            return;
        changes_.push_back({&cache, key, std::move(found->second)});
        cache.erase(found);
    }

    // The changes noted so far.
    std::size_t size() const { return changes_.size(); }

    // Also forgets the listed rows, which pointed at entries of the undone
    // state.
    void undo()
    {
        for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
            if (change->previous)
                change->cache->insert_or_assign(RowKey(change->key), std::move(*change->previous));
            else if (const auto found = change->cache->find(change->key); found != change->cache->end())
                change->cache->erase(found);
        }
        changes_.clear();
        forgetAllKnownRows();
    }

private:
    struct Change
    {
        TableCache* cache;
        std::string key;
        std::optional<CachedRowPayload> previous;
    };
    std::vector<Change> changes_;
};

// ---------------------------------------------------------------------------
// Values

std::optional<std::string> valueText(const SqlValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto* number = std::get_if<double>(&value))
        return BillingJson(*number).dump();
    if (const auto* bytes = std::get_if<SqlBlob>(&value))
        return std::string(bytes->begin(), bytes->end());
    return std::nullopt;
}

std::optional<std::int64_t> parseDecimal(std::string_view text)
{
    const std::string trimmed = text_utils::trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

template <class T>
const BillingRecords<T>& recordsOf(const BillingRecordList<T>& list)
{
    static const BillingRecords<T> none;
    return list ? *list : none;
}

SqlValue optionalText(const std::optional<std::string>& text)
{
    if (text)
        return *text;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tables: for each record type its table, row key, copied columns and the
// order the load reads it in.

struct IdKeyedTable
{
    static constexpr std::string_view keyColumn = "id";
    static constexpr bool integerKey = false;
};

template <class T>
struct TableOf;

template <>
struct TableOf<BillingProduct> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_products";
    static constexpr std::string_view prefix = "product";
    static constexpr bool rewriteMovedRows = true;
    static constexpr std::string_view orderBy = "sort_order ASC";
    static void addColumns(SqlColumnValues& values, const BillingProduct& record)
    {
        values.emplace_back("name", record.name);
        values.emplace_back("category", record.category);
    }
};

template <>
struct TableOf<BillingParty> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_parties";
    static constexpr std::string_view prefix = "party";
    static constexpr bool rewriteMovedRows = true;
    static constexpr std::string_view orderBy = "sort_order ASC";
    static void addColumns(SqlColumnValues& values, const BillingParty& record)
    {
        values.emplace_back("name", record.name);
        values.emplace_back("phone", record.phone);
        values.emplace_back("type", record.type);
    }
};

template <>
struct TableOf<BillingBill> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_bills";
    static constexpr std::string_view prefix = "bill";
    static constexpr bool rewriteMovedRows = false;
    // Bills are read by creation time because sort_order is not rewritten
    // when a bill only moves in the list.
    static constexpr std::string_view orderBy = "created_at DESC, bill_number DESC";
    // A year of bills is read in runs split by creation time, each on a
    // connection of its own: the order's first column, and it has an index.
    static constexpr std::string_view runColumn = "created_at";
    static void addColumns(SqlColumnValues& values, const BillingBill& record)
    {
        values.emplace_back("bill_number", record.billNumber);
        values.emplace_back("created_at", record.createdAt.toIsoString());
        values.emplace_back("status", record.status);
        values.emplace_back("party_id", optionalText(record.partyId));
    }
};

template <>
struct TableOf<BillingSalesReturn> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_sales_returns";
    static constexpr std::string_view prefix = "sales_return";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingSalesReturn& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("original_bill_id", record.originalBillId);
    }
};

template <>
struct TableOf<BillingDraft>
{
    static constexpr std::string_view name = "billing_drafts";
    static constexpr std::string_view keyColumn = "slot_number";
    static constexpr bool integerKey = true;
    static constexpr bool rewriteMovedRows = true;
    static constexpr std::string_view orderBy = "sort_order ASC";
    static void addColumns(SqlColumnValues& values, const BillingDraft& record)
    {
        values.emplace_back("updated_at", record.updatedAt.toIsoString());
    }
};

template <>
struct TableOf<BillingPurchase> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_purchases";
    static constexpr std::string_view prefix = "purchase";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingPurchase& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("supplier_id", record.supplierId);
        values.emplace_back("stock_location", record.stockLocation);
    }
};

template <>
struct TableOf<BillingPurchaseReturn> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_purchase_returns";
    static constexpr std::string_view prefix = "purchase_return";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingPurchaseReturn& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("original_purchase_id", record.originalPurchaseId);
        values.emplace_back("supplier_id", record.supplierId);
    }
};

template <>
struct TableOf<BillingCollection> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_collections";
    static constexpr std::string_view prefix = "collection";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingCollection& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("borrower_id", record.borrowerId);
    }
};

template <>
struct TableOf<BillingExpense> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_expenses";
    static constexpr std::string_view prefix = "expense";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingExpense& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("category", record.category);
    }
};

template <>
struct TableOf<BillingSupplierPayment> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_supplier_payments";
    static constexpr std::string_view prefix = "supplier_payment";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingSupplierPayment& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("supplier_id", record.supplierId);
    }
};

template <>
struct TableOf<BillingDayClose> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_day_closes";
    static constexpr std::string_view prefix = "day_close";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "business_date DESC";
    static void addColumns(SqlColumnValues& values, const BillingDayClose& record)
    {
        values.emplace_back("business_date", record.businessDate.toIsoString());
        values.emplace_back("closed_at", record.closedAt.toIsoString());
    }
};

template <>
struct TableOf<BillingStaffShift> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_staff_shifts";
    static constexpr std::string_view prefix = "staff_shift";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "opened_at DESC";
    static void addColumns(SqlColumnValues& values, const BillingStaffShift& record)
    {
        values.emplace_back("opened_at", record.openedAt.toIsoString());
        values.emplace_back("staff_name", record.staffName);
    }
};

template <>
struct TableOf<BillingGtcTransfer> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_gtc_transfers";
    static constexpr std::string_view prefix = "gtc";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingGtcTransfer& record)
    {
        values.emplace_back("date", record.date.toIsoString());
    }
};

template <>
struct TableOf<BillingStockMovement> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_stock_movements";
    static constexpr std::string_view prefix = "movement";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "date DESC";
    static void addColumns(SqlColumnValues& values, const BillingStockMovement& record)
    {
        values.emplace_back("date", record.date.toIsoString());
        values.emplace_back("product_id", record.productId);
    }
};

template <>
struct TableOf<BillingKotCancelLog> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_kot_cancel_logs";
    static constexpr std::string_view prefix = "kot_log";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "time DESC";
    static void addColumns(SqlColumnValues& values, const BillingKotCancelLog& record)
    {
        values.emplace_back("time", record.time.toIsoString());
    }
};

template <>
struct TableOf<BillingProductLog> : IdKeyedTable
{
    static constexpr std::string_view name = "billing_product_logs";
    static constexpr std::string_view prefix = "product_log";
    static constexpr bool rewriteMovedRows = false;
    static constexpr std::string_view orderBy = "time DESC";
    static void addColumns(SqlColumnValues& values, const BillingProductLog& record)
    {
        values.emplace_back("time", record.time.toIsoString());
        values.emplace_back("product_id", record.productId);
        values.emplace_back("action", record.action);
    }
};

// The row key of a record at a position; `byPosition` tells whether the key
// is the position's (a record without an id).
template <class T>
std::string rowKeyOf(const T& record, std::size_t index, bool* byPosition = nullptr)
{
    if constexpr (TableOf<T>::integerKey) {
        if (byPosition)
            *byPosition = false;
        return std::to_string(record.slotNumber);
    } else {
        std::string key = text_utils::trim(record.id);
        if (byPosition)
            *byPosition = key.empty();
        if (key.empty())
            key = rowId(key, TableOf<T>::prefix, index);
        return key;
    }
}

template <class T>
SqlValue boundKey(const std::string& key)
{
    if constexpr (TableOf<T>::integerKey)
        return parseDecimal(key).value_or(0);
    else
        return key;
}

template <class T>
SqlColumnValues rowValues(const T& record, const std::string& key, std::size_t index, std::string payload)
{
    SqlColumnValues values;
    values.reserve(7);
    values.emplace_back(std::string(TableOf<T>::keyColumn), boundKey<T>(key));
    values.emplace_back("sort_order", std::int64_t(index));
    TableOf<T>::addColumns(values, record);
    values.emplace_back("payload", std::move(payload));
    return values;
}

// The values of the pairs, in order, followed by `whereArg` when given.
std::vector<SqlValue> movedValues(SqlColumnValues&& values, const SqlValue* whereArg = nullptr)
{
    std::vector<SqlValue> bound;
    bound.reserve(values.size() + 1);
    for (auto& [column, value] : values)
        bound.push_back(std::move(value));
    if (whereArg)
        bound.push_back(*whereArg);
    return bound;
}

template <class T>
const std::string& whereKeyOf()
{
    static const std::string where = sql_detail::quotedIdentifier(TableOf<T>::keyColumn) + " = ?";
    return where;
}

// ---------------------------------------------------------------------------
// Schema

void createSalesReturnsTable(SqlDatabase& db)
{
    db.execute("CREATE TABLE IF NOT EXISTS billing_sales_returns (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, original_bill_id TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_billing_sales_returns_date ON billing_sales_returns (date)");
}

void createPurchaseReturnsTable(SqlDatabase& db)
{
    db.execute("CREATE TABLE IF NOT EXISTS billing_purchase_returns (id TEXT PRIMARY KEY, "
               "sort_order INTEGER NOT NULL, date TEXT NOT NULL, original_purchase_id TEXT NOT NULL, "
               "supplier_id TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_billing_purchase_returns_date ON billing_purchase_returns (date)");
}

void createExpensesTable(SqlDatabase& db)
{
    db.execute("CREATE TABLE IF NOT EXISTS billing_expenses (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, category TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_billing_expenses_date ON billing_expenses (date)");
}

void createDayClosesTable(SqlDatabase& db)
{
    db.execute("CREATE TABLE IF NOT EXISTS billing_day_closes (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "business_date TEXT NOT NULL, closed_at TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_billing_day_closes_business_date ON billing_day_closes "
               "(business_date)");
}

void createStaffShiftsTable(SqlDatabase& db)
{
    db.execute("CREATE TABLE IF NOT EXISTS billing_staff_shifts (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "opened_at TEXT NOT NULL, staff_name TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_billing_staff_shifts_opened_at ON billing_staff_shifts (opened_at)");
}

void createSchema(SqlDatabase& db)
{
    db.execute("CREATE TABLE billing_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_products (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "name TEXT NOT NULL, category TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_parties (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "name TEXT NOT NULL, phone TEXT NOT NULL, type TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_bills (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "bill_number INTEGER NOT NULL, created_at TEXT NOT NULL, status TEXT NOT NULL, party_id TEXT, "
               "payload TEXT NOT NULL)");
    createSalesReturnsTable(db);
    db.execute("CREATE TABLE billing_drafts (slot_number INTEGER PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "updated_at TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_purchases (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, supplier_id TEXT NOT NULL, stock_location TEXT NOT NULL, "
               "payload TEXT NOT NULL)");
    createPurchaseReturnsTable(db);
    db.execute("CREATE TABLE billing_collections (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, borrower_id TEXT NOT NULL, payload TEXT NOT NULL)");
    createExpensesTable(db);
    db.execute("CREATE TABLE billing_supplier_payments (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, supplier_id TEXT NOT NULL, payload TEXT NOT NULL)");
    createDayClosesTable(db);
    createStaffShiftsTable(db);
    db.execute("CREATE TABLE billing_gtc_transfers (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_stock_movements (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "date TEXT NOT NULL, product_id TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_kot_cancel_logs (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "time TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE TABLE billing_product_logs (id TEXT PRIMARY KEY, sort_order INTEGER NOT NULL, "
               "time TEXT NOT NULL, product_id TEXT NOT NULL, action TEXT NOT NULL, payload TEXT NOT NULL)");
    db.execute("CREATE INDEX idx_billing_bills_created_at ON billing_bills (created_at)");
    db.execute("CREATE INDEX idx_billing_purchases_date ON billing_purchases (date)");
    db.execute("CREATE INDEX idx_billing_collections_date ON billing_collections (date)");
    db.execute("CREATE INDEX idx_billing_gtc_date ON billing_gtc_transfers (date)");
    db.execute("CREATE INDEX idx_billing_stock_movements_date ON billing_stock_movements (date)");
    db.execute("CREATE INDEX idx_billing_product_logs_time ON billing_product_logs (time)");
}

// Adds what later versions brought; never alters an existing table.
void upgradeSchema(SqlDatabase& db, int oldVersion)
{
    if (oldVersion < 2)
        createDayClosesTable(db);
    if (oldVersion < 3)
        createSalesReturnsTable(db);
    if (oldVersion < 4)
        createExpensesTable(db);
    if (oldVersion < 5)
        createStaffShiftsTable(db);
    if (oldVersion < 6)
        createPurchaseReturnsTable(db);
}

void stopFileCheck();
void waitForFileCheckToEnd();
std::optional<std::string> fileDamage(SqlDatabase& db);

// Writes what the connection's -wal file holds into the database file,
// through the files it has open wherever their names are now. Every change
// told saved is then in the database file itself: in a moved file that is
// whole at its new name, and in a file at its name that no longer needs the
// moved journal. False when it could not be done whole.
bool foldJournalIntoFile(SqlDatabase& db)
{
    // The check's reading connection would hold the newer changes back.
    waitForFileCheckToEnd();
    const bool folded = db.checkpointJournal();
    if (!folded)
        std::clog << "Billing store: the journal of " << db.path() << " could not be written into it whole\n";
    return folded;
}

// Copies what a connection's file held aside once that file has no name
// left, before anything closes it (closing folds the journal into a file no
// one opens again); once per connection. None when the file has a name.
std::optional<fs::path> keepOpenFileWithoutName(SqlDatabase& db)
{
    StoreState& shared = state();
    if (shared.keptOpenFile)
        return shared.keptOpenFile;
    if (!billing_store_files::hasNoNameLeft(db))
        return std::nullopt;
    try {
        // The check's reading connection is of the same file, and gone with it.
        waitForFileCheckToEnd();
        shared.keptOpenFile = billing_store_files::keepOpenFileAside(db, BillingDateTime::now());
    } catch (const std::exception& error) {
        std::clog << "Billing store: " << db.path() << " lost its name while open and could not be copied aside: "
                  << error.what() << "\n";
        return std::nullopt;
    }
    shared.keptStoreFiles.push_back({.kind = BillingKeptStoreFile::Kind::OpenFileWithoutName,
                                     .foundUnder = utf8FromPath(pathFromUtf8(db.path()).filename()),
                                     .keptAt = utf8FromPath(*shared.keptOpenFile),
                                     .bills = std::nullopt});
    return shared.keptOpenFile;
}

// Closes the store's connection and forgets what it knew of the tables, so
// that the next entry opens the file afresh. With leaveJournal the file and
// its -wal file stay byte for byte as they are; otherwise a file or journal
// that has left its name gets what the journal holds first
// (SqlDatabase::close), and a file with no name left is copied aside before.
void closeDatabase(bool leaveJournal)
{
    StoreState& shared = state();
    stopFileCheck();
    if (shared.database) {
        if (leaveJournal) {
            shared.database->closeLeavingJournal();
        } else {
            if (shared.database->isOpen())
                keepOpenFileWithoutName(*shared.database);
            shared.database->close();
        }
        shared.database.reset();
    }
    shared.keptOpenFile.reset();
    shared.tables.clear();
    forgetAllKnownRows();
}

StoreState::~StoreState()
{
    try {
        if (database && database->isOpen() && !keptOpenFile && billing_store_files::hasNoNameLeft(*database))
            (void)billing_store_files::keepOpenFileAside(*database, BillingDateTime::now());
    } catch (...) {
        // Nothing is left to tell it to; the log went with the failure.
    }
}

bool databaseIsOpen()
{
    return state().database && state().database->isOpen();
}

// ---------------------------------------------------------------------------
// Opening

// Opens a store file at `path` (created with the whole schema when new).
std::unique_ptr<SqlDatabase> openStoreFile(std::string_view path)
{
    SqlOpenOptions options;
    options.version = BillingStoreService::kSchemaVersion;
    options.onConfigure = [](SqlDatabase& db) {
        // Another process reading or backing up the file holds its lock for
        // a moment; waiting for it beats failing the save with SQLITE_BUSY.
        db.execute("PRAGMA busy_timeout = 5000;");
        db.execute("PRAGMA journal_mode=WAL;");
        db.execute("PRAGMA synchronous=FULL;");
        // Reads come straight from the mapped file rather than through copies
        // of every page: a year of bills loads far faster. SQLite keeps the
        // map within what the platform allows.
        db.rawQuery("PRAGMA mmap_size=2147418112;");
    };
    options.onCreate = [](SqlDatabase& db, int) { createSchema(db); };
    options.onUpgrade = [](SqlDatabase& db, int oldVersion, int) {
        // The upgrade writes into the file: not into one whose pages are
        // damaged.
        if (const std::optional<std::string> damage = fileDamage(db))
            throw BillingStoreLoadException(db.path(), *damage);
        upgradeSchema(db, oldVersion);
    };
    std::unique_ptr<SqlDatabase> database = SqlDatabase::open(path, options);
    // A file from a newer build is used as it is; its stamp is brought back
    // to the version this build writes.
    if (database->openedVersion() > BillingStoreService::kSchemaVersion)
        database->setUserVersion(BillingStoreService::kSchemaVersion);
    return database;
}

BillingStoreSnapshot loadLegacyPreferencesSnapshot();

// Whether an open may make a new store where no database file is.
enum class NewStore
{
    Allowed,
    // Not where the shop's records show that a store was there.
    OnlyWithoutTraces,
};

std::optional<BillingKeptCopy> keptCopyOfMissingStore(const fs::path& database);

// A load that finds no store in its place makes none where the shop's
// records show that one was: an empty store there would show the shop
// nothing and start its bill numbers again. A store still kept in the
// preferences, the older home, moves into the new file: none is missing.
void requireNoStoreWasHere(const fs::path& database)
{
    const std::optional<billing_store_files::StoreTraces> traces = billing_store_files::storeTraces();
    if (!traces || loadLegacyPreferencesSnapshot().hasBusinessData())
        return;
    std::clog << "Billing store: " << utf8FromPath(database)
              << " is not in its place, though the shop's records show a store was there\n";
    throw BillingStoreMissingException(
        utf8FromPath(database),
        traces->latestBackup ? std::optional(utf8FromPath(*traces->latestBackup)) : std::nullopt,
        traces->latestBackupTime, keptCopyOfMissingStore(database));
}

// The store's connection, opened on a file no restore is still working on.
// A journal found not to be the store's own, or without its database file,
// is set aside first; another program holding the store refuses the open
// (BillingStoreHeldException).
SqlDatabase& openSettledDatabase(NewStore newStore = NewStore::Allowed)
{
    StoreState& shared = state();
    if (databaseIsOpen())
        return *shared.database;
    shared.database.reset();
    shared.keptOpenFile.reset();
    // A new connection counts its changes from zero.
    forgetAllKnownRows();
    const fs::path database = pathFromUtf8(databaseFilePath());
    if (const std::optional<billing_store_files::KeptJournalFile> kept =
            billing_store_files::keepForeignJournalAside(database))
        shared.keptStoreFiles.push_back({.kind = BillingKeptStoreFile::Kind::ForeignJournal,
                                         .foundUnder = utf8FromPath(withSuffix(database, "-wal").filename()),
                                         .keptAt = utf8FromPath(kept->keptAt),
                                         .bills = kept->bills});
    billing_store_files::keepLoneJournalsAside(database);
    const bool hadContent = billing_store_files::databaseBytes(database) > 0;
    if (!hadContent && newStore == NewStore::OnlyWithoutTraces)
        requireNoStoreWasHere(database);
    if (!hadContent)
        billing_store_files::requireFolderThere(database);
#ifdef _WIN32
    // A program that holds the file itself (a backup or a sync tool) would
    // have SQLite retry, then open it read-only or fail as if it could not
    // be read: it is told as held before SQLite tries.
    billing_store_files::requireNotHeld(database);
#endif
    try {
        shared.database = openStoreFile(BillingStoreService::kDatabaseFileName);
    } catch (...) {
        billing_store_files::raiseIfHeld(std::current_exception(), database);
        throw;
    }
    shared.fileCheckDue = hadContent;
    billing_store_files::noteStoreMadeHere(database);
    return *shared.database;
}

// The connection to the same file afresh, once its journal, moved away,
// holds nothing the file lacks: with no -wal file under the store's name,
// SQLite starts a new one there.
void reopenWithNewJournal()
{
    StoreState& shared = state();
    // The same file, checked or being checked as before.
    const bool checkDue = shared.fileCheckDue;
    shared.database->close();
    shared.database.reset();
    openSettledDatabase();
    shared.fileCheckDue = checkDue;
}

// What finding a file of the store's displaced left: whether the journal was
// folded into the file, and where a file with no name left was copied.
struct DisplacedFilesSecured
{
    bool folded = false;
    std::optional<fs::path> kept;
};

// Before the store lets a displaced connection go or refuses a write on it:
// a file no name reaches is copied aside whole (it goes as the connection
// closes), every change told saved goes into the database file
// (foldJournalIntoFile), and a file under the -wal name that is no longer
// the journal of the file under the store's name is noted, so that no open
// plays it into the store.
DisplacedFilesSecured secureDisplacedFiles(SqlDatabase& db, const Displacement& displaced)
{
    DisplacedFilesSecured secured;
    if (displaced.of == Displacement::Of::DatabaseFile)
        secured.kept = keepOpenFileWithoutName(db);
    secured.folded = foldJournalIntoFile(db);
    if (displaced.of == Displacement::Of::DatabaseFile ||
        (displaced.of == Displacement::Of::Journal && !displaced.nameFree)) {
        // The journal still under the -wal name is this connection's own when
        // only the file moved: it belongs to that file wherever it lies now,
        // and is the store's own again should the file come back.
        std::optional<fs::path> owner;
        if (displaced.of == Displacement::Of::DatabaseFile && !db.journalHasMoved())
            if (const std::optional<std::string> now = db.currentFilePath())
                owner = pathFromUtf8(*now);
        try {
            billing_store_files::noteForeignJournal(pathFromUtf8(db.path()), owner);
        } catch (const std::exception& error) {
            std::clog << "Billing store: a journal not the store's own could not be noted: " << error.what() << "\n";
        }
    }
    return secured;
}

// The store's connection for a write. A write into files that have left the
// store's names would be reported saved while nothing is stored: first,
// what they hold is secured (secureDisplacedFiles). A journal that left a
// free name behind then holds nothing more, and the connection goes on with
// a new one under the store's name; anything else fails the write, saying
// where the store, or a copy of it, is now, and keeps failing until the
// files are back.
SqlDatabase& openDatabase()
{
    if (!databaseIsOpen())
        finishInterruptedRestore(pathFromUtf8(databaseFilePath()));
    SqlDatabase& db = openSettledDatabase();
    const std::optional<Displacement> displaced = billing_store_files::displacedStoreFile(db);
    if (!displaced)
        return db;
    const DisplacedFilesSecured secured = secureDisplacedFiles(db, *displaced);
    if (displaced->of == Displacement::Of::Journal && displaced->nameFree && secured.folded) {
        std::clog << "Billing store: " << displaced->name << " left its name; what it held was written into "
                  << db.path() << " and a new journal started\n";
        reopenWithNewJournal();
        return *state().database;
    }
    throw std::runtime_error(billing_store_files::displacedMessage(db, *displaced, secured.folded, secured.kept));
}

// ---------------------------------------------------------------------------
// Meta table

std::optional<std::string> readMeta(SqlDatabase& db, std::string_view key)
{
    SqlSelect select;
    select.columns = {"value"};
    select.where = "key = ?";
    select.whereArgs = {std::string(key)};
    select.limit = 1;
    const SqlRows rows = db.query(kMetaTable, select);
    if (rows.empty())
        return std::nullopt;
    return valueText(rows.front().at(0));
}

void writeMeta(SqlDatabase& executor, std::string_view key, const std::string& value)
{
    static const std::string sql =
        sql_detail::insertSql(kMetaTable, {{"key", nullptr}, {"value", nullptr}}, SqlConflict::Replace);
    executor.execute(sql, {std::string(key), value});
}

bool databaseHasBusinessRows(SqlDatabase& db)
{
    for (const std::string_view table : kRecordTables) {
        const auto count = sqlFirstInt(db.rawQuery("SELECT COUNT(*) AS count FROM " + std::string(table)));
        if (count.value_or(0) > 0)
            return true;
    }
    return false;
}

// None when the stored number is missing, unparsable or cannot be read: an
// unreadable number must not cost the whole store.
std::optional<std::int64_t> safeReadNextBillNumber(SqlDatabase& db)
{
    try {
        if (const auto text = readMeta(db, kNextBillNumberKey))
            return parseDecimal(*text);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Rolls back the transaction a scope opened by hand, if it is still open,
// when the scope ends.
struct RollBackOnExit
{
    SqlDatabase& db;
    ~RollBackOnExit()
    {
        try {
            if (db.inTransaction())
                db.execute("ROLLBACK");
        } catch (const SqlException&) {
        }
    }
};

bool metaTableIsSound(SqlDatabase& db)
{
    const SqlRows findings = db.rawQuery("PRAGMA integrity_check(" + std::string(kMetaTable) + ")");
    return findings.size() == 1 && sqlText(findings.front().at(0)) == "ok";
}

// What `look` gives once the meta writes that the load and the saves make
// are made, in a transaction that is then rolled back: whether those writes
// replace damage or build on it.
template <class Look>
auto afterTrialMetaWrites(SqlDatabase& db, Look&& look)
{
    // Read before the transaction, as the load reads them before it or a
    // save writes: SQLite takes a damaged record read inside the writing
    // transaction as a reason to fail its writes.
    const std::optional<std::int64_t> next = safeReadNextBillNumber(db);
    const bool migrated = readMeta(db, kLegacyMigrationDoneKey) == "true";
    db.execute("BEGIN IMMEDIATE");
    const RollBackOnExit rollBack{db};
    writeMeta(db, kNextBillNumberKey, std::to_string(next.value_or(1)));
    if (!migrated)
        writeMeta(db, kLegacyMigrationDoneKey, "true");
    return look();
}

// The meta table is rewritten by every save, and by the load itself when it
// cannot read the legacy migration's flag. Damage in its pages, which reads
// may pass over, can make those writes fail or leave a file that no longer
// loads. So on a table that is not sound the load first makes the same
// writes in a transaction it rolls back, and refuses the store, with nothing
// written, when they fail or leave the table unsound. A value that merely
// cannot be read is no such damage: the writes replace it.
void requireWritableMetaTable(SqlDatabase& db)
{
    if (metaTableIsSound(db))
        return;
    if (!afterTrialMetaWrites(db, [&db] { return metaTableIsSound(db); }))
        throw std::runtime_error("The billing database's meta table is damaged");
}

// ---------------------------------------------------------------------------
// The file's check

// What SQLite's own check of every page of the file reports, none when it
// reports nothing. Damage that reads pass over (a page's cell count, the
// order of a table's keys) is found only so; a save would build on it and
// lose rows for good.
std::optional<std::string> quickCheckFinding(SqlDatabase& db)
{
    try {
        const SqlRows findings = db.rawQuery("PRAGMA quick_check(5)");
        if (findings.size() == 1 && sqlText(findings.front().at(0)) == "ok")
            return std::nullopt;
        // One line for the log: a finding may hold line breaks of its own.
        std::string text;
        for (const SqlRow& row : findings) {
            if (!text.empty())
                text += "; ";
            text += sqlText(row.at(0)).value_or(std::string());
        }
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text.empty() ? std::string("the check gave no answer") : text;
    } catch (const SqlException& error) {
        // A check that was stopped found nothing, and nothing after it may
        // run: the one waiting for it to end holds the store.
        if (error.primaryCode() == SQLITE_INTERRUPT)
            throw;
        return std::string(error.what());
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// What is wrong with the file, none when nothing is. Damage in the meta table
// that the next save's own writes replace is none (requireWritableMetaTable
// lets such a file load): the file is checked again with those writes made,
// in a transaction that is rolled back.
std::optional<std::string> fileDamage(SqlDatabase& db)
{
    std::optional<std::string> finding = quickCheckFinding(db);
    if (!finding)
        return std::nullopt;
    try {
        if (metaTableIsSound(db))
            return finding;
        return afterTrialMetaWrites(db, [&db] { return quickCheckFinding(db); });
    } catch (const std::exception&) {
        return finding;
    }
}

// A connection of the check's own on the store's file, which it never
// creates. It reads the mapped file, as the store's own connection does.
std::unique_ptr<SqlDatabase> openCheckConnection(const std::string& path)
{
    SqlOpenOptions options;
    options.createIfMissing = false;
    options.onConfigure = [](SqlDatabase& db) {
        db.execute("PRAGMA busy_timeout = 5000;");
        db.rawQuery("PRAGMA mmap_size=2147418112;");
    };
    return SqlDatabase::open(path, options);
}

// The check of a file too large to check while the shop waits for its
// open, on a connection and a thread of its own. Its outcome ends when the
// file passed (or the check was stopped, when it counts for nothing) and
// raises BillingStoreLoadException when the check found damage.
class FileCheck
{
public:
    FileCheck(std::string path, std::function<void()> gate)
        : path_(std::move(path)), gate_(std::move(gate)), outcome_(promise_.get_future().share())
    {
        thread_ = std::thread([this] { run(); });
    }
    ~FileCheck()
    {
        stop();
        thread_.join();
    }
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    // Ends a check still running: the file is to be checked afresh, or goes.
    void stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        if (running_)
            running_->interrupt();
    }

    const std::shared_future<void>& outcome() const { return outcome_; }

private:
    void run()
    {
        std::optional<std::string> damage;
        try {
            if (gate_)
                gate_();
            const std::unique_ptr<SqlDatabase> db = openCheckConnection(path_);
            const RunningOn running(*this, *db);
            if (running.started())
                damage = fileDamage(*db);
        } catch (const std::exception& error) {
            damage = error.what();
        }
        const std::lock_guard lock(mutex_);
        // A stopped check ends in SQLite's interrupt, or in whatever else it
        // ran into meanwhile: it counts for nothing.
        if (damage && !stopped_) {
            std::clog << "Billing store: the check of " << path_ << " found damage: " << *damage << "\n";
            promise_.set_exception(std::make_exception_ptr(BillingStoreLoadException(path_, *damage)));
        } else {
            promise_.set_value();
        }
    }

    // Lets stop() reach the check's connection from the check's start until
    // it ends, however it ends: never once the connection has gone.
    class RunningOn
    {
    public:
        RunningOn(FileCheck& check, SqlDatabase& db) : check_(check)
        {
            const std::lock_guard lock(check_.mutex_);
            if (!check_.stopped_)
                check_.running_ = &db;
            started_ = check_.running_ != nullptr;
        }
        ~RunningOn()
        {
            const std::lock_guard lock(check_.mutex_);
            check_.running_ = nullptr;
        }
        RunningOn(const RunningOn&) = delete;
        RunningOn& operator=(const RunningOn&) = delete;

        bool started() const { return started_; }

    private:
        FileCheck& check_;
        bool started_ = false;
    };

    const std::string path_;
    const std::function<void()> gate_;
    std::promise<void> promise_;
    const std::shared_future<void> outcome_;
    std::mutex mutex_;
    SqlDatabase* running_ = nullptr;
    bool stopped_ = false;
    std::thread thread_;
};

// Waits for the check under way, if any, to end, whatever it finds: its
// connection is closed by then.
void waitForFileCheckToEnd()
{
    if (const std::shared_ptr<FileCheck>& check = state().fileCheck)
        check->outcome().wait();
}

// Stops the check under way, if any: what it would find no longer counts.
void stopFileCheck()
{
    StoreState& shared = state();
    if (shared.fileCheck)
        shared.fileCheck->stop();
    shared.fileCheck.reset();
    shared.fileCheckDue = false;
}

// Before any write of the store: the file passed its check. A check under way
// is waited for; a file not checked since it was opened is checked now.
// Nothing is written into a file that failed: every write raises
// BillingStoreLoadException, as the load would have.
void requireCheckedFile(SqlDatabase& db)
{
    StoreState& shared = state();
    if (shared.fileCheck) {
        shared.fileCheck->outcome().get();
        shared.fileCheck.reset();
        return;
    }
    if (!shared.fileCheckDue)
        return;
    if (const std::optional<std::string> damage = fileDamage(db)) {
        std::clog << "Billing store: the check of " << db.path() << " found damage: " << *damage << "\n";
        throw BillingStoreLoadException(db.path(), *damage);
    }
    shared.fileCheckDue = false;
}

// Whether the load itself checks the file: one small enough that its check
// costs little beside the load.
bool checkedInLoad(const fs::path& database)
{
    return billing_store_files::databaseBytes(database) <= state().fileCheckInLoadLimit;
}

constexpr std::int64_t kLargestBillNumber = std::numeric_limits<std::int64_t>::max();

// The highest bill number, 0 for none (or none above 0).
std::int64_t highestBillNumber(const BillingRecordList<BillingBill>& bills)
{
    std::int64_t highest = 0;
    for (const auto& bill : recordsOf(bills))
        highest = std::max(highest, bill->billNumber);
    return highest;
}

// Without a readable stored number, numbering goes on after the highest bill
// so that no new bill repeats a number (1 for a store without bills).
std::int64_t nextBillNumberAfter(const BillingRecordList<BillingBill>& bills)
{
    const std::int64_t highest = highestBillNumber(bills);
    return highest < kLargestBillNumber ? highest + 1 : highest;
}

// ---------------------------------------------------------------------------
// Diff writer

class BatchWriter
{
public:
    BatchWriter(SqlDatabase& transaction, std::string_view table) : transaction_(transaction), table_(table) {}

    SqlBatch& batch() { return batch_; }

    // Counts one queued statement and runs the batch once it is full.
    void queued()
    {
        if (++pending_ >= kBatchSize)
            flush();
    }

    void flush()
    {
        if (pending_ == 0)
            return;
        transaction_.executeBatch(batch_, true);
        if (const auto& observer = state().flushObserver)
            observer(table_, pending_);
        batch_.clear();
        pending_ = 0;
    }

private:
    SqlDatabase& transaction_;
    std::string_view table_;
    SqlBatch batch_;
    std::size_t pending_ = 0;
};

// Queues the write of one row, an update of the row keyed `existingKey` or,
// without one, an insert, and notes it in the cache.
template <class T>
CachedRow* queueRow(BatchWriter& writer, TableCache& cache, CacheJournal& journal, const BillingRecordPtr<T>& record,
                    std::string key, std::size_t index, const SqlValue* existingKey, const std::string* cachedPayload)
{
    using Table = TableOf<T>;
    std::string payload = cachedPayload && !cachedPayload->empty() ? *cachedPayload : record->toJson().dump();
    // Only tables that rewrite moved rows ever reuse a payload; keeping the
    // text of every bill would cost hundreds of megabytes in a large store.
    std::string kept = Table::rewriteMovedRows ? payload : std::string();
    SqlColumnValues values = rowValues(*record, key, index, std::move(payload));
    // Every row of a table has the same columns in the same order, so the
    // statement's text is built once; the values, payload and all, are moved
    // into the batch rather than copied.
    if (existingKey) {
        static const std::string update = sql_detail::updateSql(Table::name, values, whereKeyOf<T>());
        writer.batch().execute(update, movedValues(std::move(values), existingKey));
    } else {
        static const std::string insert = sql_detail::insertSql(Table::name, values, SqlConflict::None);
        writer.batch().execute(insert, movedValues(std::move(values)));
    }
    CachedRow* row = journal.set(cache, std::move(key),
                                 CachedRowPayload{record, keptPayload(std::move(kept)), std::int64_t(index)});
    writer.queued();
    return row;
}

template <class T>
void requireRecord(const BillingRecordPtr<T>& record, std::size_t index)
{
    if (!record)
        throw std::invalid_argument("a record list of " + std::string(TableOf<T>::name) + " holds no record at " +
                                    std::to_string(index));
}

// The diff against the keys read from the table: every row's key (and sort
// order where the table keeps its list order) is selected and compared.
template <class T>
void syncRowsWithStoredKeys(SqlDatabase& transaction, TableState& table,
                            const BillingRecords<T>& records, CacheJournal& journal)
{
    using Table = TableOf<T>;
    struct StoredRow
    {
        const SqlValue* key;
        std::int64_t sortOrder;
        bool seen = false;
    };
    // Tables whose rows are not rewritten when they move need no sort order,
    // and without it the keys come from the key's own index instead of a
    // walk over every row with its payload.
    SqlSelect select;
    select.columns = {std::string(Table::keyColumn)};
    if constexpr (Table::rewriteMovedRows)
        select.columns.push_back("sort_order");
    const SqlRows rows = transaction.query(Table::name, select);
    std::vector<std::string> integerKeys;
    integerKeys.reserve(Table::integerKey ? rows.size() : 0);
    std::unordered_map<std::string_view, StoredRow> stored;
    stored.reserve(rows.size());
    std::vector<StoredRow*> storedOrder;
    storedOrder.reserve(rows.size());
    for (const SqlRow& row : rows) {
        const SqlValue& key = row.at(0);
        std::string_view keyText;
        if (const auto* text = std::get_if<std::string>(&key))
            keyText = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&key))
            keyText = integerKeys.emplace_back(std::to_string(*number));
        else
            continue;
        const std::int64_t sortOrder = Table::rewriteMovedRows ? sqlInt(row.at(1)).value_or(-1) : -1;
        auto [entry, added] = stored.try_emplace(keyText, StoredRow{&key, sortOrder});
        if (added)
            storedOrder.push_back(&entry->second);
    }

    TableCache& cache = table.cache;
    BatchWriter writer(transaction, Table::name);
    std::vector<CachedRow*> listedRows;
    listedRows.reserve(records.size());
    bool oneRecordPerRow = true;
    bool positionKeys = false;

    for (std::size_t index = 0; index < records.size(); ++index) {
        const BillingRecordPtr<T>& record = records[index];
        requireRecord(record, index);
        bool byPosition = false;
        std::string key = rowKeyOf(*record, index, &byPosition);
        positionKeys = positionKeys || byPosition;
        StoredRow* existing = nullptr;
        if (auto found = stored.find(key); found != stored.end()) {
            existing = &found->second;
            oneRecordPerRow = oneRecordPerRow && !existing->seen;
            existing->seen = true;
        }
        const auto cached = cache.find(key);
        const bool unchanged = cached != cache.end() && cached->second.record.get() == record.get();
        const bool moved = Table::rewriteMovedRows && (!existing || existing->sortOrder != std::int64_t(index));
        if (existing && unchanged && !moved) {
            if constexpr (Table::rewriteMovedRows)
                cached->second.sortOrder = existing->sortOrder;
            listedRows.push_back(&*cached);
            continue;
        }
        listedRows.push_back(queueRow(writer, cache, journal, record, std::move(key), index,
                                      existing ? existing->key : nullptr,
                                      unchanged ? cached->second.payload.get() : nullptr));
    }

    for (const StoredRow* row : storedOrder) {
        if (row->seen)
            continue;
        writer.batch().remove(Table::name, whereKeyOf<T>(), {*row->key});
        if (const auto key = valueText(*row->key))
            journal.erase(cache, *key);
        writer.queued();
    }
    writer.flush();

    table.forgetKnownRows();
    if (!oneRecordPerRow)
        return;
    // Entries of rows the table no longer holds (removed behind the store's
    // back) go, so that the cache holds exactly the table's rows.
    if (cache.size() != listedRows.size()) {
        const std::unordered_set<const CachedRow*> kept(listedRows.begin(), listedRows.end());
        std::erase_if(cache, [&](const CachedRow& row) { return !kept.contains(&row); });
    }
    table.knowsRows = true;
    std::vector<const void*> listedRecords;
    listedRecords.reserve(records.size());
    for (const auto& record : records)
        listedRecords.push_back(record.get());
    table.listed.assign(std::move(listedRecords), std::move(listedRows));
    table.positionKeys = positionKeys;
}

// How many records a list shares with the listed list at its head and at its
// tail.
struct SharedEnds
{
    std::size_t head = 0;
    std::size_t tail = 0;
};

// A list built by `prependRecords` from the very list the store last saved
// or loaded shares all of it as its tail: known without looking.
template <class T>
std::optional<SharedEnds> sharedEndsByOrigin(const TableState& table, const BillingRecordList<T>& list)
{
    const auto* origin = std::get_deleter<BillingRecordListOrigin>(list);
    if (!origin || !table.savedList || !sameListObject(origin->base, table.savedList))
        return std::nullopt;
    const std::size_t count = list->size();
    if (origin->prepended > count || count - origin->prepended != table.listed.size())
        return std::nullopt;
    // A row keyed by its position cannot follow its record to another one.
    if (table.positionKeys && origin->prepended > 0)
        return std::nullopt;
    return SharedEnds{0, count - origin->prepended};
}

template <class T>
SharedEnds sharedEndsByComparing(const TableState& table, const BillingRecords<T>& records)
{
    const std::size_t count = records.size();
    const std::size_t listedCount = table.listed.size();
    SharedEnds ends;
    while (ends.head < count && ends.head < listedCount && records[ends.head].get() == table.listed.record(ends.head))
        ++ends.head;
    // A row keyed by its position cannot follow its record to another one.
    if (!table.positionKeys || count == listedCount)
        while (ends.tail < count - ends.head && ends.tail < listedCount - ends.head &&
               records[count - 1 - ends.tail].get() == table.listed.record(listedCount - 1 - ends.tail))
            ++ends.tail;
    return ends;
}

// The same diff against what the store knows of the table (see TableState):
// the records shared with the listed list at the head and the tail are
// matched by position, only those between are looked up by key. Gives up,
// before queuing anything, when two records would share one row; the diff
// against the stored keys decides those.
template <class T>
bool syncRowsWithKnownRows(SqlDatabase& transaction, TableState& table,
                            const BillingRecords<T>& records, SharedEnds ends, CacheJournal& journal)
{
    using Table = TableOf<T>;
    const std::size_t count = records.size();
    const std::size_t listedCount = table.listed.size();
    const std::size_t head = ends.head;
    const std::size_t tail = ends.tail;
    const std::size_t middleEnd = count - tail;
    const std::size_t listedMiddleEnd = listedCount - tail;

    std::unordered_set<const CachedRow*> listedMiddle;
    listedMiddle.reserve(listedMiddleEnd - head);
    for (std::size_t index = head; index < listedMiddleEnd; ++index)
        listedMiddle.insert(table.listed.row(index));
    std::vector<std::string> keys;
    keys.reserve(middleEnd - head);
    std::vector<CachedRow*> rows;
    rows.reserve(middleEnd - head);
    std::unordered_set<const CachedRow*> claimed;
    std::unordered_set<std::string_view> newKeys;
    bool positionKeys = table.positionKeys;
    for (std::size_t index = head; index < middleEnd; ++index) {
        requireRecord(records[index], index);
        bool byPosition = false;
        const std::string& key = keys.emplace_back(rowKeyOf(*records[index], index, &byPosition));
        positionKeys = positionKeys || byPosition;
        const auto found = table.cache.find(key);
        CachedRow* row = found == table.cache.end() ? nullptr : &*found;
        if (row ? !listedMiddle.contains(row) || !claimed.insert(row).second : !newKeys.insert(key).second)
            return false;
        rows.push_back(row);
    }

    BatchWriter writer(transaction, Table::name);
    // A record of the listed list keeps its row (a write keeps the row's
    // cache entry too); only a move to another position may need a write, in
    // the tables that keep their list order. The others cost nothing here,
    // however long the list.
    if constexpr (Table::rewriteMovedRows) {
        const auto keepRow = [&](std::size_t index, CachedRow* row) {
            if (row->second.sortOrder == std::int64_t(index))
                return;
            const SqlValue key = boundKey<T>(row->first);
            queueRow(writer, table.cache, journal, records[index], row->first, index, &key, row->second.payload.get());
        };
        for (std::size_t index = 0; index < head; ++index)
            keepRow(index, table.listed.row(index));
        for (std::size_t index = middleEnd; index < count; ++index)
            keepRow(index, table.listed.row(index - count + listedCount));
    }
    std::vector<CachedRow*> middleRows(middleEnd - head);
    for (std::size_t index = head; index < middleEnd; ++index) {
        const BillingRecordPtr<T>& record = records[index];
        CachedRow* row = rows[index - head];
        const bool unchanged = row && row->second.record.get() == record.get();
        const bool moved = Table::rewriteMovedRows && (!row || row->second.sortOrder != std::int64_t(index));
        if (row && unchanged && !moved) {
            middleRows[index - head] = row;
            continue;
        }
        const std::optional<SqlValue> existingKey =
            row ? std::optional<SqlValue>(boundKey<T>(row->first)) : std::nullopt;
        middleRows[index - head] = queueRow(writer, table.cache, journal, record, std::move(keys[index - head]),
                                            index, existingKey ? &*existingKey : nullptr,
                                            unchanged ? row->second.payload.get() : nullptr);
    }

    for (std::size_t index = head; index < listedMiddleEnd; ++index) {
        CachedRow* row = table.listed.row(index);
        if (claimed.contains(row))
            continue;
        const std::string key = row->first;
        writer.batch().remove(Table::name, whereKeyOf<T>(), {boundKey<T>(key)});
        journal.erase(table.cache, key);
        writer.queued();
    }
    writer.flush();

    // Only the middle of the listed list changes: the head and the tail stay
    // where they are.
    std::vector<const void*> middleRecords;
    middleRecords.reserve(middleEnd - head);
    for (std::size_t index = head; index < middleEnd; ++index)
        middleRecords.push_back(records[index].get());
    table.listed.replace(head, listedMiddleEnd - head, middleRecords, middleRows);
    table.positionKeys = positionKeys;
    return true;
}

// The positions a list built by `replaceRecords` from the very list the
// store last saved or loaded may differ from it at: known without looking.
template <class T>
const std::vector<std::size_t>* replacedPositionsByOrigin(const TableState& table, const BillingRecordList<T>& list)
{
    const auto* origin = std::get_deleter<BillingRecordListReplacement>(list);
    if (!origin || !table.savedList || !sameListObject(origin->base, table.savedList))
        return nullptr;
    return &origin->positions;
}

// A list as long as the listed one whose records that differ from it each
// stand where the record they replace stood, under the same key (a sale's
// new counter stock on a few products): only their rows are written, found
// by position rather than by key, however long the list. The records looked
// at are those at `candidates`, ascending positions that hold every
// difference. Taken only while the listed rows' sort orders are their
// positions (`savedList` is set). Gives up, before queuing anything, on a
// record that moved or changed key.
template <class T, class Positions>
bool syncRecordsReplacedInPlace(SqlDatabase& transaction, TableState& table, const BillingRecords<T>& records,
                                const Positions& candidates, CacheJournal& journal)
{
    using Table = TableOf<T>;
    const std::size_t count = records.size();
    if (count != table.listed.size() || table.positionKeys || !table.savedList)
        return false;
    std::vector<std::size_t> replaced;
    std::vector<std::string> keys;
    for (const std::size_t index : candidates) {
        if (index >= count)
            return false;
        if (records[index].get() == table.listed.record(index))
            continue;
        requireRecord(records[index], index);
        bool byPosition = false;
        std::string key = rowKeyOf(*records[index], index, &byPosition);
        if (byPosition || key != table.listed.row(index)->first)
            return false;
        replaced.push_back(index);
        keys.push_back(std::move(key));
    }
    BatchWriter writer(transaction, Table::name);
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        const std::size_t index = replaced[i];
        const SqlValue key = boundKey<T>(table.listed.row(index)->first);
        CachedRow* row = queueRow(writer, table.cache, journal, records[index], std::move(keys[i]), index, &key, nullptr);
        table.listed.set(index, records[index].get(), row);
    }
    writer.flush();
    return true;
}

// Tables smaller than this are not worth making anew.
constexpr std::size_t kRemadeCacheRows = 1024;

// Makes the table's cache entries anew, one after another, in list order,
// and lets go of the old ones. A save that writes every row of a table (a
// restored backup) sets each row's entry in place, and the entries a load
// made lie among the records it read: once those records go, every page
// they filled still holds an entry, so none of that memory could ever be
// handed back to the system. Entries made together fill pages of their own.
// The undo journal finds entries by key in the same cache object, so a
// failed transaction still takes its changes back.
void remakeCacheEntries(TableState& table)
{
    TableCache remade;
    remade.reserve(table.cache.size());
    for (std::size_t index = 0; index < table.listed.size(); ++index) {
        CachedRow* row = table.listed.row(index);
        CachedRow* moved = &*remade.try_emplace(row->first, std::move(row->second)).first;
        table.listed.set(index, table.listed.record(index), moved);
    }
    // Entries no listed row points at (the rows are not known): all of them.
    if (remade.size() != table.cache.size())
        for (CachedRow& row : table.cache)
            remade.try_emplace(row.first, std::move(row.second));
    table.cache = std::move(remade);
}

template <class T>
void syncRowsOf(SqlDatabase& transaction, TableState& table, const BillingRecordList<T>& list, CacheJournal& journal)
{
    const auto& records = recordsOf(list);
    if (table.knowsRows) {
        // The very list last saved or loaded: the table holds it already.
        if (table.savedList && table.savedList == list)
            return;
        if (const auto* replaced = replacedPositionsByOrigin(table, list);
            replaced && syncRecordsReplacedInPlace(transaction, table, records, *replaced, journal)) {
            table.savedList = list;
            return;
        }
        const std::optional<SharedEnds> known = sharedEndsByOrigin(table, list);
        const SharedEnds ends = known ? *known : sharedEndsByComparing(table, records);
        if ((!known && syncRecordsReplacedInPlace(transaction, table, records,
                                                  std::views::iota(ends.head, records.size() - ends.tail),
                                                  journal)) ||
            syncRowsWithKnownRows(transaction, table, records, ends, journal)) {
            table.savedList = list;
            return;
        }
    }
    syncRowsWithStoredKeys(transaction, table, records, journal);
    if (table.knowsRows)
        table.savedList = list;
}

// Makes the table hold exactly `list`, writing only rows whose record object
// is not the one last written or read for them, rows that moved (where the
// table keeps its list order) and rows that are new, and deleting the rest.
template <class T>
void syncRows(SqlDatabase& transaction, const BillingRecordList<T>& list, CacheJournal& journal)
{
    TableState& table = tableState(TableOf<T>::name);
    const std::size_t changesBefore = journal.size();
    syncRowsOf(transaction, table, list, journal);
    // Every row written anew: the table's whole store was replaced.
    if (table.cache.size() >= kRemadeCacheRows && journal.size() - changesBefore >= table.cache.size())
        remakeCacheEntries(table);
}

// Raised inside a save's transaction when the file, written by someone else
// since the store last looked, no longer holds the legacy migration's done
// flag: the save rolls back, migrates and runs once more.
class LegacyMigrationPending : public std::runtime_error
{
public:
    LegacyMigrationPending()
        : std::runtime_error("The billing database lost its legacy migration flag while it was being saved")
    {
    }
};

// Inside a write transaction, after checkKnownRows: the flag is read only when
// the store no longer vouches for it.
void requireLegacyMigrationDone(SqlDatabase& transaction)
{
    if (state().legacyMigrationConfirmed)
        return;
    if (readMeta(transaction, kLegacyMigrationDoneKey) != "true")
        throw LegacyMigrationPending();
    state().legacyMigrationConfirmed = true;
}

enum class MigrationCheck
{
    // The legacy migration itself, which writes the flag afterwards.
    None,
    Required,
};

// One write transaction of the store: `body(transaction, journal)` runs after
// the checks every write makes first; a failure takes the cache changes back.
template <class Body>
void writeTransaction(SqlDatabase& db, MigrationCheck check, Body&& body)
{
    CacheJournal journal;
    try {
        db.transaction([&](SqlDatabase& transaction) {
            checkKnownRows(transaction);
            if (check == MigrationCheck::Required)
                requireLegacyMigrationDone(transaction);
            body(transaction, journal);
        });
    } catch (...) {
        journal.undo();
        throw;
    }
    rememberChangeMark(db);
}

void writeSnapshot(SqlDatabase& db, const BillingStoreSnapshot& snapshot, MigrationCheck check)
{
    writeTransaction(db, check, [&](SqlDatabase& transaction, CacheJournal& journal) {
        syncRows(transaction, snapshot.products, journal);
        syncRows(transaction, snapshot.parties, journal);
        syncRows(transaction, snapshot.bills, journal);
        syncRows(transaction, snapshot.salesReturns, journal);
        syncRows(transaction, snapshot.drafts, journal);
        syncRows(transaction, snapshot.purchases, journal);
        syncRows(transaction, snapshot.purchaseReturns, journal);
        syncRows(transaction, snapshot.collections, journal);
        syncRows(transaction, snapshot.expenses, journal);
        syncRows(transaction, snapshot.supplierPayments, journal);
        syncRows(transaction, snapshot.dayCloses, journal);
        syncRows(transaction, snapshot.staffShifts, journal);
        syncRows(transaction, snapshot.gtcTransfers, journal);
        syncRows(transaction, snapshot.stockMovements, journal);
        syncRows(transaction, snapshot.kotCancelLogs, journal);
        syncRows(transaction, snapshot.productLogs, journal);
        writeMeta(transaction, kNextBillNumberKey, std::to_string(snapshot.nextBillNumber));
    });
}

// New logs are added, never compared with stored ones: a log is written once.
void insertKotCancelLogs(SqlDatabase& transaction, const BillingRecords<BillingKotCancelLog>& logs,
                         CacheJournal& journal)
{
    using Table = TableOf<BillingKotCancelLog>;
    TableState& table = tableState(Table::name);
    BatchWriter writer(transaction, Table::name);
    std::vector<CachedRow*> rows;
    rows.reserve(logs.size());
    bool positionKeys = false;
    for (std::size_t index = 0; index < logs.size(); ++index) {
        requireRecord(logs[index], index);
        bool byPosition = false;
        std::string key = rowKeyOf(*logs[index], index, &byPosition);
        positionKeys = positionKeys || byPosition;
        rows.push_back(queueRow(writer, table.cache, journal, logs[index], std::move(key), index, nullptr, nullptr));
    }
    writer.flush();
    // The caller puts the new logs at the head of its list, which moves every
    // listed log: a row keyed by its old position would then be keyed wrongly.
    if (table.knowsRows && table.positionKeys) {
        table.forgetKnownRows();
    } else if (table.knowsRows) {
        std::vector<const void*> records;
        records.reserve(logs.size());
        for (const auto& log : logs)
            records.push_back(log.get());
        table.listed.replace(0, 0, records, rows);
        // No list object holds the listed logs now.
        table.savedList.reset();
        table.positionKeys = table.positionKeys || positionKeys;
    }
}

// ---------------------------------------------------------------------------
// Reading

// Whether a record read at `index` is the record of the row under `key`, as
// rowKeyOf would tell, without making the key's text.
template <class T>
bool rowKeyMatches(const T& record, std::size_t index, std::string_view key, bool& byPosition)
{
    if constexpr (TableOf<T>::integerKey) {
        byPosition = false;
        return std::to_string(record.slotNumber) == key;
    } else {
        const std::string_view id = text_utils::trimmedView(record.id);
        byPosition = id.empty();
        return byPosition ? rowId(id, TableOf<T>::prefix, index) == key : id == key;
    }
}

// The records of one table as its rows' outcomes arrive in order, each with
// its payload cache entry; what the store knows of the table once all are in.
// What one run of a table's rows became: its records in order, each with
// its payload cache entry in a cache of the run's own.
template <class T>
struct LoadedRun
{
    std::vector<BillingRecordPtr<T>> records;
    TableCache cache;
    std::vector<CachedRow*> rows;
    // Records whose row key is made from their place in the whole list,
    // which only the whole list tells.
    std::vector<std::size_t> keyedByPosition;
    bool rowsAreRecords = true;
    // The run met a damaged row (its key, when it has one) and stopped there.
    bool damaged = false;
    std::optional<std::string> damagedKey;
    // About how many rows it holds.
    std::size_t expected = 0;
};

template <class T>
class LoadedRows
{
    using Table = TableOf<T>;

public:
    explicit LoadedRows(TableState& table) : table_(table) {}

    // Room for about `rows` records.
    void reserve(std::size_t rows)
    {
        records_.reserve(rows);
        listedRecords_.reserve(rows);
        listedRows_.reserve(rows);
        table_.cache.reserve(rows);
    }

    // The next row's outcome; `payload` is the row's text, kept only where
    // moved rows are rewritten with it.
    void add(std::optional<std::string_view> key, std::int64_t sortOrder, DecodedRow& outcome,
             std::string_view payload)
    {
        switch (outcome.outcome) {
        case DecodedRow::Outcome::Malformed:
            // Skipping it would open the store without that record, and the
            // next save would delete the row for good.
            throw std::runtime_error("Malformed row payload in " + std::string(Table::name) + " for id " +
                                     std::string(key.value_or("(none)")));
        case DecodedRow::Outcome::NotObject:
            rowsAreRecords_ = false;
            return;
        case DecodedRow::Outcome::Record:
            break;
        }
        BillingRecordPtr<T> record = std::static_pointer_cast<const T>(std::move(outcome.record));
        bool byPosition = false;
        rowsAreRecords_ = rowsAreRecords_ && rowKeyMatches(*record, records_.size(), *key, byPosition);
        inPlace_ = inPlace_ && (!Table::rewriteMovedRows || sortOrder == std::int64_t(records_.size()));
        positionKeys_ = positionKeys_ || byPosition;
        std::string kept;
        if constexpr (Table::rewriteMovedRows)
            kept = std::string(payload);
        auto [entry, added] = table_.cache.insert_or_assign(
            RowKey(*key), CachedRowPayload{record, keptPayload(std::move(kept)), sortOrder});
        listedRecords_.push_back(record.get());
        listedRows_.push_back(&*entry);
        records_.push_back(std::move(record));
    }

    // The next run's records, as if each of its rows had been added.
    void append(LoadedRun<T>&& run)
    {
        if (run.damaged)
            throw std::runtime_error("Malformed row payload in " + std::string(Table::name) + " for id " +
                                     run.damagedKey.value_or("(none)"));
        const std::size_t offset = records_.size();
        rowsAreRecords_ = rowsAreRecords_ && run.rowsAreRecords;
        for (const std::size_t index : run.keyedByPosition) {
            bool byPosition = false;
            rowsAreRecords_ = rowsAreRecords_ &&
                              rowKeyMatches(*run.records[index], offset + index, run.rows[index]->first, byPosition);
            positionKeys_ = true;
        }
        if constexpr (Table::rewriteMovedRows)
            for (std::size_t index = 0; index < run.rows.size(); ++index)
                inPlace_ = inPlace_ && run.rows[index]->second.sortOrder == std::int64_t(offset + index);
        // The entries move over whole, none copied. A key an earlier run
        // holds too stays behind; the later row's entry wins, as when each
        // row is added in turn.
        table_.cache.merge(run.cache);
        if (!run.cache.empty()) {
            std::unordered_map<const CachedRow*, CachedRow*> moved;
            for (CachedRow& left : run.cache) {
                CachedRow& kept = *table_.cache.find(left.first);
                kept.second = std::move(left.second);
                moved.emplace(&left, &kept);
            }
            for (CachedRow*& row : run.rows)
                if (const auto found = moved.find(row); found != moved.end())
                    row = found->second;
        }
        for (std::size_t index = 0; index < run.records.size(); ++index) {
            listedRecords_.push_back(run.records[index].get());
            listedRows_.push_back(run.rows[index]);
            records_.push_back(std::move(run.records[index]));
        }
    }

    BillingRecordList<T> finish()
    {
        // Room for the records a session puts at the head of the list (a busy
        // year's bills take weeks to fill it), so a sale does not copy the list.
        const std::size_t room = records_.size() / 8 + 256;
        BillingRecordList<T> list = makeRecordList<T>(std::move(records_), room);
        if (rowsAreRecords_) {
            table_.knowsRows = true;
            table_.listed.assign(std::move(listedRecords_), std::move(listedRows_));
            if (inPlace_)
                table_.savedList = list;
            table_.positionKeys = positionKeys_;
        } else {
            table_.forgetKnownRows();
        }
        return list;
    }

private:
    TableState& table_;
    std::vector<BillingRecordPtr<T>> records_;
    std::vector<const void*> listedRecords_;
    std::vector<CachedRow*> listedRows_;
    // Whether every row became a record stored under that record's own key.
    bool rowsAreRecords_ = true;
    bool positionKeys_ = false;
    // Whether every row's sort order is its record's position, so that saving
    // the very list loaded would move no row.
    bool inPlace_ = true;
};

// One row's key, sort order and payload, read where SQLite holds them.
struct RowCells
{
    std::optional<std::string_view> key;
    std::int64_t sortOrder = -1;
    std::optional<std::string_view> payload;
    // Other kinds than text (never written by the store) go through their
    // text form, kept here.
    std::optional<std::string> convertedKey;
    std::optional<std::string> convertedPayload;

    RowCells() = default;
    RowCells(const RowCells&) = delete;
    RowCells& operator=(const RowCells&) = delete;

    // The columns are NOT NULL and every write stores a record's JSON
    // object, so a row without a key or payload is a damaged one.
    bool damaged() const { return !key || !payload || payload->empty(); }
};

// Where a table's select holds the key, sort order and payload, found by
// name in its first row.
template <class T>
class RowColumns
{
public:
    // Into `stored`, whose views may point into its own converted texts.
    void read(const SqlRowView& row, RowCells& stored)
    {
        if (payload_ < 0)
            find(row);
        stored.key = row.bytes(key_);
        if (!stored.key && (stored.convertedKey = valueText(row.value(key_))))
            stored.key = *stored.convertedKey;
        stored.sortOrder = sqlInt(row.value(sortOrder_)).value_or(-1);
        stored.payload = row.bytes(payload_);
        if (!stored.payload && (stored.convertedPayload = valueText(row.value(payload_))))
            stored.payload = *stored.convertedPayload;
    }

private:
    void find(const SqlRowView& row)
    {
        for (int i = 0; i < row.columnCount(); ++i) {
            const std::string_view column = row.columnName(i);
            if (column == TableOf<T>::keyColumn)
                key_ = i;
            else if (column == "sort_order")
                sortOrder_ = i;
            else if (column == "payload")
                payload_ = i;
        }
        if (key_ < 0 || sortOrder_ < 0 || payload_ < 0)
            throw std::runtime_error("The table " + std::string(TableOf<T>::name) + " lacks one of its columns");
    }

    int key_ = -1;
    int sortOrder_ = -1;
    int payload_ = -1;
};

// The rows a table probably holds: its highest row id, which counts the rows
// when none was deleted and is found without reading the table.
std::size_t likelyRowCount(SqlDatabase& db, std::string_view table)
{
    try {
        const auto highest = sqlFirstInt(db.rawQuery("SELECT MAX(rowid) AS count FROM " + std::string(table)));
        return std::size_t(std::clamp<std::int64_t>(highest.value_or(0), 0, 4'000'000));
    } catch (const std::exception&) {
        return 0;
    }
}

// With `threads` decoding threads beside the reading one.
template <class T>
BillingRecordList<T> readRows(SqlDatabase& db, std::string_view orderBy, std::size_t threads)
{
    using Table = TableOf<T>;
    SqlSelect select;
    select.orderBy = std::string(orderBy);
    TableState& table = tableState(Table::name);
    table.forgetKnownRows();

    LoadedRows<T> loaded(table);
    loaded.reserve(likelyRowCount(db, Table::name));
    BillingRowDecoder decoder(&decodePayload<T>, threads);

    // Rows whose payloads the decoder's threads read meanwhile: each row's
    // key and sort order wait for its outcome. The keys' texts sit end to end
    // in one text, so half a million rows make no half a million strings.
    constexpr std::size_t kNoKey = ~std::size_t(0);
    struct WaitingRow
    {
        // Where the row's key ends in `waitingKeys`; kNoKey without one.
        std::size_t keyEnd;
        std::int64_t sortOrder;
        // Kept only where moved rows are rewritten with it.
        [[no_unique_address]] std::conditional_t<Table::rewriteMovedRows, std::string, std::monostate> payload;
    };
    std::deque<WaitingRow> waiting;
    std::string waitingKeys;

    RowColumns<T> columns;
    db.forEachRow(Table::name, select, [&](const SqlRowView& row) {
        RowCells stored;
        columns.read(row, stored);
        const std::optional<std::string_view>& key = stored.key;
        const std::optional<std::string_view>& payload = stored.payload;
        const std::int64_t sortOrder = stored.sortOrder;
        const bool damaged = stored.damaged();
        if (decoder.decodesAtOnce()) {
            DecodedRow outcome = damaged ? DecodedRow{} : decoder.decode(*payload);
            loaded.add(key, sortOrder, outcome, damaged ? std::string_view() : *payload);
            return;
        }
        WaitingRow& waitingRow = waiting.emplace_back(WaitingRow{kNoKey, sortOrder, {}});
        if (key) {
            waitingKeys.append(*key);
            waitingRow.keyEnd = waitingKeys.size();
        }
        if (damaged) {
            decoder.addMalformed();
            return;
        }
        if constexpr (Table::rewriteMovedRows)
            waitingRow.payload = std::string(*payload);
        decoder.add(*payload);
    });
    std::deque<DecodedRow> decoded = decoder.finish();

    // Each row's key and outcome go as its entry is made, so they and the
    // entries are not all held at once.
    std::size_t keyBegin = 0;
    for (; !decoded.empty(); decoded.pop_front(), waiting.pop_front()) {
        WaitingRow& row = waiting.front();
        std::optional<std::string_view> key;
        if (row.keyEnd != kNoKey) {
            key = std::string_view(waitingKeys).substr(keyBegin, row.keyEnd - keyBegin);
            keyBegin = row.keyEnd;
        }
        std::string_view payload;
        if constexpr (Table::rewriteMovedRows)
            payload = row.payload;
        loaded.add(key, row.sortOrder, decoded.front(), payload);
    }
    return loaded.finish();
}

// Used only to end a run's select at its first damaged row.
struct RunStopped
{
};

// One run's rows read and decoded as they come, on the reading thread.
template <class T>
void readRun(SqlDatabase& db, const SqlSelect& select, FastJsonParser& parser, LoadedRun<T>& run)
{
    using Table = TableOf<T>;
    RowColumns<T> columns;
    run.records.reserve(run.expected);
    run.rows.reserve(run.expected);
    run.cache.reserve(run.expected);
    try {
        db.forEachRow(Table::name, select, [&](const SqlRowView& row) {
            RowCells cells;
            columns.read(row, cells);
            DecodedRow outcome = cells.damaged() ? DecodedRow{} : decodePayload<T>(*cells.payload, parser);
            switch (outcome.outcome) {
            case DecodedRow::Outcome::Malformed:
                run.damaged = true;
                if (cells.key)
                    run.damagedKey = std::string(*cells.key);
                throw RunStopped{};
            case DecodedRow::Outcome::NotObject:
                run.rowsAreRecords = false;
                return;
            case DecodedRow::Outcome::Record:
                break;
            }
            BillingRecordPtr<T> record = std::static_pointer_cast<const T>(std::move(outcome.record));
            bool byPosition = false;
            if (rowKeyMatches(*record, run.records.size(), *cells.key, byPosition) || byPosition) {
                if (byPosition)
                    run.keyedByPosition.push_back(run.records.size());
            } else {
                run.rowsAreRecords = false;
            }
            std::string kept;
            if constexpr (Table::rewriteMovedRows)
                kept = std::string(*cells.payload);
            auto [entry, added] = run.cache.insert_or_assign(
                RowKey(*cells.key), CachedRowPayload{record, keptPayload(std::move(kept)), cells.sortOrder});
            run.rows.push_back(&*entry);
            run.records.push_back(std::move(record));
        });
    } catch (const RunStopped&) {
    }
}

// Run bounds: values of the table's run column at rows spread evenly by row
// id, so each run holds about as many rows whatever the values are. Highest
// first, as the load reads the table; none when the table is too small to
// split.
std::vector<std::string> runBounds(SqlDatabase& db, std::string_view table, std::string_view column,
                                   std::size_t runs)
{
    // One aggregate a select: SQLite finds a lone MIN or MAX of the row id
    // at an end of the table, but scans the whole table for the two at once.
    const std::optional<std::int64_t> low =
        sqlFirstInt(db.rawQuery("SELECT MIN(rowid) AS low FROM " + std::string(table)));
    const std::optional<std::int64_t> high =
        sqlFirstInt(db.rawQuery("SELECT MAX(rowid) AS high FROM " + std::string(table)));
    if (!low || !high || *high <= *low)
        return {};
    const std::string sql = "SELECT " + std::string(column) + " AS value FROM " + std::string(table) +
                            " WHERE rowid >= ? ORDER BY rowid LIMIT 1";
    std::vector<std::string> bounds;
    for (std::size_t run = 1; run < runs; ++run) {
        const auto rowId = *low + std::int64_t(double(*high - *low) * double(run) / double(runs));
        const SqlRows found = db.rawQuery(sql, {rowId});
        // A bound is compared as text; rows of other kinds still fall in
        // exactly one run.
        if (!found.empty())
            if (const std::string* text = std::get_if<std::string>(&found.front()["value"]))
                bounds.push_back(*text);
    }
    std::sort(bounds.begin(), bounds.end(), std::greater<>());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

// The selects of the runs between descending bounds, together every row of
// the table once, in the table's order.
template <class T>
std::vector<SqlSelect> runSelects(const std::vector<std::string>& bounds)
{
    using Table = TableOf<T>;
    const std::string column(Table::runColumn);
    std::vector<SqlSelect> selects(bounds.size() + 1);
    for (std::size_t run = 0; run < selects.size(); ++run) {
        SqlSelect& select = selects[run];
        select.columns = {std::string(Table::keyColumn), "sort_order", "payload"};
        select.orderBy = std::string(Table::orderBy);
        if (run == 0) {
            select.where = column + " > ?";
            select.whereArgs = {bounds.front()};
        } else if (run == bounds.size()) {
            // Null sorts below every value.
            select.where = column + " <= ? OR " + column + " IS NULL";
            select.whereArgs = {bounds.back()};
        } else {
            select.where = column + " <= ? AND " + column + " > ?";
            select.whereArgs = {bounds[run - 1], bounds[run]};
        }
    }
    return selects;
}

// A run's records fill fresh memory in the reading thread's own heap, and
// fresh memory costs a page fault for every 4 KiB of it, hundreds of MiB in
// a busy year. Large pages take one fault for 2 MiB; Linux gives them where
// the memory is marked for them. glibc maps each thread's heap (other than
// the first thread's) as a 64 MiB span at a 64 MiB boundary, so the span of
// a block just taken is that heap's; asked again before each run, so a heap
// the thread starts later is marked too. Marking changes no content, so a
// span that is not a heap would only be given large pages too.
void preferLargePagesForThreadHeap()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHeapSpan = std::uintptr_t(64) << 20;
    void* probe = std::malloc(1);
    if (!probe)
        return;
    const std::uintptr_t span = reinterpret_cast<std::uintptr_t>(probe) & ~(kHeapSpan - 1);
    std::free(probe);
    madvise(reinterpret_cast<void*>(span), kHeapSpan, MADV_HUGEPAGE);
#endif
}

// Tables with fewer rows are read in one select.
constexpr std::size_t kMinRowsReadInRuns = 2048;
// Many short runs, each taken by the next thread free: on a busy machine a
// thread that gets less of a core holds up the end of the load by one short
// run at most.
constexpr std::size_t kRunsPerThread = 12;
constexpr std::size_t kMinRowsPerRun = 256;

// A connection of a run's reading thread, on the same file. It reads through
// SQLite's page copies, not the mapped file the store's own connection
// uses: threads faulting in one mapping at once wait on one another, and a
// busy year took a third longer to load that way.
std::unique_ptr<SqlDatabase> openRunConnection(const std::string& path)
{
    SqlOpenOptions options;
    options.onConfigure = [](SqlDatabase& db) { db.execute("PRAGMA busy_timeout = 5000;"); };
    return SqlDatabase::open(path, options);
}

// A large table read in runs by several threads, each with a connection of
// its own, every thread decoding the rows it reads. None where the table is
// small, the process has one core or the file's write lock is held by
// someone else: the table is then read in one select. `meanwhile` runs on
// this thread while the runs are read, on `db` inside the same transaction
// (so it sees the very rows the runs see); only when there are runs.
template <class T>
std::optional<BillingRecordList<T>> readTableInRuns(SqlDatabase& db, const std::function<void()>& meanwhile = {})
{
    using Table = TableOf<T>;
    const std::size_t threads = runReadingThreads();
    if (threads == 0 || db.path() == ":memory:" || db.inTransaction())
        return std::nullopt;
    const std::size_t rows = likelyRowCount(db, Table::name);
    if (rows < kMinRowsReadInRuns)
        return std::nullopt;

    // Every run's connection must see the same rows: while this connection
    // holds the write lock, no one commits, so each reads what was there
    // when it was taken. Taken without waiting; someone writing now means
    // one select.
    try {
        db.execute("PRAGMA busy_timeout = 0;");
        db.execute("BEGIN IMMEDIATE");
        db.execute("PRAGMA busy_timeout = 5000;");
    } catch (const SqlException&) {
        db.execute("PRAGMA busy_timeout = 5000;");
        return std::nullopt;
    }
    const RollBackOnExit end{db};

    const std::size_t wanted = std::clamp<std::size_t>(rows / kMinRowsPerRun, 2, threads * kRunsPerThread);
    const std::vector<std::string> bounds = runBounds(db, Table::name, Table::runColumn, wanted);
    if (bounds.empty())
        return std::nullopt;
    const std::vector<SqlSelect> selects = runSelects<T>(bounds);

    TableState& table = tableState(Table::name);
    table.forgetKnownRows();
    LoadedRows<T> loaded(table);
    loaded.reserve(rows);
    std::vector<LoadedRun<T>> runs(selects.size());
    for (LoadedRun<T>& run : runs)
        run.expected = rows / runs.size() + rows / runs.size() / 4;

    const std::string path = db.path();
    FastJsonParser ownParser;
    const billing_date_time::detail::CachedZoneOffsets ownZoneOffsets;
    readRunsInOrder(
        runs.size(), threads,
        [&]() -> BillingRunReader {
            // Made on the reading thread, and held by its reader until the
            // thread ends.
            struct Reader
            {
                std::unique_ptr<SqlDatabase> db;
                FastJsonParser parser;
                billing_date_time::detail::CachedZoneOffsets zoneOffsets;
            };
            auto reader = std::make_shared<Reader>();
            reader->db = openRunConnection(path);
            return [reader, &selects, &runs](std::size_t run) {
                preferLargePagesForThreadHeap();
                readRun(*reader->db, selects[run], reader->parser, runs[run]);
            };
        },
        [&](std::size_t run) { readRun(db, selects[run], ownParser, runs[run]); },
        [&](std::size_t run) {
            loaded.append(std::move(runs[run]));
            runs[run] = {};
        },
        meanwhile);
    return loaded.finish();
}

// `threads`: decoding threads for a table read in one select.
template <class T>
BillingRecordList<T> readTable(SqlDatabase& db, std::size_t threads, const std::function<void()>& meanwhile = {})
{
    if constexpr (requires { TableOf<T>::runColumn; })
        if (std::optional<BillingRecordList<T>> list = readTableInRuns<T>(db, meanwhile))
            return std::move(*list);
    return readRows<T>(db, TableOf<T>::orderBy, threads);
}

// One table read into `list`; what it throws is kept in `error` for its turn.
template <class T>
void readTableInto(SqlDatabase& db, BillingRecordList<T>& list, std::size_t threads, std::exception_ptr& error)
{
    try {
        list = readTable<T>(db, threads);
    } catch (...) {
        error = std::current_exception();
    }
}

// While a load runs, glibc's heaps grow in steps of 16 MiB and keep what is
// freed at their top. By default a thread's heap grows a page at a time and
// hands its top back to the kernel once 128 KiB of it is free, and the
// decoding threads fill hundreds of MiB while freeing their row buffers: the
// kernel was asked for the same fresh pages again and again, and fresh memory
// is what a load pays for most. What a heap keeps is at most its top, so
// the peak does not grow. The defaults come back when the load ends (from
// then on glibc no longer moves them by itself, as it does for programs that
// never set them; they only mattered for the load's sizes).
class LoadHeapGrowth
{
public:
#if defined(__GLIBC__)
    LoadHeapGrowth()
    {
        mallopt(M_TRIM_THRESHOLD, kLoadTrimThreshold);
        mallopt(M_TOP_PAD, kLoadTopPad);
    }
    ~LoadHeapGrowth()
    {
        mallopt(M_TOP_PAD, kDefaultTopPad);
        mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    }
#else
    LoadHeapGrowth() = default;
#endif
    LoadHeapGrowth(const LoadHeapGrowth&) = delete;
    LoadHeapGrowth& operator=(const LoadHeapGrowth&) = delete;

#if defined(__GLIBC__)
private:
    static constexpr int kLoadTrimThreshold = 512 << 20;
    static constexpr int kLoadTopPad = 16 << 20;
    static constexpr int kDefaultTrimThreshold = 128 << 10;
    static constexpr int kDefaultTopPad = 128 << 10;
#endif
};

BillingStoreSnapshot readSnapshotFromDatabase(SqlDatabase& db)
{
    [[maybe_unused]] LoadHeapGrowth heapGrowth;
    state().tables.clear();
    state().mark.reset();
    BillingStoreSnapshot snapshot;
    const std::optional<std::int64_t> storedNextBillNumber = safeReadNextBillNumber(db);

    // The other tables do not depend on the bills, so they are read while the
    // bills' runs are (a good part of a busy year's load otherwise spent
    // before the runs start). A failure waits for its table's turn in the
    // order below, so the load reports the same damaged row however the
    // tables were read.
    // Read beside the runs, they are decoded on this thread: the runs' threads
    // keep the other cores busy meanwhile.
    enum Turn : std::size_t { Products, Parties, Bills, Rest, Turns };
    std::array<std::exception_ptr, Turns> errors;
    bool othersRead = false;
    const auto readOthers = [&](std::size_t threads) {
        othersRead = true;
        readTableInto(db, snapshot.products, threads, errors[Products]);
        readTableInto(db, snapshot.parties, threads, errors[Parties]);
        try {
            snapshot.salesReturns = readTable<BillingSalesReturn>(db, threads);
            snapshot.drafts = readTable<BillingDraft>(db, threads);
            snapshot.purchases = readTable<BillingPurchase>(db, threads);
            snapshot.purchaseReturns = readTable<BillingPurchaseReturn>(db, threads);
            snapshot.collections = readTable<BillingCollection>(db, threads);
            snapshot.expenses = readTable<BillingExpense>(db, threads);
            snapshot.supplierPayments = readTable<BillingSupplierPayment>(db, threads);
            snapshot.dayCloses = readTable<BillingDayClose>(db, threads);
            snapshot.staffShifts = readTable<BillingStaffShift>(db, threads);
            snapshot.gtcTransfers = readTable<BillingGtcTransfer>(db, threads);
            snapshot.stockMovements = readTable<BillingStockMovement>(db, threads);
            snapshot.kotCancelLogs = readTable<BillingKotCancelLog>(db, threads);
            snapshot.productLogs = readTable<BillingProductLog>(db, threads);
        } catch (...) {
            errors[Rest] = std::current_exception();
        }
    };
    const std::size_t threads = decoderThreads();
    try {
        snapshot.bills = readTable<BillingBill>(db, threads, [&] { readOthers(0); });
    } catch (...) {
        errors[Bills] = std::current_exception();
    }
    if (!othersRead)
        readOthers(threads);
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    snapshot.nextBillNumber = storedNextBillNumber ? *storedNextBillNumber : nextBillNumberAfter(snapshot.bills);
    rememberChangeMark(db);
    return snapshot;
}

// ---------------------------------------------------------------------------
// Legacy preference store

void requireWritten(bool written, std::string_view key)
{
    if (!written)
        throw std::runtime_error("The preference file could not be written (" + std::string(key) + ")");
}



// Written beside the target, forced to the disk and renamed over it, so the
// file is never seen half written.
// The legacy store never checked that its records had keys of their own (two
// drafts without a slot number, two bills with one id). The tables do, so
// the first record keeps its key and each later one gets a new id (a draft a
// slot number above every other), rather than failing every migration and
// with it every save.
template <class T>
BillingRecordList<T> withOwnRowKeys(const BillingRecordList<T>& list)
{
    using Table = TableOf<T>;
    const auto& records = recordsOf(list);
    std::unordered_set<std::string> taken;
    std::int64_t highestSlot = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        taken.insert(rowKeyOf(*records[index], index));
        if constexpr (Table::integerKey)
            highestSlot = std::max(highestSlot, records[index]->slotNumber);
    }
    std::unordered_set<std::string> used;
    std::vector<BillingRecordPtr<T>> result;
    result.reserve(records.size());
    bool changed = false;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::string key = rowKeyOf(*records[index], index);
        if (used.insert(key).second) {
            result.push_back(records[index]);
            continue;
        }
        T copy = *records[index];
        std::string newKey;
        do {
            if constexpr (Table::integerKey)
                copy.slotNumber = ++highestSlot;
            else
                copy.id = BillingStoreService::newId();
            newKey = rowKeyOf(copy, index);
        } while (taken.contains(newKey));
        taken.insert(newKey);
        used.insert(newKey);
        std::clog << "Billing store: the legacy store holds a second record under key " << key << " in "
                  << Table::name << "; it is kept under key " << newKey << "\n";
        result.push_back(std::make_shared<const T>(std::move(copy)));
        changed = true;
    }
    return changed ? makeRecordList<T>(std::move(result)) : list;
}

BillingStoreSnapshot withOwnRowKeys(BillingStoreSnapshot snapshot)
{
    snapshot.products = withOwnRowKeys(snapshot.products);
    snapshot.parties = withOwnRowKeys(snapshot.parties);
    snapshot.bills = withOwnRowKeys(snapshot.bills);
    snapshot.salesReturns = withOwnRowKeys(snapshot.salesReturns);
    snapshot.drafts = withOwnRowKeys(snapshot.drafts);
    snapshot.purchases = withOwnRowKeys(snapshot.purchases);
    snapshot.purchaseReturns = withOwnRowKeys(snapshot.purchaseReturns);
    snapshot.collections = withOwnRowKeys(snapshot.collections);
    snapshot.expenses = withOwnRowKeys(snapshot.expenses);
    snapshot.supplierPayments = withOwnRowKeys(snapshot.supplierPayments);
    snapshot.dayCloses = withOwnRowKeys(snapshot.dayCloses);
    snapshot.staffShifts = withOwnRowKeys(snapshot.staffShifts);
    snapshot.gtcTransfers = withOwnRowKeys(snapshot.gtcTransfers);
    snapshot.stockMovements = withOwnRowKeys(snapshot.stockMovements);
    snapshot.kotCancelLogs = withOwnRowKeys(snapshot.kotCancelLogs);
    snapshot.productLogs = withOwnRowKeys(snapshot.productLogs);
    return snapshot;
}

BillingStoreSnapshot loadLegacyPreferencesSnapshot()
{
    const std::optional<std::string> text = PreferenceStore::instance()->getString(BillingStoreService::kLegacyStoreKey);
    if (!text || text->empty())
        return BillingStoreSnapshot::empty();
    const std::optional<BillingJson> json = outside_json::tryParse(*text);
    if (!json || !json->is_object())
        return BillingStoreSnapshot::empty();
    return withOwnRowKeys(BillingStoreSnapshot::fromJson(*json));
}

std::string writeLegacyPreferenceBackupFile(const std::string& text)
{
    const fs::path path = pathFromUtf8(SqlDatabase::databasesPath()) / pathFromUtf8(kLegacyBackupFileName);
    atomic_file::writeFileAtomically(path, text);
    return "file:" + utf8FromPath(path);
}

bool isLargeLegacyText(std::string_view text)
{
    // Cheap test first: a text of no more bytes than the limit cannot have
    // more code units.
    return text.size() > kLegacyTextLimit && utf16Length(text) > kLegacyTextLimit;
}

void moveLargeLegacyPreferenceBackupToFile(PreferenceStore& preferences)
{
    const auto copy = preferences.getString(BillingStoreService::kLegacyStoreBackupKey);
    if (!copy || copy->empty() || copy->starts_with("file:") || !isLargeLegacyText(*copy))
        return;
    requireWritten(preferences.setString(BillingStoreService::kLegacyStoreBackupKey,
                                         writeLegacyPreferenceBackupFile(*copy)),
                   BillingStoreService::kLegacyStoreBackupKey);
}

void backupAndClearLegacyPreferences()
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    moveLargeLegacyPreferenceBackupToFile(*preferences);
    const auto text = preferences->getString(BillingStoreService::kLegacyStoreKey);
    if (text && !text->empty() && !preferences->containsKey(BillingStoreService::kLegacyStoreBackupKey)) {
        const std::string copy = isLargeLegacyText(*text) ? writeLegacyPreferenceBackupFile(*text) : *text;
        requireWritten(preferences->setString(BillingStoreService::kLegacyStoreBackupKey, copy),
                       BillingStoreService::kLegacyStoreBackupKey);
    }
    requireWritten(preferences->remove(BillingStoreService::kLegacyStoreKey), BillingStoreService::kLegacyStoreKey);
}

// Moves the legacy store into a database that has not had it yet. Each step
// is safe to repeat, so a failure part-way simply runs it again next time.
// Once the flag is seen, saves skip the read until someone else writes the
// file (their transaction then reads it again: requireLegacyMigrationDone).
void migrateLegacyPreferencesIfNeeded(SqlDatabase& db)
{
    if (state().legacyMigrationConfirmed)
        return;
    if (readMeta(db, kLegacyMigrationDoneKey) != "true") {
        requireCheckedFile(db);
        // Records already in the tables are newer than the legacy document.
        if (!databaseHasBusinessRows(db))
            writeSnapshot(db, loadLegacyPreferencesSnapshot(), MigrationCheck::None);
        backupAndClearLegacyPreferences();
        writeMeta(db, kLegacyMigrationDoneKey, "true");
    }
    state().legacyMigrationConfirmed = true;
}

// Runs `write` (a save's transaction, which checks the flag) on a migrated
// database.
template <class Write>
void writeAfterLegacyMigration(SqlDatabase& db, Write&& write)
{
    migrateLegacyPreferencesIfNeeded(db);
    try {
        write();
        return;
    } catch (const LegacyMigrationPending&) {
    }
    migrateLegacyPreferencesIfNeeded(db);
    write();
}

// ---------------------------------------------------------------------------
// Copies kept beside the store

// The meta key under which the store notes that the shop has chosen about a
// kept copy (opened it, or went on without it): the copy's file name.
std::string keptCopySettledKey(const fs::path& copy)
{
    return "keptCopySettled:" + utf8FromPath(copy.filename());
}

// The row keys of the bill table of a database, and its highest bill number.
struct BillKeys
{
    std::unordered_set<std::string> keys;
    std::int64_t highestNumber = 0;
};

BillKeys billKeysOf(SqlDatabase& db)
{
    BillKeys found;
    if (db.rawQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'billing_bills'").empty())
        return found;
    for (const SqlRow& row : db.rawQuery("SELECT id, bill_number FROM billing_bills")) {
        if (const std::optional<std::string> key = valueText(row.at(0)))
            found.keys.insert(*key);
        if (const auto* number = std::get_if<std::int64_t>(&row.at(1)))
            found.highestNumber = std::max(found.highestNumber, *number);
    }
    return found;
}

// What a kept copy holds beside the store: the bills of each the other
// lacks, and the number the copy's next bill would have taken.
struct KeptCopyComparison
{
    std::int64_t onlyInCopy = 0;
    std::int64_t onlyInStore = 0;
    std::int64_t copyNextBillNumber = 1;
};

std::unique_ptr<SqlDatabase> openKeptCopyFile(const fs::path& copy)
{
    SqlOpenOptions options;
    options.createIfMissing = false;
    options.onConfigure = [](SqlDatabase& db) { db.execute("PRAGMA busy_timeout = 5000;"); };
    return SqlDatabase::open(utf8FromPath(copy), options);
}

KeptCopyComparison compareKeptCopy(SqlDatabase& store, const fs::path& copy)
{
    const std::unique_ptr<SqlDatabase> kept = openKeptCopyFile(copy);
    const BillKeys inCopy = billKeysOf(*kept);
    const BillKeys inStore = billKeysOf(store);
    KeptCopyComparison compared;
    for (const std::string& key : inCopy.keys)
        compared.onlyInCopy += inStore.keys.contains(key) ? 0 : 1;
    for (const std::string& key : inStore.keys)
        compared.onlyInStore += inCopy.keys.contains(key) ? 0 : 1;
    const std::optional<std::int64_t> stored = safeReadNextBillNumber(*kept);
    compared.copyNextBillNumber =
        std::max(stored.value_or(1), inCopy.highestNumber < kLargestBillNumber ? inCopy.highestNumber + 1
                                                                              : inCopy.highestNumber);
    kept->close();
    return compared;
}

// The number the store's next bill takes as it stands: its own next number,
// raised above its highest bill.
std::int64_t storeNextBillNumber(SqlDatabase& db)
{
    const std::int64_t highest =
        std::max<std::int64_t>(sqlFirstInt(db.rawQuery("SELECT MAX(bill_number) FROM billing_bills")).value_or(0), 0);
    return std::max(safeReadNextBillNumber(db).value_or(1), highest < kLargestBillNumber ? highest + 1 : highest);
}

// When a file was last written.
BillingDateTime lastWritten(const fs::path& file)
{
    try {
        const auto system = std::chrono::file_clock::to_sys(fs::last_write_time(file));
        return BillingDateTime::fromMicrosecondsSinceEpoch(
            std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count());
    } catch (const fs::filesystem_error&) {
        return BillingDateTime::now();
    }
}

// The newest copy kept beside a store missing from its place that holds any
// record; a copy that cannot be read is left to the log.
std::optional<BillingKeptCopy> keptCopyOfMissingStore(const fs::path& database)
{
    for (const fs::path& copy : billing_store_files::keptStoreCopies(database)) {
        try {
            const std::unique_ptr<SqlDatabase> kept = openKeptCopyFile(copy);
            if (!databaseHasBusinessRows(*kept))
                continue;
            const std::int64_t bills = std::int64_t(billKeysOf(*kept).keys.size());
            kept->close();
            return BillingKeptCopy{.path = utf8FromPath(copy), .keptAt = lastWritten(copy), .bills = bills};
        } catch (const std::exception& error) {
            std::clog << "Billing store: the kept copy " << utf8FromPath(copy) << " could not be read: " << error.what()
                      << "\n";
        }
    }
    return std::nullopt;
}

// A load's last look: a copy kept beside the store, not chosen about yet,
// that holds bills the store lacks stops it (BillingKeptCopyFound), newest
// copy first. A copy that cannot be read is left to the log: it must not
// keep the shop from its store.
void requireKeptCopiesSettled(SqlDatabase& db)
{
    const fs::path database = pathFromUtf8(db.path());
    for (const fs::path& copy : billing_store_files::keptStoreCopies(database)) {
        KeptCopyComparison compared;
        try {
            if (readMeta(db, keptCopySettledKey(copy)))
                continue;
            compared = compareKeptCopy(db, copy);
        } catch (const std::exception& error) {
            std::clog << "Billing store: the kept copy " << utf8FromPath(copy) << " could not be read: " << error.what()
                      << "\n";
            continue;
        }
        if (compared.onlyInCopy == 0)
            continue;
        std::clog << "Billing store: the kept copy " << utf8FromPath(copy) << " holds " << compared.onlyInCopy
                  << " bills " << db.path() << " lacks\n";
        throw BillingKeptCopyFound(db.path(), utf8FromPath(copy), lastWritten(copy), compared.onlyInCopy,
                                   compared.onlyInStore);
    }
}

// A kept copy named by the shop's choice: one the store itself keeps beside
// its file, and nothing else.
fs::path requireKeptCopy(const std::string& keptCopy)
{
    const fs::path copy = pathFromUtf8(keptCopy);
    const std::vector<fs::path> copies = billing_store_files::keptStoreCopies(pathFromUtf8(databaseFilePath()));
    if (std::find(copies.begin(), copies.end(), copy) == copies.end())
        throw std::runtime_error("the kept copy " + keptCopy + " is no longer beside the store");
    return copy;
}

using StoreLockGuard = std::lock_guard<StoreLock>;

// A restore's new file, closed, holds the whole store on the disk, with no
// journal beside it.
void requireRestoredFileAlone(const fs::path& file)
{
    for (const std::string_view suffix : {"-journal", "-wal"}) {
        const fs::path journal = withSuffix(file, suffix);
        if (fs::exists(journal) && fs::file_size(journal) > 0)
            throw std::runtime_error("the restored database " + utf8FromPath(file) + " kept a journal when closed");
    }
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"})
        fs::remove(withSuffix(file, suffix));
    atomic_file::flushFile(file);
    restoreStep("restored file written");
}

// Writes the snapshot as the whole store into a new file and closes it, so
// that the file alone holds the store, on the disk.
void writeRestoredFile(const fs::path& file, const BillingStoreSnapshot& snapshot)
{
    {
        const std::unique_ptr<SqlDatabase> db = openStoreFile(utf8FromPath(file));
        restoreStep("restored file created");
        writeAfterLegacyMigration(*db, [&] { writeSnapshot(*db, snapshot, MigrationCheck::Required); });
        restoreStep("restored file committed");
        // The last connection to close folds its -wal file into the file.
        db->close();
    }
    requireRestoredFileAlone(file);
}

// Copies a kept copy whole into the new file a restore puts in place, with
// its schema brought up to date, its numbering going on after `nextBillNumber`
// at least, and the copy noted as chosen; closed, so that the file alone
// holds it.
void writeKeptCopyInto(const fs::path& file, const fs::path& copy, std::int64_t nextBillNumber)
{
    {
        const std::unique_ptr<SqlDatabase> kept = openKeptCopyFile(copy);
        kept->copyInto(utf8FromPath(file));
        kept->close();
    }
    restoreStep("restored file created");
    {
        const std::unique_ptr<SqlDatabase> db = openStoreFile(utf8FromPath(file));
        db->transaction([&](SqlDatabase& transaction) {
            const std::int64_t next = std::max(storeNextBillNumber(transaction), nextBillNumber);
            writeMeta(transaction, kNextBillNumberKey, std::to_string(next));
            writeMeta(transaction, keptCopySettledKey(copy), BillingDateTime::now().toIsoString());
        });
        restoreStep("restored file committed");
        db->close();
    }
    requireRestoredFileAlone(file);
}

// Puts a new database file in the store's place, as a restore does: `write`
// makes it beside the store, and only once it is whole on the disk do the
// store's files go aside whole and the store open on it. A store another
// program has open is in use, not lost: moving it aside would take the
// shop's day from under that program. Gives where the old files went.
std::optional<fs::path> swapInNewDatabase(const billing_store_restore_swap::RestoreFiles& files,
                                          const BillingDateTime& now, const std::function<void()>& write,
                                          std::string_view what)
{
    billing_store_files::requireNotHeld(files.database);
    finishInterruptedRestore(files.database);
    billing_store_restore_swap::clearRestoredFileNames(files);
    try {
        write();
    } catch (...) {
        // What writing taught the store of the tables is of the other file.
        closeDatabase(false);
        billing_store_restore_swap::discardRestoredFile(files);
        throw;
    }
    closeDatabase(false);

    const std::optional<fs::path> aside = billing_store_restore_swap::putRestoredFileInPlace(files, now);
    // The new store is in place whatever fails from here on; the next open
    // removes a note left behind and reports what keeps it from opening.
    try {
        billing_store_restore_swap::endSwap(files);
        openSettledDatabase();
        // Written whole a moment ago.
        state().fileCheckDue = false;
    } catch (const std::exception& error) {
        std::clog << "Billing store: " << what << " is in place but was not opened yet: " << error.what() << "\n";
    }
    return aside;
}

} // namespace

// ---------------------------------------------------------------------------
// Public entries

BillingStoreLoadException::BillingStoreLoadException(std::string databasePath, std::string reason)
    // Appended rather than added: GCC 12 misreads a literal + string here
    // as a copy past the end of the literal.
    : std::runtime_error(std::string("BillingStoreLoadException: ").append(kMessage)),
      message_(kMessage),
      databasePath_(std::move(databasePath)),
      reason_(std::move(reason))
{
}

std::string billingDiskFullMessage(const std::string& folder, std::uintmax_t room)
{
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    return "The disk holding " + folder + " is full. Free at least " + std::to_string((room + kMegabyte - 1) / kMegabyte)
           + " MB on it, then try again.";
}

BillingStoreDiskFullException::BillingStoreDiskFullException(std::string folder, std::string reason)
    : std::runtime_error(billingDiskFullMessage(folder)),
      message_(what()),
      folder_(std::move(folder)),
      reason_(std::move(reason))
{
}

BillingRestoreBlocked::BillingRestoreBlocked(const std::string& path, const std::string& reason)
    : std::runtime_error("Backup not restored: " + path + " is in the way and could not be removed or moved aside (" +
                         reason + "). Close any program that may be using it, or delete it, then restore again.")
{
}

namespace {

std::string keptJournalsText(const std::string& databasePath, const std::vector<BillingKeptJournal>& kept)
{
    std::string text = "the database file " + databasePath + " was not found, but its journal was:";
    for (std::size_t i = 0; i < kept.size(); ++i)
        text += (i == 0 ? " " : "; ") + kept[i].foundUnder + " was kept at " + kept[i].keptAt;
    return text;
}

} // namespace

BillingKeptCopyFound::BillingKeptCopyFound(std::string databasePath, std::string keptCopy, BillingDateTime keptAt,
                                           std::int64_t billsOnlyInCopy, std::int64_t billsOnlyInStore)
    : std::runtime_error("the copy kept at " + keptCopy + " holds " + std::to_string(billsOnlyInCopy) +
                         " bills that " + databasePath + " lacks"),
      databasePath_(std::move(databasePath)),
      keptCopy_(std::move(keptCopy)),
      keptAt_(keptAt),
      billsOnlyInCopy_(billsOnlyInCopy),
      billsOnlyInStore_(billsOnlyInStore)
{
}

BillingJournalKeptAside::BillingJournalKeptAside(std::string databasePath, std::vector<BillingKeptJournal> kept)
    : std::runtime_error(keptJournalsText(databasePath, kept)),
      databasePath_(std::move(databasePath)),
      kept_(std::move(kept))
{
}

std::string BillingStoreService::newId()
{
    return billing_record_id::newId();
}

std::optional<std::int64_t> BillingStoreService::continuedNextBillNumber(const BillingStoreSnapshot& snapshot)
{
    const std::int64_t highest = highestBillNumber(snapshot.bills);
    if (highest == kLargestBillNumber)
        return std::nullopt;
    const std::int64_t next = std::max({snapshot.nextBillNumber, highest + 1, std::int64_t(1)});
    if (next == kLargestBillNumber)
        return std::nullopt;
    return next;
}

BillingStoreSnapshot BillingStoreService::load()
{
    StoreLockGuard guard(storeLock());
    const std::string path = databaseFilePath();
    // A load looks at the file afresh: what an earlier check would find
    // counts no more.
    stopFileCheck();
    // A load reads what is at the store's name: a connection to a file that
    // has left it is let go, once what it holds is secured.
    if (databaseIsOpen()) {
        if (const std::optional<Displacement> displaced = billing_store_files::displacedStoreFile(*state().database)) {
            (void)secureDisplacedFiles(*state().database, *displaced);
            closeDatabase(false);
        }
    }
    // A restore stopped part-way may have moved the file: it is finished
    // before the file is looked at.
    if (!databaseIsOpen())
        finishInterruptedRestore(pathFromUtf8(path));
    const bool existed = fs::exists(pathFromUtf8(path));
    const bool checkNow = checkedInLoad(pathFromUtf8(path));

    SqlDatabase* db = nullptr;
    try {
        db = &openSettledDatabase(NewStore::OnlyWithoutTraces);
        state().fileCheckDue = true;
        // Before anything is written, the legacy migration's and the meta
        // table's trial writes included.
        if (checkNow)
            requireCheckedFile(*db);
        requireWritableMetaTable(*db);
        // A load always looks at the file itself.
        state().legacyMigrationConfirmed = false;
        migrateLegacyPreferencesIfNeeded(*db);
        // A large file is checked once the shop has its store (fileCheck);
        // writes wait for the check.
        BillingStoreSnapshot snapshot = readSnapshotFromDatabase(*db);
        requireKeptCopiesSettled(*db);
        return snapshot;
    } catch (const BillingKeptCopyFound&) {
        // The store reads whole; the shop chooses before billing goes on.
        throw;
    } catch (const BillingStoreLoadException&) {
        // The check found damage: no fallback may be written over it.
        throw;
    } catch (const BillingJournalKeptAside&) {
        // Nothing was opened or made: the shop hears of the journal first.
        throw;
    } catch (const BillingStoreHeldException&) {
        // Nothing was read: no fallback stands in for a store in use.
        throw;
    } catch (const BillingStoreMissingException&) {
        throw;
    } catch (...) {
        // A read refused because another program holds the store says so,
        // never that the store is damaged.
        billing_store_files::raiseIfHeld(std::current_exception(), pathFromUtf8(path));
        // A store its disk has no room for is no damaged store: it opens
        // once room is made, and nothing may be written in its place.
        const fs::path folder = pathFromUtf8(path).parent_path();
        if (isDiskFullFailure(std::current_exception(), folder)) {
            const std::string reason = billing_store_files::currentFailureText();
            std::clog << "Billing store: " << path << " could not be opened, its disk is full: " << reason << "\n";
            throw BillingStoreDiskFullException(utf8FromPath(fs::path(folder).make_preferred()), reason);
        }
        // Records in the tables that cannot be read must never be replaced by
        // a fallback snapshot: the next save would delete them.
        if (db) {
            bool hasRows = true;
            try {
                hasRows = databaseHasBusinessRows(*db);
            } catch (...) {
            }
            if (hasRows)
                throw BillingStoreLoadException(path);
        }
        BillingStoreSnapshot legacy = loadLegacyPreferencesSnapshot();
        if (legacy.hasBusinessData())
            return legacy;
        if (existed)
            throw BillingStoreLoadException(path);
        return BillingStoreSnapshot::empty();
    }
}

void BillingStoreService::save(const BillingStoreSnapshot& snapshot)
{
    StoreLockGuard guard(storeLock());
    SqlDatabase& db = openDatabase();
    requireCheckedFile(db);
    writeAfterLegacyMigration(db, [&] { writeSnapshot(db, snapshot, MigrationCheck::Required); });
}

void BillingStoreService::saveDraftsAndKotLogs(const BillingRecordList<BillingDraft>& drafts,
                                               const BillingRecordList<BillingKotCancelLog>& kotCancelLogs)
{
    StoreLockGuard guard(storeLock());
    SqlDatabase& db = openDatabase();
    requireCheckedFile(db);
    writeAfterLegacyMigration(db, [&] {
        writeTransaction(db, MigrationCheck::Required, [&](SqlDatabase& transaction, CacheJournal& journal) {
            syncRows(transaction, drafts, journal);
            const auto& logs = recordsOf(kotCancelLogs);
            if (!logs.empty())
                insertKotCancelLogs(transaction, logs, journal);
        });
    });
}

void BillingStoreService::startEmptyStore()
{
    StoreLockGuard guard(storeLock());
    if (!databaseIsOpen())
        finishInterruptedRestore(pathFromUtf8(databaseFilePath()));
    openSettledDatabase(NewStore::Allowed);
}

std::optional<std::string> BillingStoreService::openKeptCopy(const std::string& keptCopy, const BillingDateTime& now)
{
    StoreLockGuard guard(storeLock());
    const fs::path copy = requireKeptCopy(keptCopy);
    const billing_store_restore_swap::RestoreFiles files(pathFromUtf8(databaseFilePath()));
    // The numbers the store at its place has given stay given; a store
    // missing from its place has none open, and none is made to ask.
    std::int64_t storeNext = 1;
    if (databaseIsOpen()) {
        try {
            storeNext = storeNextBillNumber(*state().database);
        } catch (const std::exception& error) {
            std::clog << "Billing store: the numbers given by " << utf8FromPath(files.database)
                      << " could not be read: " << error.what() << "\n";
        }
    }
    closeDatabase(false);
    const std::optional<fs::path> aside = swapInNewDatabase(
        files, now, [&] { writeKeptCopyInto(files.restored, copy, storeNext); }, "the kept copy");
    std::clog << "Billing store: the kept copy " << keptCopy << " was opened as the store\n";
    return aside ? std::optional(utf8FromPath(*aside)) : std::nullopt;
}

void BillingStoreService::keepStoreWithoutKeptCopy(const std::string& keptCopy)
{
    StoreLockGuard guard(storeLock());
    const fs::path copy = requireKeptCopy(keptCopy);
    SqlDatabase& db = openDatabase();
    requireCheckedFile(db);
    const KeptCopyComparison compared = compareKeptCopy(db, copy);
    writeAfterLegacyMigration(db, [&] {
        writeTransaction(db, MigrationCheck::Required, [&](SqlDatabase& transaction, CacheJournal&) {
            const std::int64_t next = std::max(storeNextBillNumber(transaction), compared.copyNextBillNumber);
            writeMeta(transaction, kNextBillNumberKey, std::to_string(next));
            writeMeta(transaction, keptCopySettledKey(copy), BillingDateTime::now().toIsoString());
        });
    });
    std::clog << "Billing store: billing goes on without the kept copy " << keptCopy << "\n";
}

std::vector<BillingKeptStoreFile> BillingStoreService::takeKeptStoreFiles()
{
    StoreLockGuard guard(storeLock());
    return std::exchange(state().keptStoreFiles, {});
}

std::optional<std::string> BillingStoreService::saveIntoNewDatabase(const BillingStoreSnapshot& snapshot,
                                                                    const BillingDateTime& now)
{
    StoreLockGuard guard(storeLock());
    const billing_store_restore_swap::RestoreFiles files(pathFromUtf8(databaseFilePath()));
    // A file SQLite cannot open cannot be written either, and rows it cannot
    // read are no one's to delete: the old files stay whole, untouched by the
    // closing connection, and go aside together only once the restored store
    // is whole on the disk beside them.
    closeDatabase(true);
    const std::optional<fs::path> aside = swapInNewDatabase(
        files, now, [&] { writeRestoredFile(files.restored, snapshot); }, "the restored database");
    return aside ? std::optional(utf8FromPath(*aside)) : std::nullopt;
}

std::optional<BillingFinishedRestore> BillingStoreService::takeFinishedRestore()
{
    StoreLockGuard guard(storeLock());
    return billing_store_restore_swap::takeFinishedRestore();
}

std::optional<std::string> BillingStoreService::takeKeptRestoreNote()
{
    StoreLockGuard guard(storeLock());
    return billing_store_restore_swap::takeKeptRestoreNote();
}

std::vector<BillingKeptRestoreLeftover> BillingStoreService::takeKeptRestoreLeftovers()
{
    StoreLockGuard guard(storeLock());
    return billing_store_restore_swap::takeKeptRestoreLeftovers();
}

std::shared_future<void> BillingStoreService::fileCheck()
{
    StoreLockGuard guard(storeLock());
    StoreState& shared = state();
    if (!shared.fileCheck && shared.fileCheckDue && databaseIsOpen()) {
        shared.fileCheck = std::make_shared<FileCheck>(shared.database->path(), shared.fileCheckGate);
        shared.fileCheckDue = false;
    }
    if (shared.fileCheck)
        return shared.fileCheck->outcome();
    std::promise<void> passed;
    passed.set_value();
    return passed.get_future().share();
}

std::string BillingStoreService::databasePath()
{
    return databaseFilePath();
}

// ---------------------------------------------------------------------------
// Internal helpers

namespace billing_store_service::detail {

void StoreLock::lock()
{
    std::unique_lock guard(mutex_);
    if (held_ && owner_ == std::this_thread::get_id())
        throw std::logic_error("the billing store lock is already held by this thread");
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
    held_ = true;
    owner_ = std::this_thread::get_id();
}

void StoreLock::unlock()
{
    {
        std::lock_guard guard(mutex_);
        held_ = false;
        owner_ = {};
        ++serving_;
    }
    turn_.notify_all();
}

std::size_t StoreLock::waiting()
{
    std::lock_guard guard(mutex_);
    return std::size_t(nextTicket_ - serving_) - (held_ ? 1 : 0);
}

StoreLock& storeLock()
{
    static StoreLock lock;
    return lock;
}

std::string databaseFilePath()
{
    return SqlDatabase::resolvePath(BillingStoreService::kDatabaseFileName);
}

std::string rowId(std::string_view id, std::string_view prefix, std::size_t index)
{
    std::string key = text_utils::trim(id);
    if (key.empty())
        key = std::string(prefix) + "_" + std::to_string(index);
    return key;
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units;
        // A four-byte sequence is a code point beyond the basic plane: two
        // UTF-16 units.
        if (byte >= 0xF0)
            ++units;
    }
    return units;
}

void resetForTesting()
{
    StoreLockGuard guard(storeLock());
    stopFileCheck();
    // As the program's end does: a file with no name left is copied aside
    // before its connection closes.
    if (databaseIsOpen() && !state().keptOpenFile && billing_store_files::hasNoNameLeft(*state().database))
        keepOpenFileWithoutName(*state().database);
    state().database.reset();
    state().keptOpenFile.reset();
    state().keptStoreFiles.clear();
    state().tables.clear();
    state().mark.reset();
    billing_store_restore_swap::resetForTesting();
    billing_store_files::resetForTesting();
    state().fileCheckInLoadLimit = kFileCheckInLoadLimit;
    state().fileCheckGate = nullptr;
}

SqlDatabase* openDatabaseHandle()
{
    return state().database.get();
}

void setKnownRowsEnabledForTesting(bool enabled)
{
    StoreLockGuard guard(storeLock());
    state().knownRowsEnabled = enabled;
    forgetAllKnownRows();
}

void setFlushObserverForTesting(std::function<void(std::string_view table, std::size_t statements)> observer)
{
    StoreLockGuard guard(storeLock());
    state().flushObserver = std::move(observer);
}

namespace {

// The system's own code for a write refused for want of space: errno, or
// GetLastError() on Windows (ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL).
bool isNoSpaceError(int error)
{
#ifdef _WIN32
    return error == 39 || error == 112;
#else
    return error == ENOSPC || error == EDQUOT;
#endif
}

bool hasLittleRoom(const fs::path& folder)
{
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    return !error && space.available < BillingStoreDiskFullException::kRoomToFree;
}

} // namespace

bool isDiskFullFailure(const std::exception_ptr& failure, const fs::path& folder)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SqlException& error) {
        const int primary = error.primaryCode();
        if (primary == SQLITE_FULL)
            return true;
        // The system's error is the last one of the connection, so it is
        // asked only about a failure of reading or writing.
        if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)
            return false;
        return isNoSpaceError(error.systemError()) || hasLittleRoom(folder);
    } catch (const std::system_error& error) {
        // A file beside the store (a restore's) that could not be made.
        return error.code() == std::errc::no_space_on_device ||
               (error.code().category() == std::system_category() && isNoSpaceError(error.code().value()));
    } catch (...) {
        return false;
    }
}

std::optional<std::string> checkDatabaseFile(const std::string& path)
{
    try {
        const std::unique_ptr<SqlDatabase> db = openCheckConnection(path);
        return fileDamage(*db);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void setFileCheckInLoadLimitForTesting(std::uintmax_t bytes)
{
    StoreLockGuard guard(storeLock());
    state().fileCheckInLoadLimit = bytes;
}

void setFileCheckGateForTesting(std::function<void()> gate)
{
    StoreLockGuard guard(storeLock());
    state().fileCheckGate = std::move(gate);
}

void setRestoreStepObserverForTesting(std::function<void(std::string_view step)> observer)
{
    StoreLockGuard guard(storeLock());
    billing_store_restore_swap::setStepObserver(std::move(observer));
}

void setHeldFilesForTesting(std::function<bool(std::string_view operation, const fs::path& path)> held)
{
    StoreLockGuard guard(storeLock());
    billing_store_files::setHeldFiles(std::move(held));
}

void setFailingLooksForTesting(std::function<bool(const fs::path& path)> failing)
{
    StoreLockGuard guard(storeLock());
    billing_store_files::setFailingLooks(std::move(failing));
}

} // namespace billing_store_service::detail
