/*
 * Turns each queued call into finished SQL text, its arguments and the kind of number
 * SqlDatabase::executeBatch reports for it. Nothing reaches a database here, and a builder that
 * throws leaves the queue as it was.
 */
#include "services/sql/sql_batch.h"

void SqlBatch::execute(std::string_view sql, std::vector<SqlValue> args)
{
    // The text is copied, since the caller's view may be gone when the batch runs.
    operations_.push_back({std::string(sql), std::move(args), Result::None});
}

void SqlBatch::insert(std::string_view table, const SqlColumnValues& values, SqlConflict conflict)
{
    operations_.push_back(
        {sql_detail::insertSql(table, values, conflict), sql_detail::boundValues(values), Result::InsertedRowId});
}

void SqlBatch::update(std::string_view table, const SqlColumnValues& values, std::string_view where,
                      const std::vector<SqlValue>& whereArgs)
{
    operations_.push_back({sql_detail::updateSql(table, values, where), sql_detail::boundValues(values, whereArgs),
                           Result::ChangedRows});
}

void SqlBatch::remove(std::string_view table, std::string_view where, std::vector<SqlValue> whereArgs)
{
    operations_.push_back({sql_detail::deleteSql(table, where), std::move(whereArgs), Result::ChangedRows});
}
