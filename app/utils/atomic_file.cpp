#include "utils/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace atomic_file {

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void writeDurably(const fs::path& path, std::string_view content)
{
#ifdef _WIN32
    const int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0)
        fail("cannot create", path, errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const unsigned chunk = unsigned(std::min<std::size_t>(content.size() - written, 1u << 30));
        const int result = _write(file, content.data() + written, chunk);
        if (result <= 0) {
            const int error = result < 0 ? errno : EIO;
            _close(file);
            fail("cannot write", path, error);
        }
        written += std::size_t(result);
    }
    if (_commit(file) != 0) {
        const int error = errno;
        _close(file);
        fail("cannot flush", path, error);
    }
    if (_close(file) != 0)
        fail("cannot close", path, errno);
#else
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        fail("cannot create", path, errno);
    // A leftover temporary file keeps its old mode through O_TRUNC.
    if (::fchmod(file, 0600) != 0) {
        const int error = errno;
        ::close(file);
        fail("cannot restrict", path, error);
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t result = ::write(file, content.data() + written, content.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            const int error = result < 0 ? errno : EIO;
            ::close(file);
            fail("cannot write", path, error);
        }
        written += std::size_t(result);
    }
    if (::fsync(file) != 0) {
        const int error = errno;
        ::close(file);
        fail("cannot flush", path, error);
    }
    if (::close(file) != 0)
        fail("cannot close", path, errno);
#endif
}

void syncFolder(const fs::path& folder)
{
#ifndef _WIN32
    const int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
#else
    (void)folder;
#endif
}

} // namespace

void writeFileAtomically(const fs::path& target, std::string_view content)
{
    // Unique per call: a backup may be written from a worker while the
    // interface thread writes another file of the same name.
    static std::atomic<unsigned long long> counter{0};
#ifdef _WIN32
    const long long process = _getpid();
#else
    const long long process = ::getpid();
#endif
    fs::path name = ".";
    name += target.filename();
    name += ".tmp-" + std::to_string(process) + "-" + std::to_string(counter.fetch_add(1));
    const fs::path temporary = target.parent_path() / name;
    try {
        writeDurably(temporary, content);
        fs::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    syncFolder(target.parent_path());
}

} // namespace atomic_file
