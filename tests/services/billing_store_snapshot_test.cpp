/*
 * These tests pin down the snapshot of the store's record lists: reading it from JSON and writing
 * it back, copying it with some lists changed, and swapping single records in a long list. Lists
 * are shared pointers to runs of record pointers, so many checks compare pointers or cell
 * addresses rather than contents. The replacement tests build each list from the one before and
 * check that a list still held reads as it did, while the run of a released list is taken again.
 * Which lists are alive at each call therefore decides the outcome, and the order of the resets
 * matters.
 */
#include "services/billing_store/billing_store_snapshot.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace billing_store_snapshot_test {

namespace {

// The order here is the order in which toJson writes the lists. The round-trip test compares the
// written keys with this array one by one, so a new list must be added at the place where it is
// written.
const char* const kListKeys[] = {
    "products",    "parties",          "bills",     "salesReturns", "drafts",       "purchases",
    "purchaseReturns", "collections",  "expenses",  "supplierPayments", "dayCloses", "staffShifts",
    "gtcTransfers", "stockMovements",  "kotCancelLogs", "productLogs",
};

// Each list pointer is dereferenced without a check, so even an empty snapshot has to carry real,
// empty lists. A list left out of this sum would escape the tests that expect a total of 0 or 32.
std::size_t totalRecords(const BillingStoreSnapshot& s)
{
    return s.products->size() + s.parties->size() + s.bills->size() + s.salesReturns->size()
           + s.drafts->size() + s.purchases->size() + s.purchaseReturns->size() + s.collections->size()
           + s.expenses->size() + s.supplierPayments->size() + s.dayCloses->size() + s.staffShifts->size()
           + s.gtcTransfers->size() + s.stockMovements->size() + s.kotCancelLogs->size()
           + s.productLogs->size();
}

using ProductPtr = BillingRecordPtr<BillingProduct>;

// Each call makes a new object, so two products with the same id and stock still differ as
// pointers. The tests rely on this to tell a replaced record from a kept one.
ProductPtr productWithStock(const std::string& id, double stock)
{
    BillingProduct product;
    product.id = id;
    product.counterStock = stock;
    return std::make_shared<const BillingProduct>(product);
}

// Ids run from p0 upwards and each stock starts at 100, so any other stock marks a replaced
// record. The room is spare space for records put in front later.
BillingRecordList<BillingProduct> catalogueOf(std::size_t count, std::size_t room = 0)
{
    std::vector<ProductPtr> products;
    for (std::size_t i = 0; i < count; ++i)
        products.push_back(productWithStock("p" + std::to_string(i), 100));
    return makeRecordList(std::move(products), room);
}

// Copies the record pointers into a vector of its own. The copy keeps the records alive but not
// the list, so holding it doesn't stop the list's run from being taken again.
std::vector<ProductPtr> plainOf(const BillingRecordList<BillingProduct>& list)
{
    return std::vector<ProductPtr>(list->begin(), list->end());
}

// Copies the numbers themselves, which shows a record altered in place; comparing pointers alone
// would miss that.
std::vector<double> stocksOf(const std::vector<ProductPtr>& products)
{
    std::vector<double> stocks;
    for (const ProductPtr& product : products)
        stocks.push_back(product->counterStock);
    return stocks;
}

} // namespace

TEST(BillingStoreSnapshot, EmptyObjectReadsAsTheEmptySnapshot)
{
    const BillingStoreSnapshot snapshot = BillingStoreSnapshot::fromJson(BillingJson::object());
    EXPECT_EQ(totalRecords(snapshot), 0u);
    EXPECT_EQ(snapshot.nextBillNumber, 1);
    EXPECT_EQ(BillingStoreSnapshot::empty().nextBillNumber, 1);
    EXPECT_EQ(totalRecords(BillingStoreSnapshot::empty()), 0u);
    EXPECT_FALSE(snapshot.hasBusinessData());
}

TEST(BillingStoreSnapshot, MalformedListsAndNextBillNumber)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::size_t bills;
        std::int64_t nextBillNumber;
    };
    // Lists of the wrong type read as empty, and entries that are not objects are skipped, so [5,
    // {"id": "b1"}, null] leaves one bill. A number given as text is still read, while a missing
    // or unreadable one falls back to 1.
    const Case cases[] = {
        {"bills as an object", R"({"bills": {"id": "1"}})", 0, 1},
        {"bills as a text", R"({"bills": "many"})", 0, 1},
        {"only object entries count", R"({"bills": [5, {"id": "b1"}, null]})", 1, 1},
        {"next bill number as text", R"({"nextBillNumber": "25"})", 0, 25},
        {"unreadable next bill number", R"({"nextBillNumber": "abc"})", 0, 1},
    };
    for (const Case& c : cases) {
        const auto snapshot = BillingStoreSnapshot::fromJson(BillingJson::parse(c.json));
        EXPECT_EQ(snapshot.bills->size(), c.bills) << c.name;
        EXPECT_EQ(snapshot.nextBillNumber, c.nextBillNumber) << c.name;
    }
}

TEST(BillingStoreSnapshot, JsonRoundTripKeepsKeyOrderRecordsAndOrder)
{
    BillingJson json = BillingJson::object();
    for (const char* key : kListKeys)
        json[key] = BillingJson::array({BillingJson{{"id", std::string(key) + "-1"}},
                                        BillingJson{{"id", std::string(key) + "-2"}}});
    // Drafts are told apart by slot number, so they replace the generic entries. Slot 3 stands
    // before slot 1 to show that the order is kept and not sorted, and with two drafts the total
    // stays the same.
    json["drafts"] = BillingJson::array({BillingJson{{"slotNumber", 3}}, BillingJson{{"slotNumber", 1}}});
    json["nextBillNumber"] = 42;

    const BillingStoreSnapshot snapshot = BillingStoreSnapshot::fromJson(json);
    const BillingJson written = snapshot.toJson();

    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    std::vector<std::string> expected(std::begin(kListKeys), std::end(kListKeys));
    expected.push_back("nextBillNumber");
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(written["nextBillNumber"].is_number_integer());

    const BillingStoreSnapshot back = BillingStoreSnapshot::fromJson(written);
    // Sixteen lists with two records each give 32.
    EXPECT_EQ(totalRecords(back), 32u);
    EXPECT_EQ(back.nextBillNumber, 42);
    EXPECT_EQ((*back.bills)[0]->id, "bills-1");
    EXPECT_EQ((*back.bills)[1]->id, "bills-2");
    EXPECT_EQ((*back.drafts)[0]->slotNumber, 3);
    EXPECT_EQ((*back.productLogs)[1]->id, "productLogs-2");
    // Comparing the whole text also catches fields that the single checks above don't look at.
    EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(BillingStoreSnapshot, CopyWithSharesUnchangedLists)
{
    const BillingStoreSnapshot before = BillingStoreSnapshot::fromJson(
        BillingJson::parse(R"({"products": [{"id": "p"}], "bills": [{"id": "b"}], "nextBillNumber": 7})"));
    const auto drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>()});
    // Only the field named in the initializer changes; the others are taken over from the snapshot
    // before.
    const BillingStoreSnapshot after = before.copyWith({.drafts = drafts});

    // These comparisons are between pointers: equal means the very same list, not a copy with
    // equal records.
    EXPECT_EQ(after.drafts, drafts);
    EXPECT_EQ(after.products, before.products);
    EXPECT_EQ(after.bills, before.bills);
    EXPECT_EQ(after.parties, before.parties);
    EXPECT_EQ(after.productLogs, before.productLogs);
    EXPECT_EQ((*after.products)[0], (*before.products)[0]) << "records keep their identity";
    EXPECT_EQ(after.nextBillNumber, 7);
    EXPECT_EQ(before.copyWith({.nextBillNumber = 8}).nextBillNumber, 8);
}

TEST(BillingStoreSnapshot, HasBusinessData)
{
    struct Case
    {
        const char* name;
        const char* json;
        bool expected;
    };
    // An empty draft or a raised bill number alone is not business data. One line in a draft is
    // enough, and so is a staff shift without a single field.
    const Case cases[] = {
        {"two drafts without lines", R"({"drafts": [{"slotNumber": 1}, {"slotNumber": 2}]})", false},
        {"a draft with a line", R"({"drafts": [{"slotNumber": 1, "items": [{"productName": "Tea"}]}]})", true},
        {"a single product log", R"({"productLogs": [{"action": "added"}]})", true},
        {"only a next bill number", R"({"nextBillNumber": 500})", false},
        {"a party", R"({"parties": [{"name": "Ravi"}]})", true},
        {"a staff shift", R"({"staffShifts": [{}]})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BillingStoreSnapshot::fromJson(BillingJson::parse(c.json)).hasBusinessData(), c.expected)
            << c.name;
}

TEST(BillingRecordReplacement, ReplacedRecordsTakeTheirPlacesAndTheListTheyCameFromStays)
{
    const auto base = catalogueOf(6, 2);
    const std::vector<ProductPtr> before = plainOf(base);
    const auto replaced = replaceRecords(base, {1, 4}, {productWithStock("p1", 7), productWithStock("p4", 9)});

    EXPECT_EQ(plainOf(base), before);
    ASSERT_EQ(replaced->size(), 6u);
    EXPECT_EQ(stocksOf(plainOf(replaced)), (std::vector<double>{100, 7, 100, 100, 9, 100}));
    for (const std::size_t unchanged : {0u, 2u, 3u, 5u})
        EXPECT_EQ((*replaced)[unchanged], before[unchanged]) << "records keep their identity";
    // The new list's deleter carries where it came from: the list it was built on and the
    // positions that changed. It is found through the shared pointer, so the list type needs no
    // extra field.
    const auto* origin = std::get_deleter<BillingRecordListReplacement>(replaced);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->positions, (std::vector<std::size_t>{1, 4}));
    // Neither pointer orders before the other, which means that both share one control block and
    // so belong to the same list.
    EXPECT_FALSE(origin->base.owner_before(base) || base.owner_before(origin->base));

    EXPECT_EQ(replaceRecords(base, {}, {})->size(), 6u);
    // Positions must rise, so {4, 1} is refused even though both exist and the records match them
    // in number.
    EXPECT_THROW(replaceRecords(base, {4, 1}, {productWithStock("p4", 1), productWithStock("p1", 1)}),
                 std::invalid_argument);
    // Position 6 is one past the end of a list of six.
    EXPECT_THROW(replaceRecords(base, {6}, {productWithStock("p6", 1)}), std::out_of_range);
    EXPECT_THROW(replaceRecords(base, {1}, {}), std::invalid_argument);
}

TEST(BillingRecordReplacement, TheRunOfTheListTwoBackIsTakenAgainOnceNothingReadsIt)
{
    auto first = catalogueOf(1000, 125);
    // The address is kept only to be compared later; it is never read through, since the list may
    // be gone by then.
    const ProductPtr* const firstCells = first->data();
    auto second = replaceRecords(first, {10}, {productWithStock("p10", 99)});
    EXPECT_NE(second->data(), firstCells) << "a list still read is never written";

    // While the first list is held, its run is not taken: the third list is
    // a copy, and every list reads as it did.
    auto third = replaceRecords(second, {20}, {productWithStock("p20", 98)});
    EXPECT_NE(third->data(), firstCells);
    EXPECT_EQ((*first)[10]->counterStock, 100);
    EXPECT_EQ((*first)[20]->counterStock, 100);
    EXPECT_EQ((*second)[10]->counterStock, 99);
    EXPECT_EQ((*second)[20]->counterStock, 100);

    // Once the list two back is let go, its run takes the next list, brought
    // up to date where the list between changed.
    const ProductPtr* const secondCells = second->data();
    // After this the second list has no reader left. Its run already holds 99 at 10 but still the
    // old record at 20, so building the fourth list must carry over 98 at 20 from the third before
    // putting 97 at 30.
    second.reset();
    first.reset();
    auto fourth = replaceRecords(third, {30}, {productWithStock("p30", 97)});
    EXPECT_EQ(fourth->data(), secondCells);
    const std::vector<double> stocks = stocksOf(plainOf(fourth));
    for (std::size_t i = 0; i < stocks.size(); ++i)
        EXPECT_EQ(stocks[i], i == 10 ? 99 : i == 20 ? 98 : i == 30 ? 97 : 100) << i;
    EXPECT_EQ((*third)[30]->counterStock, 100);

    // A second list built on the same list gets a run of its own.
    auto other = replaceRecords(third, {40}, {productWithStock("p40", 1)});
    EXPECT_NE(other->data(), fourth->data());
    EXPECT_NE(other->data(), third->data());
    EXPECT_EQ((*other)[30]->counterStock, 100);
    EXPECT_EQ((*fourth)[40]->counterStock, 100);

    // Records put before a list later still fit into its room.
    const auto grown = prependRecords<BillingProduct>({productWithStock("new", 5)}, fourth);
    // The new record sits in the cell just before the fourth list's first one, so none of the 1000
    // records had to move.
    EXPECT_EQ(grown->data() + 1, fourth->data());
}

TEST(BillingRecordReplacement, RandomRunsOfSalesLeaveEveryHeldListAsItWas)
{
    // Each run draws a new seed, and the trace prints it on failure so that the same sequence can
    // be played again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Gives 0 to count - 1. The count must be at least 1, because 0 would wrap round to a huge
    // upper bound.
    const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    // A kept list beside copies of its pointers and stocks taken when it was kept, so both a
    // swapped cell and an altered record show up.
    struct Held
    {
        BillingRecordList<BillingProduct> list;
        std::vector<ProductPtr> records;
        std::vector<double> stocks;
    };
    std::deque<Held> held;
    auto current = catalogueOf(200, 25);
    // The cells of the list before the current one: a run taken again.
    const ProductPtr* earlierCells = nullptr;
    std::size_t reused = 0;
    for (int sale = 0; sale < 2000; ++sale) {
        std::vector<std::size_t> positions;
        // Starts at 0 to 6 and moves on by 1 to 60, so positions rise without repeats, as
        // replaceRecords demands, and there is at least one.
        for (std::size_t at = pick(7); at < current->size(); at += 1 + pick(60))
            positions.push_back(at);
        std::vector<ProductPtr> records;
        // The expected result is worked out on a plain copy before the call, so it can't be
        // affected by what the call does to shared cells.
        std::vector<ProductPtr> expected = plainOf(current);
        for (const std::size_t at : positions) {
            records.push_back(productWithStock((*current)[at]->id, double(sale)));
            expected[at] = records.back();
        }
        // Now and then a list is kept (a page still shows it), or one of the
        // kept lists is let go, or a sale starts again from a kept list.
        if (pick(4) == 0)
            held.push_back({current, plainOf(current), stocksOf(plainOf(current))});
        if (!held.empty() && pick(3) == 0)
            held.erase(held.begin() + std::ptrdiff_t(pick(held.size())));
        const ProductPtr* const before = current->data();
        auto next = replaceRecords(current, positions, std::move(records));
        if (pick(10) == 0)
            next = prependRecords<BillingProduct>({productWithStock("n" + std::to_string(sale), 1)}, next);
        else
            ASSERT_EQ(plainOf(next), expected) << "sale " << sale;
        reused += next->data() == earlierCells ? 1 : 0;
        earlierCells = before;
        // The assignment lets go of the old list unless it is held, which is what frees its run
        // for a later sale.
        current = std::move(next);
        for (const Held& kept : held) {
            ASSERT_EQ(plainOf(kept.list), kept.records) << "a held list changed at sale " << sale;
            ASSERT_EQ(stocksOf(plainOf(kept.list)), kept.stocks) << "a held list changed at sale " << sale;
        }
        if (!held.empty() && pick(20) == 0) {
            // Going back to a kept list breaks the chain, so the remembered cells no longer belong
            // to the list before. Null matches no filled list.
            current = held[pick(held.size())].list;
            earlierCells = nullptr;
        }
    }
    // Code that copied the list on each sale would pass the checks above; this count shows that
    // runs really are reused.
    EXPECT_GT(reused, 100u) << "runs are taken again";
}

} // namespace billing_store_snapshot_test
