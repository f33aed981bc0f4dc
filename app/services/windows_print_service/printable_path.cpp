/*
 * Decides from the trimmed text, then from the file system, whether a path is a plain local file.
 */
#include "services/windows_print_service/printable_path.h"

#include "utils/text_utils.h"

#include <filesystem>
#include <system_error>

namespace printable_path {

bool isLocalFile(std::string_view path)
{
    const std::string trimmed = text_utils::trim(path);
    if (trimmed.empty())
        return false;
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (trimmed.size() >= 2 && separator(trimmed[0]) && separator(trimmed[1]))
        return false; // UNC share, \\?\ and \\.\ device paths
    // Catches "FILE:" in any letter case, also without slashes.
    if (trimmed.find("://") != std::string::npos || text_utils::toLowerAscii(trimmed).rfind("file:", 0) == 0)
        return false;
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::u8path(trimmed), error);
}

std::string localFileOrEmpty(std::string_view path)
{
    return isLocalFile(path) ? text_utils::trim(path) : std::string();
}

} // namespace printable_path
