#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one way JSON text from outside the program becomes a value: store
// payloads, backup files, the legacy store, preference files and network
// answers. It differs from a plain parse in two ways that matter for hostile
// or damaged input:
// - nesting deeper than kMaxDepth is refused, so no later copy, dump or
//   comparison of the value (all of which recurse) can run out of stack, even
//   on a worker thread with a 1 MiB stack;
// - objects are built in time linear in their size: keys go straight to the
//   end of the ordered object, with a side index to spot a repeated key
//   (the later value wins in the first key's place, as a plain parse does).
// Values the program builds itself never come near the limit.
namespace outside_json {

// What the program writes nests at most about ten levels deep.
inline constexpr std::size_t kMaxDepth = 128;

// Throws what the JSON reader throws for text it cannot read (its
// parse_error, or out_of_range for a number too large for a double), and a
// parse_error for nesting beyond the limit.
nlohmann::ordered_json parse(std::string_view text);

// None for anything parse would refuse.
std::optional<nlohmann::ordered_json> tryParse(std::string_view text);

} // namespace outside_json
