#pragma once

#include <exception>
#include <string>
#include <string_view>

// What the program writes when a failure nobody planned for stops an action
// part-way: every expected failure has its own words, these are for the rest.
namespace unexpected_failure {

// The failure's own text (what() of a standard exception), or "unknown
// error".
std::string reason(const std::exception_ptr& error);

// Writes "<action> stopped by an unexpected failure: <reason>" to the debug
// output.
void writeLine(std::string_view action, const std::exception_ptr& error);

} // namespace unexpected_failure
