/*
 * Starts a real cupsd on a loopback port, gives it queues that print into files, and hands those
 * files back as the captured jobs. The constructor lays out the folders, writes both configuration
 * files and retries until its own child process holds the port; only then does CUPS_SERVER point
 * at it. Queues are set up by running the CUPS command line tools against that address. From there
 * a job passes through cupsd to the capture script, which drops it into the queue's folder, where
 * waitForJobs() polls for it.
 */
#include "support/cups_scheduler.h"

#include "support/free_port.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pelmar_test {

namespace {

// CUPS runs a backend without arguments to list devices. For a job it passes the job id first and,
// when the data is in a file, that file's name sixth; with five arguments the data comes on
// standard input. The data grows under a dotted .part name and is renamed once complete, so a
// reader looking for .bin never sees half a job. Mode 644 lets the test's user read a file another
// user wrote.
constexpr const char* kCaptureBackend = R"sh(#!/bin/sh
# Writes each job's data into the folder named by the device URI.
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Capture backend"'
  exit 0
fi
dir="${DEVICE_URI#capture:}"
part="$dir/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" > "$part"; else cat > "$part"; fi
chmod 644 "$part"
mv "$part" "$dir/job-$1.bin"
exit 0
)sh";

// A PostScript-level driver whose only filter takes PDF as it is.
constexpr const char* kPageDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "OFFICE.PPD"
*Manufacturer: "Test"
*Product: "(Office Page Printer)"
*ModelName: "Office Page Printer"
*ShortNickName: "Office Page Printer"
*NickName: "Office Page Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// Whether the socket listening on 127.0.0.1:`port` is one of process
// `pid`'s own (Linux's process tables say).
bool listensOn(qint64 pid, int port)
{
    char local[16];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::string inode;
    // The first line holds the column titles.
    std::getline(table, line);
    while (inode.empty() && std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, node;
        // The queue pair and the timer pair are each one colon-joined word, which makes the inode
        // the tenth field.
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
        // State 0A is a listening socket; connections to or from the same port have other states
        // and must not match.
        if (address == local && state == "0A")
            inode = node;
    }
    if (inode.empty())
        return false;
    const std::string socket = "socket:[" + inode + "]";
    std::error_code error;
    // With the error code a process that has already gone yields no entries instead of an
    // exception, and the answer is false.
    for (const auto& descriptor : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        // A descriptor may close between the listing and this read; its link then reads as an
        // empty path and matches nothing.
        std::error_code unreadable;
        if (fs::read_symlink(descriptor.path(), unreadable).string() == socket)
            return true;
    }
    return false;
}

void write(const fs::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

} // namespace

CupsScheduler::CupsScheduler()
{
    const fs::path root = dir_.path();
    for (const char* folder : {"conf", "spool", "tmp", "cache", "state", "logs", "bin/backend", "bin/daemon", "jobs"})
        fs::create_directories(root / folder);
    // Backends run as the scheduler's unprivileged user; it must reach the
    // folders the captured jobs go to.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root / "jobs", fs::perms::all);
    write(root / "bin/backend/capture", kCaptureBackend);
    // CUPS runs a backend as root when group and others have no access to it, so these bits also
    // decide which user writes the captured files.
    fs::permissions(root / "bin/backend/capture", fs::perms::owner_all | fs::perms::group_read |
                                                      fs::perms::group_exec | fs::perms::others_read |
                                                      fs::perms::others_exec);
    std::error_code ignored;
    // ServerBin points at the private bin folder, so cupsd looks there for its helper cups-exec
    // too.
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", root / "bin/daemon/cups-exec", ignored);

    // A free port is only free until someone takes it: a test beside this
    // one may have probed the same port, and its scheduler may answer on it
    // while ours, refused the port, is still shutting down. So ours must be
    // seen holding the port, or it starts again on another.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        // The cupsd of the previous attempt may still be alive, and a QProcess refuses to start
        // while its process runs.
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
        port_ = freePort();
        std::ostringstream cupsd;
        // No AuthType or Require line appears, so the tools can administer queues without a
        // password.
        cupsd << "Listen 127.0.0.1:" << port_ << "\nLogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
              << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        write(root / "conf/cupsd.conf", cupsd.str());
        std::ostringstream files;
        files << "ServerRoot " << (root / "conf").string() << "\nServerBin " << (root / "bin").string()
              << "\nRequestRoot " << (root / "spool").string() << "\nTempDir " << (root / "tmp").string()
              << "\nCacheDir " << (root / "cache").string() << "\nStateDir " << (root / "state").string()
              << "\nErrorLog " << (root / "logs/error_log").string() << "\nAccessLog "
              << (root / "logs/access_log").string() << "\nPageLog " << (root / "logs/page_log").string()
              << "\nSandboxing Relaxed\n";
        write(root / "conf/cups-files.conf", files.str());

        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground as our direct child. Otherwise processId() would
        // not name the process that holds the port, and neither listensOn() nor the destructor
        // would reach the right one.
        cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"),
                      QString::fromStdString((root / "conf/cupsd.conf").string()), QStringLiteral("-s"),
                      QString::fromStdString((root / "conf/cups-files.conf").string())});
        // A program that cannot be started will not do better on another port, so this ends the
        // attempts.
        if (!cupsd_.waitForStarted(kHangLimitMs)) {
            problem_ = "cupsd could not be started: " + cupsd_.errorString().toStdString();
            return;
        }
        QDeadlineTimer deadline(kHangLimitMs);
        while (!deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
            if (listensOn(cupsd_.processId(), port_)) {
                running_ = true;
                break;
            }
            QThread::msleep(100);
        }
    }
    if (!running_) {
        problem_ = "cupsd did not answer on a port of its own: " + cupsd_.readAll().toStdString();
        return;
    }
    // Set only once the port is known to be ours, so a failed start leaves the environment as it
    // was.
    setenv("CUPS_SERVER", server().c_str(), 1);
}

CupsScheduler::~CupsScheduler()
{
    // This body runs before the members are destroyed, so cupsd is stopped while dir_, which holds
    // its files, still exists.
    unsetenv("CUPS_SERVER");
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate(); // SIGTERM to the scheduler's own process id
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

std::string CupsScheduler::server() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

bool CupsScheduler::runTool(const std::string& program, const std::vector<std::string>& arguments)
{
    QProcess tool;
    QStringList list = {QStringLiteral("-h"), QString::fromStdString(server())};
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    tool.start(QString::fromStdString(program), list);
    // True only for a tool that ended in time, did not crash and returned 0.
    return tool.waitForFinished(kHangLimitMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

fs::path CupsScheduler::jobFolder(const std::string& queue)
{
    const fs::path folder = dir_.path() / "jobs" / queue;
    fs::create_directories(folder);
    // The umask may have narrowed the new folder's mode; the backend's user needs to write here.
    fs::permissions(folder, fs::perms::all);
    return folder;
}

void CupsScheduler::addRawQueue(const std::string& name)
{
    // The URI's scheme picks bin/backend/capture, and the rest is the folder the script writes to.
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // would ask for encryption.
    runTool("/usr/sbin/lpadmin", {"-p", name, "-E", "-v", "capture:" + jobFolder(name).string()});
}

void CupsScheduler::addPageQueue(const std::string& name)
{
    const fs::path driver = dir_.path() / (name + ".ppd");
    write(driver, kPageDriver);
    runTool("/usr/sbin/lpadmin",
            {"-p", name, "-E", "-v", "capture:" + jobFolder(name).string(), "-P", driver.string()});
}

void CupsScheduler::stopQueue(const std::string& name)
{
    // A disabled queue still accepts jobs but does not print them, so they stay in the scheduler
    // and no file appears.
    runTool("/usr/sbin/cupsdisable", {name});
}

std::vector<std::string> CupsScheduler::waitForJobs(const std::string& queue, std::size_t count,
                                                    std::chrono::milliseconds limit)
{
    const fs::path folder = dir_.path() / "jobs" / queue;
    QDeadlineTimer deadline(static_cast<qint64>(limit.count()));
    std::vector<fs::path> files;
    while (true) {
        // Each pass lists the folder afresh; keeping the last list would count the same files
        // twice.
        files.clear();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".bin")
                files.push_back(entry.path());
        // The folder is read before the deadline is checked, so even a zero limit gets one look.
        // The result can hold more than `count` jobs, or fewer when time ran out.
        if (files.size() >= count || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    // Sorted by the number after "job-": as text, job-10 would come before job-9.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.stem().string().substr(4)) < std::stoi(b.stem().string().substr(4));
    });
    std::vector<std::string> jobs;
    for (const fs::path& file : files)
        jobs.push_back(readFile(file));
    return jobs;
}

std::string pdfText(const std::string& pdfBytes)
{
    TempDir dir;
    writeFile(dir.file("page.pdf"), pdfBytes);
    QProcess tool;
    // The final "-" sends the text to standard output, where it is read below; if the tool cannot
    // start, the result is empty.
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QString::fromStdString(dir.file("page.pdf").string()), QStringLiteral("-")});
    tool.waitForFinished(kHangLimitMs);
    return tool.readAllStandardOutput().toStdString();
}

} // namespace pelmar_test
