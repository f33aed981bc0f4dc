/*
 * Writes files by way of a hidden sibling that is renamed over the target, and clears away
 * siblings left by processes that ended. writeFileAtomically builds the sibling's name from the
 * target's name, the process number and a random suffix; writeDurably creates it, passes the
 * content through and flushes it; renameDurably then puts it in place. writerOf reads the same
 * name format back for isTemporaryFileName and removeStaleTemporaryFiles, so writer and parser
 * have to change together. The suffix source is one process-wide object under a mutex.
 */
#include "utils/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <mutex>
#include <optional>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace atomic_file {

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Puts what was written to the open file on the disk, then closes it.
void flushAndClose(int file, const fs::path& path)
{
#ifdef _WIN32
    if (_commit(file) != 0) {
        const int error = errno;
        _close(file);
        fail("cannot flush", path, error);
    }
    if (_close(file) != 0)
        fail("cannot close", path, errno);
#else
    if (::fsync(file) != 0) {
        const int error = errno;
        ::close(file);
        fail("cannot flush", path, error);
    }
    if (::close(file) != 0)
        fail("cannot close", path, errno);
#endif
}

// Stands between the target's name and the process number: report.json written by process 4242
// gets .report.json.tmp-4242- followed by the suffix.
constexpr std::string_view kTemporaryMark = ".tmp-";
// A leftover this old is stale even if its process number has been reused.
constexpr auto kStaleAge = std::chrono::hours(24);

long long processId()
{
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

// Doubt counts as running, because the caller deletes files of processes that do not run.
bool processRuns(long long id)
{
#ifdef _WIN32
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id));
    if (!process)
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // A process that ended can still be opened while someone holds a handle to it, so its exit
    // code is asked for too.
    const bool runs = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
#else
    // kill takes zero and negative numbers as process groups, and a number above the limit would
    // not survive the cast to pid_t.
    if (id <= 0 || id > 0x7fffffff)
        return true;
    // Signal 0 sends nothing and only checks the target; a refusal for lack of rights still proves
    // that the process exists.
    return ::kill(pid_t(id), 0) == 0 || errno != ESRCH;
#endif
}

struct SuffixSource
{
    std::mutex mutex;
    std::random_device device;
    std::function<std::string()> forTesting;
};

SuffixSource& suffixSource()
{
    static SuffixSource source;
    return source;
}

std::string randomSuffix()
{
    SuffixSource& source = suffixSource();
    std::uint64_t value = 0;
    {
        std::lock_guard lock(source.mutex);
        // The hook runs with the lock held, so it must not write files through here or set a new
        // hook. What it returns has to be 1 to 32 lower-case hex digits for writerOf to know the
        // name again.
        if (source.forTesting)
            return source.forTesting();
        value = (std::uint64_t(source.device()) << 32) ^ source.device();
    }
    // Multiplying by an odd number is one to one in 64 bits, so equal random draws still give
    // different values on different calls.
    static std::atomic<std::uint64_t> counter{0};
    // The counter keeps names apart even if the random source repeats.
    value ^= counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    char text[17];
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[i] = digits[value & 15];
    text[16] = '\0';
    return text;
}

// The process number in a temporary file's name, or none for any other name.
std::optional<long long> writerOf(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return std::nullopt;
    // The last mark is the writer's own: a target's name may contain the mark too, but the number
    // and hex digits after it cannot.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    const std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const std::size_t dash = rest.find('-');
    // At most 18 digits keep the number within long long, and the suffix may have 1 to 32
    // characters. For 4242-0123456789abcdef the dash is at 4, and 21 - 4 = 17 stays under the
    // limit of 33, which counts the dash.
    if (dash == 0 || dash == std::string_view::npos || dash > 18 || dash + 1 == rest.size() || rest.size() - dash > 33)
        return std::nullopt;
    long long id = 0;
    for (const char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + (c - '0');
    }
    for (const char c : rest.substr(dash + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return id;
}

// Writes all of `piece` to the open file.
void writeAll(int file, const fs::path& path, std::string_view piece)
{
    std::size_t written = 0;
    while (written < piece.size()) {
#ifdef _WIN32
        // _write returns an int, so a piece goes out in chunks of at most 1 GiB, which fit one.
        const unsigned chunk = unsigned(std::min<std::size_t>(piece.size() - written, 1u << 30));
        const int result = _write(file, piece.data() + written, chunk);
#else
        const ssize_t result = ::write(file, piece.data() + written, piece.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
#endif
        // Zero sets no errno, so it is reported as EIO; going round again could loop forever.
        if (result <= 0)
            fail("cannot write", path, result < 0 ? errno : EIO);
        written += std::size_t(result);
    }
}

void closeQuietly(int file)
{
#ifdef _WIN32
    _close(file);
#else
    ::close(file);
#endif
}

// `created` tells the caller whether a failure left a file of ours behind.
void writeDurably(const fs::path& path, const std::function<void(const FileSink&)>& produce, bool& created)
{
#ifdef _WIN32
    // Exclusive creation also refuses a link planted under the name.
    const int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    // A new file of our own: never one that is already there, and never the
    // file a planted link points at.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
#endif
    // created is still false here, so the caller leaves whatever has this name alone.
    if (file < 0)
        fail("cannot create", path, errno);
    created = true;
    try {
        produce([file, &path](std::string_view piece) { writeAll(file, path, piece); });
    } catch (...) {
        // The file has to be closed before the caller removes it, since Windows refuses to delete
        // one that is open this way.
        closeQuietly(file);
        throw;
    }
    // Outside the try block because flushAndClose closes the file even when it throws; the handler
    // would close it a second time.
    flushAndClose(file, path);
}

} // namespace

void flushFolder(const fs::path& folder)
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

void flushFile(const fs::path& path)
{
#ifdef _WIN32
    // Flushing needs a handle that may write, though nothing is written.
    const int file = _wopen(path.c_str(), _O_RDWR | _O_BINARY);
    if (file < 0)
        fail("cannot open", path, errno);
    flushAndClose(file, path);
#else
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        fail("cannot open", path, errno);
    flushAndClose(file, path);
#endif
}

void renameDurably(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw fs::filesystem_error("cannot rename", from, to,
                                   std::error_code(int(::GetLastError()), std::system_category()));
#else
    fs::rename(from, to);
    // Only after the rename: the new entry belongs to the folder, so an earlier flush would miss
    // it.
    flushFolder(to.parent_path());
#endif
}

void renameDurablyWithoutReplacing(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            throw fs::filesystem_error("cannot rename onto a name that is taken", from, to,
                                       std::make_error_code(std::errc::file_exists));
        throw fs::filesystem_error("cannot rename", from, to, std::error_code(int(error), std::system_category()));
    }
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        // EINVAL and ENOSYS can mean that the flag or the call is not supported here, so they lead
        // to the fallback; other errors are final.
        if (error != EINVAL && error != ENOSYS)
            throw fs::filesystem_error(error == EEXIST ? "cannot rename onto a name that is taken" : "cannot rename",
                                       from, to, std::error_code(error, std::generic_category()));
        // A file system that cannot refuse a taken name by itself: looked at
        // first, which leaves a moment in which another program could take it.
        std::error_code look;
        const fs::file_type there = fs::symlink_status(to, look).type();
        if (there == fs::file_type::none)
            throw fs::filesystem_error("cannot rename", from, to, look);
        if (there != fs::file_type::not_found)
            throw fs::filesystem_error("cannot rename onto a name that is taken", from, to,
                                       std::make_error_code(std::errc::file_exists));
        fs::rename(from, to);
    }
    flushFolder(to.parent_path());
#endif
}

void writeFileAtomically(const fs::path& target, std::string_view content)
{
    writeFileAtomically(target, [content](const FileSink& sink) { sink(content); });
}

void writeFileAtomically(const fs::path& target, const std::function<void(const FileSink&)>& produce)
{
    const fs::path folder = target.parent_path();
    // A new suffix is tried up to eight times, but only when creation failed on a taken name.
    // produce has not been called by then, so it runs at most once.
    for (int attempt = 0;; ++attempt) {
        fs::path name = ".";
        name += target.filename();
        name += std::string(kTemporaryMark) + std::to_string(processId()) + "-" + randomSuffix();
        // In the target's own folder, so that the rename stays within one file system.
        const fs::path temporary = folder / name;
        bool created = false;
        try {
            writeDurably(temporary, produce, created);
            renameDurably(temporary, target);
            return;
        } catch (const fs::filesystem_error& error) {
            if (created) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
                throw;
            }
            // Only a name already taken is worth another try; the file
            // there is not ours and stays.
            if (error.code() != std::errc::file_exists || attempt == 7)
                throw;
        } catch (...) {
            if (created) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
            }
            throw;
        }
    }
}

bool isTemporaryFileName(std::string_view name)
{
    return writerOf(name).has_value();
}

std::size_t removeStaleTemporaryFiles(const fs::path& folder, std::string_view targetPrefix)
{
    std::size_t removed = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::u8string raw = it->path().filename().u8string();
        const std::string_view name(reinterpret_cast<const char*>(raw.data()), raw.size());
        const std::optional<long long> writer = writerOf(name);
        // substr(1) drops the leading dot: the prefix report fits .report.json.tmp-4242-0f, the
        // prefix .report does not.
        if (!writer || !name.substr(1).starts_with(targetPrefix))
            continue;
        std::error_code look;
        // symlink_status: a link of that name is not ours to follow.
        if (!fs::is_regular_file(it->symlink_status(look)) || look)
            continue;
        const auto modified = fs::last_write_time(it->path(), look);
        const bool old = !look && now - modified > kStaleAge;
        // This process may be writing the file in another thread right now, so its young files
        // stay as well. Past a day the process number no longer matters.
        if (!old && (*writer == processId() || processRuns(*writer)))
            continue;
        std::error_code ignored;
        if (fs::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

void createPrivateDirectories(const fs::path& folder, std::error_code& error)
{
    error.clear();
    if (folder.empty())
        return;
    std::vector<fs::path> missing;
    // Climbs to the nearest existing folder. For /srv/a/b with only /srv present, missing becomes
    // /srv/a/b, /srv/a, and is then created backwards so that parents come first.
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        std::error_code look;
        if (fs::exists(at, look) || look)
            break;
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
#ifdef _WIN32
        fs::create_directory(*it, error);
        if (error)
            return;
#else
        // EEXIST is accepted: another process may have made the folder meanwhile, or the path
        // ended in a slash and its twin without one came first.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return;
        }
#endif
    }
    // A plain file may hold the name, which the tolerated EEXIST would hide.
    if (!fs::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
}

void createPrivateDirectories(const fs::path& folder)
{
    std::error_code error;
    createPrivateDirectories(folder, error);
    if (error)
        throw fs::filesystem_error("cannot create the folder", folder, error);
}

} // namespace atomic_file

namespace atomic_file::detail {

void setTemporarySuffixSourceForTesting(std::function<std::string()> source)
{
    SuffixSource& shared = suffixSource();
    // randomSuffix reads and calls the hook under the same lock, so a swap never meets a call in
    // progress.
    std::lock_guard lock(shared.mutex);
    shared.forTesting = std::move(source);
}

} // namespace atomic_file::detail
