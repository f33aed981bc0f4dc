#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Ranks items against what the user typed, forgiving case, punctuation, word
// order, partial words and small typing errors. Every search box uses it on
// each keystroke over the whole list; fuzzySearch keeps no index and no
// cache, and a list searched on every keystroke at the counter is prepared
// once in a SearchIndex (fuzzy_search_index.h), which ranks the same.
namespace fuzzy_search {

// A score of this or more means "no match"; 0 is the best match.
inline constexpr int kNoMatchScore = 1000000;

// Lower case a to z and 0 to 9 with single spaces between runs of them; every
// other character (punctuation, accented and Indic letters) separates words.
// "Paneer-Tikka (Half)" gives "paneer tikka half".
std::string normalizeSearchText(std::string_view text);

// Whether something was typed that the search reads as no words at all
// ("चाय", "--"). The search then keeps every item, as for an empty query; a
// list filtered by such a text shows that nothing matches instead, so no
// unrelated item is highlighted or taken by Enter.
bool readsAsNothing(std::string_view typed);

// Score of a raw text against a query the caller has already normalised.
int fuzzySearchScore(std::string_view text, std::string_view normalizedQuery);

template <typename T>
struct FuzzySearchOptions
{
    // Further texts an item is found by (a product's category, unit, barcode,
    // price; a party's mobile number). A term equal to the query scores 0,
    // one starting with it 25, any other matching term its own score + 40;
    // the item keeps its best score.
    std::function<std::vector<std::string>(const T&)> extraTerms = {};
    // At most this many results, the best ones; a negative limit gives none.
    std::optional<int> limit = std::nullopt;
};

namespace detail {

int tokenScore(std::string_view candidateWord, std::string_view queryWord);
// The same with the caller's storage for the distance rows, for loops over
// many words.
int tokenScore(std::string_view candidateWord, std::string_view queryWord, std::vector<int>& rows);
bool isOrderedSubsequence(std::string_view needle, std::string_view haystack);
int boundedLevenshteinDistance(std::string_view first, std::string_view second, int bound);
// How many edits a query word of this length may be away from a word.
int typoAllowance(std::size_t queryWordLength);

// Orders two UTF-8 texts as their lower-cased UTF-16 forms compare, code unit
// by code unit: negative, 0 or positive.
int compareLowerCased(std::string_view first, std::string_view second);
// Appends a form of the text whose bytes order as compareLowerCased orders
// texts (each lower-cased UTF-16 code unit as two bytes, high byte first), for
// sorting many texts without decoding them again on every comparison.
void appendLowerCasedSortKey(std::string_view text, std::string& out);

// The normalised form of a text written into `buffer`, which only grows, so
// preparing many texts allocates a few times at most.
std::string_view normalizeInto(std::string_view text, std::string& buffer);

// The words of a normalised text, as views into it.
std::vector<std::string_view> searchWords(std::string_view normalizedText);

// What the whole-text checks of a normalised text against a normalised query
// give: 0, 5 or 10 + position when the query is found in it, kNoMatchScore
// when either is empty, or kWordsDecide when its words must settle it.
inline constexpr int kWordsDecide = -1;
int wholeTextScore(std::string_view text, std::string_view query);

// The score of a normalised text whose whole-text checks left it to its
// words. `bestWordScore(k)` is the lowest word score of the query's k-th word
// against the text's words.
template <typename BestWordScore>
int wordsScore(std::string_view text, std::string_view query, std::size_t queryWordCount,
               BestWordScore&& bestWordScore)
{
    if (queryWordCount == 0)
        return kNoMatchScore;
    int total = 30;
    for (std::size_t k = 0; k < queryWordCount; ++k) {
        const int best = bestWordScore(k);
        if (best >= kNoMatchScore)
            return kNoMatchScore;
        total += best;
    }
    const std::size_t difference = text.size() > query.size() ? text.size() - query.size() : query.size() - text.size();
    return total + static_cast<int>(difference);
}

// An extra term's score from the score of its normalised text: 0 when it
// equals the query, + 20 when it starts with it, + 40 otherwise.
int extraTermScore(std::string_view normalizedTerm, std::string_view query, int score);

// Scores many texts against one query. It reuses its buffers from one text to
// the next, since a search scores every item of the catalogue per keystroke.
class SearchScorer
{
public:
    explicit SearchScorer(std::string_view normalizedQuery);
    SearchScorer(const SearchScorer&) = delete;
    SearchScorer& operator=(const SearchScorer&) = delete;

    // Score of a raw text.
    int score(std::string_view text);
    // Score of a raw extra term with its penalty: 0 when it equals the query,
    // its score + 20 when it starts with it, its score + 40 otherwise.
    int extraTermScore(std::string_view term);

private:
    int scoreNormalized(std::string_view text);

    std::string query_;
    std::vector<std::string_view> queryWords_;
    std::string buffer_;
    std::vector<int> rows_;
};

// One hit during a search: the item, its score, and the main text and list
// position it sorts by.
template <typename T, typename Text>
struct FuzzySearchResult
{
    const T* item;
    int score;
    Text text;
    std::size_t position;
};

} // namespace detail

// The items that match `query`, best first; equal scores in the order of their
// main texts ignoring case. A query with nothing searchable in it returns the
// items as given. `mainText` maps an item to its main text (anything that
// converts to std::string_view).
template <typename Items, typename MainText>
    requires std::ranges::forward_range<const Items&>
             && std::is_lvalue_reference_v<std::ranges::range_reference_t<const Items&>>
std::vector<std::ranges::range_value_t<const Items&>>
fuzzySearch(const Items& items, std::string_view query, MainText&& mainText,
            const FuzzySearchOptions<std::ranges::range_value_t<const Items&>>& options = {})
{
    using Item = std::ranges::range_value_t<const Items&>;
    using TextResult = std::invoke_result_t<MainText&, const Item&>;
    // A text the item holds is only looked at; one made on the fly is kept
    // for the sort.
    using Text = std::conditional_t<std::is_lvalue_reference_v<TextResult>, std::string_view,
                                    std::string>;

    const std::string normalizedQuery = normalizeSearchText(query);
    std::vector<Item> found;
    const auto limit = options.limit ? static_cast<std::size_t>(std::max(*options.limit, 0))
                                     : static_cast<std::size_t>(-1);

    if (normalizedQuery.empty()) {
        for (const Item& item : items) {
            if (found.size() >= limit)
                break;
            found.push_back(item);
        }
        return found;
    }

    detail::SearchScorer scorer(normalizedQuery);
    std::vector<detail::FuzzySearchResult<Item, Text>> hits;
    std::size_t position = 0;
    for (const Item& item : items) {
        ++position;
        decltype(auto) text = std::invoke(mainText, item);
        int score = scorer.score(std::string_view(text));
        if (options.extraTerms) {
            for (const std::string& term : options.extraTerms(item))
                score = std::min(score, scorer.extraTermScore(term));
        }
        if (score >= kNoMatchScore)
            continue;
        if constexpr (std::is_lvalue_reference_v<TextResult>)
            hits.push_back({&item, score, std::string_view(text), position});
        else
            hits.push_back({&item, score, Text(std::move(text)), position});
    }

    // The item's place in the list settles full ties, so a limit always cuts
    // the same items.
    const auto better = [](const auto& a, const auto& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (const int order = detail::compareLowerCased(a.text, b.text); order != 0)
            return order < 0;
        return a.position < b.position;
    };
    if (limit < hits.size()) {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(limit), hits.end(),
                          better);
        hits.resize(limit);
    } else {
        std::sort(hits.begin(), hits.end(), better);
    }

    found.reserve(hits.size());
    for (const auto& hit : hits)
        found.push_back(*hit.item);
    return found;
}

} // namespace fuzzy_search
