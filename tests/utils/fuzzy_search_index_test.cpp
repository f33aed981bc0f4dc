/*
 * Checks the prebuilt search index against a slow, plainly written ranking that serves as the
 * oracle. Seeded generators make a catalogue of awkward names and terms and a list of queries
 * derived from it. Each query goes through both `SearchIndex` and `referenceRanking`, and the two
 * lists of positions must be equal in content and order. A change to the scoring rules therefore
 * has to be made in the reference functions as well, or these tests fail.
 */
#include "utils/fuzzy_search_index.h"

#include "utils/fuzzy_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace fuzzy_search_index_test {

using fuzzy_search::kNoMatchScore;
using fuzzy_search::normalizeSearchText;
using fuzzy_search::SearchIndex;

namespace {

struct Item
{
    std::string name;
    std::vector<std::string> terms;
};

// Splits at spaces only, so it expects text that `normalizeSearchText` has already been through.
std::vector<std::string> wordsOf(const std::string& normalized)
{
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (const char c : normalized + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The ranking as the plain search has always done it, written out with no
// shortcut: every text normalised and split for every query, every word
// scored, every hit sorted. The index must give exactly this.
int referenceScore(const std::string& text, const std::string& query)
{
    // The checks run from best to worst and the first that fits decides, so their order is part of
    // the scoring. With the query "tea", the text "tea" gives 0, "tea pot" gives 5, and "masala
    // tea", where it is found at position 7, gives 17.
    if (text.empty() || query.empty())
        return kNoMatchScore;
    if (text == query)
        return 0;
    if (text.starts_with(query))
        return 5;
    if (const auto at = text.find(query); at != std::string::npos)
        return 10 + int(at);
    const std::vector<std::string> queryWords = wordsOf(query);
    if (queryWords.empty())
        return kNoMatchScore;
    // Word-by-word matches start at 30. "tikka paneer" against "paneer tikka" scores 30 + 0 + 0,
    // and the equal lengths add nothing.
    int total = 30;
    for (const std::string& queryWord : queryWords) {
        int best = kNoMatchScore;
        // A word of the text is not used up by a match: "tea tea" against "tea" finds it twice and
        // scores 30 + 0 + 0 + 4, the 4 being the difference in length.
        for (const std::string& word : wordsOf(text))
            best = std::min(best, fuzzy_search::detail::tokenScore(word, queryWord));
        // One query word without a match fails the whole text, however well the others fit.
        if (best >= kNoMatchScore)
            return kNoMatchScore;
        total += best;
    }
    return total + std::abs(int(text.size()) - int(query.size()));
}

// Returns positions in `items`, best first. An empty `included` means no filter; otherwise it must
// hold one flag for each item, as it is indexed by position.
std::vector<std::size_t> referenceRanking(const std::vector<Item>& items, const std::string& query,
                                          const std::vector<bool>& included)
{
    const auto takes = [&](std::size_t i) { return included.empty() || included[i]; };
    const std::string q = normalizeSearchText(query);
    std::vector<std::size_t> found;
    // A query with nothing searchable in it keeps all the included items in catalogue order, with
    // no scoring or sorting.
    if (q.empty()) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (takes(i))
                found.push_back(i);
        return found;
    }
    struct Hit
    {
        int score;
        std::size_t position;
    };
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!takes(i))
            continue;
        int score = referenceScore(normalizeSearchText(items[i].name), q);
        for (const std::string& term : items[i].terms) {
            const std::string normalized = normalizeSearchText(term);
            const int termScore = referenceScore(normalized, q);
            // Skipped before the penalty is added, so the no-match value never enters a sum.
            if (termScore >= kNoMatchScore)
                continue;
            // A term counts for less than the name unless it equals the query. For "bev", the term
            // "beverages" costs 5 + 20 = 25 and "hot bev" costs 14 + 40 = 54, while "bev" itself
            // stays at 0.
            const int penalty = normalized == q ? 0 : normalized.starts_with(q) ? 20 : 40;
            score = std::min(score, termScore + penalty);
        }
        if (score < kNoMatchScore)
            hits.push_back({score, i});
    }
    // Equal scores are ordered by lower-cased name, then by position. The position settles names
    // that differ only in case, or not at all, and without it std::sort, which is not stable,
    // could leave them in either order.
    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (const int order = fuzzy_search::detail::compareLowerCased(items[a.position].name, items[b.position].name);
            order != 0)
            return order < 0;
        return a.position < b.position;
    });
    for (const Hit& hit : hits)
        found.push_back(hit.position);
    return found;
}

SearchIndex indexOf(const std::vector<Item>& items)
{
    // The name callback hands out a view into `items`, so the list must outlive the call and not
    // be changed while such views are in use. The tests finish filling it before they build the
    // index.
    return SearchIndex(
        items.size(), [&](std::size_t i) -> std::string_view { return items[i].name; },
        [&](std::size_t i) { return items[i].terms; });
}

// A catalogue with what real shops type and import: mixed case, names that
// differ only in case, accented, Indic, Greek and emoji letters, punctuation,
// broken UTF-8, empty and blank names, shared and unique terms.
std::vector<Item> generatedCatalogue(std::size_t count, unsigned seed)
{
    const std::vector<std::string> words = {
        "Amul", "TATA", "tea", "Tea", "Masala", "masala", "Chai", "Paneer", "Tikka", "Chicken", "Biryani", "Veg",
        "Cold", "Coffee", "7UP", "500ml", "1kg", "Dosa", "Idli", "Café", "Crème", "Brûlée", "दाल", "Makhani",
        "ΩMEGA", "Ωmega", "\u212Aulfi", "\u0130stanbul", "🍵", "Paneer-Tikka", "(Half)", "Tea\xFF\xFEPot", "x",
        "ab", "Mini", "Jumbo", "Lassi", "Gulab", "Jamun", "Samosa", "Vada", "Pav", "Sugar", "Salt", "Milk", "Milc",
        "Ghee", "Curd", "65", "Chicken65", "Pnr", "Kesar", "Kaju", "Katli", "Ñandú", "Çay", "--", "  ", "Bev",
        "Beverage", "BEV", "Soap", "Oats", "Cornflakes", "AAAA", "aaaa", "A", "Z", "Ätna", "ЧАЙ", "чай"};
    const std::vector<std::string> categories = {"Dairy", "dairy", " Dairy ", "", "  ", "Snacks", "Beverages",
                                                 "General", "All", "Café", "Kitchen"};
    const std::vector<std::string> units = {"kg", "pcs", "", "ml", "Plate", "gram"};
    const std::vector<std::string> kotTypes = {"", "Kitchen", "Bar", "Tandoor"};
    // The generator is seeded by the caller, so a query that fails in one run comes up again in
    // the next.
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::vector<Item> items;
    for (std::size_t n = 0; n < count; ++n) {
        Item item;
        // Zero to four words, so about one name in five starts out empty.
        const int wordCount = int(random() % 5);
        for (int w = 0; w < wordCount; ++w)
            item.name += (w ? (random() % 7 == 0 ? "  " : " ") : "") + pick(words);
        // Some names repeat earlier ones, as such or in another case.
        if (n > 0 && random() % 10 == 0) {
            // Repeated names give equal scores, which puts the tie-breaking by name and position
            // to work.
            item.name = items[random() % items.size()].name;
            if (random() % 2)
                std::transform(item.name.begin(), item.name.end(), item.name.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
        }
        char price[32];
        // Prices run from 0.00 to 999.75 in quarter steps, and the text always has two decimals.
        std::snprintf(price, sizeof price, "%.2f", double(random() % 1000) + (random() % 4) * 0.25);
        std::string barcode = random() % 3 == 0 ? "" : std::to_string(8901000000000ULL + random() % 100000);
        // Splits some barcodes after the fourth digit, as in "8901 000012345", so that queries
        // with and without the space meet both forms. The minimum keeps the position valid for an
        // empty barcode, which becomes a single space.
        if (random() % 9 == 0)
            barcode.insert(std::min<std::size_t>(4, barcode.size()), " ");
        // Always six terms, some of them empty; `queriesFor` relies on the list not being empty.
        item.terms = {pick(categories), pick(units), barcode, pick(kotTypes),
                      random() % 4 ? "" : std::to_string(random() % 10000), price};
        items.push_back(std::move(item));
    }
    return items;
}

// Mixes fixed queries, single letters and digits, and damaged copies of names and terms from
// `items`. Neither `items` nor a term list in it may be empty, because their sizes are used as
// divisors.
std::vector<std::string> queriesFor(const std::vector<Item>& items, unsigned seed)
{
    std::vector<std::string> queries = {"", " ", "   ", "\t", "-", "()", "é", "दाल", "🍵", "ΩMEGA", "\u212A", "\u0130",
                                        "tea", "TEA", "Tea tea", "tea masala", "masala  TEA", "chiken", "biriyani",
                                        "pnr", "milc", "coffe", "cold cof", "2 x ghee", "8901000", "8901 000",
                                        "45.00", "45", "0.25", "kg", "pcs", "dairy", "Dairy", "general", "all",
                                        "bev", "caf", "cr me", "kulfi", "istanbul", "a b", "zz", "x", "65",
                                        "chicken 65", "aaaa", "tandoor", "kitchen bar", "qqqqqqqq", "paneer tikka half"};
    for (char c = 'a'; c <= 'z'; ++c) {
        queries.push_back(std::string(1, c));
        queries.push_back(std::string(1, char(c - 32)));
    }
    for (char c = '0'; c <= '9'; ++c)
        queries.push_back(std::string(1, c));
    std::mt19937 random(seed);
    for (int n = 0; n < 120; ++n) {
        std::string name = items[random() % items.size()].name;
        // An empty name has no letter to cut or change and would divide by zero below, so fewer
        // than 120 queries may come from this loop.
        if (name.empty())
            continue;
        switch (random() % 4) {
        case 0: // a prefix, as typed key by key
            // Cuts by bytes, so a prefix may end inside a multi-byte letter and the query is then
            // broken UTF-8, which both rankings must treat alike.
            queries.push_back(name.substr(0, 1 + random() % name.size()));
            break;
        case 1: // one letter dropped
            name.erase(random() % name.size(), 1);
            queries.push_back(name);
            break;
        case 2: // one letter changed
            name[random() % name.size()] = char('a' + random() % 26);
            queries.push_back(name);
            break;
        default: // the whole name in upper case
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
            queries.push_back(name);
        }
    }
    for (int n = 0; n < 20; ++n) {
        const std::vector<std::string>& terms = items[random() % items.size()].terms;
        const std::string& term = terms[random() % terms.size()];
        // The length is 1 up to the whole term; an empty term gives an empty query instead of a
        // remainder by zero.
        queries.push_back(term.substr(0, term.empty() ? 0 : 1 + random() % term.size()));
    }
    return queries;
}

TEST(FuzzySearchIndexTest, RanksExactlyAsThePlainSearch)
{
    const std::vector<Item> items = generatedCatalogue(2500, 7);
    const SearchIndex index = indexOf(items);
    ASSERT_EQ(index.size(), items.size());
    const auto nameOf = [](const Item& item) -> const std::string& { return item.name; };
    const auto termsOf = [](const Item& item) { return item.terms; };
    // The plain search returns the items it was given, so it is given the positions themselves,
    // and its result compares directly with that of the index.
    std::vector<std::size_t> positions(items.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    for (const std::string& query : queriesFor(items, 11)) {
        const std::vector<std::size_t> expected = referenceRanking(items, query, {});
        EXPECT_EQ(index.search(query), expected) << '"' << query << '"';
        // The plain search, which the rest of the screens use, still ranks
        // as before too.
        EXPECT_EQ(fuzzy_search::fuzzySearch(positions, query, [&](std::size_t i) -> const std::string& {
                      return nameOf(items[i]);
                  }, {.extraTerms = [&](std::size_t i) { return termsOf(items[i]); }}),
                  expected)
            << '"' << query << '"';
    }
}

TEST(FuzzySearchIndexTest, SearchesOnlyTheIncludedItems)
{
    const std::vector<Item> items = generatedCatalogue(1500, 3);
    const SearchIndex index = indexOf(items);
    std::mt19937 random(5);
    const std::vector<std::string> queries = queriesFor(items, 13);
    for (std::size_t n = 0; n < queries.size(); ++n) {
        std::vector<bool> included(items.size());
        // Varies how much is included: none when n is a multiple of 3, otherwise about one item in
        // `share`. For n = 4 the share is 1 and everything is in, for n = 5 it is 2 and about half
        // is.
        const unsigned share = n % 3 == 0 ? 0 : unsigned(1 + n % 4);
        for (std::size_t i = 0; i < included.size(); ++i)
            included[i] = share != 0 && random() % share == 0;
        EXPECT_EQ(index.search(queries[n], included), referenceRanking(items, queries[n], included))
            << '"' << queries[n] << '"';
    }
}

TEST(FuzzySearchIndexTest, RanksHitsWithVeryHighScores)
{
    // Long texts give scores far above the number of hits.
    std::vector<Item> items = generatedCatalogue(50, 17);
    // The filler runs from 2000 to 12967 letters. In the first name "tea" stands at position 2008
    // and scores 2018, though the catalogue holds only 62 items.
    for (int n = 0; n < 12; ++n)
        items.push_back({"Masala " + std::string(std::size_t(2000 + 997 * n), n % 2 ? 'q' : 'w') + " Tea", {}});
    const SearchIndex index = indexOf(items);
    for (const std::string query : {"tea", "chai masala", "tea qq", "masla", "w"})
        EXPECT_EQ(index.search(query), referenceRanking(items, query, {})) << '"' << query << '"';
}

// A blank query returns the whole catalogue, which for a default-built index is still nothing.
TEST(FuzzySearchIndexTest, EmptyIndexFindsNothing)
{
    const SearchIndex index;
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(index.search("tea").empty());
    EXPECT_TRUE(index.search("").empty());
}

} // namespace

} // namespace fuzzy_search_index_test
