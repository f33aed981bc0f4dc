#pragma once

#include "services/sql/sql_database.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pelmar_test {

// A database file as a killed program leaves it, its last commit only in its
// -wal file; then the file goes (moved or removed while the program was
// stopped) and the journal stays alone under its name. Gives the journal's
// bytes.
inline std::string leaveJournalWithoutItsFile(const std::filesystem::path& database)
{
    {
        const std::unique_ptr<SqlDatabase> db = SqlDatabase::open(database.string());
        db->execute("PRAGMA journal_mode=WAL;");
        db->execute("CREATE TABLE kept (note TEXT)");
        db->execute("INSERT INTO kept VALUES ('the last bills of the day')");
        db->closeLeavingJournal();
    }
    std::filesystem::remove(database);
    return readFile(database.string() + "-wal");
}

} // namespace pelmar_test
