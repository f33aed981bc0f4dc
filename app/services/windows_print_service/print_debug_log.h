#pragma once

#include <functional>
#include <string>

// Diagnostic lines of the print service ("Windows printer list failed: ...").
// They go to the standard error stream; a test may watch them.
namespace print_debug_log {

void write(const std::string& line);

// Replaces where lines go (an empty function restores the error stream).
void setSink(std::function<void(const std::string&)> sink);

} // namespace print_debug_log
