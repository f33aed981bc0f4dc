/*
 * Checks the token figures and the pending item buffer as plain values, without any window. Small
 * tokens are built by hand, and the scope keys, counts, totals and item quantities derived from
 * them are compared with figures worked out from their lines. Voided tokens and canceled lines are
 * mixed in because they stay in the lists while adding nothing to the sums.
 */
#include "screens/token/logic/multi_item_token_buffer.h"
#include "screens/token/logic/token_cycle_figures.h"

#include <gtest/gtest.h>

namespace token_cycle_figures_test {

namespace tc = token_cycles;

namespace {

std::shared_ptr<TokenEntry> token(int day, std::vector<TokenItem> items, bool voided = false)
{
    const BillingDateTime time = BillingDateTime::local(2025, 1, day, 10);
    auto entry = std::make_shared<TokenEntry>(std::move(items), "Token OFF", time, TokenEntry::buildTokenId(time));
    if (voided)
        entry->markVoided();
    return entry;
}

TEST(TokenCycleFiguresTest, DateLabels)
{
    // A dashed key is reordered and padded to two digits, so 2026-3-5 reads 05/03/2026. A key that
    // does not parse as a date comes back unchanged.
    const struct
    {
        const char* key;
        const char* label;
    } cases[] = {
        {"2025-03-07", "07/03/2025"},
        {"2026-3-5", "05/03/2026"},
        {"2026/03/05", "2026/03/05"},
        {"2026-03-xx", "2026-03-xx"},
        {"__all_cycles__", "All cycles"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tc::labelForScope(c.key), c.label) << c.key;
    EXPECT_EQ(tc::formatDateTime(BillingDateTime::local(2025, 3, 7, 14, 5, 9)), "07/03/2025  14:05:09");
}

TEST(TokenCycleFiguresTest, ScopesRunNewestFirstAndVoidedTokensCountNothing)
{
    // Day 3 is the newest and its sole token is voided: the day still gives a key and the default
    // scope, yet counts 0.
    const tc::TokenList entries = {token(1, {TokenItem("Tea", 1, 10)}), token(3, {TokenItem("Tea", 2, 20)}, true),
                                   token(2, {TokenItem("Tea", 1, 10)})};
    EXPECT_EQ(tc::availableDateKeys(entries), (std::vector<std::string>{"2025-01-03", "2025-01-02", "2025-01-01"}));
    EXPECT_EQ(tc::defaultScope(entries), "2025-01-03");
    EXPECT_EQ(tc::defaultScope({}), tc::kAllCycles);
    const tc::TokenList third = tc::entriesInScope(entries, "2025-01-03");
    EXPECT_EQ(tc::liveTokenCount(third), 0);
    EXPECT_EQ(tc::countedTotal(third), 0);
    EXPECT_EQ(tc::shownTotal(*third[0]), 20);
    EXPECT_EQ(tc::liveTokenCount(entries), 2);
    EXPECT_EQ(tc::openDateKeys(entries, {"2025-01-02"}), (std::set<std::string>{"2025-01-01", "2025-01-03"}));
}

TEST(TokenCycleFiguresTest, ItemQuantitiesKeepFirstOccurrenceOrderAndExactNames)
{
    // The first Tea is canceled, so Tea takes its place from the modification, after Jam. Bun is 2
    // + 1, without the voided 5, and the money is 10 + 5 + 30 + 10 + 5 = 60.
    auto modified = token(1, {TokenItem("Tea", 1, 10, true), TokenItem("Bun", 2, 10), TokenItem("Jam", 1, 5)});
    modified->modifications.push_back(TokenModification({TokenItem("Tea", 3, 30), TokenItem("tea", 1, 10)},
                                                        BillingDateTime::local(2025, 1, 1, 11), "x"));
    const tc::TokenList entries = {modified, token(1, {TokenItem("Bun", 5, 50)}, true),
                                   token(1, {TokenItem("Bun", 1, 5)})};
    EXPECT_EQ(tc::itemQuantities(entries),
              (std::vector<std::pair<std::string, int>>{{"Bun", 3}, {"Jam", 1}, {"Tea", 3}, {"tea", 1}}));
    EXPECT_DOUBLE_EQ(tc::countedTotal(entries), 60);
}

TEST(MultiItemTokenBufferTest, RemoveIgnoresIndexesOutside)
{
    MultiItemTokenBuffer buffer;
    buffer.items = {TokenItem("A", 1, 1), TokenItem("B", 1, 2), TokenItem("C", 1, 3)};
    buffer.removeAt(-1);
    // Index 3 equals the size, one past the last item.
    buffer.removeAt(3);
    buffer.removeAt(1);
    ASSERT_EQ(buffer.items.size(), 2u);
    EXPECT_EQ(buffer.items[1].liquor, "C");
    EXPECT_DOUBLE_EQ(buffer.total(), 4);
    buffer.clear();
    EXPECT_TRUE(buffer.isEmpty());
}

} // namespace

} // namespace token_cycle_figures_test
