#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PreferenceStore;

// Reads one printer setting leniently. Settings files are edited by older
// versions, other tools and people, so a number may be stored as a whole
// number, a decimal or numeric text: each reads as that number. A value that
// cannot be read as the kind asked for reads as none, exactly like a missing
// key, so one damaged key costs only its own value and never the others.
namespace printer_setting_reader {

std::optional<std::string> readText(PreferenceStore& store, std::string_view key);
std::optional<bool> readFlag(PreferenceStore& store, std::string_view key);
// A decimal is rounded to the nearest whole number, halves away from zero.
std::optional<std::int64_t> readWholeNumber(PreferenceStore& store, std::string_view key);
std::optional<double> readDecimal(PreferenceStore& store, std::string_view key);

} // namespace printer_setting_reader
