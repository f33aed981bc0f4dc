#pragma once

#include "services/sql/sql_value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of a query result. The column names are shared by all rows of one
// result, so a large result holds them once.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values);

    std::size_t size() const { return values_.size(); }
    const std::vector<std::string>& columns() const { return *columns_; }
    const std::vector<SqlValue>& values() const { return values_; }

    const SqlValue& at(std::size_t index) const;
    // The value of the first column of that name; none when the row has no
    // such column.
    const SqlValue* find(std::string_view column) const;
    // As find, but a missing column is a programming error (SqlException).
    const SqlValue& operator[](std::string_view column) const;

private:
    std::shared_ptr<const std::vector<std::string>> columns_;
    std::vector<SqlValue> values_;
};

using SqlRows = std::vector<SqlRow>;

// The first column of the first row as an integer ("SELECT COUNT(*) ...");
// none when there is no row or the value is not an INTEGER.
std::optional<std::int64_t> sqlFirstInt(const SqlRows& rows);
