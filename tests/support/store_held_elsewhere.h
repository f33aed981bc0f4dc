#pragma once

// A second process that has the store's database open, as a second copy of
// the program, SQLite's command line or a database viewer has it: forked
// from the test, it opens the file through the program's own SQL layer or
// straight through the SQLite library (its own shared memory, as every
// other program uses), reads it, and keeps it open until released.

#ifdef _WIN32

#include "support/hang_limit.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace pelmar_test {

// Another program holding a file of the store on Windows, from another
// process: a backup or sync tool that opens the database file letting
// others read it only, or no one; or another copy of this program, which
// locks the whole -shm file. The process is a copy of the test program
// itself, started with what to hold in its environment: it holds the file
// before any test runs, says so on its standard output, and ends once its
// standard input closes.
namespace held_file_detail {

inline constexpr const wchar_t* kFileVariable = L"PELMAR_TEST_HOLD_FILE";
inline constexpr const wchar_t* kShareVariable = L"PELMAR_TEST_HOLD_SHARE";
inline constexpr const wchar_t* kLockVariable = L"PELMAR_TEST_HOLD_LOCK";

inline std::wstring variable(const wchar_t* name)
{
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return {};
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// In the holding copy: holds the file, then waits; in any other, nothing.
inline bool holdIfAsked()
{
    const std::wstring file = variable(kFileVariable);
    if (file.empty())
        return false;
    const bool lock = !variable(kLockVariable).empty();
    const DWORD share = lock ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                             : DWORD(std::wcstoul(variable(kShareVariable).c_str(), nullptr, 10));
    const HANDLE held = CreateFileW(file.c_str(), lock ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, share, nullptr,
                                    lock ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool holding = held != INVALID_HANDLE_VALUE;
    if (holding && lock) {
        OVERLAPPED start{};
        holding = LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &start);
    }
    const char answer = holding ? 'y' : 'n';
    DWORD count = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &answer, 1, &count, nullptr);
    char ignored = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &count, nullptr) && count > 0) {
    }
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    ExitProcess(0);
}

inline const bool holdingCopy = holdIfAsked();

} // namespace held_file_detail

class FileHeldByAnotherProcess
{
public:
    enum class Way
    {
        // Opened to read, letting others read it only.
        OthersMayRead,
        // Opened to read, letting no one else open it.
        Alone,
        // Opened to read and write, the whole file locked: another copy of
        // this program holding its -shm file.
        WholeFileLocked,
    };

    FileHeldByAnotherProcess(const std::filesystem::path& file, Way way)
    {
        (void)held_file_detail::holdingCopy;
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE inputRead = nullptr;
        HANDLE outputWrite = nullptr;
        HANDLE outputRead = nullptr;
        if (!CreatePipe(&inputRead, &release_, &inherited, 0))
            return;
        if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0)) {
            CloseHandle(inputRead);
            return;
        }
        SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
        std::wstring self(MAX_PATH, L'\0');
        self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
        SetEnvironmentVariableW(held_file_detail::kFileVariable, file.wstring().c_str());
        SetEnvironmentVariableW(held_file_detail::kShareVariable, way == Way::OthersMayRead ? L"1" : L"0");
        SetEnvironmentVariableW(held_file_detail::kLockVariable, way == Way::WholeFileLocked ? L"1" : nullptr);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = inputRead;
        start.hStdOutput = outputWrite;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + self + L"\"";
        PROCESS_INFORMATION process{};
        const bool started = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                            &start, &process);
        for (const wchar_t* name :
             {held_file_detail::kFileVariable, held_file_detail::kShareVariable, held_file_detail::kLockVariable})
            SetEnvironmentVariableW(name, nullptr);
        CloseHandle(inputRead);
        CloseHandle(outputWrite);
        if (started) {
            process_ = process.hProcess;
            CloseHandle(process.hThread);
            char answer = 'n';
            DWORD count = 0;
            holding_ = ReadFile(outputRead, &answer, 1, &count, nullptr) && count == 1 && answer == 'y';
        }
        CloseHandle(outputRead);
    }
    ~FileHeldByAnotherProcess() { release(); }
    FileHeldByAnotherProcess(const FileHeldByAnotherProcess&) = delete;
    FileHeldByAnotherProcess& operator=(const FileHeldByAnotherProcess&) = delete;

    // The other process has the file open as asked.
    bool holding() const { return holding_; }

    // The other process lets the file go and ends.
    void release()
    {
        if (release_) {
            CloseHandle(release_);
            release_ = nullptr;
        }
        if (process_) {
            WaitForSingleObject(process_, DWORD(kHangLimitMs));
            CloseHandle(process_);
            process_ = nullptr;
        }
        holding_ = false;
    }

private:
    HANDLE release_ = nullptr;
    HANDLE process_ = nullptr;
    bool holding_ = false;
};

} // namespace pelmar_test

#else

#include "services/sql/sql_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmar_test {

enum class OtherProgram
{
    // Another copy of this program: the program's own SQL layer.
    ThisProgramsLayer,
    // SQLite's command line or a database viewer: the SQLite library with
    // its own shared memory ("unix", SQLite's default VFS here, its waits
    // cut short).
    SqliteLibrary,
};

inline const char* describe(OtherProgram program)
{
    return program == OtherProgram::ThisProgramsLayer ? "this program's own layer" : "the SQLite library";
}

// Both other programs, for a test run with each (INSTANTIATE_TEST_SUITE_P),
// and the name of each run.
inline constexpr OtherProgram kOtherPrograms[] = {OtherProgram::ThisProgramsLayer, OtherProgram::SqliteLibrary};
template <class ParamInfo>
std::string otherProgramName(const ParamInfo& info)
{
    return info.param == OtherProgram::ThisProgramsLayer ? "ThisProgramsLayer" : "SqliteLibrary";
}

namespace store_held_elsewhere_detail {

// SQLite's default VFS with its waits cut short: refused, SQLite's own
// shared memory retries for some ten seconds before it gives up with
// SQLITE_PROTOCOL; without the waits it gives up at once, the same way.
inline const char* unixWithoutWaits()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs copy = *sqlite3_vfs_find("unix");
        copy.pNext = nullptr;
        copy.zName = "unix-without-waits";
        copy.xSleep = [](sqlite3_vfs*, int microseconds) { return microseconds; };
        return copy;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    (void)registered;
    return vfs.zName;
}

// In a forked child: opens `database` as `program` does and runs `read` on
// it. SQLite's primary result code; SQLITE_OK when it is open and read. The
// connection stays open in the one of the two given for `program`.
inline int openAndRead(const std::filesystem::path& database, OtherProgram program,
                       std::unique_ptr<SqlDatabase>& layerConnection, sqlite3*& libraryConnection,
                       const std::string& read)
{
    if (program == OtherProgram::ThisProgramsLayer) {
        try {
            SqlOpenOptions options;
            options.createIfMissing = false;
            layerConnection = SqlDatabase::open(database.string(), options);
            layerConnection->rawQuery(read);
            return SQLITE_OK;
        } catch (const SqlException& error) {
            return error.primaryCode();
        } catch (...) {
            return SQLITE_ERROR;
        }
    }
    int code = sqlite3_open_v2(database.string().c_str(), &libraryConnection, SQLITE_OPEN_READWRITE,
                               unixWithoutWaits());
    if (code != SQLITE_OK)
        return code & 0xff;
    sqlite3_busy_timeout(libraryConnection, 0);
    code = sqlite3_exec(libraryConnection, read.c_str(), nullptr, nullptr, nullptr);
    return code & 0xff;
}

} // namespace store_held_elsewhere_detail

// The other program holding the store from construction until release().
class StoreHeldElsewhere
{
public:
    StoreHeldElsewhere(const std::filesystem::path& database, OtherProgram program)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            std::unique_ptr<SqlDatabase> layer;
            sqlite3* library = nullptr;
            const int code = store_held_elsewhere_detail::openAndRead(database, program, layer, library,
                                                                      "SELECT COUNT(*) FROM sqlite_master");
            const char answer = code == SQLITE_OK ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(2);
            // Held until the test closes its end.
            char ignored;
            while (::read(release[0], &ignored, 1) > 0) {
            }
            layer.reset();
            sqlite3_close(library);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseEnd_ = release[1];
        char answer = 'n';
        holding_ = child_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~StoreHeldElsewhere() { release(); }
    StoreHeldElsewhere(const StoreHeldElsewhere&) = delete;
    StoreHeldElsewhere& operator=(const StoreHeldElsewhere&) = delete;

    // The other program has the store open and has read it.
    bool holding() const { return holding_; }

    // The other program closes the store and ends.
    void release()
    {
        if (releaseEnd_ >= 0) {
            ::close(releaseEnd_);
            releaseEnd_ = -1;
        }
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
            child_ = -1;
        }
        holding_ = false;
    }

private:
    pid_t child_ = -1;
    int releaseEnd_ = -1;
    bool holding_ = false;
};

// What the other program gets when it opens the store and reads its bills
// now, in a process of its own: SQLite's primary result code, SQLITE_OK
// when it could read them.
inline int otherProgramReads(const std::filesystem::path& database, OtherProgram program)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::unique_ptr<SqlDatabase> layer;
        sqlite3* library = nullptr;
        const int code = store_held_elsewhere_detail::openAndRead(database, program, layer, library,
                                                                  "SELECT COUNT(*) FROM billing_bills");
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace pelmar_test

#endif
