#include "services/billing_store/billing_store_snapshot.h"

#include <gtest/gtest.h>

namespace {

const char* const kListKeys[] = {
    "products",    "parties",          "bills",     "salesReturns", "drafts",       "purchases",
    "purchaseReturns", "collections",  "expenses",  "supplierPayments", "dayCloses", "staffShifts",
    "gtcTransfers", "stockMovements",  "kotCancelLogs", "productLogs",
};

std::size_t totalRecords(const BillingStoreSnapshot& s)
{
    return s.products->size() + s.parties->size() + s.bills->size() + s.salesReturns->size()
           + s.drafts->size() + s.purchases->size() + s.purchaseReturns->size() + s.collections->size()
           + s.expenses->size() + s.supplierPayments->size() + s.dayCloses->size() + s.staffShifts->size()
           + s.gtcTransfers->size() + s.stockMovements->size() + s.kotCancelLogs->size()
           + s.productLogs->size();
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
    EXPECT_EQ(totalRecords(back), 32u);
    EXPECT_EQ(back.nextBillNumber, 42);
    EXPECT_EQ((*back.bills)[0]->id, "bills-1");
    EXPECT_EQ((*back.bills)[1]->id, "bills-2");
    EXPECT_EQ((*back.drafts)[0]->slotNumber, 3);
    EXPECT_EQ((*back.productLogs)[1]->id, "productLogs-2");
    EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(BillingStoreSnapshot, CopyWithSharesUnchangedLists)
{
    const BillingStoreSnapshot before = BillingStoreSnapshot::fromJson(
        BillingJson::parse(R"({"products": [{"id": "p"}], "bills": [{"id": "b"}], "nextBillNumber": 7})"));
    const auto drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>()});
    const BillingStoreSnapshot after = before.copyWith({.drafts = drafts});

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
