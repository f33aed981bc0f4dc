#pragma once

// A small file system of a test's own, mounted in a fresh folder and filled
// to the free space a test names: a disk that fills up as a shop's does,
// with the file system's own rules for what a write gets (an ext4 image
// mounted through a loop device, whose 1 KiB blocks are what a small disk
// or USB stick gets; or a tmpfs with a size limit). Mounting needs root,
// which the tests have; where it fails, mounted() is false and failure()
// says why, for the test to skip with.

#include "support/temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace pelmar_test {

class SmallDisk
{
public:
    enum class Kind
    {
        // 160 MiB, 1 KiB blocks, no blocks reserved for root (mkfs.ext4 -m0).
        Ext4,
        // 128 MiB of memory.
        Tmpfs,
    };

    explicit SmallDisk(Kind kind) : kind_(kind)
    {
#ifdef _WIN32
        failure_ = "a file system of its own needs a Linux mount";
#else
        std::filesystem::create_directories(mountPoint());
        if (kind == Kind::Tmpfs) {
            if (::mount("tmpfs", mountPoint().c_str(), "tmpfs", 0, "size=128m,mode=0700") != 0)
                failure_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        } else {
            const std::string image = quoted(folder_.file("disk.img"));
            if (!run("truncate -s 160M " + image) || !run("mkfs.ext4 -q -F -m0 -b 1024 " + image))
                failure_ = "cannot make an ext4 image (mkfs.ext4)";
            else if (!run("mount -o loop " + image + " " + quoted(mountPoint())))
                failure_ = "cannot mount an ext4 image through a loop device";
        }
        mounted_ = failure_.empty();
        if (mounted_)
            std::filesystem::remove_all(root() / "lost+found");
#endif
    }

    ~SmallDisk()
    {
#ifndef _WIN32
        if (!mounted_)
            return;
        // A file still open keeps a plain unmount from working; the lazy one
        // lets the file system (and its loop device) go with the last file.
        if (::umount(mountPoint().c_str()) != 0)
            ::umount2(mountPoint().c_str(), MNT_DETACH);
#endif
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }
    Kind kind() const { return kind_; }
    // The mounted file system's top folder.
    std::filesystem::path root() const { return mountPoint(); }

    // The bytes a program may still write (what "df" shows as available),
    // with every write so far on the disk.
    std::uintmax_t freeBytes() const
    {
#ifdef _WIN32
        return 0;
#else
        flush();
        struct statvfs stats{};
        if (::statvfs(mountPoint().c_str(), &stats) != 0)
            return 0;
        return std::uintmax_t(stats.f_bavail) * stats.f_frsize;
#endif
    }

    // Grows or shrinks a filler file until `bytes` remain free, to the file
    // system's block (1 KiB on ext4, 4 KiB on tmpfs), and gives what is
    // free then: never more than `bytes` unless even an empty filler leaves
    // less.
    std::uintmax_t leaveFree(std::uintmax_t bytes)
    {
#ifndef _WIN32
        const std::string filler = (root() / kFillerName).string();
        const int file = ::open(filler.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0)
            return freeBytes();
        // Each step allocates or frees what the last look found amiss; the
        // file's own bookkeeping blocks make a few steps needed.
        for (int step = 0; step < 64; ++step) {
            const std::uintmax_t now = freeBytes();
            struct stat info{};
            ::fstat(file, &info);
            const auto size = std::uintmax_t(info.st_size);
            if (now > bytes) {
                const std::uintmax_t more = now - bytes;
                if (::fallocate(file, 0, off_t(size), off_t(more)) != 0 && errno != ENOSPC)
                    break;
                continue;
            }
            const std::uintmax_t block = blockSize();
            if (bytes - now < block || size == 0)
                break;
            const std::uintmax_t less = std::min<std::uintmax_t>(size, (bytes - now) / block * block);
            if (::ftruncate(file, off_t(size - less)) != 0)
                break;
        }
        ::close(file);
#endif
        return freeBytes();
    }

    // Takes the filler away: the disk has its room back.
    void freeAll()
    {
        std::error_code ignored;
        std::filesystem::remove(root() / kFillerName, ignored);
        flush();
    }

private:
    static constexpr const char* kFillerName = "filler";

    std::filesystem::path mountPoint() const { return folder_.file("mounted"); }

#ifndef _WIN32
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    std::uintmax_t blockSize() const
    {
        struct statvfs stats{};
        return ::statvfs(mountPoint().c_str(), &stats) == 0 ? std::uintmax_t(stats.f_frsize) : 4096;
    }
#endif

    // ext4 settles the blocks of recent writes (and the room it held for
    // them) when the file system is synced: the free space read then is the
    // one the next write meets.
    void flush() const
    {
#ifndef _WIN32
        const int folder = ::open(mountPoint().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
#endif
    }

    Kind kind_;
    TempDir folder_;
    bool mounted_ = false;
    std::string failure_;
};

} // namespace pelmar_test
