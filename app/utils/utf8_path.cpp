/*
 * Copies bytes between char and char8_t strings; std::filesystem::path does any re-encoding.
 */
#include "utils/utf8_path.h"

namespace utf8_path {

std::filesystem::path pathFromUtf8(std::string_view text)
{
    // The char8_t element type alone tells path the bytes are UTF-8.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace utf8_path
