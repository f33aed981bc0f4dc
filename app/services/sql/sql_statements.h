#pragma once

// Builds the SQL text of the layer's select, insert, update and delete
// statements. Table and column names come only from our own code; they are
// still checked to be plain identifiers so that a name can never carry SQL.
// Values never appear in the text: each one is a '?' bound later.

#include "services/sql/sql_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SqlConflict
{
    // A plain insert: a row with the same key fails the statement.
    None,
    // INSERT OR REPLACE: a row with the same key is replaced.
    Replace,
};

namespace sql_detail {

// ASCII letters, digits and '_', not starting with a digit.
bool isIdentifier(std::string_view name);
// The name in double quotes; SqlException when it is not an identifier.
std::string quotedIdentifier(std::string_view name);
// "a ASC, b DESC, c": identifiers, each optionally followed by ASC or DESC.
// SqlException for anything else.
std::string orderByClause(std::string_view orderBy);

std::string selectSql(std::string_view table, const std::vector<std::string>& columns, std::string_view where,
                      std::string_view orderBy, bool withLimit);
std::string insertSql(std::string_view table, const SqlColumnValues& values, SqlConflict conflict);
std::string updateSql(std::string_view table, const SqlColumnValues& values, std::string_view where);
std::string deleteSql(std::string_view table, std::string_view where);

// The values of the pairs, in order, followed by the extra arguments.
std::vector<SqlValue> boundValues(const SqlColumnValues& values, const std::vector<SqlValue>& extra = {});

} // namespace sql_detail
