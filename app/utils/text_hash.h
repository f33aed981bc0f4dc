#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

// Hashes std::string keys by their text, so that a map declared with it and
// std::equal_to<> is searched with a string_view or a literal without
// building a std::string for every lookup.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
