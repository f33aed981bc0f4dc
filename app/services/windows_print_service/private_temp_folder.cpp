/*
 * Makes a randomly named folder on construction and deletes it on destruction, trying up to 16
 * names before giving up.
 */
#include "services/windows_print_service/private_temp_folder.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

PrivateTempFolder::PrivateTempFolder(std::string_view prefix, const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const fs::path base = root.empty() ? fs::temp_directory_path() : root;
    std::random_device entropy;
    // Two 32-bit draws fill the 64-bit seed.
    std::mt19937_64 generator((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = base / (std::string(prefix) + std::to_string(generator()));
        std::error_code error;
        // create_directory is false when the name exists, so a folder or
        // link someone placed there is never taken over.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            // Set only once the folder exists, so the destructor never removes a folder this
            // object did not make.
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("A temporary print folder could not be made.");
}

PrivateTempFolder::~PrivateTempFolder()
{
    // Takes the error, because an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
