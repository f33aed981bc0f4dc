/*
 * Checks that equal texts held as BillingSharedText end up on one pooled entry, taking the address
 * from data() as the entry's identity and == as a check of its content. The first tests make, read
 * and compare single texts, the threaded ones fill and search the pool in bulk, and the record
 * ones look at defaults and parsed bills. The pool outlives a single test, so the test that counts
 * entries measures growth from a starting count and uses a text prefix of its own.
 */
#include "models/billing_shared_text.h"

#include "models/billing_bill_records.h"
#include "models/billing_json.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace billing_shared_text_test {

// A shared text costs one pointer per field. Adding a second data member stops the build here.
static_assert(sizeof(BillingSharedText) == sizeof(void*));

namespace {

// Calling this with a shared text compiles only while the type converts implicitly to
// std::string_view.
std::string_view asView(std::string_view text)
{
    return text;
}

// Hands back a reference to its own argument, so a result made from a temporary must be used
// within the same full expression, as the checks below do.
const std::string& asString(const std::string& text)
{
    return text;
}

} // namespace

TEST(BillingSharedText, EqualTextsShareOneEntry)
{
    const std::string built = std::string("Bever") + "ages";
    const BillingSharedText fromString = built;
    // The view covers nine characters of a longer literal, with '-' and not a terminator after
    // them. Pooling must therefore go by length; reading up to the terminator would give
    // "Beverages-x" and another entry.
    const BillingSharedText fromView = std::string_view("Beverages-x").substr(0, 9);
    const BillingSharedText fromLiteral = "Beverages";
    EXPECT_EQ(fromString.data(), fromView.data());
    EXPECT_EQ(fromString.data(), fromLiteral.data());
    // The entry is a copy with its own storage, so it does not depend on the string it was made
    // from.
    EXPECT_NE(fromString.data(), built.data());
    EXPECT_NE(BillingSharedText("Snacks").data(), fromLiteral.data());

    // The empty text is one entry too, however it is made.
    EXPECT_EQ(BillingSharedText().data(), BillingSharedText("").data());
    EXPECT_EQ(BillingSharedText().data(), BillingSharedText(std::string()).data());
    EXPECT_TRUE(BillingSharedText().empty());
    EXPECT_EQ(BillingSharedText().size(), 0u);
}

TEST(BillingSharedText, ReadsLikeAString)
{
    BillingSharedText unit = "kg";
    EXPECT_EQ(asString(unit), "kg");
    EXPECT_EQ(asView(unit), "kg");
    EXPECT_EQ(unit.str(), "kg");
    EXPECT_STREQ(unit.c_str(), "kg");
    EXPECT_EQ(unit.size(), 2u);
    EXPECT_FALSE(unit.empty());
    // Copy-initialisation needs an implicit conversion to std::string, since the string
    // constructor that takes view-like types is explicit and is not considered here.
    const std::string copy = unit;
    EXPECT_EQ(copy, "kg");

    unit = std::string("litre");
    EXPECT_EQ(unit, "litre");
    unit = std::string_view("box");
    EXPECT_EQ(unit, "box");
    unit = "pcs";
    EXPECT_EQ(unit, "pcs");

    // The standard string operators are templates and do not match a type that merely converts to
    // a string, so joining on either side, and streaming below, needs support from the shared text
    // itself.
    EXPECT_EQ(unit + " x2", "pcs x2");
    EXPECT_EQ("2 " + unit, "2 pcs");
    EXPECT_EQ(std::string("per ") + unit, "per pcs");

    std::ostringstream stream;
    stream << unit;
    EXPECT_EQ(stream.str(), "pcs");

    BillingJson json = BillingJson::object();
    json["unit"] = unit;
    EXPECT_EQ(json.dump(), R"({"unit":"pcs"})");
}

TEST(BillingSharedText, ComparesWithEveryKindOfText)
{
    struct Case
    {
        const char* name;
        const char* left;
        const char* right;
        // Sign of comparing left with right: -1 when left sorts first, 0 when equal, 1 when left
        // sorts after.
        int order;
    };
    // Ordering goes by character code: "GST" precedes "gst" because 'G' is 71 and 'g' is 103, and
    // a text precedes any longer text it begins.
    const Case cases[] = {
        {"same text", "gst", "gst", 0},
        {"earlier text", "exempt", "gst", -1},
        {"later text", "none", "gst", 1},
        {"prefix comes first", "gs", "gst", -1},
        {"empty comes first", "", "gst", -1},
        {"case matters", "GST", "gst", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillingSharedText left = c.left;
        const std::string rightString = c.right;
        const std::string_view rightView = c.right;
        const BillingSharedText rightShared = c.right;

        EXPECT_EQ(left == c.right, c.order == 0);
        EXPECT_EQ(left == rightString, c.order == 0);
        EXPECT_EQ(left == rightView, c.order == 0);
        EXPECT_EQ(left == rightShared, c.order == 0);
        // Operands swapped, so a plain text on the left must find a comparison too.
        EXPECT_EQ(c.right == left, c.order == 0);
        EXPECT_EQ(rightString == left, c.order == 0);
        EXPECT_EQ(rightView == left, c.order == 0);
        EXPECT_EQ(left != rightString, c.order != 0);
        EXPECT_EQ(rightString != left, c.order != 0);

        EXPECT_EQ(left < c.right, c.order < 0);
        EXPECT_EQ(left < rightString, c.order < 0);
        EXPECT_EQ(left < rightView, c.order < 0);
        EXPECT_EQ(left < rightShared, c.order < 0);
        // Says left < right from the other side, hence the same condition as the lines above.
        EXPECT_EQ(rightString > left, c.order < 0);
        EXPECT_EQ(left > rightShared, c.order > 0);
    }

    // Usable as the key of ordered and hashed containers.
    std::map<BillingSharedText, int> counts;
    ++counts["b"];
    ++counts[std::string("a")];
    ++counts["b"];
    ASSERT_EQ(counts.size(), 2u);
    // "b" was inserted first, yet "a" leads, so the map sorts by content and not by insertion. The
    // two "b" lookups met in one key, leaving its count at 2.
    EXPECT_EQ(counts.begin()->first, "a");
    EXPECT_EQ(counts.rbegin()->second, 2);
    // Hashing follows the characters and matches the standard view hash; a hash of the entry's
    // address would fail here.
    EXPECT_EQ(std::hash<BillingSharedText>()("chai"), std::hash<std::string_view>()("chai"));
}

TEST(BillingSharedText, ThreadsAgreeOnEveryEntry)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 600;
    // The growth check at the end holds only if nothing earlier in the process made a text
    // starting "thread text ".
    const std::size_t pooledBefore = BillingSharedText::pooledCount();

    // Every thread makes the same texts in its own order, many times over,
    // and keeps the entry it got for each.
    std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(kTexts));
    std::vector<std::thread> threads;
    // Each thread writes only its own row of seen, and the rows are sized beforehand, so the
    // results need no lock.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int round = 0; round < 50; ++round)
                for (int i = 0; i < kTexts; ++i) {
                    // 7 and 600 share no factor, so each round visits every index once. The other
                    // terms shift the start: thread 1 begins round 0 at 131, then goes to 138.
                    const int index = (i * 7 + t * 131 + round) % kTexts;
                    const BillingSharedText text = "thread text " + std::to_string(index);
                    // A null pointer records that a later round got a different entry. It sticks,
                    // because the next round's address differs from null as well, and the
                    // comparison after the join then fails.
                    const char* entry = text.data();
                    if (round > 0 && seen[t][index] != entry)
                        entry = nullptr;
                    seen[t][index] = entry;
                }
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < kTexts; ++i) {
        const BillingSharedText expected = "thread text " + std::to_string(i);
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], expected.data()) << "text " << i << " on thread " << t;
    }
    // Exactly 600 new entries for 240,000 texts made: two threads racing on a new text must not
    // both add it. The expected texts above already exist by then and add nothing.
    EXPECT_EQ(BillingSharedText::pooledCount(), pooledBefore + kTexts);
}

TEST(BillingSharedText, RecordDefaultsAreSharedTexts)
{
    const BillingBillItem first;
    const BillingBillItem second;
    EXPECT_EQ(first.unit, "pcs");
    EXPECT_EQ(first.category, "General");
    EXPECT_EQ(first.kotType, "Kitchen");
    EXPECT_EQ(first.taxCategory, "none");
    EXPECT_EQ(first.unit.data(), second.unit.data());
    EXPECT_EQ(BillingQuantityChange().source, "manual");
    EXPECT_EQ(BillingBill().status, "saved");
    EXPECT_EQ(BillingBill().discountType, "amount");
    // Defaults made once are the pool's entries, as any text read later is.
    EXPECT_EQ(first.unit, BillingSharedText(std::string("pcs")));
    EXPECT_EQ(BillingQuantityChange().source, BillingSharedText(std::string_view("manual")));
    // The text is a template argument here, which needs C++20, and must equal one made at run
    // time.
    EXPECT_EQ(BillingSharedText::constant<"no such default">(), BillingSharedText("no such default"));
}

// A thread that has used tens of thousands of texts (a load's product ids and
// names) still finds each one's entry again, the same as a thread meeting it
// for the first time.
TEST(BillingSharedText, AThreadWithManyTextsFindsEachEntryAgain)
{
    constexpr int kTexts = 40'000;
    // Only addresses are kept, while the shared texts made below are temporaries. Matching them
    // later relies on an entry staying in place after its last user is gone.
    std::vector<const char*> first(kTexts);
    for (int i = 0; i < kTexts; ++i)
        first[i] = BillingSharedText("product text " + std::to_string(i)).data();
    // Going backwards leaves the text made first until last, with the longest run of other texts
    // in between.
    for (int i = kTexts - 1; i >= 0; --i)
        ASSERT_EQ(BillingSharedText("product text " + std::to_string(i)).data(), first[i]) << i;

    // Slots the other thread skips stay null, so the comparison after the join must use the same
    // step of 97, which covers 413 texts.
    std::vector<const char*> elsewhere(kTexts);
    std::thread other([&] {
        for (int i = 0; i < kTexts; i += 97)
            elsewhere[i] = BillingSharedText("product text " + std::to_string(i)).data();
    });
    other.join();
    for (int i = 0; i < kTexts; i += 97)
        EXPECT_EQ(elsewhere[i], first[i]) << i;
}

// A bill's lines name their product and its name, and the bill its borrower
// and staff shift, as shared texts: bills read apart hold one copy of each,
// and every text reads and writes back as before, an absent borrower staying
// absent and an empty one empty.
TEST(BillingSharedText, BillsShareTheirProductPartyAndShiftTexts)
{
    // The json delimiter is required: the party name ends in a bracket followed by a quote, which
    // would close a plain raw string early.
    const std::string text =
        R"json({"id":"b1","items":[{"productId":"product-12","productName":"Masala Tea Large Cup","quantity":1}],)json"
        R"json("partyId":"party-7","partyName":"Ramesh Kumar (Shop 4)","staffShiftId":"shift-2024-05-01-morning"})json";
    // Parsing twice builds separate JSON values, so equal addresses below can come only from the
    // pool.
    const BillingBill first = BillingBill::fromJson(BillingJson::parse(text));
    const BillingBill second = BillingBill::fromJson(BillingJson::parse(text));
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].productId, "product-12");
    EXPECT_EQ(first.items[0].productName, "Masala Tea Large Cup");
    EXPECT_EQ(first.items[0].productId.data(), second.items[0].productId.data());
    EXPECT_EQ(first.items[0].productName.data(), second.items[0].productName.data());
    ASSERT_TRUE(first.partyId && first.partyName);
    EXPECT_EQ(*first.partyId, "party-7");
    EXPECT_EQ(*first.partyName, "Ramesh Kumar (Shop 4)");
    EXPECT_EQ(first.partyName->data(), second.partyName->data());
    EXPECT_EQ(first.staffShiftId, "shift-2024-05-01-morning");
    EXPECT_EQ(first.staffShiftId.data(), second.staffShiftId.data());

    const BillingJson written = first.toJson();
    EXPECT_EQ(written["items"][0]["productId"], "product-12");
    EXPECT_EQ(written["items"][0]["productName"], "Masala Tea Large Cup");
    EXPECT_EQ(written["partyId"], "party-7");
    EXPECT_EQ(written["partyName"], "Ramesh Kumar (Shop 4)");
    EXPECT_EQ(written["staffShiftId"], "shift-2024-05-01-morning");
    // Reading the written form and writing it again must change nothing, which also covers fields
    // not checked one by one.
    EXPECT_EQ(BillingBill::fromJson(written).toJson().dump(), written.dump());

    // One party field is missing and the other is present but empty. They must stay distinct both
    // ways: no value goes out as null, an empty text as "".
    const BillingBill walkIn = BillingBill::fromJson(BillingJson::parse(R"({"id":"b2","partyName":""})"));
    EXPECT_FALSE(walkIn.partyId.has_value());
    ASSERT_TRUE(walkIn.partyName.has_value());
    EXPECT_TRUE(walkIn.partyName->empty());
    EXPECT_TRUE(walkIn.toJson()["partyId"].is_null());
    EXPECT_EQ(walkIn.toJson()["partyName"], "");
}

} // namespace billing_shared_text_test
