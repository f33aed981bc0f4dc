/*
 * Checks how billing records are read from JSON, repaired, copied and written back, together with
 * the payment sums and the quantity history container they rely on. Most tests feed JSON text
 * through a record's fromJson and compare the resulting fields; the last ones send records through
 * toJson as well and compare the text. The tables hold one named row per rule, and the name is
 * streamed into each failure so that a broken rule can be told from its neighbours. Tests share
 * just the small helpers and the two-line item text, so they can run in any order.
 */
#include "models/billing_bill_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace billing_bill_records_test {

using namespace billing_store_service;

namespace {

// Kept short because almost each table row goes through it. The text must be a complete JSON
// value, so callers holding bare members have to add the braces first, as billFrom does.
BillingJson parse(const std::string& text)
{
    return BillingJson::parse(text);
}

// Two lines worth 130 in all, for the bills whose amounts are rebuilt.
const std::string kLines130 = R"("items": [
    {"productName": "Tea", "quantity": 2, "rate": 50},
    {"productName": "Bun", "quantity": 1, "rate": 30}
])";

// Takes the members of a bill without the outer braces, which lets rows join fragments as text.
// kLines130 ends without a comma, so whatever is appended to it must begin with one.
BillingBill billFrom(const std::string& fields)
{
    return BillingBill::fromJson(parse("{" + fields + "}"));
}

using Changes = std::vector<std::pair<std::int64_t, std::string>>;

// Flattens each change to a pair, since pairs in a vector can be compared with == in one
// expectation. Order counts, so two histories with the same changes in another order differ.
// BillingQuantityChanges objects are passed here too, so that type has to stay readable as a
// vector of changes.
Changes changesOf(const std::vector<BillingQuantityChange>& list)
{
    Changes result;
    for (const BillingQuantityChange& change : list)
        result.emplace_back(change.amount, change.source);
    return result;
}

} // namespace

// Subtotal, discount and total are resolved in that order, each taken from the JSON when readable
// and otherwise derived from the ones before it. With lines worth 130 and 10 percent, the subtotal
// is 130, the discount 13 and the total 117.
TEST(BillingBillRecords, BillAmountsFallBackToTheLinesAndDiscount)
{
    struct Case
    {
        const char* name;
        std::string fields;
        double subtotal;
        double discountAmount;
        double total;
    };
    // Stored amounts are not checked against each other: 200 less 5 is 195, yet a stored total of
    // 300 stays. Likewise a stored discount of 400 stays 400, and just the derived total stops at
    // 0. The type is matched by exact case, so "Percent" takes a flat 10 off and leaves 120, where
    // "percent" would leave 117.
    const Case cases[] = {
        {"percent discount rebuilt from the lines",
         kLines130 + R"(, "discountType": "percent", "discountValue": 10)", 130, 13, 117},
        {"percent above 100 takes the whole subtotal",
         kLines130 + R"(, "discountType": "percent", "discountValue": 150)", 130, 130, 0},
        {"amount above the subtotal takes the whole subtotal",
         kLines130 + R"(, "discountType": "amount", "discountValue": 500)", 130, 130, 0},
        {"unknown discount type counts as an amount",
         kLines130 + R"(, "discountType": "Percent", "discountValue": 10)", 130, 10, 120},
        {"negative discount gives none", kLines130 + R"(, "discountValue": -20)", 130, 0, 130},
        {"stored amounts are kept as stored",
         kLines130 + R"(, "subtotal": 200, "discountAmount": 5, "total": 300)", 200, 5, 300},
        {"unreadable subtotal falls back to the lines", kLines130 + R"(, "subtotal": "abc")", 130, 0, 130},
        {"numeric text is read", kLines130 + R"(, "subtotal": "140.5")", 140.5, 0, 140.5},
        {"stored discount larger than the subtotal leaves a total of 0",
         kLines130 + R"(, "discountAmount": 400)", 130, 400, 0},
        {"negative stored subtotal leaves no discount and a total of 0",
         kLines130 + R"(, "subtotal": -50, "discountValue": 10)", -50, 0, 0},
        {"no lines", R"("discountValue": 10)", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const BillingBill bill = billFrom(c.fields);
        // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so sums done in
        // binary floating point still match the decimal figures in the table.
        EXPECT_DOUBLE_EQ(bill.subtotal, c.subtotal) << c.name;
        EXPECT_DOUBLE_EQ(bill.discountAmount, c.discountAmount) << c.name;
        EXPECT_DOUBLE_EQ(bill.total, c.total) << c.name;
    }
}

// Tests the rule on its own, apart from JSON reading. The result stays between 0 and the subtotal,
// and a subtotal or value of zero or less gives 0.
TEST(BillingBillRecords, CalculateDiscountAmount)
{
    struct Case
    {
        const char* name;
        const char* type;
        double value;
        double subtotal;
        double expected;
    };
    // A percentage is capped at 100 before use, so 150 percent of 130 is 130 and not 195. The
    // result keeps its full precision: 3 percent of 33.33 is 0.9999, which rounding to cents would
    // turn into 1.
    const Case cases[] = {
        {"percent of the subtotal", "percent", 10, 130, 13},
        {"percent is not rounded", "percent", 3, 33.33, 0.9999},
        {"percent above 100 is 100", "percent", 150, 130, 130},
        {"amount as entered", "amount", 20, 130, 20},
        {"amount above the subtotal is the subtotal", "amount", 500, 130, 130},
        {"zero subtotal", "percent", 10, 0, 0},
        {"negative subtotal", "amount", 10, -5, 0},
        {"zero value", "amount", 0, 130, 0},
        {"negative value", "percent", -10, 130, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(calculateDiscountAmount(c.type, c.value, c.subtotal), c.expected) << c.name;
}

// Two rules apply when the status is exactly "paid". If neither payment is above zero, cash
// becomes total plus tip, and if no payment time can be read, the creation time stands in. Other
// statuses skip both rules, which is why "PAID" and " paid " keep zero cash and no time.
TEST(BillingBillRecords, PaidBillsOfOlderDataAndStatus)
{
    // Ends with a comma, so each row must add at least one more member for the text to be valid
    // JSON.
    const std::string base = R"("createdAt": "2024-05-01T13:45:12.000", "total": 117, )";
    // The parsed value is dereferenced without a check, so the literals here have to remain
    // readable dates.
    const BillingDateTime createdAt = *BillingDateTime::parse("2024-05-01T13:45:12.000");
    const BillingDateTime storedPaidAt = *BillingDateTime::parse("2024-05-02T09:00:00.000");
    struct Case
    {
        const char* name;
        std::string fields;
        std::string status;
        double waiterTip;
        double cashPaid;
        double upiPaid;
        std::optional<BillingDateTime> paidAt;
    };
    // The order of the repairs shows in the negative tip row: -5 becomes 0 first, giving cash of
    // 117, whereas adding the raw tip would give 112. A UPI payment of 50 is enough to stop the
    // cash rule even though it doesn't cover the total, but the payment time is still filled in.
    const Case cases[] = {
        {"paid without payment takes total and tip in cash when made",
         base + R"("waiterTip": 10, "status": "paid")", "paid", 10, 127, 0, createdAt},
        {"unpaid stays unpaid", base + R"("waiterTip": 10, "status": "unpaid")", "unpaid", 10, 0, 0, std::nullopt},
        {"upper-case PAID is kept and takes neither rule", base + R"("waiterTip": 10, "status": "PAID")", "PAID",
         10, 0, 0, std::nullopt},
        {"negative tip reads as 0 before the legacy cash",
         base + R"("waiterTip": -5, "status": "paid")", "paid", 0, 117, 0, createdAt},
        {"negative payments count as none", base + R"("status": "paid", "cashPaid": -3, "upiPaid": 0)", "paid", 0,
         117, 0, createdAt},
        {"a UPI payment keeps the cash as read", base + R"("status": "paid", "upiPaid": 50)", "paid", 0, 0, 50,
         createdAt},
        {"stored payment time is kept",
         base + R"("status": "paid", "cashPaid": 117, "paidAt": "2024-05-02T09:00:00.000")", "paid", 0, 117, 0,
         storedPaidAt},
        {"unreadable payment time of a paid bill is the creation time",
         base + R"("status": "paid", "cashPaid": 117, "paidAt": "01/05/2024")", "paid", 0, 117, 0, createdAt},
        {"payment time of an unpaid bill is kept",
         base + R"("status": "unpaid", "paidAt": "2024-05-02T09:00:00.000")", "unpaid", 0, 0, 0, storedPaidAt},
        {"absent status reads as saved", base + R"("cashPaid": 20)", "saved", 0, 20, 0, std::nullopt},
        {"null status reads as saved", base + R"("status": null)", "saved", 0, 0, 0, std::nullopt},
        {"printed of older data is kept", base + R"("status": "printed")", "printed", 0, 0, 0, std::nullopt},
        {"any other text is kept untrimmed", base + R"("status": " paid ")", " paid ", 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const BillingBill bill = billFrom(c.fields);
        EXPECT_EQ(bill.status, c.status) << c.name;
        EXPECT_DOUBLE_EQ(bill.waiterTip, c.waiterTip) << c.name;
        EXPECT_DOUBLE_EQ(bill.cashPaid, c.cashPaid) << c.name;
        EXPECT_DOUBLE_EQ(bill.upiPaid, c.upiPaid) << c.name;
        // Both sides are optionals, so an absent time matches just another absent time and can't
        // be confused with some default date.
        EXPECT_EQ(bill.paidAt, c.paidAt) << c.name;
    }
}

// Received is cash plus UPI, never below 0 and rounded to two decimals. Due is the total less that
// rounded amount, rounded again and never below 0, so overpaying with a tip leaves nothing due.
TEST(BillingBillRecords, ReceivedAndDueAmounts)
{
    struct Case
    {
        const char* name;
        double total;
        double cashPaid;
        double upiPaid;
        double received;
        double due;
    };
    // The value 2.675 is stored slightly below the half cent, so its two-decimal text is 2.67 and
    // 7.33 of 10 is due. Multiplying by 100 first would land on 267.5 and round to 2.68, so the
    // two methods are not interchangeable. In the first row 100.004 is received as 100.
    const Case cases[] = {
        {"received rounds by its two-decimal text", 100, 100.004, 0, 100, 0},
        {"nothing received", 117, 0, 0, 0, 117},
        {"part paid", 117, 100, 0, 100, 17},
        {"tip included in cash makes nothing due", 117, 127, 0, 127, 0},
        {"cash and UPI together", 117, 50, 60, 110, 7},
        {"negative payments receive nothing", 117, -10, 0, 0, 117},
        {"held just below a half cent rounds down", 10, 2.675, 0, 2.67, 7.33},
        {"due is rounded too", 100.006, 0, 0, 0, 100.01},
        {"negative total owes nothing", -5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The bill is filled in directly rather than through fromJson, so the repairs done on
        // reading can't alter the payments before the sums are taken.
        BillingBill bill;
        bill.total = c.total;
        bill.cashPaid = c.cashPaid;
        bill.upiPaid = c.upiPaid;
        EXPECT_DOUBLE_EQ(billingBillReceivedAmount(bill), c.received) << c.name;
        EXPECT_DOUBLE_EQ(billingBillDueAmount(bill), c.due) << c.name;
    }
}

// The container holds one change inside itself and turns to the heap for more, so lengths 0, 1 and
// 2 are where its storage changes form. The loop runs from 0 to 5 to cross that boundary and to
// grow further beyond it.
TEST(BillingBillRecords, QuantityHistoryReadsLikeAVector)
{
    // Histories of every length around the one change held inside: built by
    // push_back, by a range put at the end, from a vector and from braces,
    // each must read as the vector it was built from.
    const std::vector<BillingQuantityChange> all = {
        {2, "manual"}, {1, "step"}, {-1, "step"}, {3, "quick"}, {1, "step"}};
    // Holding a change inside must not cost space: a line's history may take no more room than a
    // plain vector would. A new member that breaks this stops the build.
    static_assert(sizeof(BillingQuantityChanges) <= sizeof(std::vector<BillingQuantityChange>));
    for (std::size_t length = 0; length <= all.size(); ++length) {
        const std::vector<BillingQuantityChange> expected(all.begin(), all.begin() + std::ptrdiff_t(length));
        BillingQuantityChanges pushed;
        // Adds one change at a time, so the move from inside storage to the heap happens with a
        // change already held. The range insert below reaches the same length in a single step.
        for (const BillingQuantityChange& change : expected)
            pushed.push_back(change);
        BillingQuantityChanges inserted;
        // At length 0 this inserts an empty range, which must leave the history empty and without
        // heap storage.
        inserted.insert(inserted.end(), expected.data(), expected.data() + expected.size());
        const BillingQuantityChanges fromVector(expected);
        // The histories are read through const pointers, so the checks cover the const forms of
        // the access methods.
        const BillingQuantityChanges* const builds[] = {&pushed, &inserted, &fromVector};
        for (const BillingQuantityChanges* built : builds) {
            // Adds the length to failures within this scope, as the expectations below carry no
            // row name.
            SCOPED_TRACE(length);
            EXPECT_EQ(built->size(), length);
            EXPECT_EQ(built->empty(), length == 0);
            EXPECT_EQ(changesOf(*built), changesOf(expected));
            EXPECT_EQ(std::vector<BillingQuantityChange>(built->begin(), built->end()).size(), length);
            // An empty history has no first or last change, and length - 1 would wrap to a huge
            // index because length is unsigned.
            if (length > 0) {
                EXPECT_EQ((*built)[length - 1].source, expected[length - 1].source);
                EXPECT_EQ(built->front().amount, expected.front().amount);
                EXPECT_EQ(built->back().source, expected.back().source);
            }
            // Up to one change nothing is taken from the heap.
            EXPECT_EQ(built->capacity() == 1, length <= 1);
            EXPECT_TRUE(*built == pushed);
        }
    }
    const BillingQuantityChanges braces = {{2, "manual"}, {1, "step"}};
    EXPECT_EQ(changesOf(braces), (Changes{{2, "manual"}, {1, "step"}}));

    // A history given its own changes again, at the end, past what it holds.
    BillingQuantityChanges doubled = {{1, "manual"}};
    // The argument refers to a change inside the very history that must grow to take it. The value
    // has to be copied before the old storage is given up, or the new element would be read from
    // storage that no longer holds it.
    doubled.push_back(doubled.front());
    // The same hazard with a range: two changes become four, while the source range lies in the
    // storage being replaced.
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    EXPECT_EQ(changesOf(doubled), (Changes{{1, "manual"}, {1, "manual"}, {1, "manual"}, {1, "manual"}}));
    // Erasing back down to one change must keep the first one intact, whichever storage it then
    // lives in.
    doubled.erase(doubled.begin() + 1, doubled.end());
    EXPECT_EQ(changesOf(doubled), (Changes{{1, "manual"}}));
    doubled.clear();
    EXPECT_TRUE(doubled.empty());
}

// Uses a history of none, one and three changes, which covers empty, held inside and held on the
// heap, and pairs each with each as source and target of an assignment.
TEST(BillingBillRecords, QuantityHistoryCopiesMovesAndCompares)
{
    const BillingQuantityChanges none;
    const BillingQuantityChanges one = {{2, "manual"}};
    const BillingQuantityChanges three = {{2, "manual"}, {1, "step"}, {-1, "step"}};
    for (const BillingQuantityChanges* original : {&none, &one, &three}) {
        const Changes expected = changesOf(*original);
        BillingQuantityChanges copy(*original);
        EXPECT_EQ(changesOf(copy), expected);
        BillingQuantityChanges moved(std::move(copy));
        EXPECT_EQ(changesOf(moved), expected);
        // Reading a moved-from history is intended here: the type promises that it is empty, which
        // is more than the usual valid but unspecified state. The inside storage needs care, as
        // moving a change out does not by itself lower the count.
        EXPECT_TRUE(copy.empty());
        // Assigned over a shorter and over a longer history, by copy and by move.
        for (const BillingQuantityChanges* before : {&none, &one, &three}) {
            // The target starts with its own contents, so assignment has to release or reuse them.
            // Going from three changes to one, or from one to three, also switches the kind of
            // storage.
            BillingQuantityChanges target(*before);
            target = *original;
            EXPECT_EQ(changesOf(target), expected);
            BillingQuantityChanges source(*original);
            BillingQuantityChanges other(*before);
            other = std::move(source);
            EXPECT_EQ(changesOf(other), expected);
            EXPECT_TRUE(source.empty());
            // A moved-from history must be fully usable again, with no trace of the changes it
            // held before.
            source.push_back({5, "step"});
            EXPECT_EQ(changesOf(source), (Changes{{5, "step"}}));
        }
        // Assigning a history to itself, by copy or by move, must keep its contents. An assignment
        // that cleared the target before reading the source would end up empty here.
        BillingQuantityChanges self(*original);
        const BillingQuantityChanges& alias = self;
        self = alias;
        self = std::move(self);
        EXPECT_EQ(changesOf(self), expected);
    }

    struct Case
    {
        const char* name;
        BillingQuantityChanges a;
        BillingQuantityChanges b;
        bool equal;
    };
    // Equality covers length, order, amount and source. The "longer" row has a matching first
    // change, so it would pass as equal if the comparison stopped at the shorter length.
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"same one", {{2, "manual"}}, {{2, "manual"}}, true},
        {"same three", three, three, true},
        {"amount differs", {{2, "manual"}}, {{3, "manual"}}, false},
        {"source differs", {{2, "manual"}}, {{2, "step"}}, false},
        {"longer", {{2, "manual"}}, {{2, "manual"}, {1, "step"}}, false},
        {"empty and one", {}, {{2, "manual"}}, false},
    };
    // Each pair is compared both ways, because a comparison that walks just the left side's length
    // could be right in one direction and wrong in the other.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
}

// On reading, entries that are not objects and zero amounts are dropped, and an empty source
// becomes "manual". The remaining amounts must add up to the quantity, rounded and held between 1
// and 999; if they don't, the whole list is replaced by a single manual change of that size.
TEST(BillingBillRecords, QuantityChangesAreMadeConsistentWhenRead)
{
    struct Case
    {
        const char* name;
        // Quantity and changes are JSON fragments pasted into the line's text, so a row can also
        // hold null or a number of another kind.
        const char* quantity;
        const char* changes;
        Changes expected;
    };
    // A quantity of 2.5 rounds to 3, so changes of 1 and 1 are replaced while 2 and 1 are kept
    // with their sources. The overflow row is chosen so that a wrapping 64-bit sum would mislead:
    // twice the largest value wraps to -2, and adding 3 gives 1, exactly the quantity. The sum
    // must therefore notice overflow rather than wrap.
    const Case cases[] = {
        {"zero changes dropped and empty sources become manual", "3",
         R"([{"amount": 1, "source": ""}, {"amount": 0, "source": ""}, {"amount": 2, "source": ""}])",
         {{1, "manual"}, {2, "manual"}}},
        {"changes not adding up become one change", "3", R"([{"amount": 1}, {"amount": 1}])", {{3, "manual"}}},
        {"quantity 0 counts as 1", "0", "[]", {{1, "manual"}}},
        {"negative quantity counts as 1", "-4", "[]", {{1, "manual"}}},
        {"quantity above 999 counts as 999", "1500", R"([{"amount": 1500}])", {{999, "manual"}}},
        {"2.5 rounds up to 3", "2.5", R"([{"amount": 1}, {"amount": 1}])", {{3, "manual"}}},
        {"2.5 kept when the changes add up to 3", "2.5", R"([{"amount": 2, "source": "step"}, {"amount": 1}])",
         {{2, "step"}, {1, "manual"}}},
        {"negative changes count", "2", R"([{"amount": 3, "source": "step"}, {"amount": -1}])",
         {{3, "step"}, {-1, "manual"}}},
        {"a source of blanks is kept", "1", R"([{"amount": 1, "source": "  "}])", {{1, "  "}}},
        {"null source reads as manual", "1", R"([{"amount": 1, "source": null}])", {{1, "manual"}}},
        {"entries that are not objects are skipped", "2", R"([1, null, {"amount": 2, "source": "step"}])",
         {{2, "step"}}},
        {"no list at all", "4", "null", {{4, "manual"}}},
        {"only zero changes", "2", R"([{"amount": 0}])", {{2, "manual"}}},
        {"overflowing amounts never match", "1",
         R"([{"amount": 9223372036854775807}, {"amount": 9223372036854775807}, {"amount": 3}])", {{1, "manual"}}},
    };
    for (const Case& c : cases) {
        const BillingBillItem item = BillingBillItem::fromJson(
            parse(std::string(R"({"quantity": )") + c.quantity + R"(, "quantityChanges": )" + c.changes + "}"));
        EXPECT_EQ(changesOf(item.quantityChanges), c.expected) << c.name;
    }
}

// The same repair runs in toJson, so a line changed in memory is still written with a history that
// agrees with its quantity.
TEST(BillingBillRecords, QuantityChangesAreMadeConsistentWhenWritten)
{
    BillingBillItem item;
    item.quantity = 4;
    // Dropping the zero leaves 1 against a quantity of 4, so the step change is lost and one
    // manual change of 4 is written.
    item.quantityChanges = {{1, "step"}, {0, "step"}};
    const BillingJson written = item.toJson();
    EXPECT_EQ(written.at("quantityChanges").dump(), R"([{"amount":4,"source":"manual"}])");

    // Here 3 and 1 add up to 4 once the zero is dropped, so the list is kept and just the empty
    // source is filled in.
    item.quantityChanges = {{3, "step"}, {0, "step"}, {1, ""}};
    EXPECT_EQ(item.toJson().at("quantityChanges").dump(),
              R"([{"amount":3,"source":"step"},{"amount":1,"source":"manual"}])");
}

TEST(BillingBillRecords, PrintedQuantitiesStayWithinTheLineQuantity)
{
    struct Case
    {
        const char* name;
        const char* quantity;
        const char* printed;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"above the quantity", "5", "7", 5},
        {"negative", "5", "-2", 0},
        {"within", "5", "3", 3},
        {"numeric text", "5", "\"4\"", 4},
        {"2.6 allows 3", "2.6", "9", 3},
        {"2.5 allows 3", "2.5", "9", 3},
        {"0.4 allows 0", "0.4", "1", 0},
        {"negative quantity allows 0", "-3", "2", 0},
        {"bound is 999999", "5000000", "2000000", 999999},
        {"absent", "5", "null", 0},
    };
    for (const Case& c : cases) {
        // The same value goes to both the KOT and the token count, so each row proves that the two
        // follow one rule.
        const std::string text = std::string(R"({"quantity": )") + c.quantity + R"(, "kotPrintedQuantity": )"
                                 + c.printed + R"(, "tokenPrintedQuantity": )" + c.printed + "}";
        const BillingBillItem item = BillingBillItem::fromJson(parse(text));
        EXPECT_EQ(item.kotPrintedQuantity, c.expected) << c.name;
        EXPECT_EQ(item.tokenPrintedQuantity, c.expected) << c.name;
    }
}

// Covers first a line with no members at all, then one whose members are present but blank, of the
// wrong type or out of range. The two cases don't always give the same result.
TEST(BillingBillRecords, LineDefaults)
{
    const BillingBillItem empty = BillingBillItem::fromJson(parse("{}"));
    EXPECT_EQ(empty.category, "General");
    EXPECT_EQ(empty.unit, "pcs");
    EXPECT_EQ(empty.kotType, "Kitchen");
    EXPECT_EQ(empty.taxCategory, "none");
    EXPECT_TRUE(empty.taxIncluded);
    EXPECT_FALSE(empty.kotEnabled);
    // Even a line without a quantity gets a history, as an empty list can't add up to the minimum
    // of 1.
    EXPECT_EQ(changesOf(empty.quantityChanges), (Changes{{1, "manual"}}));

    // A flag counts just as a JSON boolean, so the text "true" leaves kotEnabled false and the
    // text "false" leaves taxIncluded true. Numbers are more lenient: the text "3.5" is read as
    // 3.5. Rates are held between 0 and 100, and tax amounts are raised to at least 0.
    const BillingBillItem read = BillingBillItem::fromJson(parse(R"({
        "category": "   ", "unit": "", "kotType": " Bar ", "kotEnabled": "true", "tokenEnabled": true,
        "hsnCode": " 2106 ", "taxCategory": "GST", "taxRate": 150, "cessRate": -1,
        "taxIncluded": "false", "taxableValue": -10, "taxAmount": "3.5", "cessAmount": -0.5})"));
    EXPECT_EQ(read.category, "General");
    // Unlike the category, an empty unit that is present is kept; "pcs" is for an absent one.
    EXPECT_EQ(read.unit, "");
    EXPECT_EQ(read.kotType, "Bar");
    EXPECT_FALSE(read.kotEnabled);
    EXPECT_TRUE(read.tokenEnabled);
    EXPECT_EQ(read.hsnCode, "2106");
    // Tax categories are matched by exact case, so "GST" falls back to "none" while "gst" is
    // accepted elsewhere in these tests.
    EXPECT_EQ(read.taxCategory, "none");
    EXPECT_DOUBLE_EQ(read.taxRate, 100);
    EXPECT_DOUBLE_EQ(read.cessRate, 0);
    EXPECT_TRUE(read.taxIncluded);
    EXPECT_DOUBLE_EQ(read.taxableValue, 0);
    EXPECT_DOUBLE_EQ(read.taxAmount, 3.5);
    EXPECT_DOUBLE_EQ(read.cessAmount, 0);
}

// When neither split key is present, the whole quantity counts as generated. When at least one is
// present, the parts are read as they stand, and a quantity of zero or less is replaced by their
// sum.
TEST(BillingBillRecords, KotCancelLogSplit)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::int64_t quantity;
        std::int64_t generated;
        std::int64_t notGenerated;
    };
    // The presence of a key decides, not its value: a null notGeneratedQuantity still turns the
    // older rule off, so both parts are 0 beside a quantity of 4. A positive quantity wins over
    // the parts, so 5 stays although 1 and 2 make 3.
    const Case cases[] = {
        {"older data all went out on a KOT", R"({"quantity": 3})", 3, 3, 0},
        {"missing quantity is the sum of the parts", R"({"quantity": 0, "generatedQuantity": 1,
            "notGeneratedQuantity": 2})", 3, 1, 2},
        {"stored quantity is kept over the parts", R"({"quantity": 5, "generatedQuantity": 1,
            "notGeneratedQuantity": 2})", 5, 1, 2},
        {"one split key is enough, even null", R"({"quantity": 4, "notGeneratedQuantity": null})", 4, 0, 0},
        {"negative quantity is the sum of the parts", R"({"quantity": -2, "generatedQuantity": "2"})", 2, 2, 0},
        {"nothing stored", "{}", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const BillingKotCancelLog log = BillingKotCancelLog::fromJson(parse(c.json));
        EXPECT_EQ(log.quantity, c.quantity) << c.name;
        EXPECT_EQ(log.generatedQuantity, c.generated) << c.name;
        EXPECT_EQ(log.notGeneratedQuantity, c.notGenerated) << c.name;
    }

    // With no id in the JSON the log receives one that is not empty. Its content isn't compared,
    // so nothing here depends on how it is formed.
    const BillingKotCancelLog empty = BillingKotCancelLog::fromJson(parse(R"({"kotType": "  "})"));
    EXPECT_FALSE(empty.id.empty());
    EXPECT_EQ(empty.unit, "pcs");
    EXPECT_EQ(empty.kotType, "Kitchen");
}

// A swap log's absent status reads as "saved", the same default a bill uses, and its amounts
// accept numeric text.
TEST(BillingBillRecords, SwapLogAndDraftDefaults)
{
    const BillingPaymentSwapLog log =
        BillingPaymentSwapLog::fromJson(parse(R"({"newStatus": "paid", "newCashPaid": "20"})"));
    EXPECT_EQ(log.oldStatus, "saved");
    EXPECT_EQ(log.newStatus, "paid");
    EXPECT_DOUBLE_EQ(log.newCashPaid, 20);

    // The discount of 150 percent is kept as entered, since the cap belongs to the calculation and
    // not to the stored value. The tip, by contrast, is raised to 0 on reading. The number 1 is
    // not a boolean, so estimatePrinted stays false, and the text entry among the items is
    // skipped.
    const BillingDraft draft = BillingDraft::fromJson(parse(
        R"({"slotNumber": "3", "discountType": "percent", "discountValue": 150, "waiterTip": -5,
            "estimatePrinted": 1, "items": [{"quantity": 2}, "x"]})"));
    EXPECT_EQ(draft.slotNumber, 3);
    EXPECT_EQ(draft.discountType, "percent");
    EXPECT_DOUBLE_EQ(draft.discountValue, 150);
    EXPECT_DOUBLE_EQ(draft.waiterTip, 0);
    EXPECT_FALSE(draft.estimatePrinted);
    ASSERT_EQ(draft.items.size(), 1u);
}

// A payment swap replaces status, payments, tip and swap logs outright, while the payment time and
// the party change just when given or cleared. What the change set can't name, such as id, total
// and items, must come over from the original.
TEST(BillingBillRecords, BillCopyWithForAPaymentSwap)
{
    BillingBill bill;
    bill.id = "b1";
    bill.total = 117;
    bill.status = "unpaid";
    bill.paidAt = *BillingDateTime::parse("2024-05-01T10:00:00");
    bill.partyId = "p1";
    bill.partyName = "Ravi";
    bill.items = {BillingBillItem{}};

    const BillingDateTime newPaidAt = *BillingDateTime::parse("2024-05-03T11:00:00");
    const BillingPaymentSwapLog swap;
    struct Case
    {
        const char* name;
        // Filled with designated initializers, which must follow the order in which the members
        // are declared; reordering them there would break these rows.
        BillingBill::CopyWith changes;
        std::optional<BillingDateTime> paidAt;
        std::optional<std::string> partyId;
        std::optional<std::string> partyName;
    };
    // The party's id and name are replaced separately, so giving just "p2" keeps the name "Ravi".
    // The clear flags exist because an omitted optional already means "keep", leaving no other way
    // to ask for an empty value. They win even when a new value is given, and clearParty empties
    // both id and name.
    const Case cases[] = {
        {"nothing optional given keeps the current values",
         {.status = "paid", .cashPaid = 117, .upiPaid = 0, .waiterTip = 0, .paymentSwapLogs = {swap}}, bill.paidAt,
         "p1", "Ravi"},
        {"given values replace",
         {.status = "paid", .cashPaid = 117, .upiPaid = 0, .waiterTip = 0, .paymentSwapLogs = {swap},
          .paidAt = newPaidAt, .partyId = "p2"},
         newPaidAt, "p2", "Ravi"},
        {"clearing wins over given values",
         {.status = "paid", .cashPaid = 117, .upiPaid = 0, .waiterTip = 0, .paymentSwapLogs = {swap},
          .paidAt = newPaidAt, .clearPaidAt = true, .partyId = "p2", .partyName = "Asha", .clearParty = true},
         std::nullopt, std::nullopt, std::nullopt},
    };
    // The rows share one bill, so copyWith has to leave its source untouched for the later rows to
    // hold.
    for (const Case& c : cases) {
        const BillingBill copy = bill.copyWith(c.changes);
        EXPECT_EQ(copy.status, "paid") << c.name;
        EXPECT_DOUBLE_EQ(copy.cashPaid, 117) << c.name;
        EXPECT_EQ(copy.paymentSwapLogs.size(), 1u) << c.name;
        EXPECT_EQ(copy.paidAt, c.paidAt) << c.name;
        EXPECT_EQ(copy.partyId, c.partyId) << c.name;
        EXPECT_EQ(copy.partyName, c.partyName) << c.name;
        EXPECT_EQ(copy.id, "b1") << c.name;
        EXPECT_DOUBLE_EQ(copy.total, 117) << c.name;
        EXPECT_EQ(copy.items.size(), 1u) << c.name;
    }
}

// The tax figures are taken as given and not worked out again from quantity and rate. taxIncluded
// is not among the replaced values; it is set to false beforehand, the opposite of its default
// when read, so a copy that reset it would show.
TEST(BillingBillRecords, LineCopyWithReplacesTheTaxOnly)
{
    BillingBillItem line;
    line.productId = "p1";
    line.quantity = 2;
    line.rate = 50;
    line.quantityChanges = {{2, "step"}};
    line.taxIncluded = false;
    const BillingBillItem taxed = line.copyWith(
        {.taxCategory = "gst", .taxRate = 5, .cessRate = 1, .taxableValue = 95.24, .taxAmount = 4.76, .cessAmount = 0.95});
    EXPECT_EQ(taxed.taxCategory, "gst");
    EXPECT_DOUBLE_EQ(taxed.taxRate, 5);
    EXPECT_DOUBLE_EQ(taxed.cessRate, 1);
    EXPECT_DOUBLE_EQ(taxed.taxableValue, 95.24);
    EXPECT_DOUBLE_EQ(taxed.taxAmount, 4.76);
    EXPECT_DOUBLE_EQ(taxed.cessAmount, 0.95);
    EXPECT_EQ(taxed.productId, "p1");
    EXPECT_DOUBLE_EQ(taxed.quantity, 2);
    EXPECT_FALSE(taxed.taxIncluded);
    EXPECT_EQ(changesOf(taxed.quantityChanges), (Changes{{2, "step"}}));
}

// The records are compared as dumped text, which makes key order, 3.0 against 3, nulls and the
// digits of a time count, not just the values. A fixture must already satisfy the reading rules,
// as a single repaired value would make the output differ.
TEST(BillingBillRecords, RoundTripKeepsKeysOrderAndNumberKinds)
{
    // The histories agree with their quantities: 1 and 2 make 3, and 0.5 rounds to 1. The times
    // differ in form on purpose to the check: six fraction digits, three, and a trailing Z must
    // each come back as they were.
    const char* bill = R"({
        "id": "1714550712000001", "billNumber": 42, "slotNumber": 3,
        "createdAt": "2024-05-01T13:45:12.123456",
        "items": [
          {"productId": "p1", "stockSourceProductId": "p9", "productName": "Masala Tea", "category": "Drinks",
           "unit": "cup", "quantity": 3.0, "rate": 12.0, "kotEnabled": true, "kotType": "Bar",
           "kotPrintedQuantity": 2, "tokenEnabled": false, "tokenPrintedQuantity": 0,
           "quantityChanges": [{"amount": 1, "source": "step"}, {"amount": 2, "source": "manual"}],
           "hsnCode": "0902", "taxCategory": "gst", "taxRate": 5.0, "cessRate": 0.0, "taxIncluded": true,
           "taxableValue": 34.29, "taxAmount": 1.71, "cessAmount": 0.0},
          {"productId": "p2", "stockSourceProductId": "", "productName": "Bun", "category": "General",
           "unit": "pcs", "quantity": 0.5, "rate": 30.5, "kotEnabled": false, "kotType": "Kitchen",
           "kotPrintedQuantity": 0, "tokenEnabled": true, "tokenPrintedQuantity": 1,
           "quantityChanges": [{"amount": 1, "source": "manual"}],
           "hsnCode": "", "taxCategory": "none", "taxRate": 0.0, "cessRate": 0.0, "taxIncluded": false,
           "taxableValue": 0.0, "taxAmount": 0.0, "cessAmount": 0.0}
        ],
        "subtotal": 51.25, "discountType": "percent", "discountValue": 10.0, "discountAmount": 5.125,
        "total": 46.125, "waiterTip": 5.0, "status": "paid", "cashPaid": 20.0, "upiPaid": 31.125,
        "paidAt": "2024-05-01T14:00:00.000Z", "partyId": "party1", "partyName": "Ravi",
        "staffShiftId": "s1", "staffName": "Asha",
        "paymentSwapLogs": [
          {"time": "2024-05-02T09:15:00.000", "oldStatus": "unpaid", "oldCashPaid": 0.0, "oldUpiPaid": 0.0,
           "newStatus": "paid", "newCashPaid": 20.0, "newUpiPaid": 31.125}
        ]
    })";
    // Empty texts and nulls must stay distinct on the way through: the id remains "" and the party
    // fields remain null.
    const char* unpaidBill = R"({
        "id": "", "billNumber": 0, "slotNumber": 0, "createdAt": "2024-05-01T00:00:00.000", "items": [],
        "subtotal": 0.0, "discountType": "amount", "discountValue": 0.0, "discountAmount": 0.0, "total": 0.0,
        "waiterTip": 0.0, "status": "printed", "cashPaid": 0.0, "upiPaid": 0.0, "paidAt": null,
        "partyId": null, "partyName": null, "staffShiftId": "", "staffName": "", "paymentSwapLogs": []
    })";
    const char* draft = R"({
        "slotNumber": 0, "updatedAt": "2024-05-01T13:45:12.000001",
        "items": [{"productId": "p1", "stockSourceProductId": "", "productName": "Rice", "category": "Grain",
           "unit": "kg", "quantity": 2.0, "rate": 60.0, "kotEnabled": false, "kotType": "Kitchen",
           "kotPrintedQuantity": 0, "tokenEnabled": false, "tokenPrintedQuantity": 0,
           "quantityChanges": [{"amount": 2, "source": "manual"}], "hsnCode": "", "taxCategory": "vat",
           "taxRate": 12.5, "cessRate": 0.0, "taxIncluded": true, "taxableValue": 0.0, "taxAmount": 0.0,
           "cessAmount": 0.0}],
        "discountType": "amount", "discountValue": 15.0, "waiterTip": 0.0, "estimatePrinted": true
    })";
    // The quantity equals its parts, 1 and 2, so neither cancel log rule changes it. Counts are
    // written without a decimal point, unlike the quantities of bill lines.
    const char* kotLog = R"({
        "id": "k1", "time": "2024-05-01T13:45:12.000", "slotNumber": 4, "productName": "Soup", "unit": "bowl",
        "quantity": 3, "generatedQuantity": 1, "notGeneratedQuantity": 2, "kotType": "Kitchen",
        "previousQuantity": 5, "newQuantity": 2
    })";
    struct Case
    {
        const char* name;
        const char* json;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // convert to it. It lets records of different types share one loop.
        BillingJson (*roundTrip)(const BillingJson&);
    };
    const Case cases[] = {
        {"bill with lines, changes and swap logs", bill,
         [](const BillingJson& j) { return BillingBill::fromJson(j).toJson(); }},
        {"bill with nulls and an older status", unpaidBill,
         [](const BillingJson& j) { return BillingBill::fromJson(j).toJson(); }},
        {"draft", draft, [](const BillingJson& j) { return BillingDraft::fromJson(j).toJson(); }},
        {"KOT cancel log", kotLog, [](const BillingJson& j) { return BillingKotCancelLog::fromJson(j).toJson(); }},
    };
    for (const Case& c : cases) {
        // The expected text is dumped from the parsed input rather than compared with the literal,
        // so the layout of the fixtures above doesn't matter.
        const BillingJson input = parse(c.json);
        EXPECT_EQ(c.roundTrip(input).dump(), input.dump()) << c.name;
    }
}

// Reading accepts loose kinds and writing settles them: the id becomes text, counts become
// integers and amounts get a decimal point. Dumped text is compared where the kind matters, since
// it tells 130.0 from 130.
TEST(BillingBillRecords, WritingFixesNumberKindsAndDropsUnknownKeys)
{
    const BillingJson written = BillingBill::fromJson(parse(R"({
        "id": 17, "billNumber": "42", "subtotal": 130, "extra": true,
        "items": [{"quantity": 2, "rate": "50", "kotPrintedQuantity": 1.9}]
    })")).toJson();
    EXPECT_EQ(written.at("id"), "17");
    EXPECT_TRUE(written.at("billNumber").is_number_integer());
    EXPECT_EQ(written.at("billNumber"), 42);
    EXPECT_EQ(written.at("subtotal").dump(), "130.0");
    EXPECT_FALSE(written.contains("extra"));
    const BillingJson& line = written.at("items").at(0);
    EXPECT_EQ(line.at("quantity").dump(), "2.0");
    EXPECT_EQ(line.at("rate").dump(), "50.0");
    // Printed counts drop their fraction, so 1.9 gives 1, while a line's quantity is rounded when
    // it serves as the bound.
    EXPECT_EQ(line.at("kotPrintedQuantity").dump(), "1");
    // Absent members are written with their defaults, so a bill has 20 keys however few it was
    // read from. Adding a key to the written form means changing this number.
    EXPECT_EQ(written.size(), 20u);
}

} // namespace billing_bill_records_test
