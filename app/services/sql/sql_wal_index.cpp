#include "services/sql/sql_wal_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "utils/utf8_path.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sql_wal_index {
namespace {

constexpr int kLockSlots = SQLITE_SHM_NLOCK;

// Counts the forks this process came through: an index made before the
// last one is a frozen copy of the parent's, which the parent goes on
// changing, and is never used.
std::atomic<unsigned> forkCount{0};

#ifdef _WIN32
// An open file cannot be renamed or removed on Windows, so its full path
// names it for as long as a connection has it open.
using FileKey = std::string;
#else
// A file renamed while open keeps its index, and a new file made under its
// old name gets one of its own.
struct FileKey
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator<(const FileKey& other) const
    {
        return std::tie(device, inode) < std::tie(other.device, other.inode);
    }
};
#endif

// A write lock over the whole "-shm" file beside a database, held while this
// process keeps that database's index: SQLite's own shared memory locks
// bytes of that file, so another process using it waits (SQLITE_BUSY)
// rather than writing a log whose index it cannot see, and so does a second
// instance of this program.
class ProcessLock
{
public:
    ProcessLock() = default;
    ~ProcessLock() { release(false); }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // SQLITE_OK; SQLITE_BUSY when another process holds the file; otherwise
    // the failure, with the system's error left for SQLite to read.
    int acquire(const std::string& path);
    // Ends the lock, removing the file first when asked (SQLite asks when
    // the last connection closed the database and its log with it).
    void release(bool removeFile);

private:
    std::string path_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int descriptor_ = -1;
#endif
};

#ifdef _WIN32

int ProcessLock::acquire(const std::string& path)
{
    path_ = path;
    const std::wstring wide = utf8_path::pathFromUtf8(path).wstring();
    handle_ = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return SQLITE_BUSY;
        return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? kIndexFileNotWritable : SQLITE_CANTOPEN;
    }
    OVERLAPPED start{};
    if (!LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &start)) {
        const DWORD error = GetLastError();
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        SetLastError(error);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
    }
    // An index a process left in the file is of no use: the first
    // connection rebuilds it from the log.
    LARGE_INTEGER zero{};
    if (SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN))
        SetEndOfFile(handle_);
    return SQLITE_OK;
}

void ProcessLock::release(bool removeFile)
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED start{};
    UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &start);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (removeFile)
        DeleteFileW(utf8_path::pathFromUtf8(path_).wstring().c_str());
}

#else

int ProcessLock::acquire(const std::string& path)
{
    path_ = path;
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        // Another user's file, one made read-only, or a folder or disk that
        // refuses a new file: no lock can be taken over it that keeps other
        // processes off the log.
        const int error = errno;
        return error == EACCES || error == EPERM || error == EROFS ? kIndexFileNotWritable : SQLITE_CANTOPEN;
    }
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(descriptor_, F_SETLK, &whole) != 0) {
        const int error = errno;
        // This process holds no other lock on the file: closing it costs
        // none.
        ::close(descriptor_);
        descriptor_ = -1;
        errno = error;
        return error == EACCES || error == EAGAIN ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
    }
    // An index a process left in the file is of no use: the first
    // connection rebuilds it from the log. Its blocks go back to the disk.
    [[maybe_unused]] const int truncated = ::ftruncate(descriptor_, 0);
    return SQLITE_OK;
}

void ProcessLock::release(bool removeFile)
{
    if (descriptor_ < 0)
        return;
    // Removed before the lock ends, so no other process finds the file
    // unlocked in between.
    if (removeFile)
        ::unlink(path_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
}

#endif

// The index of one database file, shared by this process's connections to
// it.
struct SharedIndex
{
    FileKey key;
    unsigned forks = 0;
    std::mutex mutex;
    int regionSize = 0;
    // Never moved once made: connections keep pointers into them.
    std::vector<std::unique_ptr<char[]>> regions;
    // Per lock slot: how many connections hold it shared, or -1 while one
    // holds it exclusive.
    int locks[kLockSlots] = {};
    int users = 0;
    ProcessLock processLock;
};

struct Registry
{
    std::mutex mutex;
    std::map<FileKey, std::unique_ptr<SharedIndex>> indexes;
};

// Replaced by a fresh one in a child process after a fork: the parent's may
// have been locked by another thread at the fork, and holds only indexes the
// child must not use.
std::atomic<Registry*> currentRegistry{nullptr};

Registry& registry()
{
    Registry* registry = currentRegistry.load(std::memory_order_acquire);
    if (registry)
        return *registry;
    auto fresh = std::make_unique<Registry>();
    if (currentRegistry.compare_exchange_strong(registry, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *registry;
}

#ifndef _WIN32
// Runs in the child right after a fork: no lock may be taken here. What the
// parent's indexes held is left as it is, unused.
void forgetIndexesAfterFork()
{
    currentRegistry.store(nullptr, std::memory_order_release);
    forkCount.fetch_add(1, std::memory_order_acq_rel);
}
#endif

// A file opened through this VFS: the default VFS's own file follows it in
// the memory SQLite gives for it.
struct IndexFile
{
    sqlite3_file base;
    sqlite3_file* real;
    // Valid until the file is closed, SQLite promises.
    const char* name;
    SharedIndex* index;
    std::uint16_t sharedMask;
    std::uint16_t exclusiveMask;
};

constexpr std::size_t kRealFileOffset =
    (sizeof(IndexFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_vfs* defaultVfs = nullptr;
sqlite3_vfs indexVfs{};

IndexFile& own(sqlite3_file* file)
{
    return *reinterpret_cast<IndexFile*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    return own(file).real;
}

const sqlite3_io_methods& realMethods(sqlite3_file* file)
{
    return *real(file)->pMethods;
}

bool madeBeforeLastFork(const SharedIndex& index)
{
    return index.forks != forkCount.load(std::memory_order_acquire);
}

// What names the file's index: its identity on the disk, checked to be the
// file this connection has open (a name another file has taken since is no
// way to it).
int identify(IndexFile& file, FileKey& key)
{
#ifdef _WIN32
    key = file.name;
    return SQLITE_OK;
#else
    struct stat before{};
    if (::stat(file.name, &before) != 0)
        return SQLITE_IOERR_SHMOPEN;
    int moved = 0;
    const int asked = realMethods(&file.base).xFileControl(file.real, SQLITE_FCNTL_HAS_MOVED, &moved);
    struct stat after{};
    if (::stat(file.name, &after) != 0)
        return SQLITE_IOERR_SHMOPEN;
    if ((asked == SQLITE_OK && moved) || before.st_dev != after.st_dev || before.st_ino != after.st_ino) {
        errno = ENOENT;
        return SQLITE_IOERR_SHMOPEN;
    }
    key = FileKey{after.st_dev, after.st_ino};
    return SQLITE_OK;
#endif
}

int attach(IndexFile& file)
{
    if (file.index)
        return madeBeforeLastFork(*file.index) ? SQLITE_IOERR_SHMOPEN : SQLITE_OK;
    FileKey key;
    if (const int code = identify(file, key); code != SQLITE_OK)
        return code;
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    SharedIndex* index = nullptr;
    if (const auto found = shared.indexes.find(key); found != shared.indexes.end()) {
        index = found->second.get();
    } else {
        auto made = std::make_unique<SharedIndex>();
        made->key = key;
        made->forks = forkCount.load(std::memory_order_acquire);
        if (const int code = made->processLock.acquire(std::string(file.name) + "-shm"); code != SQLITE_OK)
            return code;
        index = made.get();
        shared.indexes.emplace(key, std::move(made));
    }
    const std::lock_guard indexLock(index->mutex);
    ++index->users;
    file.index = index;
    file.sharedMask = 0;
    file.exclusiveMask = 0;
    return SQLITE_OK;
}

// Lets go of every lock slot the connection holds.
void releaseSlots(IndexFile& file, SharedIndex& index, std::uint16_t mask)
{
    for (int slot = 0; slot < kLockSlots; ++slot) {
        const auto bit = std::uint16_t(1u << slot);
        if (!(mask & bit))
            continue;
        if (file.exclusiveMask & bit)
            index.locks[slot] = 0;
        else if (file.sharedMask & bit)
            --index.locks[slot];
    }
    file.sharedMask &= std::uint16_t(~mask);
    file.exclusiveMask &= std::uint16_t(~mask);
}

void detach(IndexFile& file, bool removeFile)
{
    SharedIndex* index = std::exchange(file.index, nullptr);
    if (!index || madeBeforeLastFork(*index))
        return;
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    bool last = false;
    {
        const std::lock_guard indexLock(index->mutex);
        releaseSlots(file, *index, 0xFFFF);
        last = --index->users == 0;
    }
    if (!last)
        return;
    // Under the registry's lock: a connection opening the file meanwhile
    // waits, then makes an index, and takes the file's lock, anew.
    index->processLock.release(removeFile);
    const FileKey key = index->key;
    shared.indexes.erase(key);
}

// --- the index's methods -----------------------------------------------------

int shmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** memory)
{
    *memory = nullptr;
    try {
        IndexFile& file = own(handle);
        if (const int code = attach(file); code != SQLITE_OK)
            return code;
        SharedIndex& index = *file.index;
        const std::lock_guard lock(index.mutex);
        if (index.regionSize == 0)
            index.regionSize = size;
        if (region < 0 || size <= 0 || size != index.regionSize)
            return SQLITE_IOERR_SHMMAP;
        if (std::size_t(region) >= index.regions.size()) {
            if (!extend)
                return SQLITE_OK;
            // Zeroed, as a new stretch of the file would read.
            while (index.regions.size() <= std::size_t(region))
                index.regions.push_back(std::make_unique<char[]>(std::size_t(size)));
        }
        *memory = index.regions[std::size_t(region)].get();
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    } catch (...) {
        return SQLITE_IOERR_SHMMAP;
    }
}

// The rules of SQLite's own shared memory within one process: a slot is held
// shared by any number of connections or exclusive by one, and a lock that
// cannot be had at once is SQLITE_BUSY.
int shmLock(sqlite3_file* handle, int offset, int count, int flags)
{
    try {
        IndexFile& file = own(handle);
        if (offset < 0 || count < 1 || offset + count > kLockSlots)
            return SQLITE_MISUSE;
        if (const int code = attach(file); code != SQLITE_OK)
            return code == SQLITE_BUSY || code == kIndexFileNotWritable ? code : SQLITE_IOERR_SHMLOCK;
        SharedIndex& index = *file.index;
        const auto mask = std::uint16_t((1u << (offset + count)) - (1u << offset));
        const std::lock_guard lock(index.mutex);
        if (flags & SQLITE_SHM_UNLOCK) {
            releaseSlots(file, index, mask);
            return SQLITE_OK;
        }
        if (flags & SQLITE_SHM_SHARED) {
            if (file.sharedMask & mask)
                return SQLITE_OK;
            if (index.locks[offset] < 0)
                return SQLITE_BUSY;
            ++index.locks[offset];
            file.sharedMask |= mask;
            return SQLITE_OK;
        }
        for (int slot = offset; slot < offset + count; ++slot)
            if (!(file.exclusiveMask & (1u << slot)) && index.locks[slot] != 0)
                return SQLITE_BUSY;
        for (int slot = offset; slot < offset + count; ++slot)
            index.locks[slot] = -1;
        file.exclusiveMask |= mask;
        return SQLITE_OK;
    } catch (...) {
        return SQLITE_IOERR_SHMLOCK;
    }
}

void shmBarrier(sqlite3_file*)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int shmUnmap(sqlite3_file* handle, int deleteFile)
{
    try {
        detach(own(handle), deleteFile != 0);
    } catch (...) {
        // Only a lock the system would not take can throw here; the index
        // stays for the other connections and goes with the process.
    }
    return SQLITE_OK;
}

// --- everything else goes to the default VFS's file --------------------------

int fileClose(sqlite3_file* handle)
{
    try {
        detach(own(handle), false);
    } catch (...) {
    }
    return realMethods(handle).xClose(real(handle));
}

// Hands a call of a file's method to the default VFS's file.
template <auto Method>
struct ForwardedToFile;

template <class Result, class... Args, Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct ForwardedToFile<Method>
{
    static Result call(sqlite3_file* handle, Args... args) { return (realMethods(handle).*Method)(real(handle), args...); }
};

// Reads straight from the mapped database file (mmap_size) stay as they are:
// a read never needs new disk space.
int fileFetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** memory)
{
    const sqlite3_io_methods& methods = realMethods(handle);
    if (methods.iVersion < 3 || !methods.xFetch) {
        *memory = nullptr;
        return SQLITE_OK;
    }
    return methods.xFetch(real(handle), offset, amount, memory);
}

int fileUnfetch(sqlite3_file* handle, sqlite3_int64 offset, void* memory)
{
    const sqlite3_io_methods& methods = realMethods(handle);
    if (methods.iVersion < 3 || !methods.xUnfetch)
        return SQLITE_OK;
    return methods.xUnfetch(real(handle), offset, memory);
}

const sqlite3_io_methods kFileMethods = {
    3,
    &fileClose,
    &ForwardedToFile<&sqlite3_io_methods::xRead>::call,
    &ForwardedToFile<&sqlite3_io_methods::xWrite>::call,
    &ForwardedToFile<&sqlite3_io_methods::xTruncate>::call,
    &ForwardedToFile<&sqlite3_io_methods::xSync>::call,
    &ForwardedToFile<&sqlite3_io_methods::xFileSize>::call,
    &ForwardedToFile<&sqlite3_io_methods::xLock>::call,
    &ForwardedToFile<&sqlite3_io_methods::xUnlock>::call,
    &ForwardedToFile<&sqlite3_io_methods::xCheckReservedLock>::call,
    &ForwardedToFile<&sqlite3_io_methods::xFileControl>::call,
    &ForwardedToFile<&sqlite3_io_methods::xSectorSize>::call,
    &ForwardedToFile<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    &shmMap,
    &shmLock,
    &shmBarrier,
    &shmUnmap,
    &fileFetch,
    &fileUnfetch,
};

// What the file's header says: a database whose writes go through a
// write-ahead log.
bool isWalDatabase(IndexFile& file)
{
    unsigned char header[20] = {};
    if (realMethods(&file.base).xRead(file.real, header, int(sizeof header), 0) != SQLITE_OK)
        return false;
    static constexpr char kMagic[] = "SQLite format 3";
    return std::memcmp(header, kMagic, sizeof kMagic) == 0 && header[18] == 2 && header[19] == 2;
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<IndexFile*>(handle);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kRealFileOffset);
    file->real->pMethods = nullptr;
    file->name = name;
    file->index = nullptr;
    file->sharedMask = 0;
    file->exclusiveMask = 0;
    int code = defaultVfs->xOpen(defaultVfs, name, file->real, flags, outFlags);
    // SQLite closes whatever has methods, a failed open too.
    if (file->real->pMethods)
        file->base.pMethods = &kFileMethods;
    // A database already in WAL mode takes its index, and with it the lock
    // that keeps other processes off it, as it opens: another process is
    // then refused at once with "database is locked". A new file takes them
    // at its first read.
    if (code == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && name && isWalDatabase(*file)) {
        try {
            code = attach(*file);
        } catch (const std::bad_alloc&) {
            code = SQLITE_IOERR_NOMEM;
        } catch (...) {
            code = SQLITE_CANTOPEN;
        }
        if (code != SQLITE_OK) {
            realMethods(handle).xClose(file->real);
            file->real->pMethods = nullptr;
            file->base.pMethods = nullptr;
        }
    }
    return code;
}

// Hands a call of the VFS's own to the default VFS.
template <auto Method>
struct ForwardedToVfs;

template <class Result, class... Args, Result (*sqlite3_vfs::*Method)(sqlite3_vfs*, Args...)>
struct ForwardedToVfs<Method>
{
    static Result call(sqlite3_vfs*, Args... args) { return (defaultVfs->*Method)(defaultVfs, args...); }
};

// The default VFS's method under the same name, where it has one.
template <auto Method>
auto forwardedIfPresent(const sqlite3_vfs& base) -> decltype(&ForwardedToVfs<Method>::call)
{
    return base.*Method ? &ForwardedToVfs<Method>::call : nullptr;
}

void registerVfs()
{
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base)
        throw std::runtime_error("SQLite has no default VFS");
    defaultVfs = base;
    indexVfs.iVersion = std::min(base->iVersion, 3);
    indexVfs.szOsFile = int(kRealFileOffset) + base->szOsFile;
    indexVfs.mxPathname = base->mxPathname;
    indexVfs.zName = kVfsName;
    indexVfs.xOpen = &vfsOpen;
    indexVfs.xDelete = forwardedIfPresent<&sqlite3_vfs::xDelete>(*base);
    indexVfs.xAccess = forwardedIfPresent<&sqlite3_vfs::xAccess>(*base);
    indexVfs.xFullPathname = forwardedIfPresent<&sqlite3_vfs::xFullPathname>(*base);
    indexVfs.xDlOpen = forwardedIfPresent<&sqlite3_vfs::xDlOpen>(*base);
    indexVfs.xDlError = forwardedIfPresent<&sqlite3_vfs::xDlError>(*base);
    indexVfs.xDlSym = forwardedIfPresent<&sqlite3_vfs::xDlSym>(*base);
    indexVfs.xDlClose = forwardedIfPresent<&sqlite3_vfs::xDlClose>(*base);
    indexVfs.xRandomness = forwardedIfPresent<&sqlite3_vfs::xRandomness>(*base);
    indexVfs.xSleep = forwardedIfPresent<&sqlite3_vfs::xSleep>(*base);
    indexVfs.xCurrentTime = forwardedIfPresent<&sqlite3_vfs::xCurrentTime>(*base);
    indexVfs.xGetLastError = forwardedIfPresent<&sqlite3_vfs::xGetLastError>(*base);
    if (indexVfs.iVersion >= 2)
        indexVfs.xCurrentTimeInt64 = forwardedIfPresent<&sqlite3_vfs::xCurrentTimeInt64>(*base);
    if (indexVfs.iVersion >= 3) {
        indexVfs.xSetSystemCall = forwardedIfPresent<&sqlite3_vfs::xSetSystemCall>(*base);
        indexVfs.xGetSystemCall = forwardedIfPresent<&sqlite3_vfs::xGetSystemCall>(*base);
        indexVfs.xNextSystemCall = forwardedIfPresent<&sqlite3_vfs::xNextSystemCall>(*base);
    }
    if (const int code = sqlite3_vfs_register(&indexVfs, 1); code != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite refused the in-memory log index: ") + sqlite3_errstr(code));
#ifndef _WIN32
    pthread_atfork(nullptr, nullptr, &forgetIndexesAfterFork);
#endif
}

// Before anything of the process can open a database through SQLite's own
// API: connections to one file that kept their index in different places
// would each write a log the others cannot see.
[[maybe_unused]] const bool installedWhenLoaded = [] {
    try {
        install();
        return true;
    } catch (const std::exception&) {
        // The first open tries again and reports it.
        return false;
    }
}();

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, &registerVfs);
}

bool heldByAnotherProcess(const std::string& databasePath)
{
    const std::string indexFile = databasePath + "-shm";
    Registry& shared = registry();
    // Held while looking, so that no connection of this process takes the
    // file's lock meanwhile: closing the descriptor below would end it.
    const std::lock_guard lock(shared.mutex);
#ifdef _WIN32
    if (shared.indexes.count(databasePath))
        return false;
    // A program that holds the database file itself without letting others
    // write it (a backup or a sync tool copying it): SQLite would retry for
    // seconds, then open it read-only or not at all. Other SQLite
    // connections let others read and write, and pass.
    const HANDLE database = CreateFileW(utf8_path::pathFromUtf8(databasePath).wstring().c_str(),
                                        GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (database == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return true;
    } else {
        CloseHandle(database);
    }
    const std::wstring wide = utf8_path::pathFromUtf8(indexFile).wstring();
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    OVERLAPPED start{};
    const bool free = LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &start);
    if (free)
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &start);
    CloseHandle(handle);
    return !free;
#else
    struct stat file{};
    if (::stat(databasePath.c_str(), &file) != 0)
        return false;
    for (const auto& [key, index] : shared.indexes)
        if (key.device == file.st_dev && key.inode == file.st_ino && !madeBeforeLastFork(*index))
            return false;
    const int descriptor = ::open(indexFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool held = ::fcntl(descriptor, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
#endif
}

} // namespace sql_wal_index
