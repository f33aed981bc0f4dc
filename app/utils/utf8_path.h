#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// UTF-8 text to a path and back. The plain narrow conversions use the ANSI
// code page on Windows, so non-ASCII folder and file names would not survive
// them there.
namespace utf8_path {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

} // namespace utf8_path
