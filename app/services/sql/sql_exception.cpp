/*
 * Builds the text that what() returns, with the result code and SQLite's own description of it
 * ahead of the message, while message() keeps the bare message.
 */
#include "services/sql/sql_exception.h"

#include <sqlite3.h>

namespace {

std::string describe(int code, const std::string& message)
{
    const char* name = sqlite3_errstr(code);
    return "SqlException(" + std::to_string(code) + (name ? std::string(", ") + name : std::string()) +
           "): " + message;
}

} // namespace

SqlException::SqlException(int code, const std::string& message, int systemError)
    : std::runtime_error(describe(code, message)), code_(code), message_(message), systemError_(systemError)
{
}
