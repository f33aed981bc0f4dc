#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzy_search {

// A fixed list of items prepared for many searches: every main text and extra
// term is normalised, split into words and put in sort order once, so a query
// only scores. The same texts and words are kept once however many items
// share them (a category, a unit, a price), and each is scored once per query.
// It finds and orders exactly what fuzzySearch gives over the same items in
// the same order, with the same extra terms.
class SearchIndex
{
public:
    SearchIndex() = default;
    // `mainText(i)` and `extraTerms(i)` for each item i below `count`; the
    // texts are copied.
    SearchIndex(std::size_t count, const std::function<std::string_view(std::size_t)>& mainText,
                const std::function<std::vector<std::string>(std::size_t)>& extraTerms = {});

    std::size_t size() const { return positions_.size(); }

    // The positions of the items that match `query`, best first; equal
    // scores in the order of their main texts ignoring case, then by
    // position. Only items whose flag in `included` is set take part (every
    // item when it is empty). A query with nothing searchable in it gives
    // those items in their order. Safe to call from several threads at once.
    std::vector<std::size_t> search(std::string_view query, const std::vector<bool>& included = {}) const;

private:
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

    // A normalised text or word: where it lies in `characters_`, and which of
    // a to z and 0 to 9 it holds, one bit each.
    struct Span
    {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint64_t characters = 0;
    };

    std::string_view view(const Span& span) const { return std::string_view(characters_).substr(span.begin, span.length); }

    std::string characters_;
    // Each distinct non-empty normalised text, with its words as positions
    // in `words_` from `textWordsBegin_[t]` to `textWordsBegin_[t + 1]`.
    std::vector<Span> texts_;
    std::vector<std::uint32_t> textWordsBegin_;
    std::vector<std::uint32_t> textWords_;
    std::vector<Span> words_;
    // The items in sort order (main text ignoring case, then position): each
    // one's position in the given list, its main text (kNoText when it
    // normalises to empty) and its terms from `termsBegin_[k]` on.
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint32_t> mainTexts_;
    std::vector<std::uint32_t> termsBegin_;
    std::vector<std::uint32_t> terms_;
};

} // namespace fuzzy_search
