/*
 * Builds the text of select, insert, update and delete statements, with a '?' standing for each
 * column value and for the limit. Table and column names go through quotedIdentifier, which raises
 * SqlException for anything but a plain identifier, while a where clause is copied in as written.
 * Values never enter the text, so the caller must bind them in the order of the placeholders:
 * column values, then where arguments, or where arguments, then the limit. boundValues builds the
 * first of these lists.
 */
#include "services/sql/sql_statements.h"

#include "services/sql/sql_exception.h"
#include "utils/text_utils.h"

#include <sqlite3.h>

namespace sql_detail {

namespace {

// Compares ranges rather than calling isalpha, whose answer depends on the locale and which is
// undefined for negative char values.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void refuse(const std::string& message)
{
    throw SqlException(SQLITE_MISUSE, message);
}

// A clause of nothing but blanks counts as empty: no WHERE is written and the statement covers
// every row.
void appendWhere(std::string& sql, std::string_view where)
{
    const std::string_view clause = trimmed(where);
    if (!clause.empty()) {
        sql += " WHERE ";
        sql += clause;
    }
}

void requireValues(const SqlColumnValues& values, std::string_view table)
{
    if (values.empty())
        refuse("no column values given for " + std::string(table));
}

} // namespace

// A dot is refused too, so a qualified name such as main.bills does not pass.
bool isIdentifier(std::string_view name)
{
    if (name.empty() || isAsciiDigit(name.front()))
        return false;
    for (const char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return false;
    return true;
}

std::string quotedIdentifier(std::string_view name)
{
    if (!isIdentifier(name))
        refuse("not a valid SQL identifier: \"" + std::string(name) + "\"");
    // Identifiers hold no quote, so wrapping them is enough. Quoting lets
    // column names such as key, value or action be used as they are.
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    quoted += name;
    quoted += '"';
    return quoted;
}

// Rebuilds the ordering term by term instead of copying it: "created_at desc, bill_number" becomes
// "created_at" DESC, "bill_number", with both names quoted. An empty term, as after a trailing
// comma, is refused because its column is no identifier.
std::string orderByClause(std::string_view orderBy)
{
    std::string clause;
    std::string_view rest = orderBy;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a further comma the count is npos, and substr takes all that is left.
        std::string_view term = trimmed(rest.substr(0, comma));
        std::size_t space = 0;
        while (space < term.size() && !isBlank(term[space]))
            ++space;
        const std::string_view column = term.substr(0, space);
        // Holds everything after the column, so "name DESC NULLS LAST" is refused as a whole.
        const std::string_view direction = trimmed(term.substr(space));
        if (!direction.empty() && !text_utils::equalsIgnoringAsciiCase(direction, "ASC") &&
            !text_utils::equalsIgnoringAsciiCase(direction, "DESC"))
            refuse("not a valid ordering: \"" + std::string(orderBy) + "\"");
        if (!isIdentifier(column))
            refuse("not a valid ordering: \"" + std::string(orderBy) + "\"");
        if (!clause.empty())
            clause += ", ";
        clause += quotedIdentifier(column);
        if (!direction.empty())
            clause += text_utils::equalsIgnoringAsciiCase(direction, "DESC") ? " DESC" : " ASC";
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return clause;
}

std::string selectSql(std::string_view table, const std::vector<std::string>& columns, std::string_view where,
                      std::string_view orderBy, bool withLimit)
{
    std::string sql = "SELECT ";
    if (columns.empty()) {
        sql += "*";
    } else {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sql += ", ";
            sql += quotedIdentifier(columns[i]);
        }
    }
    sql += " FROM ";
    sql += quotedIdentifier(table);
    appendWhere(sql, where);
    // orderByClause refuses empty text, so a select without an ordering must not reach it.
    if (!trimmed(orderBy).empty()) {
        sql += " ORDER BY ";
        sql += orderByClause(orderBy);
    }
    // The limit is a parameter too, so the text is the same for every limit; its value is bound
    // last.
    if (withLimit)
        sql += " LIMIT ?";
    return sql;
}

std::string insertSql(std::string_view table, const SqlColumnValues& values, SqlConflict conflict)
{
    requireValues(values, table);
    std::string sql = conflict == SqlConflict::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
    sql += quotedIdentifier(table);
    sql += " (";
    // Grows in step with the column list, so that the nth '?' belongs to the nth column: two
    // columns a and b give ("a", "b") VALUES (?, ?).
    std::string placeholders;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            sql += ", ";
            placeholders += ", ";
        }
        sql += quotedIdentifier(values[i].first);
        placeholders += "?";
    }
    sql += ") VALUES (";
    sql += placeholders;
    sql += ")";
    return sql;
}

std::string updateSql(std::string_view table, const SqlColumnValues& values, std::string_view where)
{
    requireValues(values, table);
    std::string sql = "UPDATE ";
    sql += quotedIdentifier(table);
    sql += " SET ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += quotedIdentifier(values[i].first);
        sql += " = ?";
    }
    appendWhere(sql, where);
    return sql;
}

std::string deleteSql(std::string_view table, std::string_view where)
{
    std::string sql = "DELETE FROM ";
    sql += quotedIdentifier(table);
    appendWhere(sql, where);
    return sql;
}

// Column values come first because the placeholders of SET stand before those of WHERE. With a =
// 1, b = 2 and the extra value 7, the list 1, 2, 7 fits SET "a" = ?, "b" = ? WHERE id = ?.
std::vector<SqlValue> boundValues(const SqlColumnValues& values, const std::vector<SqlValue>& extra)
{
    std::vector<SqlValue> bound;
    bound.reserve(values.size() + extra.size());
    for (const auto& [column, value] : values)
        bound.push_back(value);
    bound.insert(bound.end(), extra.begin(), extra.end());
    return bound;
}

} // namespace sql_detail
