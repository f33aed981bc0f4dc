/*
 * Locates the folder for exports and, outside Windows, accepts it only if it belongs to this user
 * alone. Both public functions build the same path and apply the same check; one creates the
 * folder and throws on refusal, the other only looks.
 */
#include "utils/private_export_folder.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace private_export_folder {

namespace {

#ifndef _WIN32
fs::path folderFor(const fs::path& temporaryFolder)
{
    return temporaryFolder / ("pelmar_exports_" + std::to_string(::getuid()));
}

// A real folder of this user's that no one else may enter.
bool isPrivate(const fs::path& folder)
{
    struct stat info{};
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it leads to a real
    // folder. Mode 0700 passes; 0750 leaves 050 under the mask and fails.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & 077) == 0;
}
#endif

} // namespace

fs::path privateExportFolder(const fs::path& temporaryFolder)
{
#ifdef _WIN32
    // The temporary folder of a Windows account is the account's own.
    fs::create_directories(temporaryFolder);
    return temporaryFolder;
#else
    const fs::path folder = folderFor(temporaryFolder);
    // EEXIST says only that something has this name, so the check below must follow in either
    // case.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the export folder " + folder.string());
    if (!isPrivate(folder))
        throw std::runtime_error("The export folder " + folder.string() + " is not private to this user");
    return folder;
#endif
}

std::optional<fs::path> existingPrivateExportFolder(const fs::path& temporaryFolder)
{
#ifdef _WIN32
    std::error_code error;
    if (!fs::is_directory(temporaryFolder, error))
        return std::nullopt;
    return temporaryFolder;
#else
    const fs::path folder = folderFor(temporaryFolder);
    if (!isPrivate(folder))
        return std::nullopt;
    return folder;
#endif
}

} // namespace private_export_folder
