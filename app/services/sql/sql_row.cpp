/*
 * Reads values out of a result row by position or by column name. A name is looked up in the
 * shared column list, and its index there picks the value.
 */
#include "services/sql/sql_row.h"

#include "services/sql/sql_exception.h"

#include <sqlite3.h>

SqlRow::SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns)), values_(std::move(values))
{
}

const SqlValue& SqlRow::at(std::size_t index) const
{
    if (index >= values_.size())
        throw SqlException(SQLITE_RANGE, "column index " + std::to_string(index) + " is out of range");
    return values_[index];
}

const SqlValue* SqlRow::find(std::string_view column) const
{
    const auto& names = *columns_;
    // Stops at the shorter of the two lists, so a name without a value counts as not found.
    for (std::size_t i = 0; i < names.size() && i < values_.size(); ++i)
        if (names[i] == column)
            return &values_[i];
    return nullptr;
}

const SqlValue& SqlRow::operator[](std::string_view column) const
{
    if (const SqlValue* value = find(column))
        return *value;
    throw SqlException(SQLITE_MISUSE, "no column named " + std::string(column) + " in the result");
}

std::optional<std::int64_t> sqlFirstInt(const SqlRows& rows)
{
    // A row without columns has to be caught here, or at(0) would throw.
    if (rows.empty() || rows.front().size() == 0)
        return std::nullopt;
    return sqlInt(rows.front().at(0));
}
