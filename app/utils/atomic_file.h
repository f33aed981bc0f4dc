#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace atomic_file {

// Creates or replaces `target` so that it holds either its old content or
// all of the new one, even across a crash or power cut: the content goes to
// a hidden temporary file beside it (readable by the owner alone, since these
// files hold business data, PIN digests and sessions), is flushed to disk,
// renamed over the target, and the rename is made durable. The temporary
// file has an unguessable name and is created afresh, never through a link
// or a file someone placed there first, so a shared folder such as the
// system's temporary one cannot redirect the write. Its name starts with a
// dot so folder listings never mistake a leftover for a real file. Throws
// std::filesystem::filesystem_error; the temporary file is removed then and
// the target is untouched.
void writeFileAtomically(const std::filesystem::path& target, std::string_view content);

// Hands a writer's pieces to the file, in order.
using FileSink = std::function<void(std::string_view piece)>;

// The same for content made as it is written: `produce` hands it to the sink
// piece by piece, so it is never held whole. Whatever `produce` throws ends
// the write as a failure does: the temporary file is removed, the target
// untouched, and the exception raised as it is.
void writeFileAtomically(const std::filesystem::path& target, const std::function<void(const FileSink&)>& produce);

// Forces the content of the file at `path` to the disk. Throws
// std::filesystem::filesystem_error.
void flushFile(const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file there, so that the new name
// survives a power cut once the call returns: on Windows the move writes
// through to the disk, elsewhere the folder of `to` is flushed after it.
// Throws std::filesystem::filesystem_error.
void renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` as renameDurably does, but never onto a name that
// is taken: when anything (a file, a folder, a link) is at `to`, nothing moves
// and std::filesystem::filesystem_error is thrown with file_exists.
void renameDurablyWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Forces the names in `folder` (files made, renamed or removed there) to the
// disk; where the system cannot (Windows), nothing. Failures are ignored.
void flushFolder(const std::filesystem::path& folder);

// Removes the temporary files that writes into `folder` left behind when the
// program was killed mid-write: files of the writer's own naming whose
// process no longer runs (or that are a day old). Never follows links and
// never touches any other file. In a folder shared with other programs,
// `targetPrefix` limits it to the temporary files of targets whose names
// start with it. Returns how many it removed; failures are ignored, a file
// that cannot be removed now is tried again next time.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view targetPrefix = {});

// Whether a file name is one the writer gives its temporary files.
bool isTemporaryFileName(std::string_view name);

// Creates `folder` and any missing parents; the folders it creates can be
// entered by the owner alone (on Windows they inherit the parent's access
// rules, which keep the user's profile private). Folders that already exist
// keep their rights. Throws std::filesystem::filesystem_error.
void createPrivateDirectories(const std::filesystem::path& folder);
// The same, reporting a failure in `error` instead.
void createPrivateDirectories(const std::filesystem::path& folder, std::error_code& error);

} // namespace atomic_file

// Internal; tests use it.
namespace atomic_file::detail {

// Replaces the random part of temporary names (16 lower-case hex digits);
// an empty function restores the random source.
void setTemporarySuffixSourceForTesting(std::function<std::string()> source);

} // namespace atomic_file::detail
