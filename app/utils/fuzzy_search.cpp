/*
 * Scores how well a text matches a normalised query, lower being better and 0 exact, and compares
 * names without regard to case. Texts are reduced to lower-case a to z and digits with single
 * spaces. SearchScorer tries the whole text first and, if that settles nothing, goes word by word
 * through tokenScoreWith. It reuses its buffer and rows between texts, so one scorer serves a
 * whole list but not several threads at once. Sorting takes another path: LowerCasedUtf16Reader
 * feeds both appendLowerCasedSortKey and compareLowerCased, which keeps their orders alike.
 */
#include "utils/fuzzy_search.h"
#include "utils/text_utils.h"

#include <array>
#include <cstdlib>

namespace fuzzy_search {

namespace detail {
int typoAllowance(std::size_t queryWordLength);
} // namespace detail

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the code point at `at` and moves past it. A byte that does not start
// a well-formed sequence reads as U+FFFD and is skipped alone, so a damaged
// name still searches by its readable parts.
char32_t decodeUtf8(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t extra = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    // The lead byte sets how many bytes follow, which of its own bits count, and the smallest
    // value that needs that length. C3 89 gives 3 << 6 | 9 = 0xC9, a capital E with acute.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++at;
        return kReplacementCharacter;
    }
    // The sequence is cut off by the end of the text; without this check the loop would read past
    // it.
    if (text.size() - at <= extra) {
        ++at;
        return kReplacementCharacter;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for 0, values beyond Unicode, and surrogates.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++at;
        return kReplacementCharacter;
    }
    at += extra + 1;
    return codePoint;
}

bool isEven(char32_t c) { return c % 2 == 0; }

// Simple (one to one) lower-case mapping for the scripts shop data is written
// in that have case: Latin, Greek, Cyrillic and Armenian, and the few symbols
// that are letters in disguise. Indic scripts have no case.
char32_t lowerCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x100)
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
    if (c < 0x180) {
        if (c == 0x130)
            return U'i';
        if (c == 0x178)
            return 0xFF;
        // In these two stretches the capitals are the odd numbers, 0x139 going to 0x13A, while in
        // the rest of the block they are the even ones.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return isEven(c) ? c : c + 1;
        // 0x138 is even but has no capital or small partner, so the rule below would turn it into
        // an unrelated letter; the other three are odd and would stay as they are.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return isEven(c) ? c + 1 : c;
    }
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && isEven(c))
        return c + 1;
    if (c >= 0x531 && c <= 0x556)
        return c + 48;
    if (((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) && isEven(c))
        return c + 1;
    if (c == 0x1E9E)
        return 0xDF;
    if (c == 0x2126)
        return 0x3C9;
    if (c == 0x212A)
        return U'k';
    if (c == 0x212B)
        return 0xE5;
    if (c >= 0x2160 && c <= 0x216F)
        return c + 16;
    if (c >= 0x24B6 && c <= 0x24CF)
        return c + 26;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 32;
    // U+FFFD ends here too, so a damaged byte later acts as a separator.
    return c;
}

bool isSearchCharacter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

// What each ASCII byte becomes in normalised text: its lower-case form for
// letters and digits, 0 for a separator.
constexpr std::array<char, 128> kAsciiSearchCharacters = [] {
    std::array<char, 128> table{};
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = c;
    for (char c = 'a'; c <= 'z'; ++c) {
        table[static_cast<std::size_t>(c)] = c;
        table[static_cast<std::size_t>(c - 'a' + 'A')] = c;
    }
    return table;
}();

// Writes the normalised form of `text` into `buffer` and returns a view of
// it. The buffer only grows, so scoring a whole list allocates at most a few
// times.
std::string_view normalizeInto(std::string_view text, std::string& buffer)
{
    // Normalising never lengthens a text: each character written stands for
    // at least one byte read.
    if (buffer.size() < text.size())
        buffer.resize(text.size());
    char* const out = buffer.data();
    std::size_t length = 0;
    // Starts as true so that leading separators write nothing; a run of them writes one space.
    // Coca-Cola 1.5L becomes coca cola 1 5l.
    bool afterSeparator = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        char c = 0;
        if (byte < 0x80) {
            ++at;
            c = kAsciiSearchCharacters[byte];
        } else {
            // Only the dotted capital I and the Kelvin sign lower-case into
            // a to z; every other letter outside it separates words.
            const char32_t lowered = lowerCodePoint(decodeUtf8(text, at));
            if (isSearchCharacter(lowered))
                c = static_cast<char>(lowered);
        }
        if (c != 0) {
            out[length++] = c;
            afterSeparator = false;
        } else if (!afterSeparator) {
            out[length++] = ' ';
            afterSeparator = true;
        }
    }
    if (length > 0 && out[length - 1] == ' ')
        --length;
    // The view points into the buffer and holds only until the buffer is next written or resized.
    return {out, length};
}

// Where `needle` first occurs in `haystack`, or npos. Words are a few letters
// long, where a plain loop beats the library's general search.
std::size_t findIn(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    const char first = needle[0];
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
        if (haystack[at] != first)
            continue;
        std::size_t k = 1;
        while (k < needle.size() && haystack[at + k] == needle[k])
            ++k;
        if (k == needle.size())
            return at;
    }
    return std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (text[k] != prefix[k])
            return false;
    return true;
}

bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWith(a, b); }

int lengthDifference(std::string_view a, std::string_view b)
{
    return static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Counts the insertions, deletions and changes that turn one word into the other, row by row. A
// result above bound only says that the words are too far apart; it need not be the exact
// distance.
int boundedDistance(std::string_view first, std::string_view second, int bound, std::vector<int>& rows)
{
    // The distance is never less than the difference in length.
    if (lengthDifference(first, second) > bound)
        return bound + 1;
    // Two rows, the one above and the one being filled, in storage the
    // caller keeps from one word to the next.
    const std::size_t columns = second.size() + 1;
    if (rows.size() < 2 * columns)
        rows.resize(2 * columns);
    int* previous = rows.data();
    int* current = previous + columns;
    // Turning nothing into the first j letters takes j insertions. What an earlier word left in
    // rows is never read, since each cell is written first.
    for (std::size_t j = 0; j < columns; ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= first.size(); ++i) {
        int left = static_cast<int>(i);
        current[0] = left;
        int rowMinimum = left;
        const char unit = first[i - 1];
        for (std::size_t j = 1; j < columns; ++j) {
            const int diagonal = previous[j - 1] + (unit == second[j - 1] ? 0 : 1);
            const int cell = std::min(std::min(left, previous[j]) + 1, diagonal);
            current[j] = cell;
            left = cell;
            rowMinimum = std::min(rowMinimum, cell);
        }
        // Row minimums never fall from one row to the next, so the final cell would exceed bound
        // as well.
        if (rowMinimum > bound)
            return bound + 1;
        std::swap(previous, current);
    }
    return previous[columns - 1];
}

bool orderedSubsequence(std::string_view needle, std::string_view haystack)
{
    if (needle.empty())
        return true;
    std::size_t matched = 0;
    for (const char unit : haystack) {
        if (unit == needle[matched] && ++matched == needle.size())
            return true;
    }
    return false;
}

// Tests run from the strictest kind of match to the loosest. Query suger against sugar: one
// change, within the allowance of 2, gives 22 + 7 = 29. Query bsmt against basmati: the lengths
// differ by 3, more than the allowance of 1, but the letters occur in order, so the score is 48 +
// 3 = 51.
int tokenScoreWith(std::string_view candidateWord, std::string_view queryWord, std::vector<int>& rows)
{
    if (sameText(candidateWord, queryWord))
        return 0;
    if (startsWith(candidateWord, queryWord))
        return 5;
    // A later position costs more: milk in buttermilk is at 6 and scores 16.
    if (const std::size_t at = findIn(candidateWord, queryWord); at != std::string_view::npos)
        return 10 + static_cast<int>(at);
    const std::size_t length = queryWord.size();
    const int allowance = detail::typoAllowance(length);
    if (allowance > 0) {
        const int distance = boundedDistance(candidateWord, queryWord, allowance, rows);
        if (distance <= allowance)
            return 22 + 7 * distance + lengthDifference(candidateWord, queryWord);
    }
    if (length <= 2)
        return kNoMatchScore;
    if (orderedSubsequence(queryWord, candidateWord))
        return 48 + lengthDifference(candidateWord, queryWord);
    return kNoMatchScore;
}

// Reads UTF-8 as lower-cased UTF-16 code units, one at a time.
struct LowerCasedUtf16Reader
{
    std::string_view text;
    std::size_t at = 0;
    // Zero means that none is waiting; a low surrogate is at least 0xDC00, so it cannot be
    // mistaken for that.
    char16_t pendingLowSurrogate = 0;

    bool next(char16_t& unit)
    {
        if (pendingLowSurrogate != 0) {
            unit = pendingLowSurrogate;
            pendingLowSurrogate = 0;
            return true;
        }
        if (at >= text.size())
            return false;
        char32_t c = lowerCodePoint(decodeUtf8(text, at));
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600, whose upper ten bits give D83D and lower ten DE00.
            c -= 0x10000;
            unit = static_cast<char16_t>(0xD800 + (c >> 10));
            pendingLowSurrogate = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            unit = static_cast<char16_t>(c);
        }
        return true;
    }
};

} // namespace

std::string normalizeSearchText(std::string_view text)
{
    std::string buffer;
    return std::string(normalizeInto(text, buffer));
}

// Tells a query that was typed but cannot match from a field left blank: a word in Devanagari has
// no a to z or digits, so normalising leaves nothing of it.
bool readsAsNothing(std::string_view typed)
{
    std::string buffer;
    return !text_utils::isBlank(typed) && normalizeInto(typed, buffer).empty();
}

int fuzzySearchScore(std::string_view text, std::string_view normalizedQuery)
{
    detail::SearchScorer scorer(normalizedQuery);
    return scorer.score(text);
}

namespace detail {

int tokenScore(std::string_view candidateWord, std::string_view queryWord)
{
    std::vector<int> rows;
    return tokenScoreWith(candidateWord, queryWord, rows);
}

int tokenScore(std::string_view candidateWord, std::string_view queryWord, std::vector<int>& rows)
{
    return tokenScoreWith(candidateWord, queryWord, rows);
}

int typoAllowance(std::size_t queryWordLength)
{
    if (queryWordLength <= 2)
        return 0;
    if (queryWordLength <= 4)
        return 1;
    if (queryWordLength <= 7)
        return 2;
    return 3;
}

bool isOrderedSubsequence(std::string_view needle, std::string_view haystack)
{
    return orderedSubsequence(needle, haystack);
}

int boundedLevenshteinDistance(std::string_view first, std::string_view second, int bound)
{
    std::vector<int> rows;
    return boundedDistance(first, second, bound, rows);
}

void appendLowerCasedSortKey(std::string_view text, std::string& out)
{
    // Names are mostly ASCII, which needs no decoding.
    const std::size_t start = out.size();
    // Each ASCII letter takes two bytes, so this is the most the loop can write; the unused rest
    // is cut off afterwards, and what out held before stays.
    out.resize(start + 2 * text.size());
    char* key = out.data() + start;
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        const char c = text[at++];
        *key++ = 0;
        *key++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    out.resize(static_cast<std::size_t>(key - out.data()));
    if (at == text.size())
        return;
    // Carries on at the first byte that is not ASCII. Units are written high byte first, as in the
    // loop above, so comparing keys byte by byte compares units: Ab gives 00 61 00 62.
    LowerCasedUtf16Reader reader{text, at};
    char16_t unit = 0;
    while (reader.next(unit)) {
        out.push_back(static_cast<char>(unit >> 8));
        out.push_back(static_cast<char>(unit & 0xFF));
    }
}

std::string_view normalizeInto(std::string_view text, std::string& buffer)
{
    return fuzzy_search::normalizeInto(text, buffer);
}

// For the query rice, basmati rice scores 10 + 8 = 18 here and its words are not looked at.
// kWordsDecide says only that the query does not occur as a whole, not that the text fails.
int wholeTextScore(std::string_view text, std::string_view query)
{
    if (text.empty() || query.empty())
        return kNoMatchScore;
    if (sameText(text, query))
        return 0;
    if (startsWith(text, query))
        return 5;
    // The whole-text checks may match across word boundaries; they settle
    // most candidates before any word is split.
    if (const std::size_t at = findIn(text, query); at != std::string_view::npos)
        return 10 + static_cast<int>(at);
    return kWordsDecide;
}

// The penalty puts a hit in an extra term behind the same hit scored as plain text, except for an
// exact one. For the query cola, cola classic gives 5 + 20 = 25 and coca cola gives 15 + 40 = 55.
int extraTermScore(std::string_view normalizedTerm, std::string_view query, int score)
{
    // Returned before any penalty, so that a failed match stays exactly kNoMatchScore.
    if (score >= kNoMatchScore)
        return kNoMatchScore;
    if (sameText(normalizedTerm, query))
        return score;
    return score + (startsWith(normalizedTerm, query) ? 20 : 40);
}

// Walks both texts in step up to the first difference; a text that ends first sorts first. The
// result agrees with comparing the keys of appendLowerCasedSortKey as unsigned bytes.
int compareLowerCased(std::string_view first, std::string_view second)
{
    LowerCasedUtf16Reader a{first};
    LowerCasedUtf16Reader b{second};
    for (;;) {
        char16_t unitA = 0;
        char16_t unitB = 0;
        const bool hasA = a.next(unitA);
        const bool hasB = b.next(unitB);
        if (!hasA || !hasB)
            return static_cast<int>(hasA) - static_cast<int>(hasB);
        if (unitA != unitB)
            return unitA < unitB ? -1 : 1;
    }
}

std::vector<std::string_view> searchWords(std::string_view normalizedText)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= normalizedText.size()) {
        std::size_t end = normalizedText.find(' ', start);
        if (end == std::string_view::npos)
            end = normalizedText.size();
        if (end > start)
            words.push_back(normalizedText.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// queryWords_ holds views into query_, so query_ has to be set first and must not change
// afterwards.
SearchScorer::SearchScorer(std::string_view normalizedQuery) : query_(normalizedQuery), queryWords_(searchWords(query_))
{
}

int SearchScorer::score(std::string_view text)
{
    return scoreNormalized(normalizeInto(text, buffer_));
}

int SearchScorer::extraTermScore(std::string_view term)
{
    const std::string_view normalized = normalizeInto(term, buffer_);
    // scoreNormalized writes to rows_ but not to buffer_, so the normalized view is still valid
    // for both calls.
    return detail::extraTermScore(normalized, query_, scoreNormalized(normalized));
}

int SearchScorer::scoreNormalized(std::string_view text)
{
    if (const int whole = wholeTextScore(text, query_); whole != kWordsDecide)
        return whole;
    return wordsScore(text, query_, queryWords_.size(), [&](std::size_t k) {
        const std::string_view queryWord = queryWords_[k];
        int best = kNoMatchScore;
        std::size_t start = 0;
        // A score of 0 cannot be beaten, so an equal word ends the search.
        while (start < text.size() && best > 0) {
            std::size_t end = start;
            while (end < text.size() && text[end] != ' ')
                ++end;
            if (end > start)
                best = std::min(best, tokenScoreWith(text.substr(start, end - start), queryWord, rows_));
            start = end + 1;
        }
        return best;
    });
}

} // namespace detail

} // namespace fuzzy_search
