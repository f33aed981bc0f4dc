/*
 * Pins the fuzzy search down layer by layer with exact expected values. It starts with the
 * normalising of text, goes on to the score of a whole text and of a single word, then to the
 * subsequence, edit distance and comparison helpers, and ends with the ranked lists `fuzzySearch`
 * returns. Because the scores are compared as plain numbers, any change to a weight shows up here
 * even where the resulting order would stay the same.
 */
#include "utils/fuzzy_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fuzzy_search_test {

using fuzzy_search::fuzzySearch;
using fuzzy_search::fuzzySearchScore;
using fuzzy_search::kNoMatchScore;
using fuzzy_search::normalizeSearchText;

namespace {

struct TextCase
{
    const char* name;
    std::string text;
    std::string expected;
};

TEST(FuzzySearchTest, NormalizesText)
{
    const TextCase cases[] = {
        {"punctuation separates words", "Paneer-Tikka (Half)", "paneer tikka half"},
        {"only separators give empty text", "--- ()", ""},
        {"empty text stays empty", "", ""},
        {"runs of spaces collapse and ends are trimmed", "  Masala   Tea  ", "masala tea"},
        {"accented letters separate", "Caf\u00e9 Latte", "caf latte"},
        {"Indic letters separate", "\u0926\u093e\u0932 Makhani", "makhani"},
        {"digits are kept", "7UP 500ml", "7up 500ml"},
        {"dotted capital I lower-cases to i", "\u0130stanbul Kebab", "istanbul kebab"},
        {"Kelvin sign lower-cases to k", "\u212Aulfi", "kulfi"},
        {"broken UTF-8 separates", "Tea\xFF\xFEPot", "tea pot"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(normalizeSearchText(c.text), c.expected) << c.name;
}

// Serves two tests: `text` is a whole text in one and a single word in the other.
struct ScoreCase
{
    const char* name;
    std::string text;
    std::string query;
    int expected;
};

// Equal, prefix and inside matches score 0, 5 and 10 plus the position. Otherwise it is 30, plus
// the best score of each query word, plus the difference in length: "pan tik" against "Paneer
// Tikka" is 30 + 5 + 5 + 5 = 45, and "chiken" against "Chicken Biryani" is 30 + 30 + 9 = 69.
TEST(FuzzySearchTest, ScoresTextAgainstQuery)
{
    const ScoreCase cases[] = {
        {"equal text ignoring case", "TEA", "tea", 0},
        {"prefix of the whole text", "Chicken Biryani", "chick", 5},
        {"inside the whole text at position 7", "Masala Tea", "tea", 17},
        {"inside the whole text at position 5", "Cold Coffee", "coffe", 15},
        {"short query inside the whole text", "Paneer Tikka", "ik", 18},
        {"digits inside the whole text", "Chicken 65", "65", 18},
        {"one typo in a word", "Chicken Biryani", "chiken", 69},
        {"one typo in a long word", "Veg Biryani", "biriyani", 63},
        {"ordered subsequence of a word", "Paneer Tikka", "pnr", 90},
        {"both query words match one word", "Tea", "tea tea", 34},
        {"word order plays no part", "Paneer Tikka", "tikka paneer", 30},
        {"partial words", "Paneer Tikka", "pan tik", 45},
        {"query word inside a word", "Paneer Tikka", "ikka pane", 49},
        {"typos in two words", "Butter Naan", "buter nan", 92},
        {"digit word and inside word", "7Up", "7 up", 47},
        {"short word not inside any word", "Paneer Tikka", "xy", kNoMatchScore},
        {"one unmatched word fails the text", "Paneer Tikka", "pan xy", kNoMatchScore},
        {"swapped letters of a short word", "Tea", "tae", kNoMatchScore},
        {"empty text", "", "tea", kNoMatchScore},
        {"text of only separators", "---", "tea", kNoMatchScore},
        {"empty query", "Tea", "", kNoMatchScore},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(fuzzySearchScore(c.text, c.query), c.expected) << c.name;
}

// Scores one normalised word against one query word, the part that whole-text scores are summed
// from. A match inside costs 10 plus its position, so "ikk" in "tikka" is 11. "milc" for "milk"
// costs 29, and "chiken" for "chicken" one more because the lengths differ as well.
TEST(FuzzySearchTest, ScoresOneWord)
{
    const ScoreCase cases[] = {
        {"equal", "paneer", "paneer", 0},
        {"prefix", "paneer", "pan", 5},
        {"inside at position 1", "tikka", "ikk", 11},
        {"one edit and length difference 1", "chicken", "chiken", 30},
        {"one edit, same length", "milk", "milc", 29},
        {"one edit in a long word", "biryani", "biriyani", 30},
        {"subsequence when too far for an edit", "paneer", "pnr", 51},
        {"short word must be inside", "paneer", "xy", kNoMatchScore},
        {"neither close nor a subsequence", "paneer", "pnx", kNoMatchScore},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(fuzzy_search::detail::tokenScore(c.text, c.query), c.expected) << c.name;
}

// The needle's letters must appear in the same order but may have gaps between them. Each one uses
// up a letter of the haystack, which is why "aa" is not found in "a".
TEST(FuzzySearchTest, FindsOrderedSubsequences)
{
    struct Case
    {
        std::string needle;
        std::string haystack;
        bool expected;
    };
    const Case cases[] = {
        {"pnr", "paneer", true},
        {"pnr", "pane", false},
        {"abc", "cba", false},
        {"aa", "a", false},
        {"tea", "tea", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzzy_search::detail::isOrderedSubsequence(c.needle, c.haystack), c.expected)
            << c.needle << " in " << c.haystack;
}

// A result of bound + 1 only says that the texts are farther apart than the bound. "abcd" and
// "wxyz" differ in four letters, yet with a bound of 1 the answer is 2.
TEST(FuzzySearchTest, BoundsEditDistance)
{
    struct Case
    {
        const char* name;
        std::string first;
        std::string second;
        int bound;
        int expected;
    };
    const Case cases[] = {
        {"exact distance within the bound", "kitten", "sitting", 3, 3},
        {"too far gives bound + 1", "kitten", "sitting", 2, 3},
        {"lengths too far apart", "abc", "abcdef", 2, 3},
        {"one insertion", "chicken", "chiken", 2, 1},
        {"equal strings", "same", "same", 1, 0},
        {"stops at the first row over the bound", "abcd", "wxyz", 1, 2},
        {"empty strings", "", "", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzzy_search::detail::boundedLevenshteinDistance(c.first, c.second, c.bound), c.expected)
            << c.name;
}

TEST(FuzzySearchTest, ComparesLowerCasedTextsByUtf16Units)
{
    using fuzzy_search::detail::compareLowerCased;
    EXPECT_EQ(compareLowerCased("Tea", "tEA"), 0);
    // Comparing the raw bytes would put "Banana" first, as capital B sorts before small a.
    EXPECT_LT(compareLowerCased("apple", "Banana"), 0);
    EXPECT_GT(compareLowerCased("tea special", "Tea Biscuit"), 0);
    EXPECT_LT(compareLowerCased("Tea", "tea pot"), 0);
    EXPECT_EQ(compareLowerCased("\u00c9clair", "\u00e9clair"), 0);
    // There is no alphabetical order for accented letters: é is unit 0xE9 and so comes after z,
    // 0x7A.
    EXPECT_LT(compareLowerCased("Zebra", "\u00e9clair"), 0);
    // A character beyond the basic plane is a surrogate pair, which sorts
    // before U+E000 and above even though its UTF-8 bytes sort after.
    EXPECT_LT(compareLowerCased("\U0001F600", "\uE000"), 0);
}

struct Product
{
    std::string name;
    std::vector<std::string> terms;
};

// Reduces a result to its names, so that one comparison checks both which items were found and
// their order, and a failure prints them.
std::vector<std::string> namesOf(const std::vector<Product>& products)
{
    std::vector<std::string> names;
    for (const Product& p : products)
        names.push_back(p.name);
    return names;
}

const auto nameOf = [](const Product& p) -> const std::string& { return p.name; };
const auto termsOf = [](const Product& p) { return p.terms; };

using Names = std::vector<std::string>;

// "Tea" scores 0, both names that begin with it score 5, and "Masala Tea" scores 17. The two fives
// are settled by the lower-cased names, biscuit before special; by raw bytes the capital T would
// have come first.
TEST(FuzzySearchTest, RanksBestFirstAndBreaksTiesByTextIgnoringCase)
{
    const std::vector<Product> products = {
        {"Tea Special", {}}, {"Masala Tea", {}}, {"tea biscuit", {}}, {"Tea", {}}, {"Coffee", {}}};

    EXPECT_EQ(namesOf(fuzzySearch(products, "Tea", nameOf)),
              (Names{"Tea", "tea biscuit", "Tea Special", "Masala Tea"}));
    // The cut comes after sorting, so the exact match listed fourth is kept.
    EXPECT_EQ(namesOf(fuzzySearch(products, "tea", nameOf, {.limit = 2})), (Names{"Tea", "tea biscuit"}));
    // A limit of zero or below gives an empty list; it does not mean unlimited.
    EXPECT_EQ(namesOf(fuzzySearch(products, "tea", nameOf, {.limit = 0})), Names{});
    EXPECT_EQ(namesOf(fuzzySearch(products, "tea", nameOf, {.limit = -1})), Names{});
    EXPECT_EQ(namesOf(fuzzySearch(products, "xyz", nameOf)), Names{});
    // The input list is left as it was.
    EXPECT_EQ(namesOf(products), (Names{"Tea Special", "Masala Tea", "tea biscuit", "Tea", "Coffee"}));
}

// Here even the item with an empty name is returned, though it could never match a real query. The
// limit still applies, and one larger than the list changes nothing.
TEST(FuzzySearchTest, QueryWithNothingSearchableReturnsItemsInOrder)
{
    const std::vector<Product> products = {{"Tea", {}}, {"Coffee", {}}, {"", {}}};
    struct Case
    {
        const char* query;
        // No value means no limit, which is distinct from a limit of 0.
        std::optional<int> limit;
        Names expected;
    };
    const Case cases[] = {
        {"", std::nullopt, {"Tea", "Coffee", ""}},
        {" -- ", std::nullopt, {"Tea", "Coffee", ""}},
        {"", 2, {"Tea", "Coffee"}},
        {"", 5, {"Tea", "Coffee", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(fuzzySearch(products, c.query, nameOf, {.limit = c.limit})), c.expected)
            << '"' << c.query << '"';
}

TEST(FuzzySearchTest, ExtraTermsRankByTheirPenalty)
{
    const std::vector<Product> products = {
        {"Coffee", {"Hot Bev"}},         // other match: 14 + 40
        {"Chai", {"Beverages"}},         // prefix term: 5 + 20
        {"Rice", {"Grains"}},            // no match
        {"Beverage Pack", {}},           // prefix of the main text: 5
        {"Lassi", {"Curd", "BEV"}},      // exact term: 0
        {"Bev Mix", {"Beverage Bev"}},   // main text 5 beats its term's 25
    };
    // "Bev Mix" and "Beverage Pack" tie at 5, and the space after "bev" sorts before the e. Chai
    // follows with 25 and Coffee with 54.
    EXPECT_EQ(namesOf(fuzzySearch(products, "bev", nameOf, {.extraTerms = termsOf})),
              (Names{"Lassi", "Bev Mix", "Beverage Pack", "Chai", "Coffee"}));
    // Without the terms only the main texts count.
    EXPECT_EQ(namesOf(fuzzySearch(products, "bev", nameOf)), (Names{"Bev Mix", "Beverage Pack"}));
}

TEST(FuzzySearchTest, ItemWithoutSearchableTextMatchesOnlyThroughTerms)
{
    const std::vector<Product> products = {{"", {"8901234567"}}, {"---", {}}, {"Soap", {"8901"}}};
    // The term "8901" of Soap is only the beginning of the query. A term has to contain what was
    // typed, not the other way round, so Soap stays out.
    EXPECT_EQ(namesOf(fuzzySearch(products, "8901234567", nameOf, {.extraTerms = termsOf})), Names{""});
    EXPECT_EQ(namesOf(fuzzySearch(products, "soap", nameOf, {.extraTerms = termsOf})), Names{"Soap"});
}

TEST(FuzzySearchTest, MainTextMayBeMadeOnTheFly)
{
    struct Party
    {
        std::string first;
        std::string last;
    };
    const std::vector<Party> parties = {{"Ravi", "Kumar"}, {"Anita", "Rao"}, {"ravi", "Shah"}};
    // Returns a new string by value where `nameOf` returns a reference, so the search must also
    // work with a text that exists only as a temporary.
    const auto fullName = [](const Party& p) { return p.first + " " + p.last; };
    const auto found = fuzzySearch(parties, "ravi", fullName);
    // Both names begin with "ravi" and tie at 5, so the rest of the lower-cased text decides and
    // Kumar comes before Shah.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].last, "Kumar");
    EXPECT_EQ(found[1].last, "Shah");
}

} // namespace

// True only when something other than blanks was typed and normalising leaves no word of it. Empty
// or blank input gives false, which lets a caller tell "nothing typed" from "typed in letters the
// search cannot read", although both normalise to empty text.
TEST(FuzzySearch, ReadsAsNothingOnlyWhatWasTypedWithoutAWordItReads)
{
    EXPECT_TRUE(fuzzy_search::readsAsNothing("चाय"));
    EXPECT_TRUE(fuzzy_search::readsAsNothing(" -- "));
    EXPECT_FALSE(fuzzy_search::readsAsNothing(""));
    EXPECT_FALSE(fuzzy_search::readsAsNothing("   "));
    // One readable word is enough: the Hindi word drops out and "tea" remains to search for.
    EXPECT_FALSE(fuzzy_search::readsAsNothing("चाय tea"));
    EXPECT_FALSE(fuzzy_search::readsAsNothing("7"));
}

} // namespace fuzzy_search_test
