/*
 * Checks how tokens are read from JSON, totalled, voided and written back. Reading is lenient:
 * missing or odd values get defaults, an older token without a list of lines becomes one line, and
 * a missing id is built from the token's time. Later additions hang on the entry as modifications
 * with lines of their own, and these count in the totals and are cancelled with the rest on
 * voiding. A written token must read back to the same time and give the same text again.
 */
#include "models/token_entry.h"

#include <gtest/gtest.h>

namespace token_entry_test {

namespace {

BillingJson parse(const char* text)
{
    return BillingJson::parse(text);
}

TEST(TokenEntryTest, TokenIdIsFifteenDigitsOfTheLocalFields)
{
    // Two digits each for year, month, day, hour, minute and second, then three for milliseconds,
    // make 15. Each part is padded with zeros, so 45 milliseconds end the id with 045 and the year
    // 2000 starts it with 00.
    EXPECT_EQ(TokenEntry::buildTokenId(BillingDateTime::local(2025, 1, 31, 14, 5, 9, 123)), "250131140509123");
    EXPECT_EQ(TokenEntry::buildTokenId(BillingDateTime::local(2026, 3, 5, 9, 7, 3, 45)), "260305090703045");
    EXPECT_EQ(TokenEntry::buildTokenId(BillingDateTime::local(2000, 12, 1)), "001201000000000");
}

struct ItemCase
{
    const char* name;
    const char* json;
    int quantity;
    double price;
    bool canceled;
};

TEST(TokenEntryTest, LinesReadLeniently)
{
    // A quantity that cannot be read falls back to 1, but a price that cannot be read falls back
    // to 0. Numbers in text are accepted for the price, and 2.9 as a quantity is cut to 2, not
    // rounded to 3. The flag takes "1", "TRUE" or a boolean, so "yes" leaves the line active.
    const ItemCase cases[] = {
        {"text quantity reads as 1", R"({"liquor":"Tea","quantity":"abc","price":10})", 1, 10, false},
        {"missing quantity reads as 1", R"({"liquor":"Tea","price":10})", 1, 10, false},
        {"real quantity is truncated", R"({"liquor":"Tea","quantity":2.9,"price":10})", 2, 10, false},
        {"text price 12.50", R"({"liquor":"Tea","quantity":1,"price":"12.50"})", 1, 12.5, false},
        {"text price x reads 0", R"({"liquor":"Tea","quantity":1,"price":"x"})", 1, 0, false},
        {"canceled text 1", R"({"liquor":"Tea","canceled":"1"})", 1, 0, true},
        {"canceled text TRUE", R"({"liquor":"Tea","canceled":"TRUE"})", 1, 0, true},
        {"canceled boolean true", R"({"liquor":"Tea","canceled":true})", 1, 0, true},
        {"canceled text yes", R"({"liquor":"Tea","canceled":"yes"})", 1, 0, false},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenItem item = TokenItem::fromJson(parse(c.json));
        EXPECT_EQ(item.liquor, "Tea");
        EXPECT_EQ(item.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(item.price, c.price);
        EXPECT_EQ(item.canceled, c.canceled);
    }
}

TEST(TokenEntryTest, VoidedReadsFromTextOneTrueOrBoolean)
{
    // Each text has a list of items, so that the result does not depend on the older single-line
    // form tested next.
    EXPECT_TRUE(TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}],"voided":"1"})")).voided);
    EXPECT_TRUE(TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}],"voided":"TRUE"})")).voided);
    EXPECT_TRUE(TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}],"voided":true})")).voided);
    EXPECT_FALSE(TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}],"voided":"yes"})")).voided);
    EXPECT_FALSE(TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}]})")).voided);
}

TEST(TokenEntryTest, OlderSingleLineTokenBecomesOneLine)
{
    const TokenEntry entry = TokenEntry::fromJson(
        parse(R"({"liquor":"Tea","quantity":2,"price":20,"time":"2025-01-31T14:05:09.123"})"));
    // An ASSERT, since the lines below read items[0].
    ASSERT_EQ(entry.items.size(), 1u);
    EXPECT_EQ(entry.items[0].liquor, "Tea");
    EXPECT_EQ(entry.items[0].quantity, 2);
    EXPECT_DOUBLE_EQ(entry.items[0].price, 20.0);
    EXPECT_EQ(entry.tokenId, "250131140509123");
    EXPECT_EQ(entry.mode, "Unknown");
}

TEST(TokenEntryTest, MissingIdAndTimeComeFromTheMomentOfReading)
{
    // Taken before the read, so a time filled in during the read cannot be earlier. The id must be
    // built from that same time: a second look at the clock could fall in the next millisecond and
    // give another id.
    const BillingDateTime before = BillingDateTime::now();
    const TokenEntry entry = TokenEntry::fromJson(parse(R"({"items":[{"liquor":"A"}]})"));
    EXPECT_GE(entry.time, before);
    EXPECT_EQ(entry.tokenId, TokenEntry::buildTokenId(entry.time));
    EXPECT_EQ(entry.tokenId.size(), 15u);
}

TEST(TokenEntryTest, ModificationWithoutCodeTakesTheIdOfItsTime)
{
    const TokenModification modification = TokenModification::fromJson(
        parse(R"({"items":[{"liquor":"A"}],"time":"2026-03-05T09:07:03.045"})"));
    // The same 15 digits as a token id, here from the modification's own time.
    EXPECT_EQ(modification.mtCode, "260305090703045");
}

TEST(TokenEntryTest, TotalsFollowCancelledLinesAndVoiding)
{
    // All quantities are 1, so the totals are plain sums of prices. Tea is cancelled from the
    // start, which leaves 20 + 5 + 7.5 = 32.5 active; cancelling Coffee leaves 12.5. The gross
    // total counts cancelled lines too, 10 + 20 + 5 + 7.5 = 42.5, and so does not move when the
    // token is voided.
    TokenEntry entry({TokenItem("Tea", 1, 10, true), TokenItem("Coffee", 1, 20)}, "Token OFF",
                     BillingDateTime::local(2025, 1, 1), "1");
    entry.modifications.push_back(
        TokenModification({TokenItem("Bun", 1, 5), TokenItem("Jam", 1, 7.5)}, BillingDateTime::local(2025, 1, 1), "2"));
    EXPECT_DOUBLE_EQ(entry.activeTotal(), 32.5);
    entry.items[1].canceled = true;
    EXPECT_DOUBLE_EQ(entry.activeTotal(), 12.5);
    EXPECT_DOUBLE_EQ(entry.grossTotal(), 42.5);
    entry.markVoided();
    EXPECT_TRUE(entry.voided);
    EXPECT_DOUBLE_EQ(entry.activeTotal(), 0);
    EXPECT_DOUBLE_EQ(entry.grossTotal(), 42.5);
    // Voiding must reach the lines of the modifications as well as the entry's own.
    for (const TokenItem& item : entry.allItems())
        EXPECT_TRUE(item.canceled);
}

TEST(TokenEntryTest, WrittenFormKeepsKeyOrderWholePricesAndMicroseconds)
{
    TokenEntry entry({TokenItem("Tea", 2, 20)}, "Token OFF", BillingDateTime::local(2025, 1, 31, 14, 5, 9, 123, 456),
                     "250131140509123");
    entry.modifications.push_back(
        TokenModification({TokenItem("Bun", 1, 12.5)}, BillingDateTime::local(2025, 2, 1, 8, 0, 0, 7), "250201080000007"));
    const std::string written = entry.toJson().dump();
    // The whole text is compared, so a change in key order or number format fails here. A whole
    // price keeps its decimal, 20.0, and the time has six decimals when there are microseconds but
    // three when there are only milliseconds.
    EXPECT_EQ(written,
              R"({"items":[{"liquor":"Tea","quantity":2,"price":20.0,"canceled":false}],)"
              R"("time":"2025-01-31T14:05:09.123456","tokenId":"250131140509123","voided":false,"mode":"Token OFF",)"
              R"("modifications":[{"items":[{"liquor":"Bun","quantity":1,"price":12.5,"canceled":false}],)"
              R"("time":"2025-02-01T08:00:00.007","mtCode":"250201080000007"}]})");
    const TokenEntry back = TokenEntry::fromJson(BillingJson::parse(written));
    // The id stops at milliseconds, so the 456 microseconds survive only through the written time.
    EXPECT_EQ(back.time, entry.time);
    EXPECT_EQ(back.tokenId, entry.tokenId);
    EXPECT_EQ(back.mode, entry.mode);
    ASSERT_EQ(back.modifications.size(), 1u);
    EXPECT_EQ(back.modifications[0].time, entry.modifications[0].time);
    EXPECT_EQ(back.toJson().dump(), written);
}

TEST(TokenEntryTest, NonObjectLinesAreSkipped)
{
    // The number and the text among the items are dropped without losing the object after them,
    // and modifications that are no list read as none.
    const TokenEntry entry = TokenEntry::fromJson(parse(R"({"items":[1,"x",{"liquor":"A"}],"modifications":"no"})"));
    ASSERT_EQ(entry.items.size(), 1u);
    EXPECT_TRUE(entry.modifications.empty());
}

} // namespace

} // namespace token_entry_test
