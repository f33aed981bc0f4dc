// The load's fast reader against the reference one: generated records of every
// table, written, then spoiled key by key (missing keys, numbers as text,
// wrong kinds, repeated keys, odd numbers), must read the same both ways.

#include "models/billing_fast_json.h"
#include "services/billing_store/billing_row_decoder.h"
#include "services/billing_store/billing_store_service.h"
#include "models/billing_value_readers.h"
#include "support/decoder_threads.h"
#include "support/billing_store_folder.h"
#include "utils/outside_json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace billing_fast_json_test {

using namespace billing_store_service;
using pelmar_test::DecoderThreads;
using pelmar_test::kDecoderThreadCounts;

namespace {

// What one kind of record looks like: its keys with default values, and the
// element shape of each list it holds.
struct Shape
{
    BillingJson defaults;
    std::map<std::string, const Shape*> lists;
};

const Shape& quantityChangeShape()
{
    static const Shape shape{BillingQuantityChange{}.toJson(), {}};
    return shape;
}

const Shape& billItemShape()
{
    static const Shape shape{BillingBillItem{}.toJson(), {{"quantityChanges", &quantityChangeShape()}}};
    return shape;
}

const Shape& lineShape(const BillingJson& defaults)
{
    static std::map<std::string, Shape> shapes;
    auto [entry, added] = shapes.try_emplace(defaults.dump(), Shape{defaults, {}});
    return entry->second;
}

// Texts that exercise the readers: value-set members, date forms, numbers as
// text, padding, escapes and characters beyond ASCII.
const std::vector<std::string>& textPool()
{
    static const std::vector<std::string> pool = {
        "", "plain", "  padded  ", "₹ ünïcødé", "quote\" back\\slash\nline\ttab", "gst", "vat", "none", "paid",
        "saved", "cash", "upi", "split", "credit", "credit_adjustment", "percent", "amount", "supplier",
        "borrower", "loose", "pack", "counter", "godown", "purchase", "edited", "priceChanged",
        "2024-05-01T10:20:30.123", "2024-05-01T10:20:30.123456Z", "2024-05-01", "20240501", "2024-05-01 10:20",
        "2024-05-01T10:20:30+05:30", "not a date", "42", " 12 ", "-7.5", "1e3", "+5", "0x10", "4 2",
    };
    return pool;
}

class Generator
{
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    BillingJson record(const Shape& shape, int depth = 0)
    {
        BillingJson json = BillingJson::object();
        for (const auto& [key, value] : shape.defaults.items()) {
            if (const auto list = shape.lists.find(key); list != shape.lists.end()) {
                BillingJson elements = BillingJson::array();
                const int count = depth < 2 ? pick(4) : 0;
                for (int i = 0; i < count; ++i)
                    elements.push_back(record(*list->second, depth + 1));
                json[key] = std::move(elements);
            } else {
                json[key] = valueLike(value);
            }
        }
        return json;
    }

    BillingJson valueLike(const BillingJson& value)
    {
        switch (value.type()) {
        case BillingJson::value_t::string:
            return text();
        case BillingJson::value_t::number_integer:
        case BillingJson::value_t::number_unsigned:
            return std::int64_t(pick(2000)) - 500;
        case BillingJson::value_t::number_float:
            return real();
        case BillingJson::value_t::boolean:
            return pick(2) == 0;
        default:
            return pick(3) == 0 ? BillingJson() : (pick(2) == 0 ? BillingJson(text()) : BillingJson(pick(100)));
        }
    }

    std::string text() { return textPool()[std::size_t(pick(int(textPool().size())))]; }

    double real()
    {
        switch (pick(5)) {
        case 0:
            return pick(1000);
        case 1:
            return pick(100000) / 100.0;
        case 2:
            return -pick(1000) / 7.0;
        case 3:
            return 0.1 + 0.2;
        default:
            return pick(1000) * 1e10;
        }
    }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

private:
    std::mt19937 random_;
};

// Values put in place of one key's value. Each is JSON text, so numbers the
// program never writes (unsigned, negative zero, huge) can be given.
const std::vector<std::string>& replacements()
{
    static const std::vector<std::string> texts = {
        "true", "false", "null", "[]", "{}", "[1,\"a\"]", "{\"a\":{\"b\":[1.5]}}", "\"abc\"", "\" 12 \"",
        "\"12.5\"", "\"-3\"", "9223372036854775808", "18446744073709551615", "-0", "-0.0", "1e300", "1E2",
        "-9223372036854775808", "0.30000000000000004", "2.5", "\"\\u00e9\\u20b9\"", "\"2024-05-01T10:20:30Z\"",
    };
    return texts;
}

// The text of `object` with one key's value replaced by JSON text, or with
// the key left out (`value` empty), keeping the other keys in their order.
std::string textWith(const BillingJson& object, const std::string& key, const std::string& value)
{
    std::string text = "{";
    bool first = true;
    for (const auto& [name, member] : object.items()) {
        if (name == key && value.empty())
            continue;
        if (!first)
            text += ',';
        first = false;
        text += BillingJson(name).dump() + ':' + (name == key ? value : member.dump());
    }
    return text + '}';
}

// The same object with a key repeated at its end: the later value counts.
std::string textWithRepeatedKey(const BillingJson& object, const std::string& key, const std::string& value)
{
    std::string text = object.dump();
    text.pop_back();
    return text + (object.empty() ? "" : ",") + BillingJson(key).dump() + ':' + value + '}';
}

// Ids and times that a reader makes up for missing values differ between two
// reads; they match when both were made during the test.
struct FreshWindow
{
    std::int64_t firstId = 0;
    std::int64_t lastId = 0;
    BillingDateTime firstTime;
    BillingDateTime lastTime;

    bool fresh(const std::string& text) const
    {
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (error == std::errc() && end == text.data() + text.size())
            return id >= firstId && id <= lastId;
        const auto time = BillingDateTime::parse(text);
        return time && time->microsecondsSinceEpoch() >= firstTime.microsecondsSinceEpoch() &&
               time->microsecondsSinceEpoch() <= lastTime.microsecondsSinceEpoch();
    }
};

bool sameReading(const BillingJson& a, const BillingJson& b, const FreshWindow& window)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right)
            if (left.key() != right.key() || !sameReading(left.value(), right.value(), window))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameReading(a[i], b[i], window))
                return false;
        return true;
    }
    if (a == b)
        return true;
    return a.is_string() && window.fresh(a.get<std::string>()) && window.fresh(b.get<std::string>());
}

struct Tally
{
    int compared = 0;
    int readTheReferenceWay = 0;
};

// Reads `text` both ways and compares what each record writes back.
template <class T>
void expectSameReading(const std::string& text, FastJsonParser& parser, Tally& tally)
{
    FreshWindow window;
    window.firstId = std::stoll(BillingStoreService::newId());
    window.firstTime = BillingDateTime::now();
    const std::optional<BillingJson> reference = outside_json::tryParse(text);
    const std::optional<FastJson> fast = parser.parse(text);
    if (!fast) {
        // The store reads such text the reference way.
        if (std::getenv("SHOW_REFERENCE_WAY") && tally.readTheReferenceWay < 5)
            std::printf("%s\n", text.c_str());
        ++tally.readTheReferenceWay;
        return;
    }
    ASSERT_TRUE(reference.has_value()) << "the fast reader took text the reference refuses: " << text;
    ASSERT_EQ(reference->is_object(), fast->is_object()) << text;
    if (!reference->is_object())
        return;
    const BillingJson expected = T::fromJson(*reference).toJson();
    T record;
    readRecord(*fast, record);
    const BillingJson actual = record.toJson();
    window.lastTime = BillingDateTime::now();
    window.lastId = std::stoll(BillingStoreService::newId());
    ++tally.compared;
    EXPECT_TRUE(sameReading(expected, actual, window)) << "payload: " << text << "\nfromJson: " << expected.dump()
                                                       << "\nfast:     " << actual.dump();
}

template <class T>
void checkTable(const Shape& shape, unsigned seed)
{
    SCOPED_TRACE(T{}.toJson().dump().substr(0, 60));
    Generator generator(seed);
    FastJsonParser parser;
    Tally tally;
    for (int n = 0; n < 12; ++n) {
        const BillingJson record = generator.record(shape);
        expectSameReading<T>(record.dump(), parser, tally);
        for (const auto& [key, value] : record.items()) {
            expectSameReading<T>(textWith(record, key, ""), parser, tally);
            if (value.is_number() || value.is_boolean())
                expectSameReading<T>(textWith(record, key, BillingJson(value.dump()).dump()), parser, tally);
            for (const std::string& replacement : replacements())
                expectSameReading<T>(textWith(record, key, replacement), parser, tally);
            expectSameReading<T>(textWithRepeatedKey(record, key, replacements()[std::size_t(n) % 8]), parser,
                                 tally);
            // Lines spoiled the same way, inside their list.
            if (value.is_array() && !value.empty() && value[0].is_object()) {
                for (const auto& [lineKey, lineValue] : value[0].items()) {
                    BillingJson spoiled = record;
                    spoiled[key][0].erase(lineKey);
                    expectSameReading<T>(spoiled.dump(), parser, tally);
                    const std::string line = textWith(value[0], lineKey, replacements()[std::size_t(n) % 22]);
                    spoiled[key][0] = 0;
                    std::string text = spoiled.dump();
                    text.replace(text.find(BillingJson(key).dump() + ":[0"), BillingJson(key).dump().size() + 3,
                                 BillingJson(key).dump() + ":[" + line);
                    expectSameReading<T>(text, parser, tally);
                }
            }
        }
    }
    // Whole-document oddities.
    for (const char* text : {"[]", "42", "\"text\"", "null", "{}", " { } ", "{\"id\":\"a\",\"id\":\"b\"}",
                             "{\"id\":\"\\ud800\"}", "{\"a\":1e400}", "{\"a\":18446744073709551616}", "{\"a\":",
                             "{\"id\":\"x\"} trailing"})
        expectSameReading<T>(text, parser, tally);
    EXPECT_GT(tally.compared, 500);
    // Only the odd numbers and strings above take the reference way.
    EXPECT_LT(tally.readTheReferenceWay * 20, tally.compared);
}

} // namespace

TEST(FastJsonReading, EveryTableReadsAsFromJsonDoes)
{
    const Shape bill{BillingBill{}.toJson(),
                     {{"items", &billItemShape()}, {"paymentSwapLogs", &lineShape(BillingPaymentSwapLog{}.toJson())}}};
    const Shape draft{BillingDraft{}.toJson(), {{"items", &billItemShape()}}};
    const Shape purchase{BillingPurchase{}.toJson(), {{"items", &lineShape(BillingPurchaseItem{}.toJson())}}};
    const Shape purchaseReturn{BillingPurchaseReturn{}.toJson(),
                               {{"items", &lineShape(BillingPurchaseReturnItem{}.toJson())}}};
    const Shape salesReturn{BillingSalesReturn{}.toJson(),
                            {{"items", &lineShape(BillingSalesReturnItem{}.toJson())},
                             {"exchangeItems", &billItemShape()}}};
    const Shape gtcTransfer{BillingGtcTransfer{}.toJson(), {{"items", &lineShape(BillingGtcItem{}.toJson())}}};

    checkTable<BillingProduct>(lineShape(BillingProduct{}.toJson()), 1);
    checkTable<BillingParty>(lineShape(BillingParty{}.toJson()), 2);
    checkTable<BillingBill>(bill, 3);
    checkTable<BillingSalesReturn>(salesReturn, 4);
    checkTable<BillingDraft>(draft, 5);
    checkTable<BillingPurchase>(purchase, 6);
    checkTable<BillingPurchaseReturn>(purchaseReturn, 7);
    checkTable<BillingCollection>(lineShape(BillingCollection{}.toJson()), 8);
    checkTable<BillingExpense>(lineShape(BillingExpense{}.toJson()), 9);
    checkTable<BillingSupplierPayment>(lineShape(BillingSupplierPayment{}.toJson()), 10);
    checkTable<BillingDayClose>(lineShape(BillingDayClose{}.toJson()), 11);
    checkTable<BillingStaffShift>(lineShape(BillingStaffShift{}.toJson()), 12);
    checkTable<BillingGtcTransfer>(gtcTransfer, 13);
    checkTable<BillingStockMovement>(lineShape(BillingStockMovement{}.toJson()), 14);
    checkTable<BillingKotCancelLog>(lineShape(BillingKotCancelLog{}.toJson()), 15);
    checkTable<BillingProductLog>(lineShape(BillingProductLog{}.toJson()), 16);
}

namespace {

std::vector<BillingRecordPtr<BillingBill>> largeBillList()
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    const BillingDateTime first = BillingDateTime::local(2024, 1, 1, 9);
    for (int number = 2600; number >= 1; --number) {
        BillingBill bill;
        bill.id = "bill-" + std::to_string(number);
        bill.billNumber = number;
        bill.createdAt = first.addMicroseconds(std::int64_t(number) * 60'000'000);
        bill.status = "paid";
        BillingBillItem item;
        item.productName = "Tea " + std::to_string(number);
        item.quantity = 1 + number % 3;
        item.rate = 10;
        bill.items.push_back(item);
        bills.push_back(std::make_shared<const BillingBill>(bill));
    }
    return bills;
}

std::vector<std::string> writtenBills(const BillingStoreSnapshot& snapshot)
{
    std::vector<std::string> texts;
    for (const auto& bill : *snapshot.bills)
        texts.push_back(bill->toJson().dump());
    return texts;
}

} // namespace

// A table large enough to be decoded on several threads comes back whole and
// in its order, and one damaged row far into it still refuses the load: with
// decoding threads and on the reading thread alone.
TEST(FastJsonReading, ALargeTableLoadsInOrderAndADamagedRowStillRefusesTheLoad)
{
    for (const std::size_t threads : kDecoderThreadCounts) {
        SCOPED_TRACE("decoding threads: " + std::to_string(threads));
        const DecoderThreads decoding(threads);
        pelmar_test::BillingStoreFolder folder;
        const std::vector<BillingRecordPtr<BillingBill>> bills = largeBillList();
        const BillingStoreSnapshot saved =
            BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(bills), .nextBillNumber = 2601});
        BillingStoreService::save(saved);
        billing_store_service::detail::resetForTesting();

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        ASSERT_EQ(loaded.bills->size(), bills.size());
        for (std::size_t i = 0; i < bills.size(); ++i)
            ASSERT_EQ((*loaded.bills)[i]->toJson().dump(),
                      BillingBill::fromJson(bills[i]->toJson()).toJson().dump())
                << i;

        billing_store_service::detail::openDatabaseHandle()->execute(
            "UPDATE billing_bills SET payload = '{\"id\":' WHERE id = 'bill-700'");
        billing_store_service::detail::resetForTesting();
        try {
            BillingStoreService::load();
            FAIL() << "the load went on with a damaged row";
        } catch (const BillingStoreLoadException& error) {
            EXPECT_EQ(error.databasePath(), billing_store_service::detail::databaseFilePath());
        }
    }
}

// Rows read on the reading thread as they come give the very store that
// decoding threads give, odd rows and all: a row filed under a key other than
// its record's id, a row whose payload is valid JSON but no object (skipped),
// a payload stored as a blob, a record without an id (keyed by position), a
// row key stored as a number, and lines with spoiled values that the
// readers take leniently. Saving what was loaded and loading again agrees
// too, so what the load tells the store about its rows holds both ways.
TEST(FastJsonReading, RowsDecodedOnTheReadingThreadGiveTheStoreThreadsGive)
{
    std::vector<std::vector<std::string>> loads;
    std::vector<std::vector<std::string>> reloads;
    for (const std::size_t threads : kDecoderThreadCounts) {
        SCOPED_TRACE("decoding threads: " + std::to_string(threads));
        const DecoderThreads decoding(threads);
        pelmar_test::BillingStoreFolder folder;
        BillingStoreService::save(BillingStoreSnapshot::empty().copyWith(
            {.bills = makeRecordList(largeBillList()), .nextBillNumber = 2601}));
        SqlDatabase& db = *billing_store_service::detail::openDatabaseHandle();
        db.execute("UPDATE billing_bills SET id = 'filed-elsewhere' WHERE id = 'bill-900'");
        db.execute("UPDATE billing_bills SET payload = '[1,2]' WHERE id = 'bill-1200'");
        db.execute("UPDATE billing_bills SET payload = CAST(payload AS BLOB) WHERE id = 'bill-1300'");
        db.execute("UPDATE billing_bills SET id = 1400 WHERE id = 'bill-1400'");
        db.execute("UPDATE billing_bills SET payload = json_set(payload, '$.id', '') WHERE id = 'bill-1500'");
        db.execute("UPDATE billing_bills SET payload = json_set(payload, '$.items[0].quantity', ' 3 ', "
                   "'$.items[0].taxRate', 250, '$.items[0].category', '', '$.status', 'printed', "
                   "'$.createdAt', 'not a date', '$.total', '12.5') WHERE id = 'bill-1600'");
        billing_store_service::detail::resetForTesting();

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        // The array row is left out; every other row is a bill.
        EXPECT_EQ(loaded.bills->size(), 2599u);
        std::vector<std::string> texts = writtenBills(loaded);
        // A bill whose creation time could not be read takes the present
        // time, which differs from one load to the next.
        std::erase_if(texts, [](const std::string& text) { return text.find("\"billNumber\":1600,") != std::string::npos; });
        loads.push_back(texts);

        BillingStoreService::save(loaded);
        billing_store_service::detail::resetForTesting();
        std::vector<std::string> again = writtenBills(BillingStoreService::load());
        std::erase_if(again, [](const std::string& text) { return text.find("\"billNumber\":1600,") != std::string::npos; });
        reloads.push_back(again);
    }
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], loads[1]);
    EXPECT_EQ(reloads[0], reloads[1]);
    EXPECT_EQ(reloads[0], loads[0]);
}

// A large table is read in runs split by creation time, on connections of
// their own; bills that share a creation time, many across the runs' bounds,
// still come in the order one select gives (newest first, then the higher
// bill number), the same with threads as without.
TEST(FastJsonReading, BillsSharingACreationTimeKeepTheirOrderAcrossRuns)
{
    std::vector<std::vector<std::string>> orders;
    for (const std::size_t threads : kDecoderThreadCounts) {
        SCOPED_TRACE("decoding threads: " + std::to_string(threads));
        const DecoderThreads decoding(threads);
        pelmar_test::BillingStoreFolder folder;
        const BillingDateTime first = BillingDateTime::local(2024, 1, 1, 9);
        std::vector<BillingRecordPtr<BillingBill>> bills;
        for (int number = 1; number <= 3000; ++number) {
            BillingBill bill;
            bill.id = "bill-" + std::to_string(number);
            // Seven bills a minute, written in no order of time.
            bill.billNumber = (number * 7919) % 3001;
            bill.createdAt = first.addMicroseconds(std::int64_t(number % 431) * 60'000'000);
            bill.status = "paid";
            bills.push_back(std::make_shared<const BillingBill>(bill));
        }
        BillingStoreService::save(
            BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(bills), .nextBillNumber = 3001}));
        billing_store_service::detail::resetForTesting();

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        ASSERT_EQ(loaded.bills->size(), bills.size());
        std::vector<std::string> order;
        for (std::size_t i = 0; i < loaded.bills->size(); ++i) {
            const BillingBill& bill = *(*loaded.bills)[i];
            order.push_back(bill.id);
            if (i > 0) {
                const BillingBill& before = *(*loaded.bills)[i - 1];
                ASSERT_TRUE(before.createdAt > bill.createdAt ||
                            (before.createdAt == bill.createdAt && before.billNumber > bill.billNumber))
                    << i;
            }
        }
        orders.push_back(order);
    }
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0], orders[1]);
}

// While someone else holds the file's write lock, the runs' connections could
// not be sure to see the same rows; the load reads the table in one select
// instead, at once, and gets every bill. That it never waits for the lock is
// measured in bench/billing_store_locked_load_bench.cpp.
TEST(FastJsonReading, ALargeTableLoadsWhileAnotherConnectionWrites)
{
    const DecoderThreads decoding(3);
    pelmar_test::BillingStoreFolder folder;
    const std::vector<BillingRecordPtr<BillingBill>> bills = largeBillList();
    BillingStoreService::save(
        BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(bills), .nextBillNumber = 2601}));
    billing_store_service::detail::resetForTesting();

    const std::unique_ptr<SqlDatabase> writer =
        SqlDatabase::open(billing_store_service::detail::databaseFilePath());
    writer->execute("BEGIN IMMEDIATE");
    writer->execute("UPDATE billing_bills SET sort_order = sort_order WHERE id = 'bill-5'");
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    writer->execute("ROLLBACK");
    ASSERT_EQ(loaded.bills->size(), bills.size());
    for (std::size_t i = 0; i < bills.size(); ++i)
        ASSERT_EQ((*loaded.bills)[i]->id, bills[i]->id) << i;
}

namespace {

// A store whose every table holds rows, beside a bill table large enough to be
// read in runs.
BillingStoreSnapshot storeWithEveryTable()
{
    BillingJson json = BillingJson::object();
    const auto add = [&json](const char* table, BillingJson record) {
        if (!json.contains(table))
            json[table] = BillingJson::array();
        json[table].push_back(std::move(record));
    };
    for (int index = 0; index < 300; ++index)
        add("products", {{"id", "product-" + std::to_string(index)},
                         {"name", "Product " + std::to_string(index)},
                         {"salePrice", 10 + index % 7}});
    for (int index = 0; index < 20; ++index)
        add("parties", {{"id", "party-" + std::to_string(index)}, {"name", "Party " + std::to_string(index)}});
    for (int index = 0; index < 5; ++index) {
        const std::string id = std::to_string(index);
        // Newest first, as the tables list them.
        const std::string day = BillingDateTime::local(2024, 2, 10 - index, 10).toIsoString();
        add("salesReturns", {{"id", "return-" + id}, {"date", day}, {"billId", "bill-" + id}});
        add("drafts", {{"slotNumber", index + 1}, {"updatedAt", day}});
        add("purchases", {{"id", "purchase-" + id}, {"date", day}});
        add("purchaseReturns", {{"id", "purchase-return-" + id}, {"date", day}});
        add("collections", {{"id", "collection-" + id}, {"date", day}, {"amount", 50}});
        add("expenses", {{"id", "expense-" + id}, {"date", day}, {"amount", 30}});
        add("supplierPayments", {{"id", "supplier-payment-" + id}, {"date", day}, {"amount", 40}});
        add("dayCloses", {{"id", "day-close-" + id}, {"businessDate", day}, {"closedAt", day}});
        add("staffShifts", {{"id", "shift-" + id}, {"staffName", "Staff " + id}, {"openedAt", day}});
        add("gtcTransfers", {{"id", "transfer-" + id}, {"date", day}});
        add("stockMovements", {{"id", "movement-" + id}, {"date", day}});
        add("kotCancelLogs", {{"id", "kot-cancel-" + id}, {"time", day}, {"slotNumber", 1}});
        add("productLogs", {{"id", "product-log-" + id}, {"time", day}, {"productId", "product-1"}});
    }
    json["nextBillNumber"] = 2601;
    return BillingStoreSnapshot::fromJson(json).copyWith({.bills = makeRecordList(largeBillList())});
}

} // namespace

// The other tables are read while the bills' runs are, on the connection that
// holds the runs' transaction: the store comes back whole and the same as
// when every table is read in turn on the reading thread alone.
TEST(FastJsonReading, OtherTablesReadBesideTheBillRunsGiveTheSameStore)
{
    std::vector<std::string> loads;
    for (const std::size_t threads : kDecoderThreadCounts) {
        SCOPED_TRACE("decoding threads: " + std::to_string(threads));
        const DecoderThreads decoding(threads);
        pelmar_test::BillingStoreFolder folder;
        const BillingStoreSnapshot saved = storeWithEveryTable();
        BillingStoreService::save(saved);
        billing_store_service::detail::resetForTesting();

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        EXPECT_EQ(loaded.products->size(), 300u);
        EXPECT_EQ(loaded.parties->size(), 20u);
        EXPECT_EQ(loaded.bills->size(), 2600u);
        EXPECT_EQ(loaded.productLogs->size(), 5u);
        EXPECT_EQ(loaded.nextBillNumber, 2601);
        EXPECT_EQ(loaded.toJson().dump(), BillingStoreSnapshot::fromJson(saved.toJson()).toJson().dump());
        loads.push_back(loaded.toJson().dump());

        // What the load told the store of each table's rows holds: saving the
        // very store loaded writes nothing.
        std::size_t statements = 0;
        billing_store_service::detail::setFlushObserverForTesting(
            [&statements](std::string_view, std::size_t count) { statements += count; });
        BillingStoreService::save(loaded);
        billing_store_service::detail::setFlushObserverForTesting(nullptr);
        EXPECT_EQ(statements, 0u);
    }
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], loads[1]);
}

// A damaged row of a table read beside the bills' runs still refuses the
// load, whichever table holds it and whether or not a bill is damaged too.
TEST(FastJsonReading, ADamagedRowOfATableReadBesideTheBillRunsStillRefusesTheLoad)
{
    const struct
    {
        const char* name;
        std::vector<const char*> damage;
    } cases[] = {
        {"a product", {"UPDATE billing_products SET payload = '{\"id\":' WHERE id = 'product-200'"}},
        {"a party", {"UPDATE billing_parties SET payload = '' WHERE id = 'party-3'"}},
        {"an expense, read after the bills", {"UPDATE billing_expenses SET payload = '{' WHERE id = 'expense-2'"}},
        {"a product and a bill",
         {"UPDATE billing_products SET payload = '{\"id\":' WHERE id = 'product-7'",
          "UPDATE billing_bills SET payload = '{\"id\":' WHERE id = 'bill-40'"}},
    };
    for (const std::size_t threads : kDecoderThreadCounts) {
        const DecoderThreads decoding(threads);
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(row.name) + ", decoding threads: " + std::to_string(threads));
            pelmar_test::BillingStoreFolder folder;
            BillingStoreService::save(storeWithEveryTable());
            for (const char* sql : row.damage)
                billing_store_service::detail::openDatabaseHandle()->execute(sql);
            billing_store_service::detail::resetForTesting();
            try {
                (void)BillingStoreService::load();
                ADD_FAILURE() << "the store opened without the damaged row";
            } catch (const BillingStoreLoadException& error) {
                EXPECT_EQ(error.databasePath(), billing_store_service::detail::databaseFilePath());
            }
            billing_store_service::detail::resetForTesting();
        }
    }
}

// A record's keys are found by a cursor over its members; an object that holds
// a key twice reads that key's last value. Keys that are alike in length and
// end letters but differ are not taken for repeats.
TEST(FastJsonReading, KeysAlikeInLengthAndEndLettersAreNotRepeats)
{
    FastJsonParser parser;
    const std::string alike = R"({"id":"b1","createdAt":"2024-05-01T10:00:00.000","status":"paid","sxxxxs":"odd","total":5,"tXXXl":7,"cashPaid":5})";
    const std::optional<FastJson> plain = parser.parse(alike);
    ASSERT_TRUE(plain.has_value());
    BillingBill bill;
    readRecord(*plain, bill);
    EXPECT_EQ(bill.status, "paid");
    EXPECT_EQ(bill.total, 5);
    EXPECT_EQ(bill.toJson().dump(), BillingBill::fromJson(outside_json::parse(alike)).toJson().dump());

    const std::string repeated = R"({"status":"paid","total":5,"sxxxxs":"odd","status":"unpaid"})";
    const std::optional<FastJson> twice = parser.parse(repeated);
    ASSERT_TRUE(twice.has_value());
    BillingBill later;
    readRecord(*twice, later);
    EXPECT_EQ(later.status, "unpaid");
    EXPECT_EQ(later.status, BillingBill::fromJson(outside_json::parse(repeated)).status);
}

// Local times read during a load take the zone's offset from a cache of whole
// hours; they must name the very instants the C library gives, also around
// the changes to and from summer time.
TEST(FastJsonReading, CachedZoneOffsetsGiveTheSameInstants)
{
#ifdef _WIN32
    GTEST_SKIP() << "zones are named by their files here only";
#else
    if (!std::filesystem::exists("/usr/share/zoneinfo/America/New_York"))
        GTEST_SKIP() << "no zone data on this machine";
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    for (const char* zone : {"America/New_York", "Asia/Kolkata", "Australia/Lord_Howe", "UTC"}) {
        setenv("TZ", zone, 1);
        tzset();
        std::vector<std::string> texts = {"2024-03-10T01:59:59", "2024-03-10T02:30:00", "2024-03-10T03:00:00",
                                          "2024-11-03T00:59:59", "2024-11-03T01:30:00", "2024-11-03T02:00:00",
                                          "2024-04-07T01:45:00", "2024-10-06T02:15:00", "1942-09-01T00:00:00",
                                          "1900-01-01T00:00:00", "9999-12-31T23:59:59", "2024-02-31T10:00:00",
                                          "2024-05-01T10:20:30.123456", "20240501T134512,5", "2024-05-01"};
        for (int day = 0; day < 400; day += 3)
            for (const char* time : {"T00:00:00", "T01:30:00", "T02:30:00", "T12:00:00", "T23:59:59"}) {
                char text[32];
                const BillingDateTime date = BillingDateTime::utc(2024, 1, 1).addMicroseconds(
                    std::int64_t(day) * 86'400'000'000);
                std::snprintf(text, sizeof text, "%04d-%02d-%02d%s", date.year(), date.month(), date.day(), time);
                texts.push_back(text);
            }
        std::vector<std::optional<BillingDateTime>> expected;
        for (const std::string& text : texts)
            expected.push_back(BillingDateTime::parse(text));
        const billing_date_time::detail::CachedZoneOffsets cached;
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(BillingDateTime::parse(texts[i]), expected[i]) << zone << " " << texts[i];
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
#endif
}

} // namespace billing_fast_json_test
