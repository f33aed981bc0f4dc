#pragma once

#include <string>
#include <string_view>

// Whether a picture path may be handed to a print script: an existing local
// file, reached by a plain drive or folder path. Network shares (\\server),
// device paths (\\?\, \\.\) and URLs are refused, so a stored setting can
// never make the printer reach out to another machine.
namespace printable_path {

bool isLocalFile(std::string_view path);
// The trimmed path when it is a local file, else "".
std::string localFileOrEmpty(std::string_view path);

} // namespace printable_path
