/*
 * Counts the processors in this process's affinity mask on Windows or Linux, and falls back to the
 * standard library's count elsewhere or when the query gives none.
 */
#include "utils/usable_cores.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

std::size_t usableCores()
{
#if defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::size_t(std::popcount(std::uint64_t(process)));
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return std::size_t(CPU_COUNT(&set));
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}
