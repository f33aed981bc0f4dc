#pragma once

// A database file with its journal files, as bytes: what a store left by a
// killed process consists of, and what a restore must keep together.

#include "support/temp_dir.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace pelmar_test {

inline constexpr const char* kDatabaseFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

// The bytes of each file of the set that exists, by suffix ("" for the
// database file itself).
using DatabaseFileSet = std::map<std::string, std::string>;

inline DatabaseFileSet readDatabaseFileSet(const std::filesystem::path& database)
{
    DatabaseFileSet set;
    for (const char* suffix : kDatabaseFileSuffixes) {
        const std::filesystem::path file = database.string() + suffix;
        if (std::filesystem::exists(file))
            set[suffix] = readFile(file);
    }
    return set;
}

inline void writeDatabaseFileSet(const std::filesystem::path& database, const DatabaseFileSet& set)
{
    for (const auto& [suffix, bytes] : set)
        writeFile(database.string() + suffix, bytes);
}

// Runs `sql` on the file and closes it without folding its -wal file into
// it: the commits stay in the -wal file beside it, as a process that was
// killed leaves them.
inline void commitIntoJournal(const std::filesystem::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database.string().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + database.string());
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        throw std::runtime_error(message);
}

} // namespace pelmar_test
