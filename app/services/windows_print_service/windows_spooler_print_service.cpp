/*
 * Prints on Windows by two roads. RAW bytes go to the spooler library on a detached worker thread,
 * whose answer comes back through a promise that the caller waits on for a limited time. Text,
 * designed pages and the printer list go through the PowerShell jobs object, which is given a
 * process runner and the full path of powershell.exe. The runner starts a program with its output
 * piped, collects both streams on their own threads and ends the program when its time is up.
 */
#ifdef _WIN32

#include "services/windows_print_service/windows_spooler_print_service.h"

#include <windows.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Converts in two calls: the first, without a buffer, only measures, the second fills a string of
// exactly that length. The source length is passed explicitly, so no terminator is counted. Empty
// text returns early because the API treats a length of 0 as an error.
std::wstring wide(const std::string& text, UINT codePage = CP_UTF8)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

std::wstring systemDirectory()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // On a buffer that is too small the API returns the size it needs, not an error, so a length
    // of MAX_PATH or more is refused too.
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("The Windows system folder could not be found.");
    return std::wstring(buffer, length);
}

// One argument quoted so that the program's command-line parser hands it
// over unchanged (backslashes doubled only before a quote).
void appendQuoted(std::wstring& line, const std::wstring& argument)
{
    // An empty argument must still be quoted, otherwise it would vanish from the command line and
    // shift the ones after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Backslashes are counted, not written, until the next character shows whether they need
    // doubling.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, the pending backslashes are doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before other characters they
        // are written as they are, so C:\My Dir keeps its single one.
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Accepts both values the Windows API uses for "no handle", null and INVALID_HANDLE_VALUE.
struct HandleCloser
{
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Blocks until the write ends of the pipe are all closed, when ReadFile fails and the loop stops.
// run() must therefore close its own write ends, or this would not return.
std::string readAll(HANDLE pipe)
{
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        output.append(buffer, read);
    return output;
}

// Runs a program in a job object, so a program past its limit is killed
// together with every process it started.
class Win32ProcessRunner final : public ProcessRunner
{
public:
    Result run(const std::string& program, const std::vector<std::string>& arguments,
               std::chrono::milliseconds limit) override
    {
        Result result;
        // TRUE makes the pipe handles inheritable, which the child needs for its output and error
        // streams.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
        if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
            result.error = "The print process could not be started.";
            return result;
        }
        Handle outReadHandle(outRead), outWriteHandle(outWrite), errReadHandle(errRead), errWriteHandle(errWrite);
        // The read ends belong to this process alone, so they are taken out of what the child
        // inherits.
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

        const std::wstring application = wide(program);
        std::wstring commandLine;
        // By convention the first item on the command line is the program itself; the arguments
        // follow, each quoted separately.
        appendQuoted(commandLine, application);
        for (const std::string& argument : arguments) {
            commandLine += L' ';
            appendQuoted(commandLine, wide(argument));
        }

        Handle job(CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Closing the last handle to the job kills what still runs in it, so leaving run() also
        // ends processes the program left behind.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (job)
            SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
        PROCESS_INFORMATION process{};
        // Started suspended so that it can join the job before it runs its first instruction; a
        // process it started earlier than that would be outside the job. CreateProcessW may write
        // into the command line, hence the mutable data().
        if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                            &startup, &process)) {
            result.error = "The print process could not be started.";
            return result;
        }
        Handle processHandle(process.hProcess), threadHandle(process.hThread);
        if (job)
            AssignProcessToJobObject(job.get(), process.hProcess);
        ResumeThread(process.hThread);
        result.started = true;
        // The child has its own copies of the write ends by now. Closing ours lets the readers see
        // the end of output once the child's side is closed.
        outWriteHandle.reset();
        errWriteHandle.reset();

        // Both pipes are drained while the program runs and on separate threads. A pipe holds a
        // limited amount, so a program writing much to one stream would block if it were read only
        // after the other or after the exit.
        auto output = std::async(std::launch::async, readAll, outRead);
        auto error = std::async(std::launch::async, readAll, errRead);
        const DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count()));
        // A failed wait is treated like an expired limit: the program is ended and the result is
        // marked as timed out.
        if (waited != WAIT_OBJECT_0) {
            result.timedOut = true;
            if (job)
                TerminateJobObject(job.get(), 1);
            else
                TerminateProcess(process.hProcess, 1);
            // Termination is asynchronous, so the process gets up to 5 seconds to be gone before
            // its exit code is read.
            WaitForSingleObject(process.hProcess, 5000);
        }
        // Stays 1, a failure, when the exit code cannot be read.
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        result.exitCode = static_cast<int>(exitCode);
        // get() waits for the reader to reach the end of its pipe. The bytes are read as the
        // console's OEM code page and leave here as UTF-8.
        result.standardOutput = utf8(wide(output.get(), CP_OEMCP));
        result.standardError = utf8(wide(error.get(), CP_OEMCP));
        return result;
    }
};

std::string powerShellPath()
{
    return utf8(systemDirectory() + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

// Has the layout of the spooler's DOC_INFO_1W, passed as level 1 to StartDocPrinterW; the order
// and types of the fields must not change.
struct DocInfo1
{
    wchar_t* documentName;
    wchar_t* outputFile;
    wchar_t* dataType;
};

using OpenPrinterFn = BOOL(WINAPI*)(wchar_t*, HANDLE*, void*);
using StartDocPrinterFn = DWORD(WINAPI*)(HANDLE, DWORD, BYTE*);
using HandleFn = BOOL(WINAPI*)(HANDLE);
using WritePrinterFn = BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*);

struct SpoolerAnswer
{
    bool success = false;
    std::string message;
};

// Runs on the worker thread and may block for as long as the spooler does. Spooler refusals come
// back as an answer; a library or function that cannot be found is thrown.
SpoolerAnswer writeRawBytesToWindowsPrinter(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                            const std::string& printerName)
{
    const HMODULE library = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        throw std::runtime_error("The Windows print spooler library could not be loaded.");
    // Frees the library on every way out, throws included. The function pointers looked up below
    // are valid only while this lives.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> owned(library, &FreeLibrary);
    // The second parameter only tells the compiler which function type to return; the null
    // pointers passed for it are not read.
    const auto lookUp = [library]<typename Function>(const char* name, Function*) {
        FARPROC function = GetProcAddress(library, name);
        if (!function)
            throw std::runtime_error(std::string("The Windows print spooler has no ") + name + ".");
        // GetProcAddress answers a generic function pointer; the real
        // signature is the spooler's.
        return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
    };
    // All functions are looked up before the printer is opened, so a missing one throws while
    // there is no printer handle to close.
    const auto openPrinter = lookUp("OpenPrinterW", static_cast<OpenPrinterFn*>(nullptr));
    const auto startDoc = lookUp("StartDocPrinterW", static_cast<StartDocPrinterFn*>(nullptr));
    const auto startPage = lookUp("StartPagePrinter", static_cast<HandleFn*>(nullptr));
    const auto writePrinter = lookUp("WritePrinter", static_cast<WritePrinterFn*>(nullptr));
    const auto endPage = lookUp("EndPagePrinter", static_cast<HandleFn*>(nullptr));
    const auto endDoc = lookUp("EndDocPrinter", static_cast<HandleFn*>(nullptr));
    const auto closePrinter = lookUp("ClosePrinter", static_cast<HandleFn*>(nullptr));

    std::wstring printer = wide(printerName);
    std::wstring document = wide(jobName);
    // The RAW data type asks the spooler to pass the bytes on without rendering them, which
    // ESC/POS commands depend on.
    std::wstring dataType = L"RAW";
    HANDLE handle = nullptr;
    if (!openPrinter(printer.data(), &handle, nullptr) || !handle)
        return {false, "Unable to open Windows printer."};
    DocInfo1 info{document.data(), nullptr, dataType.data()};
    // StartDocPrinterW returns the job's number, or 0 on failure. From here each failure closes
    // what was opened, in reverse order: page, document, printer.
    if (startDoc(handle, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
        closePrinter(handle);
        return {false, "Unable to start Windows print job."};
    }
    if (!startPage(handle)) {
        endDoc(handle);
        closePrinter(handle);
        return {false, "Unable to start Windows print page."};
    }
    // WritePrinter takes a non-const pointer, so it gets a copy.
    std::vector<std::uint8_t> buffer = bytes;
    DWORD written = 0;
    const BOOL ok = writePrinter(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &written);
    endPage(handle);
    endDoc(handle);
    closePrinter(handle);
    // A call that succeeds but takes fewer bytes than given counts as a failure.
    if (ok && written == buffer.size())
        return {true, "Sent to " + printerName};
    return {false, "Windows raw print write failed."};
}

} // namespace

// Finding the system folder can throw here. WindowsPrintService::instance() then passes the
// exception on without storing a service.
WindowsSpoolerPrintService::WindowsSpoolerPrintService()
    : scripts_(std::make_shared<Win32ProcessRunner>(), powerShellPath())
{
}

std::vector<std::string> WindowsSpoolerPrintService::listPrinters()
{
    return scripts_.listPrinters();
}

WindowsPrintResult WindowsSpoolerPrintService::sendRawBytes(const std::vector<std::uint8_t>& bytes,
                                                            const std::string& jobName,
                                                            const std::string& printerName)
{
    try {
        // The worker owns copies; after a time-out it is left to finish on
        // its own and its answer is dropped.
        auto answer = std::make_shared<std::promise<SpoolerAnswer>>();
        std::future<SpoolerAnswer> future = answer->get_future();
        std::thread([answer, bytes, jobName, printerName] {
            try {
                answer->set_value(writeRawBytesToWindowsPrinter(bytes, jobName, printerName));
            } catch (...) {
                // An exception leaving a thread's function would end the whole program, so it
                // travels through the promise and is thrown again by future.get().
                answer->set_exception(std::current_exception());
            }
        }).detach();
        // printText compares this exact message to decide against sending the text a second time.
        // A future taken from a promise does not wait for the worker when it is destroyed, so the
        // return is immediate.
        if (future.wait_for(kRawLimit) != std::future_status::ready)
            return {false, std::string(kRawTimeoutMessage)};
        const SpoolerAnswer result = future.get();
        return {result.success, result.message};
    } catch (const std::exception& error) {
        // Also reached when the worker thread cannot be started, so the caller gets a failed
        // result instead of an exception.
        return {false, error.what()};
    }
}

WindowsPrintResult WindowsSpoolerPrintService::sendText(const std::string& text, const std::string& jobName,
                                                        const WindowsPrintOptions& options,
                                                        const std::string& printerName)
{
    return scripts_.printText(text, jobName, options, printerName);
}

WindowsPrintResult WindowsSpoolerPrintService::sendDesignJson(const std::string& json, const std::string& jobName,
                                                              const WindowsPrintOptions& options,
                                                              const std::string& printerName)
{
    return scripts_.printDesignJson(json, jobName, options, printerName);
}

#endif
