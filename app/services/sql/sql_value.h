#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The bytes of a BLOB column.
using SqlBlob = std::vector<std::uint8_t>;

// One value as SQLite stores it: NULL, INTEGER, REAL, TEXT (UTF-8) or BLOB.
// Values only ever reach a statement as bound parameters.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, SqlBlob>;

// Column name and value pairs of an insert or update, in column order.
using SqlColumnValues = std::vector<std::pair<std::string, SqlValue>>;

inline bool sqlIsNull(const SqlValue& value)
{
    return std::holds_alternative<std::nullptr_t>(value);
}

// The integer held by an INTEGER value; none for every other type.
inline std::optional<std::int64_t> sqlInt(const SqlValue& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return *number;
    return std::nullopt;
}

// The number held by an INTEGER or REAL value; none for every other type.
inline std::optional<double> sqlReal(const SqlValue& value)
{
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*number);
    return std::nullopt;
}

// The text held by a TEXT value; none for every other type.
inline std::optional<std::string> sqlText(const SqlValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return std::nullopt;
}
