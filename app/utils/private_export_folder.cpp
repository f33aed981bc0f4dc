#include "utils/private_export_folder.h"

#include <cerrno>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace private_export_folder {

fs::path privateExportFolder(const fs::path& temporaryFolder)
{
#ifdef _WIN32
    // The temporary folder of a Windows account is the account's own.
    fs::create_directories(temporaryFolder);
    return temporaryFolder;
#else
    const fs::path folder = temporaryFolder / ("pelmar_exports_" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the export folder " + folder.string());
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        throw std::runtime_error("The export folder " + folder.string() + " is not private to this user");
    return folder;
#endif
}

} // namespace private_export_folder
