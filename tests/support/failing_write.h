#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace pelmar_test {

// Makes every later write of `file` fail the way a shop meets it: the name is
// taken by a folder (with a file in it, so nothing can simply remove it) after
// the program has read whatever stood there. Tests run as root, so a
// read-only folder would not stop a write. Gone with the object: the folder is
// removed again, leaving the name free.
class FolderInPlace
{
public:
    explicit FolderInPlace(std::filesystem::path file) : file_(std::move(file))
    {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        std::filesystem::create_directories(file_);
        std::ofstream(file_ / "held by another program") << "x";
    }
    ~FolderInPlace() { release(); }
    FolderInPlace(const FolderInPlace&) = delete;
    FolderInPlace& operator=(const FolderInPlace&) = delete;

    // Frees the name before the object goes, so the next write succeeds.
    void release()
    {
        std::error_code ignored;
        if (std::filesystem::is_directory(file_, ignored))
            std::filesystem::remove_all(file_, ignored);
    }

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
};

#ifdef __linux__
// Makes `file` immutable, as a file another program holds open is on
// Windows: it still reads, but nothing (root included) can remove, rename
// or replace it. held() is false where the file system keeps no such flag;
// a test then says so and is skipped. The flag goes with the object.
class ImmovableFile
{
public:
    explicit ImmovableFile(std::filesystem::path file) : file_(std::move(file)) { held_ = setImmutable(true); }
    ~ImmovableFile() { release(); }
    ImmovableFile(const ImmovableFile&) = delete;
    ImmovableFile& operator=(const ImmovableFile&) = delete;

    bool held() const { return held_; }

    void release()
    {
        if (held_)
            held_ = !setImmutable(false);
    }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path file_;
    bool held_ = false;
};
#endif

#ifndef _WIN32
// Makes `file` (an empty one when there is none) one this process may not
// open for writing, as another user's file is: immutable where the process
// runs as root (who may write any file otherwise), read-only for its owner
// else. held() is false where neither holds; a test then says so and is
// skipped. Gone with the object.
class UnwritableFile
{
public:
    explicit UnwritableFile(std::filesystem::path file) : file_(std::move(file))
    {
        if (!std::filesystem::exists(file_))
            std::ofstream(file_, std::ios::binary);
#ifdef __linux__
        if (::geteuid() == 0) {
            immovable_.emplace(file_);
            held_ = immovable_->held();
            return;
        }
#endif
        held_ = ::chmod(file_.c_str(), 0400) == 0 && ::geteuid() != 0;
    }
    ~UnwritableFile() { release(); }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    bool held() const { return held_; }

    void release()
    {
#ifdef __linux__
        if (immovable_)
            immovable_->release();
#endif
        ::chmod(file_.c_str(), 0600);
        held_ = false;
    }

private:
    std::filesystem::path file_;
#ifdef __linux__
    std::optional<ImmovableFile> immovable_;
#endif
    bool held_ = false;
};
#endif

// How a step run in a child process ended: an exit code, or the signal that
// ended it (an uncaught exception ends in SIGABRT).
struct ChildEnd
{
    bool exited = false;
    int exitCode = -1;
    int signal = 0;

    bool cleanExit() const { return exited && exitCode == 0; }
    std::string describe() const
    {
        return exited ? "exited with " + std::to_string(exitCode) : "ended by signal " + std::to_string(signal);
    }
};

#ifndef _WIN32
// Runs `step` in a forked copy of this process, so a step that ends the
// program (a crash, an exception out of an event handler) fails the test
// instead of ending the test run. The child exits 0 when `step` returns;
// `step` may call _exit with a code of its own to report what it saw.
inline ChildEnd runInChildProcess(const std::function<void()>& step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        step();
        ::_exit(0);
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return end;
    end.exited = WIFEXITED(status);
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}
#endif

} // namespace pelmar_test
