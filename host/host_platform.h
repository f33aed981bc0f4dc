#pragma once

// What the host needs of the operating system, kept free of Qt so that the
// Windows half compiles with a Windows cross-compiler on its own.

#include <string>
#include <vector>

namespace pelmar_host {

// The main window's title. A second start finds the running instance's
// window by it on Windows, so it changes only together with the mutex name.
inline constexpr const char* kWindowTitle = "Pelmar Billing";
inline constexpr const wchar_t* kWindowTitleWide = L"Pelmar Billing";
inline constexpr const wchar_t* kSingleInstanceMutexName = L"Local\\PelmarBillingSingleInstance";

// Exit codes a launcher can rely on.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;

// A window rectangle in physical pixels.
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// The room the window frame takes around the client area, in physical
// pixels: the title bar and borders. All zero while the frame is not known.
struct FrameMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const FrameMargins&) const = default;
};

// The main window's preferred place and size, (10, 10) and 1280 x 720 in
// logical 96-DPI units for the whole window, frame included, in the physical
// pixels of a monitor with this scale (its DPI divided by 96): each value
// multiplied and cut toward zero.
WindowRect preferredWindowRect(double scale);

// The main window's first place and size, frame included, in physical
// pixels: the preferred rectangle where it lies inside the monitor's
// available area (the screen less its task bars); otherwise as much of the
// preferred size as the area holds, moved only as far as needed to lie
// inside it. An empty area (not known) keeps the preferred rectangle.
WindowRect initialWindowRect(double scale, const WindowRect& available);

// The client area inside a frame rectangle; never narrower or lower than 1.
WindowRect clientRectInside(const WindowRect& frame, const FrameMargins& margins);

// UTF-16 text, NUL-terminated or null, as UTF-8. Null, empty and text that is
// not valid UTF-16 (an unpaired surrogate) give the empty string, as the
// Windows conversion with WC_ERR_INVALID_CHARS does.
std::string utf8FromUtf16(const char16_t* text);

#ifndef _WIN32

// Where XDG_RUNTIME_DIR is unset or empty (a root shell, a bare X server),
// points it at <temp>/runtime-<user>, the folder the toolkit itself falls back
// to, so the toolkit finds it set and says nothing, and the single-instance
// lock stays where earlier starts looked for it. The folder is used only when
// it is a real folder, not a link, owned by this user and reachable by no one
// else (mode 0700); it is made so when missing. Otherwise the variable stays
// unset. Call before the toolkit starts and before any thread does. Returns
// the folder it set, or an empty string when it set nothing.
std::string providePrivateRuntimeFolder();

#endif

#ifdef _WIN32

// The same contract through WideCharToMultiByte.
std::string utf8FromWide(const wchar_t* text);

// Every argument after the program's name, from the process's command line,
// as UTF-8; an argument that cannot be converted stays in its place as "".
std::vector<std::string> commandLineArguments();

// Started from a console, the host writes to it (a standard stream the
// starter sent to a file or a pipe stays there); under a debugger without
// one, a new console is opened so its output is seen.
void attachConsole();
void attachDebugConsole();

// Writes one diagnostic line (UTF-8, without its line end) where the
// program's own diagnostic lines go, the standard error stream, and to the
// debugger's output. A program built for the window subsystem has no
// console of its own, and the toolkit's own handler would send its lines to
// the debugger alone, away from the others.
void writeDiagnosticLine(const std::string& line);

// Single-threaded COM for the GUI thread, for the life of the object.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// The named mutex "Local\PelmarBillingSingleInstance", one per signed-in
// desktop.
class SingleInstanceMutex
{
public:
    enum class Claim { owner, anotherRuns, failed };

    SingleInstanceMutex();
    ~SingleInstanceMutex();
    SingleInstanceMutex(const SingleInstanceMutex&) = delete;
    SingleInstanceMutex& operator=(const SingleInstanceMutex&) = delete;

    Claim claim() const { return claim_; }

private:
    void* handle_ = nullptr;
    Claim claim_ = Claim::failed;
};

// Restores the running instance's window (found by its exact title) when it
// is minimised, shows it otherwise, and brings it to the front. False when
// no such window exists yet.
bool bringRunningWindowForward();

// Dark title bar when "AppsUseLightTheme" is 0, light for any other value;
// a missing or unreadable value leaves the window as it is.
void applyTitleBarTheme(void* windowHandle);
// Whether a window message (a MSG) says the theme may have changed.
bool isThemeChangeNativeMessage(const void* message);

#endif

} // namespace pelmar_host
