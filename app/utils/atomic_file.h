#pragma once

#include <filesystem>
#include <string_view>

namespace atomic_file {

// Creates or replaces `target` so that it holds either its old content or
// all of the new one, even across a crash or power cut: the content goes to
// a hidden temporary file beside it (readable by the owner alone, since these
// files hold business data, PIN digests and sessions), is flushed to disk,
// renamed over the target, and the rename is made durable. The temporary
// name starts with a dot so folder listings never mistake a leftover for a
// real file. Throws std::filesystem::filesystem_error; the temporary file is
// removed then and the target is untouched.
void writeFileAtomically(const std::filesystem::path& target, std::string_view content);

} // namespace atomic_file
