// The host's operating-system code for systems other than Windows, kept free
// of Qt as its Windows counterpart is.
#ifndef _WIN32

#include "host_platform.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmar_host {

namespace {

// The temporary folder as the toolkit takes it: TMPDIR when set, else /tmp,
// without a trailing slash.
std::string temporaryFolder()
{
    const char* value = std::getenv("TMPDIR");
    std::string folder = value && *value ? value : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string userName()
{
    const uid_t uid = geteuid();
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(uid);
}

// Whether `folder` is, or has just been made, a folder only this user can
// reach. An existing folder that others could write into or read may hold
// what they left there, and a link may lead anywhere: neither is used.
bool isPrivateFolder(const std::string& folder)
{
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        return false;
    // Opened without following a link, so the checks below are on the very
    // folder that is found at this name.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status = {};
    bool usable = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
                  && (status.st_mode & 077) == 0;
    // A mask may have left the owner without some of its rights; the folder
    // is ours alone, so they are given back.
    if (usable && (status.st_mode & 0777) != 0700)
        usable = ::fchmod(descriptor, 0700) == 0;
    ::close(descriptor);
    return usable;
}

} // namespace

std::string providePrivateRuntimeFolder()
{
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return {};
    const std::string folder = temporaryFolder() + "/runtime-" + userName();
    if (!isPrivateFolder(folder))
        return {};
    if (::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0)
        return {};
    return folder;
}

} // namespace pelmar_host

#endif
