#include "utils/fuzzy_search_index.h"

#include "utils/fuzzy_search.h"
#include "utils/thread_cache.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace fuzzy_search {

namespace {

// Marks a memo slot not yet worked out; no score is negative but the
// whole-text checks' "words decide".
constexpr int kUnscored = std::numeric_limits<int>::min();

std::uint64_t characterBits(std::string_view normalized)
{
    std::uint64_t bits = 0;
    for (const char c : normalized) {
        if (c >= 'a' && c <= 'z')
            bits |= std::uint64_t(1) << (c - 'a');
        else if (c >= '0' && c <= '9')
            bits |= std::uint64_t(1) << (26 + c - '0');
    }
    return bits;
}

// Whether more than `allowance` of the letters and digits in `wanted` are
// missing from `held`. Each missing one costs at least one edit and rules out
// every containing match, so more than the typo allowance means no match.
bool missesMoreThan(std::uint64_t wanted, std::uint64_t held, int allowance)
{
    std::uint64_t missing = wanted & ~held;
    for (int k = 0; k <= allowance; ++k) {
        if (missing == 0)
            return false;
        missing &= missing - 1;
    }
    return true;
}

// What one query needs besides the index, kept per thread from one query to
// the next: a keystroke's search over a large catalogue would otherwise ask
// for fresh pages every time.
struct Scratch
{
    std::vector<int> wordScores;
    std::vector<int> textScores;
    std::vector<int> termScores;
    std::vector<int> rows;
    std::vector<std::uint32_t> starts;
};

// This thread's scratch. Reached through a call the compiler cannot see
// into, so a query looks the thread's storage up once rather than at every
// use inside its loops.
[[gnu::noinline]] Scratch& threadScratch()
{
    return threadCache<Scratch>();
}

// The ids of distinct texts by their content while the index is made: open
// addressing over the ids alone, each id's text read back where it is kept,
// so adding a text costs no allocation of its own. Each slot keeps the text's
// hash beside its id, so only a likely equal text is read back; the high half
// of the hash, which the slot keeps, places it.
class IdTable
{
public:
    explicit IdTable(std::size_t expected) : slots_(std::bit_ceil(std::max<std::size_t>(2 * expected, 64)), kAbsent) {}

    // The id of `text`, or `next` when it is new, which is then recorded.
    template <typename TextOf>
    std::uint32_t findOrAdd(std::string_view text, std::uint32_t next, const TextOf& textOf)
    {
        if (2 * (count_ + 1) > slots_.size())
            grow();
        const std::uint64_t hash = std::hash<std::string_view>{}(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = (hash >> 32) & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = slots_[at];
            if (slot == kAbsent) {
                slots_[at] = (hash & kHashBits) | next;
                ++count_;
                return next;
            }
            const auto id = std::uint32_t(slot);
            if ((slot & kHashBits) == (hash & kHashBits) && textOf(id) == text)
                return id;
        }
    }

private:
    static constexpr std::uint64_t kAbsent = ~std::uint64_t(0);
    static constexpr std::uint64_t kHashBits = ~std::uint64_t(0) << 32;

    void grow()
    {
        std::vector<std::uint64_t> old(2 * slots_.size(), kAbsent);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == kAbsent)
                continue;
            std::size_t at = (slot >> 32) & mask;
            while (slots_[at] != kAbsent)
                at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

} // namespace

SearchIndex::SearchIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& mainText,
                         const std::function<std::vector<std::string>(std::size_t)>& extraTerms)
{
    // The tie order of equal scores is fixed by the items alone, so it is
    // worked out here and not on every query.
    std::string keys;
    std::vector<std::uint32_t> keyStarts;
    keyStarts.reserve(count + 1);
    keys.reserve(64 * count);
    for (std::size_t i = 0; i < count; ++i) {
        keyStarts.push_back(std::uint32_t(keys.size()));
        detail::appendLowerCasedSortKey(mainText(i), keys);
    }
    keyStarts.push_back(std::uint32_t(keys.size()));
    const auto key = [&](std::uint32_t i) {
        return std::string_view(keys).substr(keyStarts[i], keyStarts[i + 1] - keyStarts[i]);
    };
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    std::sort(order.begin(), order.end(), [&key](std::uint32_t a, std::uint32_t b) {
        if (const int c = key(a).compare(key(b)); c != 0)
            return c < 0;
        return a < b;
    });
    keys = {};
    keyStarts = {};

    IdTable textIds(count * 2);
    IdTable wordIds(count);
    const auto textOf = [this](std::uint32_t id) { return view(texts_[id]); };
    const auto wordOf = [this](std::uint32_t id) { return view(words_[id]); };
    std::string buffer;
    // Room for a name and a few distinct terms per item, so that growing
    // seldom copies what is already in.
    characters_.reserve(48 * count);
    texts_.reserve(2 * count);
    textWordsBegin_.reserve(2 * count + 1);
    textWords_.reserve(6 * count);
    words_.reserve(count);
    terms_.reserve(4 * count);
    textWordsBegin_.push_back(0);
    const auto textId = [&](std::string_view raw) -> std::uint32_t {
        const std::string_view normalized = detail::normalizeInto(raw, buffer);
        if (normalized.empty())
            return kNoText;
        const auto id = std::uint32_t(texts_.size());
        if (const std::uint32_t known = textIds.findOrAdd(normalized, id, textOf); known != id)
            return known;
        const Span text{std::uint32_t(characters_.size()), std::uint32_t(normalized.size()), characterBits(normalized)};
        characters_ += normalized;
        texts_.push_back(text);
        const std::size_t firstWord = textWords_.size();
        const std::string_view stored = view(text);
        // Normalised text has single spaces between its words and none at
        // the ends.
        for (std::size_t start = 0; start < stored.size();) {
            const std::size_t end = std::min(stored.find(' ', start), stored.size());
            const std::string_view word = stored.substr(start, end - start);
            start = end + 1;
            const auto wordId = std::uint32_t(words_.size());
            // A text of one word, such as a barcode, is scored once per query
            // as a text already; its word is not looked for among the others.
            const std::uint32_t known = word.size() == stored.size() ? wordId : wordIds.findOrAdd(word, wordId, wordOf);
            if (known == wordId)
                words_.push_back({text.begin + std::uint32_t(word.data() - stored.data()), std::uint32_t(word.size()),
                                  characterBits(word)});
            // A word twice in one text scores the same both times.
            if (std::find(textWords_.begin() + std::ptrdiff_t(firstWord), textWords_.end(), known) == textWords_.end())
                textWords_.push_back(known);
        }
        textWordsBegin_.push_back(std::uint32_t(textWords_.size()));
        return id;
    };

    positions_.reserve(count);
    mainTexts_.reserve(count);
    termsBegin_.reserve(count + 1);
    termsBegin_.push_back(0);
    for (const std::uint32_t position : order) {
        positions_.push_back(position);
        mainTexts_.push_back(textId(mainText(position)));
        if (extraTerms) {
            const std::size_t first = terms_.size();
            for (const std::string& term : extraTerms(position)) {
                const std::uint32_t id = textId(term);
                // A term that normalises to nothing never matches, and one
                // the item already has cannot lower its score.
                if (id != kNoText
                    && std::find(terms_.begin() + std::ptrdiff_t(first), terms_.end(), id) == terms_.end())
                    terms_.push_back(id);
            }
        }
        termsBegin_.push_back(std::uint32_t(terms_.size()));
    }
}

std::vector<std::size_t> SearchIndex::search(std::string_view query, const std::vector<bool>& included) const
{
    const auto takes = [&included](std::size_t position) {
        return included.empty() || (position < included.size() && included[position]);
    };
    const std::string normalizedQuery = normalizeSearchText(query);
    std::vector<std::size_t> found;
    if (normalizedQuery.empty()) {
        for (std::size_t position = 0; position < positions_.size(); ++position)
            if (takes(position))
                found.push_back(position);
        return found;
    }

    const std::string_view q = normalizedQuery;
    const std::vector<std::string_view> queryWords = detail::searchWords(q);
    const std::uint64_t queryBits = characterBits(q);
    std::vector<std::uint64_t> queryWordBits;
    std::vector<int> allowances;
    for (const std::string_view word : queryWords) {
        queryWordBits.push_back(characterBits(word));
        allowances.push_back(detail::typoAllowance(word.size()));
    }

    // Each distinct word and text is scored at most once per query, however
    // many items share it.
    Scratch& scratch = threadScratch();
    std::vector<int>& wordScores = scratch.wordScores;
    std::vector<int>& textScores = scratch.textScores;
    std::vector<int>& termScores = scratch.termScores;
    std::vector<int>& rows = scratch.rows;
    wordScores.assign(queryWords.size() * words_.size(), kUnscored);
    textScores.assign(texts_.size(), kUnscored);
    termScores.assign(texts_.size(), kUnscored);
    const auto wordScore = [&](std::size_t k, std::uint32_t w) {
        int& memo = wordScores[k * words_.size() + w];
        if (memo == kUnscored) {
            const Span& word = words_[w];
            memo = missesMoreThan(queryWordBits[k], word.characters, allowances[k])
                ? kNoMatchScore
                : detail::tokenScore(view(word), queryWords[k], rows);
        }
        return memo;
    };
    const auto textScore = [&](std::uint32_t t) {
        int& memo = textScores[t];
        if (memo != kUnscored)
            return memo;
        const Span& span = texts_[t];
        const std::string_view text = view(span);
        // The whole query can only be found in a text holding all its
        // letters and digits.
        const int whole = missesMoreThan(queryBits, span.characters, 0) ? detail::kWordsDecide
                                                                        : detail::wholeTextScore(text, q);
        if (whole != detail::kWordsDecide) {
            memo = whole;
            return memo;
        }
        memo = detail::wordsScore(text, q, queryWords.size(), [&](std::size_t k) {
            if (missesMoreThan(queryWordBits[k], span.characters, allowances[k]))
                return kNoMatchScore;
            int best = kNoMatchScore;
            for (std::uint32_t j = textWordsBegin_[t]; j < textWordsBegin_[t + 1] && best > 0; ++j)
                best = std::min(best, wordScore(k, textWords_[j]));
            return best;
        });
        return memo;
    };
    const auto termScore = [&](std::uint32_t t) {
        int& memo = termScores[t];
        if (memo == kUnscored)
            memo = detail::extraTermScore(view(texts_[t]), q, textScore(t));
        return memo;
    };

    // The items are held in tie order, so hits gathered in that order only
    // need a stable grouping by score.
    struct Hit
    {
        int score;
        std::uint32_t position;
    };
    std::vector<Hit> hits;
    hits.reserve(positions_.size());
    int maxScore = 0;
    for (std::size_t k = 0; k < positions_.size(); ++k) {
        if (!takes(positions_[k]))
            continue;
        int score = mainTexts_[k] == kNoText ? kNoMatchScore : textScore(mainTexts_[k]);
        for (std::uint32_t j = termsBegin_[k]; j < termsBegin_[k + 1] && score > 0; ++j)
            score = std::min(score, termScore(terms_[j]));
        if (score >= kNoMatchScore)
            continue;
        hits.push_back({score, positions_[k]});
        maxScore = std::max(maxScore, score);
    }

    found.resize(hits.size());
    if (std::size_t(maxScore) <= hits.size() + 4096) {
        std::vector<std::uint32_t>& starts = scratch.starts;
        starts.assign(std::size_t(maxScore) + 2, 0);
        for (const Hit& hit : hits)
            ++starts[std::size_t(hit.score) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const Hit& hit : hits)
            found[starts[std::size_t(hit.score)]++] = hit.position;
    } else {
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score < b.score; });
        for (std::size_t k = 0; k < hits.size(); ++k)
            found[k] = hits[k].position;
    }
    return found;
}

} // namespace fuzzy_search
