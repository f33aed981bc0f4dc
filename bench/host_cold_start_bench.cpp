// Cold start of the host: from launching "pelmar" to the first frame its
// window draws, with a store and app PIN already set up so the application
// opens on the mode chooser. Beside it, the floor: the same host with a
// stand-in library that returns an empty view, which is what the process,
// the toolkit and the window cost before any of the application's work.
//
// Second start: while a host runs, launching "pelmar" again until that start
// has asked the running one to bring its window forward and ended. Beside it,
// its floor in the same run: launching a program that does nothing and ends,
// what any start costs.
//
// Run it under a display, for example:
//   xvfb-run -a build/bench/host_cold_start_bench
// Without DISPLAY it uses Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Long enough that only a host that hangs reaches it.
constexpr qint64 kHangLimitMs = 60000;

// Runs `program` to its end, which must be with code 0, and gives the
// milliseconds from its launch.
double launchToEnd(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForFinished(int(kHangLimitMs)))
        throw std::runtime_error(program.toStdString() + " did not end");
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " ended with " + std::to_string(process.exitCode()) + ": "
                                 + process.readAllStandardError().toStdString());
    return elapsed;
}

// A host laid out as installed, with data, preference and runtime folders of
// its own.
class ColdStartFolder
{
public:
    explicit ColdStartFolder(const char* library)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        const fs::path root = dir_.path().toStdString();
        fs::copy_file(PELMAR_HOST_PATH, root / "pelmar");
        fs::create_directories(root / "data");
        fs::create_symlink(library, root / "data" / "app.so");
        fs::create_directories(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        // A store on this PC and a finished app PIN set-up: the start-up
        // router opens the mode chooser.
        const fs::path preferences = root / "roaming" / "Pelmar" / "Pelmar Billing";
        fs::create_directories(preferences);
        std::ofstream(preferences / "shared_preferences.json")
            << R"({"flutter.storeId": "bench-store", "flutter.storeName": "Bench Store",)"
            << R"( "flutter.appSetupComplete": true, "flutter.pelmarPcLightMode": true})";
        host_ = QString::fromStdString((root / "pelmar").string());
        environment_ = QProcessEnvironment::systemEnvironment();
        if (!environment_.contains("DISPLAY") && !environment_.contains("WAYLAND_DISPLAY"))
            environment_.insert("QT_QPA_PLATFORM", "offscreen");
        environment_.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
        environment_.insert("APPDATA", QString::fromStdString((root / "roaming").string()));
        environment_.insert("LOCALAPPDATA", QString::fromStdString((root / "local").string()));
    }

    ~ColdStartFolder()
    {
        if (running_)
            stop(*running_);
    }

    // Milliseconds from the launch to the first drawn frame.
    double startToFirstFrame()
    {
        QProcess process;
        const double elapsed = launchToFirstFrame(process);
        stop(process);
        return elapsed;
    }

    // Starts a host that keeps running until this folder goes.
    void startRunningHost()
    {
        running_ = std::make_unique<QProcess>();
        launchToFirstFrame(*running_);
    }

    // Milliseconds from launching another host beside the running one to its
    // end, once the running one has said its window came forward.
    double secondStartToEnd()
    {
        const double elapsed = launchToEnd(host_, environment_);
        QString output;
        waitForOutput(*running_, output, "window brought forward for another start");
        return elapsed;
    }

private:
    double launchToFirstFrame(QProcess& process)
    {
        process.setProcessEnvironment(environment_);
        QElapsedTimer timer;
        timer.start();
        process.start(host_, {});
        QString output;
        waitForOutput(process, output, "first frame drawn");
        return double(timer.nsecsElapsed()) / 1e6;
    }

    static void waitForOutput(QProcess& process, QString& output, const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text)) {
            if (timer.elapsed() > kHangLimitMs || process.state() == QProcess::NotRunning)
                throw std::runtime_error("the host did not say \"" + text.toStdString()
                                         + "\": " + output.toStdString());
            process.waitForReadyRead(5);
            output += QString::fromUtf8(process.readAllStandardError());
        }
    }

    static void stop(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

    QTemporaryDir dir_;
    QString host_;
    QProcessEnvironment environment_;
    std::unique_ptr<QProcess> running_;
};

void run(benchmark::State& state, const char* library)
{
    ColdStartFolder folder(library);
    // One start first, so the files are in the page cache like on a PC that
    // has run the program before; the toolkit's own caches stay warm as well.
    folder.startToFirstFrame();
    for (auto _ : state)
        state.SetIterationTime(folder.startToFirstFrame() / 1000.0);
}

void BM_ColdStartToModeChooser(benchmark::State& state)
{
    run(state, PELMAR_APP_LIBRARY_PATH);
}

void BM_ColdStartFloorEmptyView(benchmark::State& state)
{
    run(state, PELMAR_FAKE_APP_LIBRARY_PATH);
}

void BM_SecondStartBringsTheRunningWindowForward(benchmark::State& state)
{
    ColdStartFolder folder(PELMAR_FAKE_APP_LIBRARY_PATH);
    folder.startRunningHost();
    folder.secondStartToEnd();
    for (auto _ : state)
        state.SetIterationTime(folder.secondStartToEnd() / 1000.0);
}

void BM_SecondStartFloorTrivialProcess(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (program.isEmpty()) {
        state.SkipWithError("no program \"true\" to start");
        return;
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    launchToEnd(program, environment);
    for (auto _ : state)
        state.SetIterationTime(launchToEnd(program, environment) / 1000.0);
}

BENCHMARK(BM_ColdStartFloorEmptyView)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToModeChooser)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondStartFloorTrivialProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondStartBringsTheRunningWindowForward)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
