/*
 * Turns a stored value of numeric or text kind into the type the caller wants. The numeric readers
 * ask the store's typed getters in turn and parse text last; the first value found decides the
 * result, and none is returned if it cannot be used.
 */
#include "services/printer_service/printer_setting_reader.h"

#include "services/preferences/preference_store.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace printer_setting_reader {

namespace {

std::optional<double> numberFromText(std::string_view text)
{
    const std::string trimmed = text_utils::trim(text);
    if (trimmed.empty())
        return std::nullopt;
    double value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars takes a leading minus but no plus, so "+5" would otherwise be refused.
    if (*begin == '+')
        ++begin;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // "12mm" stops before the end and "inf" parses without an error; both are refused here.
    if (error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> readText(PreferenceStore& store, std::string_view key)
{
    return store.getString(key);
}

std::optional<bool> readFlag(PreferenceStore& store, std::string_view key)
{
    return store.getBool(key);
}

std::optional<std::int64_t> readWholeNumber(PreferenceStore& store, std::string_view key)
{
    // Asked first, as a large whole number could lose digits on a way through double.
    if (const std::optional<std::int64_t> whole = store.getInt(key))
        return whole;
    std::optional<double> number = store.getDouble(key);
    if (!number)
        if (const std::optional<std::string> text = store.getString(key))
            number = numberFromText(*text);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Just inside the 64-bit limit of about 9.22e18, beyond which llround has no defined result.
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::llround(std::clamp(*number, -kLimit, kLimit)));
}

std::optional<double> readDecimal(PreferenceStore& store, std::string_view key)
{
    if (const std::optional<double> number = store.getDouble(key))
        return number;
    if (const std::optional<std::int64_t> whole = store.getInt(key))
        return static_cast<double>(*whole);
    if (const std::optional<std::string> text = store.getString(key))
        return numberFromText(*text);
    return std::nullopt;
}

} // namespace printer_setting_reader
