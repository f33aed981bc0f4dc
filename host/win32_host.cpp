// The Windows half of the host: console, COM, the single-instance mutex, the
// running instance's window and the title-bar theme. Free of Qt, so it
// compiles with a Windows cross-compiler on its own.
#ifdef _WIN32

#include "host_platform.h"

#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>
#include <string>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace pelmar_host {

std::string utf8FromWide(const wchar_t* text)
{
    if (!text)
        return {};
    // Measured with the terminating NUL, so the size includes it.
    const int withTerminator = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr,
                                                   nullptr);
    if (withTerminator == 0)
        return {};
    const int length = withTerminator - 1;
    if (length <= 0)
        return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                            out.data(), length, nullptr, nullptr);
    if (written == 0)
        return {};
    return out;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> list;
    // The first is the program's name; none of the others is ever dropped.
    for (int i = 1; i < count; ++i)
        list.push_back(utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return list;
}

namespace {

// A standard stream the starter sent to a file or a pipe: it stays there.
bool sentToFileOrPipe(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A program built for the window subsystem starts with standard streams
// that lead nowhere, even once it shares a console: they are opened on it.
void openStreamsOnConsole(bool output, bool error)
{
    FILE* reopened = nullptr;
    if (output && freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (error && freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

void attachDebugConsole()
{
    if (!AllocConsole())
        return;
    openStreamsOnConsole(true, true);
}

void attachConsole()
{
    // Looked at before the console is shared, which may hand its own
    // handles out as the standard ones.
    const bool outputKept = sentToFileOrPipe(STD_OUTPUT_HANDLE);
    const bool errorKept = sentToFileOrPipe(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        openStreamsOnConsole(!outputKept, !errorKept);
    else if (IsDebuggerPresent())
        attachDebugConsole();
}

void writeDiagnosticLine(const std::string& line)
{
    const std::string text = line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length) > 0)
        OutputDebugStringW(wide.c_str());
}

ComApartment::ComApartment()
{
    // The result is not examined: the toolkit initialises the same apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

ComApartment::~ComApartment()
{
    CoUninitialize();
}

SingleInstanceMutex::SingleInstanceMutex()
{
    handle_ = CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName);
    if (!handle_) {
        claim_ = Claim::failed;
        return;
    }
    claim_ = GetLastError() == ERROR_ALREADY_EXISTS ? Claim::anotherRuns : Claim::owner;
}

SingleInstanceMutex::~SingleInstanceMutex()
{
    if (!handle_)
        return;
    if (claim_ == Claim::owner)
        ReleaseMutex(static_cast<HANDLE>(handle_));
    CloseHandle(static_cast<HANDLE>(handle_));
}

bool bringRunningWindowForward()
{
    HWND window = FindWindowW(nullptr, kWindowTitleWide);
    if (!window)
        return false;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
    BringWindowToTop(window);
    return true;
}

void applyTitleBarTheme(void* windowHandle)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(windowHandle), DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark);
}

bool isThemeChangeNativeMessage(const void* message)
{
    return message && static_cast<const MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace pelmar_host

#endif
