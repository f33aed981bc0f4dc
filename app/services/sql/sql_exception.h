#pragma once

#include <stdexcept>
#include <string>

// Every failure of the SQL access layer: SQLite's own errors with its message
// and (extended) result code, and the layer's refusals (a name that is not an
// identifier, a closed connection, no databases path) with SQLITE_MISUSE.
class SqlException : public std::runtime_error
{
public:
    SqlException(int code, const std::string& message, int systemError = 0);

    // The extended result code, for example SQLITE_CONSTRAINT_PRIMARYKEY.
    int code() const { return code_; }
    // The primary result code, for example SQLITE_CONSTRAINT.
    int primaryCode() const { return code_ & 0xff; }
    // SQLite's message without the code.
    const std::string& message() const { return message_; }
    // The operating system's error behind an I/O failure, as SQLite kept it
    // (errno; GetLastError() on Windows); 0 when none is known.
    int systemError() const { return systemError_; }

private:
    int code_;
    std::string message_;
    int systemError_;
};
