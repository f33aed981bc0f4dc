#include "host_application.h"
#include "host_platform.h"
#include "host_window.h"
#include "main/app_entry.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host_test {

namespace fs = std::filesystem;
using pelmar_host::WindowRect;

namespace {

// A folder laid out as an installed host: the executable and, when given,
// the application library in data/ beside it, with a runtime folder and data
// folders of its own so no run meets another's lock or files.
class HostFolder
{
public:
    // A null library leaves out the data folder altogether, which is the missing-library case.
    explicit HostFolder(const char* library = nullptr)
    {
        fs::copy_file(PELMAR_HOST_PATH, host(), fs::copy_options::overwrite_existing);
        if (library) {
            fs::create_directories(dir_.file("data"));
            // The link gives the library the name app.so, whatever its file is called where it was
            // built.
            fs::create_symlink(library, dir_.file("data/app.so"));
        }
        fs::create_directories(dir_.file("runtime"));
        // The mode is set exactly, because a folder made under a usual umask such as 022 would be
        // 0755 and open to others.
        fs::permissions(dir_.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }

    fs::path host() const { return dir_.file("pelmar"); }
    fs::path file(const std::string& name) const { return dir_.file(name); }

    // Begins with the system's variables so that the host still finds its shared libraries, then
    // replaces those that would lead it to a real display or to the user's own folders. The result
    // is a copy, to which a test can add its own variables.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.file("runtime").string()));
        environment.insert("APPDATA", QString::fromStdString(dir_.file("roaming").string()));
        environment.insert("LOCALAPPDATA", QString::fromStdString(dir_.file("local").string()));
        return environment;
    }

    // Starts the host; the caller waits for it.
    void start(QProcess& process, const QStringList& arguments = {},
               const QProcessEnvironment& environment = QProcessEnvironment()) const
    {
        // An empty environment stands for the folder's own. One that is passed in replaces it
        // completely, so it has to be built from environment() to keep the private folders.
        process.setProcessEnvironment(environment.isEmpty() ? this->environment() : environment);
        process.start(QString::fromStdString(host().string()), arguments);
        // A failed ASSERT leaves only this function, not the test that called it, and is allowed
        // here because the function returns nothing.
        ASSERT_TRUE(process.waitForStarted(pelmar_test::kHangLimitMs));
    }

private:
    // Every path given out lies in this folder, so a HostFolder has to outlive the processes
    // started from it; the tests declare it before them.
    pelmar_test::TempDir dir_;
};

struct HostRun
{
    // Stays apart from 0 and 1, the codes the tests expect, so a crash cannot pass for either.
    int exitCode = -1;
    QString standardError;
};

HostRun runToEnd(const HostFolder& folder, const QStringList& arguments = {},
                 const QProcessEnvironment& environment = QProcessEnvironment())
{
    QProcess process;
    folder.start(process, arguments, environment);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(pelmar_test::kHangLimitMs));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Reads the running host's standard error until `text` shows up.
bool waitForOutput(QProcess& process, QString& seen, const QString& text)
{
    // Text once read is gone from the process, so `seen` collects it across calls, and a caller
    // that waits for a second line must pass the same string again. Text that is already in `seen`
    // is found at once, without a read.
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < pelmar_test::kHangLimitMs) {
        // A host that ended says nothing more.
        const bool ended = process.state() == QProcess::NotRunning;
        // The state is taken before this read on purpose: a host that ends in between gets one
        // more turn, so its last words are not lost. The limit of 50 ms keeps the loop turning
        // when nothing is written.
        process.waitForReadyRead(50);
        seen += QString::fromUtf8(process.readAllStandardError());
        if (ended)
            break;
    }
    return seen.contains(text);
}

void stop(QProcess& process)
{
    // Asks first and forces the end only after five seconds, so that a hanging host does not
    // outlive its test.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// ---- Library ------------------------------------------------------------------

TEST(Host, MissingApplicationLibraryEndsWithCodeOneAndSaysWhy)
{
    const HostFolder folder;
    const HostRun run = runToEnd(folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("app.so is missing")) << run.standardError.toStdString();
}

TEST(Host, BrokenApplicationLibraryEndsWithCodeOneAndSaysWhy)
{
    const HostFolder folder;
    pelmar_test::writeFile(folder.file("data/app.so"), "not a library");
    const HostRun run = runToEnd(folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("cannot be loaded")) << run.standardError.toStdString();
}

TEST(Host, ApplicationLibraryExportsTheEntryThatGivesTheRootView)
{
    // The entry runs the real start-up, which creates the data folders.
    pelmar_test::TempDir folders;
    // The entry runs inside the test process here, so the variables must be set in this process
    // and before the call. They stay set afterwards; HostFolder::environment() puts its own values
    // over both.
    qputenv("APPDATA", QByteArray::fromStdString((folders.path() / "roaming").string()));
    qputenv("LOCALAPPDATA", QByteArray::fromStdString((folders.path() / "local").string()));
    QLibrary library(PELMAR_APP_LIBRARY_PATH);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Entry = QWidget* (*)(int, const char* const*);
    // The symbol is found by name alone, and nothing checks the cast, so the type must match the
    // exported function exactly.
    auto entry = reinterpret_cast<Entry>(library.resolve(kPelmarAppEntrySymbol));
    ASSERT_NE(entry, nullptr);
    // The first item is already a real argument; the program's name is not passed on.
    const char* argv[] = {"--anything", nullptr};
    // The caller owns the view that the entry returns.
    std::unique_ptr<QWidget> root(entry(1, argv));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "rootView");

    // A failure inside the entry never crosses into the host: a second start
    // in one process, which its start-up refuses, comes back as no view.
    QWidget* again = nullptr;
    // `again` would be null after an exception as well, so this check is what tells a returned
    // null from a failure that got out.
    EXPECT_NO_THROW(again = entry(1, argv));
    EXPECT_EQ(again, nullptr);
}

// ---- Arguments and exit codes -------------------------------------------------

TEST(Host, ArgumentsReachTheApplicationLibraryUnchanged)
{
    const HostFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
    QProcessEnvironment environment = folder.environment();
    environment.insert("PELMAR_FAKE_APP_RECORD", QString::fromStdString(folder.file("arguments").string()));
    environment.insert("PELMAR_FAKE_APP_QUIT", "1");
    struct Case
    {
        const char* name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"no arguments", {}},
        {"three, the last with a blank", {"--open", "bills", "Ravi Traders"}},
        {"non-ASCII text", {"नमस्ते", "café ₹ 250", "𝄞 beyond the basic plane"}},
        // Options the toolkit itself knows still belong to the application.
        {"a toolkit option and an empty one", {"-style", "fusion", ""}},
    };
    for (const Case& c : cases) {
        // Otherwise a run that recorded nothing would be compared with the arguments of the case
        // before.
        fs::remove(folder.file("arguments"));
        const HostRun run = runToEnd(folder, c.arguments, environment);
        EXPECT_EQ(run.exitCode, 0) << c.name << run.standardError.toStdString();
        std::vector<std::string> expected;
        for (const QString& argument : c.arguments)
            expected.push_back(argument.toStdString());
        std::vector<std::string> received;
        const std::string recorded = pelmar_test::readFile(folder.file("arguments"));
        // Cuts the record at the NUL that follows each argument, the last one included, which
        // keeps empty arguments. "-style", "fusion" and "" take 15 bytes with NULs at 6, 13 and
        // 14; the third piece starts and ends at 14, and the loop stops at 15.
        for (std::size_t start = 0; start < recorded.size();) {
            const std::size_t end = recorded.find('\0', start);
            received.push_back(recorded.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(received, expected) << c.name;
    }
}

// A failure that escapes a handler of the application (a button's click here)
// stops that action, is named on standard error, and the program goes on
// until the user closes it.
TEST(Host, AFailureThatEscapesAHandlerStopsTheActionNotTheProgram)
{
    const HostFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
    QProcessEnvironment environment = folder.environment();
    environment.insert("PELMAR_FAKE_APP_THROW", "cannot rename: Is a directory");
    // The click comes as soon as the event loop runs and the quit 100 ms later, so an exit code of
    // 0 shows that the loop outlived the exception.
    environment.insert("PELMAR_FAKE_APP_QUIT", "1");
    const HostRun run = runToEnd(folder, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The expected line comes from the host's own function, so the test does not repeat its
    // wording.
    EXPECT_TRUE(run.standardError.contains(HostApplication::stoppedActionLine("cannot rename: Is a directory")))
        << run.standardError.toStdString();

    // Control: without the failure nothing is reported.
    environment.remove("PELMAR_FAKE_APP_THROW");
    const HostRun plain = runToEnd(folder, {}, environment);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_FALSE(plain.standardError.contains("an action was stopped")) << plain.standardError.toStdString();
}

TEST(Host, NoPlaceForTheSingleInstanceLockEndsWithCodeOne)
{
    const HostFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
    pelmar_test::writeFile(folder.file("not-a-folder"), "x");
    QProcessEnvironment environment = folder.environment();
    // The parent of this path is a plain file, so the folder cannot be created by any user, not
    // even by root, whom permissions would not stop.
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder.file("not-a-folder") / "runtime").string()));
    const HostRun run = runToEnd(folder, {}, environment);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("single-instance")) << run.standardError.toStdString();
}

// ---- Single instance ----------------------------------------------------------

TEST(Host, SecondStartBringsTheRunningWindowForwardAndEnds)
{
    const HostFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
    QProcess first;
    folder.start(first);
    QString firstOutput;
    // The second start must come only when the first is fully up; started together, either of them
    // could become the running one.
    ASSERT_TRUE(waitForOutput(first, firstOutput, "first frame drawn")) << firstOutput.toStdString();

    // The second start ends by itself; how fast is measured in
    // bench/host_cold_start_bench.cpp.
    QProcess second;
    folder.start(second, {"--ignored", "by the running one"});
    ASSERT_TRUE(second.waitForFinished(pelmar_test::kHangLimitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start shows nothing of its own.
    EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains("first frame drawn"));

    EXPECT_TRUE(waitForOutput(first, firstOutput, "window brought forward for another start"))
        << firstOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);

    // A lock left by a host that did not end cleanly does not lock out the
    // next start.
    QProcess next;
    // Uses the same folder, and so the same lock path, as the host just stopped. A drawn frame
    // shows that this start became the running host, since a start that finds another one draws
    // none.
    folder.start(next);
    QString nextOutput;
    EXPECT_TRUE(waitForOutput(next, nextOutput, "first frame drawn")) << nextOutput.toStdString();
    stop(next);
}

// ---- Runtime folder -----------------------------------------------------------

#ifndef _WIN32

namespace {

// A start where XDG_RUNTIME_DIR is not set, as from a root shell or a bare X
// server, with a temporary folder of the test's own (TMPDIR), in which the
// host looks for its runtime folder "runtime-<user>".
QProcessEnvironment withoutRuntimeFolder(const HostFolder& folder)
{
    fs::create_directories(folder.file("tmp"));
    QProcessEnvironment environment = folder.environment();
    // environment() has set this variable to the private folder, so it must be taken out again and
    // not merely left alone.
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", QString::fromStdString(folder.file("tmp").string()));
    return environment;
}

// Works out the folder's name as the host has to: from the effective user's account name or, where
// the user has no account entry, as in some containers, from the number, for example
// "runtime-1000".
fs::path runtimeFolderIn(const HostFolder& folder)
{
    const passwd* entry = getpwuid(geteuid());
    const std::string user = entry && entry->pw_name && *entry->pw_name ? entry->pw_name : std::to_string(geteuid());
    return folder.file("tmp") / ("runtime-" + user);
}

// Has to match the name the host uses. The cases that expect a lock would fail on a wrong name;
// those that expect none would not notice it.
constexpr const char* kLockFile = "PelmarBillingSingleInstance.lock";

} // namespace

TEST(Host, WithoutARuntimeFolderSetTheToolkitDoesNotWarnOfItAndOtherWarningsStillShow)
{
    const HostFolder folder(PELMAR_APP_LIBRARY_PATH);
    QProcessEnvironment environment = withoutRuntimeFolder(folder);
    // A warning of the toolkit's own, which has to reach standard error still.
    environment.insert("QT_STYLE_OVERRIDE", "no-such-style");
    QProcess host;
    folder.start(host, {}, environment);
    QString output;
    ASSERT_TRUE(waitForOutput(host, output, "first frame drawn")) << output.toStdString();

    // The running host keeps its lock in a folder of the user's alone.
    const fs::path runtime = runtimeFolderIn(folder);
    // symlink_status looks at the entry itself, so a link that leads to a folder does not count as
    // one.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(runtime))) << runtime;
    // The mask keeps the nine access bits and drops special ones, such as a set-group-ID bit
    // inherited from the parent folder.
    EXPECT_EQ(fs::symlink_status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(runtime / kLockFile));
    // A second start finds it there.
    QProcess second;
    folder.start(second, {}, environment);
    ASSERT_TRUE(second.waitForFinished(pelmar_test::kHangLimitMs));
    EXPECT_EQ(second.exitCode(), 0);
    const QString secondOutput = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(waitForOutput(host, output, "window brought forward for another start")) << output.toStdString();
    stop(host);
    // Picks up what the host wrote after the last wait, so that the counts below cover its whole
    // run.
    output += QString::fromUtf8(host.readAllStandardError());

    for (const QString& run : {output, secondOutput}) {
        // One mention per run is tolerated, a second is not. The style warning must be present in
        // both runs, so a host that silenced the toolkit altogether would fail.
        EXPECT_LE(run.count("XDG_RUNTIME_DIR not set"), 1) << run.toStdString();
        EXPECT_TRUE(run.contains("invalid style override 'no-such-style'")) << run.toStdString();
    }
}

TEST(Host, ARuntimeFolderOthersCouldReachIsNeverUsed)
{
    struct Case
    {
        const char* name;
        // Prepares the place where the host will look; `elsewhere` is a second path beside it that
        // serves as the target of a link.
        std::function<void(const fs::path& runtime, const fs::path& elsewhere)> make;
        bool used;
    };
    const Case cases[] = {
        {"a private folder of the user's", [](const fs::path& runtime, const fs::path&) {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
         }, true},
        {"the user's own folder without its write right gets it back", [](const fs::path& runtime, const fs::path&) {
             fs::create_directory(runtime);
             // Mode 0500; the host is expected to turn it back into 0700, which the permission
             // check for used folders confirms.
             fs::permissions(runtime, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
         }, true},
        {"a link to a private folder", [](const fs::path& runtime, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             // The target is itself private, so the link is the only thing wrong with this case.
             fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(elsewhere, runtime);
         }, false},
        {"a folder everyone can write into", [](const fs::path& runtime, const fs::path&) {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::all, fs::perm_options::replace);
         }, false},
        {"a folder its group can read", [](const fs::path& runtime, const fs::path&) {
             fs::create_directory(runtime);
             // Mode 0750: the group cannot write, and reading alone is enough for the folder to be
             // refused.
             fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                             fs::perm_options::replace);
         }, false},
        {"a file", [](const fs::path& runtime, const fs::path&) { pelmar_test::writeFile(runtime, "x"); }, false},
    };
    for (const Case& c : cases) {
        const HostFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
        QProcessEnvironment environment = withoutRuntimeFolder(folder);
        environment.insert("PELMAR_FAKE_APP_QUIT", "1");
        const fs::path runtime = runtimeFolderIn(folder);
        const fs::path elsewhere = folder.file("elsewhere");
        c.make(runtime, elsewhere);
        // Taken after the case is set up and before the host starts, to show later that a refused
        // place was left as it was.
        const auto before = fs::symlink_status(runtime);

        QProcess host;
        folder.start(host, {}, environment);
        bool lockSeen = false;
        ASSERT_TRUE(pelmar_test::waitUntil([&] {
            // The lock may be gone once the host has ended, so it is looked for throughout the run
            // and a single sighting is remembered. The link's target is watched too, as a lock
            // made through the link would appear there.
            lockSeen = lockSeen || fs::exists(runtime / kLockFile) || fs::exists(elsewhere / kLockFile);
            return host.state() == QProcess::NotRunning;
        })) << c.name;
        const QString output = QString::fromUtf8(host.readAllStandardError());
        if (c.used) {
            EXPECT_EQ(host.exitCode(), 0) << c.name << "\n" << output.toStdString();
            EXPECT_TRUE(lockSeen) << c.name;
            EXPECT_EQ(fs::symlink_status(runtime).permissions() & fs::perms::all, fs::perms::owner_all) << c.name;
            EXPECT_LE(output.count("XDG_RUNTIME_DIR not set"), 1) << c.name << "\n" << output.toStdString();
        } else {
            // No lock where others could reach it: the host ends and says why.
            EXPECT_EQ(host.exitCode(), 1) << c.name << "\n" << output.toStdString();
            EXPECT_TRUE(output.contains("single-instance")) << c.name << "\n" << output.toStdString();
            EXPECT_FALSE(lockSeen) << c.name;
            EXPECT_FALSE(fs::exists(elsewhere / kLockFile)) << c.name;
            // Refusing must not turn into repairing: the host may neither replace the entry nor
            // tighten its permissions.
            EXPECT_EQ(fs::symlink_status(runtime).type(), before.type()) << c.name;
            EXPECT_EQ(fs::symlink_status(runtime).permissions(), before.permissions()) << c.name;
        }
    }
}

#endif

// ---- Window -------------------------------------------------------------------

TEST(HostWindowGeometry, ScalesTheLogicalPlaceAndSizeToTheMonitor)
{
    struct Case
    {
        const char* name;
        double scale;
        WindowRect expected;
    };
    // The logical place is 10, 10 and the size 1280 x 720. At 1.25 the origin is 12.5 and becomes
    // 12, at 1.75 it is 17.5 and becomes 17; the sizes come out whole at every scale listed.
    const Case cases[] = {
        {"100 %", 1.0, {10, 10, 1280, 720}},
        {"125 % cuts the origin toward zero", 1.25, {12, 12, 1600, 900}},
        {"150 %", 1.5, {15, 15, 1920, 1080}},
        {"175 % cuts the origin toward zero", 1.75, {17, 17, 2240, 1260}},
        {"200 %", 2.0, {20, 20, 2560, 1440}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pelmar_host::preferredWindowRect(c.scale), c.expected) << c.name;
        // An empty area means the monitor's room is unknown, and the preferred rectangle is then
        // used unfitted.
        EXPECT_EQ(pelmar_host::initialWindowRect(c.scale, {}), c.expected) << c.name << ", area not known";
    }
}

TEST(HostWindowGeometry, FitsInsideTheAvailableAreaOfCommonScreens)
{
    // Physical pixels; the area is the screen less a task bar of 40 logical
    // units at the bottom (or, where said, at the top or on the left).
    struct Case
    {
        const char* name;
        double scale;
        WindowRect available;
        WindowRect expected;
    };
    // The size is first cut to the area, then the place is moved just far enough. On 1366 x 728
    // the bottom edge would be at 10 + 720 = 730, so y drops to 8. With the bar on the left, the
    // width is cut to 964 and x rises to 60. On the second monitor the preferred x of 10 lies
    // outside, so the window starts at the area's edge, 1920, not 1930.
    const Case cases[] = {
        {"1920 x 1080 at 100 % keeps the preferred place", 1.0, {0, 0, 1920, 1040}, {10, 10, 1280, 720}},
        {"1920 x 1080 at 125 % keeps it too", 1.25, {0, 0, 1920, 1030}, {12, 12, 1600, 900}},
        {"1920 x 1080 at 150 % fills the area", 1.5, {0, 0, 1920, 1020}, {0, 0, 1920, 1020}},
        {"1280 x 1024 at 100 % fits exactly", 1.0, {0, 0, 1280, 984}, {0, 10, 1280, 720}},
        {"1280 x 1024 at 125 %", 1.25, {0, 0, 1280, 974}, {0, 12, 1280, 900}},
        {"1280 x 1024 at 150 %", 1.5, {0, 0, 1280, 964}, {0, 0, 1280, 964}},
        {"1366 x 768 at 100 % moves up two rows", 1.0, {0, 0, 1366, 728}, {10, 8, 1280, 720}},
        {"1366 x 768 at 125 %", 1.25, {0, 0, 1366, 718}, {0, 0, 1366, 718}},
        {"1366 x 768 at 150 %", 1.5, {0, 0, 1366, 708}, {0, 0, 1366, 708}},
        {"1280 x 720 at 100 %", 1.0, {0, 0, 1280, 680}, {0, 0, 1280, 680}},
        {"1280 x 720 at 125 %", 1.25, {0, 0, 1280, 670}, {0, 0, 1280, 670}},
        {"1280 x 720 at 150 %", 1.5, {0, 0, 1280, 660}, {0, 0, 1280, 660}},
        {"1024 x 768 at 100 %", 1.0, {0, 0, 1024, 728}, {0, 8, 1024, 720}},
        {"1024 x 768 at 125 %", 1.25, {0, 0, 1024, 718}, {0, 0, 1024, 718}},
        {"1024 x 768 at 150 %", 1.5, {0, 0, 1024, 708}, {0, 0, 1024, 708}},
        {"1366 x 768 with the task bar on top", 1.0, {0, 40, 1366, 728}, {10, 40, 1280, 720}},
        {"1024 x 768 with the task bar on the left", 1.0, {60, 0, 964, 768}, {60, 10, 964, 720}},
        {"a second monitor to the right of the first", 1.0, {1920, 0, 1366, 728}, {1920, 8, 1280, 720}},
    };
    for (const Case& c : cases) {
        const WindowRect fitted = pelmar_host::initialWindowRect(c.scale, c.available);
        EXPECT_EQ(fitted, c.expected) << c.name;
        // These four checks hold for any fitted rectangle and so also catch a wrong expected value
        // in the table.
        EXPECT_GE(fitted.x, c.available.x) << c.name;
        EXPECT_GE(fitted.y, c.available.y) << c.name;
        EXPECT_LE(fitted.x + fitted.width, c.available.x + c.available.width) << c.name;
        EXPECT_LE(fitted.y + fitted.height, c.available.y + c.available.height) << c.name;
    }
}

TEST(HostWindowGeometry, TheClientAreaLiesInsideTheFrame)
{
    const WindowRect frame{10, 10, 1280, 720};
    EXPECT_EQ(pelmar_host::clientRectInside(frame, {}), frame);
    // The left border of 8 and the top of 31 move the origin to 18, 41. The width loses 8 + 8 and
    // the height 31 + 8, which leaves 1264 x 681.
    EXPECT_EQ(pelmar_host::clientRectInside(frame, {8, 31, 8, 8}), (WindowRect{18, 41, 1264, 681}));
    // The borders are larger than this frame, 10 - 16 and 10 - 39, and the size stops at 1 instead
    // of turning negative.
    EXPECT_EQ(pelmar_host::clientRectInside({0, 0, 10, 10}, {8, 31, 8, 8}), (WindowRect{8, 31, 1, 1}));
}

TEST(HostWindowGeometry, WindowIsTitledPlacedAndShownWithItsFirstFrame)
{
    auto* root = new QWidget;
    root->setObjectName("root");
    // The window takes the root as its central widget and with it the ownership, so the test does
    // not delete it.
    HostWindow window(root);
    QSignalSpy firstFrame(&window, &HostWindow::firstFrameDrawn);
    EXPECT_EQ(window.windowTitle(), "Pelmar Billing");
    EXPECT_FALSE(window.isVisible());

    window.showFirstTime();
    // In the monitor's physical pixels, the place and size of its scale,
    // fitted inside the screen's available area, for the whole window with
    // its frame.
    QScreen* screen = window.screen();
    const qreal scale = screen->devicePixelRatio();
    const QRect geometry = window.frameGeometry();
    EXPECT_TRUE(screen->availableGeometry().contains(geometry));
    const QRect area = screen->availableGeometry();
    // Qt reports the area in logical units while initialWindowRect() works in physical pixels, so
    // each value is scaled first.
    const WindowRect physical = pelmar_host::initialWindowRect(
        scale, {qRound(area.x() * scale), qRound(area.y() * scale), qRound(area.width() * scale),
                qRound(area.height() * scale)});
    // Qt keeps logical units whole, so a physical value may be off by the
    // one pixel that rounding back costs.
    const int found[] = {int(geometry.x() * scale), int(geometry.y() * scale), int(geometry.width() * scale),
                         int(geometry.height() * scale)};
    const int wanted[] = {physical.x, physical.y, physical.width, physical.height};
    // For example, at scale 1.5 a physical 8 is 5.33 logical; kept as 5, it reads back as 7.5, cut
    // to 7, one off.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(found[i] - wanted[i]), 1) << "scale " << scale << ", value " << i;
    EXPECT_TRUE(window.isVisible());
    // wait() counts only a signal that arrives during the wait, so the frame has to be drawn from
    // the event loop, after showFirstTime() has returned.
    EXPECT_TRUE(firstFrame.wait(pelmar_test::kHangLimitMs));
    EXPECT_EQ(window.centralWidget(), root);

    window.showMinimized();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return window.isMinimized(); }));
    // Bringing the window forward has to restore it from the minimized state as well, not just
    // raise it.
    window.comeForward();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());
}

TEST(HostWindowGeometry, WindowFollowsTheToolkitsScale)
{
    // The test above, run again in a process of its own at each scale the
    // toolkit's high-DPI setting gives its screens.
    for (const char* scale : {"1", "1.5", "2"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The toolkit reads this when the application object is created, so the scale cannot be
        // changed within the running test process.
        environment.insert("QT_SCALE_FACTOR", scale);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=HostWindowGeometry.WindowIsTitledPlacedAndShownWithItsFirstFrame"});
        ASSERT_TRUE(process.waitForFinished(pelmar_test::kHangLimitMs));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << scale << "\n" << output.toStdString();
        // A filter that matches no test still ends with code 0, so this line is what notices when
        // the test named above has been renamed.
        EXPECT_TRUE(output.contains("1 test")) << scale << "\n" << output.toStdString();
    }
}

// ---- Text ---------------------------------------------------------------------

TEST(HostText, Utf8FromUtf16)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        // A u16string cannot hold a null pointer, so this flag makes the loop pass one instead of
        // the text.
        bool null;
        std::string expected;
    };
    // U+1D11E is the pair D834 DD1E and becomes four bytes. A half of such a pair on its own makes
    // the whole result empty, the valid "a" before it included. The lone halves are added as
    // char16_t values because a string literal may not name them.
    const Case cases[] = {
        {"null", u"", true, ""},
        {"empty", u"", false, ""},
        {"plain", u"bills", false, "bills"},
        {"two and three byte forms", u"café ₹", false, "caf\xC3\xA9 \xE2\x82\xB9"},
        {"a surrogate pair", u"\U0001D11E", false, "\xF0\x9D\x84\x9E"},
        {"an unpaired high surrogate", std::u16string(u"a") + char16_t(0xD834) + u"b", false, ""},
        {"a high surrogate at the end", std::u16string(u"a") + char16_t(0xD834), false, ""},
        {"an unpaired low surrogate", std::u16string(u"a") + char16_t(0xDD1E) + u"b", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pelmar_host::utf8FromUtf16(c.null ? nullptr : c.text.c_str()), c.expected) << c.name;
}

} // namespace host_test
