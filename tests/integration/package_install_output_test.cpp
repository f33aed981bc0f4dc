// What a first start shows while packages are installed: scripts/setup.sh
// (Debian packages through apt) and `cloud/local-cloud.sh install` (the local
// cloud's npm packages), each run with stand-in package tools on the PATH
// that talk a lot and then succeed or fail. The terminal gets one line of
// what is installed and how long it takes; the tools' own output goes to a
// log file, and only a failure shows the log's end.

#include "support/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using pelmar_test::TempDir;

// A package tool's output: a notice, a hundred lines of progress and, on
// failure, the reason as its last line.
std::string chattyTool(const std::string& notice, const std::string& reason)
{
    return "#!/bin/sh\n"
           "echo '" + notice + "'\n"
           "i=1; while [ $i -le 100 ]; do echo \"progress line $i\"; i=$((i + 1)); done\n"
           "if [ -e \"$TOOL_FAILS\" ]; then echo '" + reason + "' >&2; exit 1; fi\n"
           "mkdir -p node_modules\n"
           "exit 0\n";
}

constexpr const char* kNpmNotice = "npm notice New minor version of npm available! 10.8.2 -> 10.9.0";
constexpr const char* kNpmReason = "npm ERR! network request to the registry failed";
constexpr const char* kAptNotice = "Selecting previously unselected package libqt6core6:amd64.";
constexpr const char* kAptReason = "E: Unable to fetch some archives, maybe run apt-get update";

struct ScriptRun
{
    int exitCode = -1;
    std::string output;
};

struct InstallCase
{
    const char* name;
    const char* script;
    const char* argument;
    const char* notice;
    const char* reason;
    const char* announcement;
    const char* log;
};

class PackageInstallOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path bin = dir_.file("bin");
        fs::create_directories(bin);
        tool("npm", chattyTool(kNpmNotice, kNpmReason));
        tool("apt-get", chattyTool(kAptNotice, kAptReason));
        // Node.js 20, as the local cloud asks.
        tool("node", "#!/bin/sh\necho 20\n");
        // Every package counts as missing; root is asked through sudo.
        tool("dpkg-query", "#!/bin/sh\nexit 1\n");
        tool("sudo", "#!/bin/sh\nexec \"$@\"\n");
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("PATH", QString::fromStdString(bin.string()) + ":" + environment_.value("PATH"));
        environment_.insert("HOME", QString::fromStdString(dir_.file("home").string()));
        environment_.insert("XDG_CACHE_HOME", QString::fromStdString(dir_.file("cache").string()));
        environment_.insert("PELMAR_CLOUD_CACHE", QString::fromStdString(dir_.file("cloud").string()));
        environment_.insert("TOOL_FAILS", QString::fromStdString(dir_.file("fail").string()));
    }

    void tool(const std::string& name, const std::string& script)
    {
        const fs::path path = dir_.file("bin") / name;
        pelmar_test::writeFile(path, script);
        fs::permissions(path, fs::perms::owner_all);
    }

    ScriptRun runScript(const InstallCase& row)
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments = {QStringLiteral(PELMAR_SOURCE_DIR "/") + QString::fromLatin1(row.script)};
        if (row.argument)
            arguments << QString::fromLatin1(row.argument);
        process.start(QStringLiteral("bash"), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAll().toStdString()};
    }

    TempDir dir_;
    QProcessEnvironment environment_;
};

const InstallCase kInstalls[] = {
    {"Debian packages", "scripts/setup.sh", nullptr, kAptNotice, kAptReason, "setup: installing ",
     "cache/pelmar/setup.log"},
    {"local cloud packages", "cloud/local-cloud.sh", "install", kNpmNotice, kNpmReason,
     "local-cloud: installing the local cloud", "cloud/install.log"},
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(PackageInstallOutputTest, AnInstallSaysOnceWhatItDoesAndKeepsTheToolsOutputInALog)
{
    for (const InstallCase& row : kInstalls) {
        SCOPED_TRACE(row.name);
        const ScriptRun run = runScript(row);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(occurrences(run.output, row.announcement), 1u) << run.output;
        EXPECT_NE(run.output.find("first time only"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("minutes"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(dir_.file(row.log).string()), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("progress line"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(row.notice), std::string::npos) << run.output;
        const std::string log = pelmar_test::readFile(dir_.file(row.log));
        EXPECT_NE(log.find(row.notice), std::string::npos);
        EXPECT_NE(log.find("progress line 100"), std::string::npos);
    }
}

TEST_F(PackageInstallOutputTest, AFailedInstallShowsTheEndOfItsLog)
{
    pelmar_test::writeFile(dir_.file("fail"), "");
    for (const InstallCase& row : kInstalls) {
        SCOPED_TRACE(row.name);
        const ScriptRun run = runScript(row);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(row.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("progress line 100"), std::string::npos) << run.output;
        // Only the end: the first lines of the tool's output stay in the log.
        EXPECT_EQ(run.output.find(row.notice), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("progress line 1\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(dir_.file(row.log).string()), std::string::npos) << run.output;
    }
}

} // namespace
