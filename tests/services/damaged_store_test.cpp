// A database file with one byte changed, and a legacy store that breaks the
// tables' rules: the store either reads everything it holds or refuses with
// its own exception; it never opens with records missing or reuses a bill
// number.

#include "services/billing_store/billing_store_service.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/billing_store_folder.h"
#include "support/damaged_pages.h"
#include "support/database_file_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace damaged_store_test {

namespace fs = std::filesystem;
namespace detail = billing_store_service::detail;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

namespace {

BillingStoreSnapshot storeWithFourProductsAndFiveBills()
{
    BillingJson json = BillingJson::object();
    json["products"] = BillingJson::array();
    for (const char* id : {"tea", "coffee", "damaged-product", "samosa"})
        json["products"].push_back({{"id", id}, {"name", std::string("Product ") + id}, {"category", "Snacks"},
                                    {"salePrice", 20}});
    json["bills"] = BillingJson::array();
    for (int number = 5; number >= 1; --number)
        json["bills"].push_back({{"id", "bill-" + std::to_string(number)},
                                 {"billNumber", number},
                                 {"createdAt", BillingDateTime::local(2025, 3, number, 10).toIsoString()}});
    json["nextBillNumber"] = 6;
    return BillingStoreSnapshot::fromJson(json);
}

template <class T>
std::set<std::string> distinctIds(const BillingRecordList<T>& list)
{
    const std::vector<std::string> ids = pelmar_test::idsOf(list);
    return {ids.begin(), ids.end()};
}

class DamagedStoreTest : public ::testing::Test
{
protected:

    fs::path databaseFile() const { return dir_.file(std::string(BillingStoreService::kDatabaseFileName)); }

    // Saves the store, moves everything into the main file and closes it;
    // gives the file's bytes and the first byte of the table's page.
    std::string savedFile(const BillingStoreSnapshot& snapshot, const std::string& table, std::size_t& pageStart)
    {
        BillingStoreService::save(snapshot);
        SqlDatabase& db = *detail::openDatabaseHandle();
        db.rawQuery("PRAGMA wal_checkpoint(TRUNCATE)");
        const auto page = sqlFirstInt(db.rawQuery("SELECT rootpage FROM sqlite_master WHERE name = ?", {table}));
        const auto pageSize = sqlFirstInt(db.rawQuery("PRAGMA page_size"));
        detail::resetForTesting();
        pageStart = std::size_t((*page - 1) * *pageSize);
        pageSize_ = std::size_t(*pageSize);
        return readFile(databaseFile());
    }

    // Where `text` starts inside the page.
    std::size_t find(const std::string& file, std::size_t pageStart, const std::string& text)
    {
        const std::size_t at = file.find(text, pageStart);
        if (at == std::string::npos || at >= pageStart + pageSize_)
            throw std::logic_error("not in the page: " + text);
        return at;
    }

    pelmar_test::BillingStoreFolder folder_;
    const TempDir& dir_ = folder_.dir();
    std::size_t pageSize_ = 4096;
};

} // namespace

TEST_F(DamagedStoreTest, AnUnreadableStoredNextNumberContinuesAfterTheHighestBill)
{
    const struct
    {
        const char* name;
        int offset; // from the value's first byte
        char byte;
    } cases[] = {
        {"the number's digit", 0, 'x'},
        // The record header's type of the value column (the byte before the
        // key's type and the key): the value reads as null.
        {"the number's column type", -int(sizeof "nextBillNumber"), 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::size_t page = 0;
        fs::remove(databaseFile());
        std::string file = savedFile(storeWithFourProductsAndFiveBills(), "billing_meta", page);
        const std::size_t value = find(file, page, "nextBillNumber6") + std::string("nextBillNumber").size();
        ASSERT_EQ(file[value + row.offset], row.offset == 0 ? '6' : char(13 + 2 * 1));
        file[value + row.offset] = row.byte;
        writeFile(databaseFile(), file);

        const BillingStoreSnapshot loaded = BillingStoreService::load();
        EXPECT_EQ(loaded.bills->size(), 5u);
        EXPECT_EQ(loaded.nextBillNumber, 6);
        detail::resetForTesting();
    }
}

// The meta table is rewritten by every save: a store whose meta pages are
// damaged either loads, numbering on after its highest bill, and takes saves
// that leave it loading; or it is refused before anything is written into it.
TEST_F(DamagedStoreTest, AZeroedByteInTheMetaTableNeverRepeatsABillNumberNorSpoilsTheStore)
{
    BillingStoreService::save(storeWithFourProductsAndFiveBills());
    std::vector<std::size_t> pages;
    {
        SqlDatabase& db = *detail::openDatabaseHandle();
        db.rawQuery("PRAGMA wal_checkpoint(TRUNCATE)");
        pageSize_ = std::size_t(*sqlFirstInt(db.rawQuery("PRAGMA page_size")));
        // The table's page and its key index's page.
        for (const auto& row : db.rawQuery("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'billing_meta' "
                                           "ORDER BY rootpage"))
            pages.push_back(std::size_t(*sqlInt(row["rootpage"]) - 1) * pageSize_);
    }
    detail::resetForTesting();
    ASSERT_EQ(pages.size(), 2u);
    const std::string saved = readFile(databaseFile());

    int loadedCount = 0;
    int refusedCount = 0;
    for (const std::size_t page : pages) {
        for (std::size_t at = page; at < page + pageSize_; ++at) {
            if (saved[at] == 0)
                continue;
            SCOPED_TRACE("byte " + std::to_string(at - page) + " of the page at " + std::to_string(page));
            std::string file = saved;
            file[at] = 0;
            for (const char* journal : {"-wal", "-shm"})
                fs::remove(databaseFile().string() + journal);
            writeFile(databaseFile(), file);

            BillingStoreSnapshot loaded;
            try {
                loaded = BillingStoreService::load();
            } catch (const BillingStoreLoadException&) {
                // Refused with nothing written: closing folds in no commit.
                detail::resetForTesting();
                EXPECT_EQ(readFile(databaseFile()), file) << "the refused file was written";
                ++refusedCount;
                continue;
            }
            ++loadedCount;
            ASSERT_EQ(loaded.bills->size(), 5u);
            EXPECT_EQ(loaded.nextBillNumber, 6);

            // The next bill, saved, and the store opened again.
            BillingJson bill = {{"id", "bill-6"},
                                {"billNumber", 6},
                                {"createdAt", BillingDateTime::local(2025, 3, 6, 10).toIsoString()}};
            std::vector<BillingRecordPtr<BillingBill>> bills{
                std::make_shared<const BillingBill>(BillingBill::fromJson(bill))};
            bills.insert(bills.end(), loaded.bills->begin(), loaded.bills->end());
            const BillingStoreSnapshot next =
                loaded.copyWith({.bills = makeRecordList(std::move(bills)), .nextBillNumber = 7});
            EXPECT_NO_THROW(BillingStoreService::save(next));
            detail::resetForTesting();
            try {
                const BillingStoreSnapshot again = BillingStoreService::load();
                EXPECT_EQ(again.bills->size(), 6u);
                EXPECT_EQ(again.nextBillNumber, 7);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "after a save the store no longer loads: " << error.what();
            }
            detail::resetForTesting();
        }
    }
    // Both outcomes occur: damage the writes replace (the stored number's
    // digit, its column type) and damage they would build on.
    EXPECT_GT(loadedCount, 0);
    EXPECT_GT(refusedCount, 0);
}

TEST_F(DamagedStoreTest, AProductRowThatCannotBeReadRefusesTheLoadAndLosesNothing)
{
    const struct
    {
        const char* name;
        // Changes the record whose header starts at `header` and holds
        // `headerSize` bytes.
        void (*damage)(std::string& file, std::size_t header, std::size_t headerSize);
    } cases[] = {
        {"a header cut short: every column after the key reads as null",
         [](std::string& file, std::size_t header, std::size_t) { file[header] = 2; }},
        {"the payload's type says empty text",
         [](std::string& file, std::size_t header, std::size_t headerSize) {
             // The payload's type is the header's last varint, two bytes for
             // a text this long; 0x80 0x0D is 13, an empty text.
             file[header + headerSize - 2] = char(0x80);
             file[header + headerSize - 1] = char(0x0D);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::size_t page = 0;
        fs::remove(databaseFile());
        std::string file = savedFile(storeWithFourProductsAndFiveBills(), "billing_products", page);
        const std::size_t key = find(file, page, "damaged-product");
        // The record header's first byte is its own size.
        std::size_t headerSize = 2;
        while (headerSize < 12 && std::size_t(std::uint8_t(file[key - headerSize])) != headerSize)
            ++headerSize;
        ASSERT_LT(headerSize, 12u);
        row.damage(file, key - headerSize, headerSize);
        writeFile(databaseFile(), file);

        try {
            (void)BillingStoreService::load();
            ADD_FAILURE() << "the store opened without the damaged product";
        } catch (const BillingStoreLoadException& error) {
            EXPECT_EQ(error.databasePath(), databaseFile().string());
        }
        // Refusing changed nothing in the file: a restore or a repair still
        // finds every row.
        EXPECT_EQ(readFile(databaseFile()), file);
        detail::resetForTesting();
    }
}

// Damage in a table's pages that the load's reads pass over: the file is
// refused before anything is written into it, whether the load checks it (a
// small file) or a worker does once the load has returned (a large one; here
// every file); a sound file loads and saves as before.
TEST_F(DamagedStoreTest, PagesDamagedBelowTheReadsAreRefusedBeforeAnyWrite)
{
    std::vector<pelmar_test::DamagedPagesCase> cases = pelmar_test::damagedPagesCases();
    cases.push_back({"no damage", [](const fs::path&) {}});
    for (const bool onWorker : {false, true}) {
        for (const pelmar_test::DamagedPagesCase& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (onWorker ? ", checked on a worker" : ", checked by the load"));
            const bool sound = std::string(row.name) == "no damage";
            for (const char* suffix : pelmar_test::kDatabaseFileSuffixes)
                fs::remove(databaseFile().string() + suffix);
            BillingStoreService::save(pelmar_test::storeWithTwentyBills());
            // Closed, the file holds the whole store.
            detail::resetForTesting();
            row.damage(databaseFile());
            const std::string damaged = readFile(databaseFile());
            if (onWorker)
                detail::setFileCheckInLoadLimitForTesting(0);

            BillingStoreSnapshot loaded;
            bool refused = false;
            try {
                loaded = BillingStoreService::load();
            } catch (const BillingStoreLoadException& error) {
                refused = true;
                EXPECT_EQ(error.databasePath(), databaseFile().string());
                EXPECT_FALSE(error.reason().empty());
            }
            const auto withBill21 = [](const BillingStoreSnapshot& store) {
                std::vector<BillingRecordPtr<BillingBill>> bills{std::make_shared<const BillingBill>(
                    BillingBill::fromJson({{"id", "bill-21"},
                                           {"billNumber", 21},
                                           {"createdAt", BillingDateTime::local(2025, 3, 1, 10).toIsoString()}}))};
                bills.insert(bills.end(), store.bills->begin(), store.bills->end());
                return store.copyWith({.bills = makeRecordList(std::move(bills)), .nextBillNumber = 22});
            };
            if (!sound) {
                // The load refuses the file when it checks it itself.
                EXPECT_EQ(refused, !onWorker);
                if (!refused) {
                    EXPECT_THROW(BillingStoreService::fileCheck().get(), BillingStoreLoadException);
                    EXPECT_THROW(BillingStoreService::save(withBill21(loaded)), BillingStoreLoadException);
                    EXPECT_THROW(BillingStoreService::saveDraftsAndKotLogs(loaded.drafts,
                                                                           makeRecordList<BillingKotCancelLog>()),
                                 BillingStoreLoadException);
                }
                detail::resetForTesting();
                EXPECT_TRUE(readFile(databaseFile()) == damaged) << "the damaged file was written";
                continue;
            }
            ASSERT_FALSE(refused);
            EXPECT_NO_THROW(BillingStoreService::fileCheck().get());
            EXPECT_EQ(loaded.bills->size(), 20u);
            EXPECT_EQ(pelmar_test::idsOf(loaded.parties), std::vector<std::string>{"party-1"});
            BillingStoreService::save(withBill21(loaded));
            detail::resetForTesting();
            const BillingStoreSnapshot again = BillingStoreService::load();
            EXPECT_EQ(again.bills->size(), 21u);
            EXPECT_EQ(again.nextBillNumber, 22);
            EXPECT_EQ(pelmar_test::idsOf(again.parties), std::vector<std::string>{"party-1"});
            detail::resetForTesting();
        }
    }
}

TEST_F(DamagedStoreTest, ALegacyStoreWithRepeatedKeysMigratesEveryRecord)
{
    const std::string legacy = R"({
        "products": [{"id": "p1", "name": "Tea"}, {"id": "p1", "name": "Tea again"}],
        "bills": [{"id": "b1", "billNumber": 1, "createdAt": "2025-03-01T10:00:00.000"},
                  {"id": "b1", "billNumber": 2, "createdAt": "2025-03-02T10:00:00.000"},
                  {"id": " b1 ", "billNumber": 3, "createdAt": "2025-03-03T10:00:00.000"}],
        "drafts": [{"items": [{"productId": "p1", "quantity": 1}]},
                   {"items": [{"productId": "p1", "quantity": 2}]},
                   {"slotNumber": 1, "items": [{"productId": "p1", "quantity": 3}]}],
        "nextBillNumber": 4
    })";
    EXPECT_TRUE(PreferenceStore::instance()->setString(BillingStoreService::kLegacyStoreKey, legacy));

    const BillingStoreSnapshot loaded = BillingStoreService::load();

    ASSERT_EQ(loaded.products->size(), 2u);
    ASSERT_EQ(loaded.bills->size(), 3u);
    ASSERT_EQ(loaded.drafts->size(), 3u);
    // The first record keeps its key; the others get keys of their own.
    EXPECT_EQ(loaded.products->front()->id, "p1");
    EXPECT_EQ(loaded.products->front()->name, "Tea");
    EXPECT_EQ(distinctIds(loaded.products).size(), 2u);
    EXPECT_EQ(distinctIds(loaded.bills).size(), 3u);
    for (const auto& bill : *loaded.bills) {
        if (bill->billNumber == 1) {
            EXPECT_EQ(bill->id, "b1");
        }
    }
    std::set<std::int64_t> slotNumbers;
    for (const auto& draft : *loaded.drafts)
        slotNumbers.insert(draft->slotNumber);
    EXPECT_EQ(slotNumbers, (std::set<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(loaded.nextBillNumber, 4);
    EXPECT_EQ(PreferenceStore::instance()->getString(BillingStoreService::kLegacyStoreBackupKey), legacy);

    // Saves work from then on, across a restart too.
    EXPECT_NO_THROW(BillingStoreService::save(loaded));
    EXPECT_NO_THROW(BillingStoreService::saveDraftsAndKotLogs(loaded.drafts, makeRecordList<BillingKotCancelLog>()));
    detail::resetForTesting();
    const BillingStoreSnapshot again = BillingStoreService::load();
    EXPECT_EQ(again.bills->size(), 3u);
    EXPECT_EQ(again.drafts->size(), 3u);
}

} // namespace damaged_store_test
