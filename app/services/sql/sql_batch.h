#pragma once

#include "services/sql/sql_statements.h"
#include "services/sql/sql_value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Statements queued to run later, in the order they were queued, through
// SqlDatabase::executeBatch. Names are checked when a statement is queued, so
// a bad name fails before anything runs.
class SqlBatch
{
public:
    void execute(std::string_view sql, std::vector<SqlValue> args = {});
    void insert(std::string_view table, const SqlColumnValues& values, SqlConflict conflict = SqlConflict::None);
    void update(std::string_view table, const SqlColumnValues& values, std::string_view where = {},
                const std::vector<SqlValue>& whereArgs = {});
    void remove(std::string_view table, std::string_view where = {}, std::vector<SqlValue> whereArgs = {});

    std::size_t size() const { return operations_.size(); }
    bool empty() const { return operations_.empty(); }
    void clear() { operations_.clear(); }

private:
    friend class SqlDatabase;

    enum class Result
    {
        None,
        InsertedRowId,
        ChangedRows,
    };

    struct Operation
    {
        std::string sql;
        std::vector<SqlValue> args;
        Result result;
    };

    std::vector<Operation> operations_;
};
