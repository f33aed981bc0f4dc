#pragma once

// Damage to a store's file below its rows, which leaves SQLite unable to open
// it at all: the restore tests run each case.

#include "support/temp_dir.h"

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace pelmar_test {

struct UnopenableDatabaseCase
{
    const char* name;
    // Spoils the database file at the path (a saved store).
    std::function<void(const std::filesystem::path& database)> spoil;
};

inline std::vector<UnopenableDatabaseCase> unopenableDatabaseCases()
{
    return {
        {"random_bytes",
         [](const std::filesystem::path& database) {
             std::mt19937 random(45);
             std::string bytes(16384, '\0');
             for (char& byte : bytes)
                 byte = char(random());
             writeFile(database, bytes);
         }},
        // Cut inside the 100-byte header, as a copy torn off part-way leaves it.
        {"truncated_header", [](const std::filesystem::path& database) { std::filesystem::resize_file(database, 60); }},
    };
}

} // namespace pelmar_test
