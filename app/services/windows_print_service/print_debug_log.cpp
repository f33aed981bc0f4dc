/*
 * Sends diagnostic lines to a replaceable sink or the error stream, with one mutex guarding both
 * the writing and the swap.
 */
#include "services/windows_print_service/print_debug_log.h"

#include <iostream>
#include <mutex>

namespace print_debug_log {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& sinkSlot()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

void write(const std::string& line)
{
    // Held while the sink runs, so a sink must not call write or setSink itself: the mutex is not
    // recursive.
    std::lock_guard lock(sinkMutex());
    if (sinkSlot())
        sinkSlot()(line);
    else
        std::cerr << line << '\n';
}

void setSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

} // namespace print_debug_log
