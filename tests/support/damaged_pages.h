#pragma once

// Damage to a store file's pages that the load's reads pass over: a table
// page whose cell count is zeroed (its rows vanish from every read) and a key
// of the bills table's top page out of order (every bill still reads, but a
// new one lands where the date index cannot find it). SQLite's own check of
// the file reports both.

#include "services/billing_store/billing_store_snapshot.h"
#include "support/temp_dir.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmar_test {

// Twenty paid bills of five lines, three products and one party, Ravi
// Traders (id "party-1"): a small shop's first day.
inline BillingStoreSnapshot storeWithTwentyBills()
{
    BillingJson json = BillingJson::object();
    json["products"] = BillingJson::array();
    for (int i = 1; i <= 3; ++i)
        json["products"].push_back({{"id", "product-" + std::to_string(i)},
                                    {"name", "Masala tea " + std::to_string(i)},
                                    {"salePrice", 20}});
    json["parties"] = BillingJson::array(
        {BillingJson{{"id", "party-1"}, {"name", "Ravi Traders"}, {"type", "supplier"}, {"phone", "9876543210"}}});
    json["bills"] = BillingJson::array();
    for (int number = 20; number >= 1; --number) {
        BillingJson items = BillingJson::array();
        for (int line = 1; line <= 5; ++line)
            items.push_back({{"productId", "product-" + std::to_string(1 + line % 3)},
                             {"productName", "Masala tea " + std::to_string(1 + line % 3)},
                             {"quantity", line},
                             {"rate", 20}});
        json["bills"].push_back({{"id", "bill-" + std::to_string(number)},
                                 {"billNumber", number},
                                 {"status", "paid"},
                                 {"createdAt", BillingDateTime::local(2025, 3, 1, 9).addMicroseconds(
                                                   std::int64_t(number) * 60'000'000).toIsoString()},
                                 {"items", items},
                                 {"total", 300},
                                 {"cashPaid", 300}});
    }
    json["nextBillNumber"] = 21;
    return BillingStoreSnapshot::fromJson(json);
}

// The first byte of a table's top page in the file, and the page's size; the
// file holds its whole content (no -wal file beside it).
struct TablePage
{
    std::size_t start = 0;
    std::size_t size = 0;
    // Where the page's header begins: page 1 holds the file's header first.
    std::size_t header = 0;
};

inline TablePage tablePage(const std::filesystem::path& database, const std::string& table)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + database.string());
    }
    const auto integer = [db](const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::int64_t value = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    const std::int64_t root = integer("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'");
    const std::int64_t pageSize = integer("PRAGMA page_size");
    sqlite3_close(db);
    if (root < 1 || pageSize < 512)
        throw std::runtime_error("no page for " + table);
    TablePage page;
    page.size = std::size_t(pageSize);
    page.start = std::size_t(root - 1) * page.size;
    page.header = page.start + (root == 1 ? 100 : 0);
    return page;
}

struct DamagedPagesCase
{
    const char* name;
    // Damages the store file at the path, which holds its whole content.
    std::function<void(const std::filesystem::path& database)> damage;
};

inline std::vector<DamagedPagesCase> damagedPagesCases()
{
    return {
        {"the parties page's cell count zeroed",
         [](const std::filesystem::path& database) {
             const TablePage page = tablePage(database, "billing_parties");
             std::string file = readFile(database);
             // A leaf page of a table, holding the party.
             if (file.at(page.header) != 0x0D || (file.at(page.header + 3) == 0 && file.at(page.header + 4) == 0))
                 throw std::logic_error("the parties page is not a leaf holding the party");
             file[page.header + 3] = 0;
             file[page.header + 4] = 0;
             writeFile(database, file);
         }},
        {"a key of the bills table's top page flipped",
         [](const std::filesystem::path& database) {
             const TablePage page = tablePage(database, "billing_bills");
             std::string file = readFile(database);
             // An interior page: its cells are a child's page number (four
             // bytes) and the highest row id under it, a one-byte varint for
             // twenty rows.
             if (file.at(page.header) != 0x05)
                 throw std::logic_error("the bills table has no interior top page");
             const std::size_t cell = page.start + (std::size_t(std::uint8_t(file.at(page.header + 12))) << 8 |
                                                    std::size_t(std::uint8_t(file.at(page.header + 13))));
             const std::size_t key = cell + 4;
             if (std::uint8_t(file.at(key)) >= 0x40)
                 throw std::logic_error("the first key is not a small row id");
             file[key] = char(file[key] ^ 0x40);
             writeFile(database, file);
         }},
    };
}

} // namespace pelmar_test
