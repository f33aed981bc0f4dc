#pragma once

#include <array>
#include <string>
#include <string_view>

// The rules of the store setup screen that need no widgets, apart so tests
// can reach them.
namespace store_setup_screen_detail {

// The business profiles in the order the selector shows them.
inline constexpr std::array<std::string_view, 9> kBusinessProfileKeys = {
    "general", "restaurant", "liquor", "kirana", "clothing", "hardware", "pharmacy", "wholesale", "services",
};

// Any key that is not one of the nine reads as "general".
std::string_view businessProfileLabel(std::string_view key);
std::string_view businessProfileDescription(std::string_view key);
// The key itself when it is one of the nine, else "general".
std::string normalizedBusinessProfile(std::string_view key);

// After trimming: one or more characters other than "@", one "@", then a
// part with a dot that has something other than "@" on both sides. Nothing
// more is asked of an address here; the identity service judges the rest.
bool isValidEmail(std::string_view text);

} // namespace store_setup_screen_detail
