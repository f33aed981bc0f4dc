#pragma once

// What every benchmark program of the store needs: a fresh folder for its
// database, a millisecond clock and the median of the timed runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cstdio>
#include <type_traits>

#ifndef _WIN32
#include <unistd.h>
#endif
#if defined(__unix__)
#include <sys/wait.h>
#endif

namespace pelmar_bench {

// A new folder under the system temporary folder whose name starts with
// `prefix`; the caller removes it.
inline std::filesystem::path makeTemporaryFolder(const std::string& prefix)
{
#ifdef _WIN32
    std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    return folder;
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
#endif
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A field of this process's status file (VmRSS, VmHWM, RssAnon) in MiB,
// where the system tells it; 0 elsewhere.
inline double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

#if defined(__unix__)
// `work` run in a child process, so that what it takes and keeps is measured
// in a process of its own; the plain figures it returns come back through a
// pipe. A child that fails ends the benchmark.
template <class Figures, class Work>
Figures figuresFromChild(Work work)
{
    static_assert(std::is_trivially_copyable_v<Figures>);
    int channel[2];
    if (::pipe(channel) != 0)
        std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Figures figures = work();
        if (::write(channel[1], &figures, sizeof figures) != ssize_t(sizeof figures))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    Figures figures{};
    const bool read = ::read(channel[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a measured step failed (exit status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::exit(1);
    }
    return figures;
}
#endif

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The program around the registered benchmarks: arguments read, `setUp`
// run, the benchmarks run, then `cleanUp` (which also removes the folders
// the set-up made).
template <class SetUp, class CleanUp>
int runBenchmarkProgram(int argc, char** argv, SetUp setUp, CleanUp cleanUp)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    return 0;
}

} // namespace pelmar_bench
