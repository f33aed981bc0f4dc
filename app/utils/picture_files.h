#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Pictures the user picks for prints (the bill logo, designer images) are
// copied into the program's own folder before anything refers to them. Only
// a file that really is a picture gets there: its bytes are read once, shown
// to a decoder, and those same bytes are what is written, so a file swapped
// between the check and the copy cannot slip through.
namespace picture_files {

// Larger than any logo or receipt picture; a bigger file is refused unread.
inline constexpr std::uintmax_t kMaxPictureBytes = 32u * 1024u * 1024u;

// Whether bytes decode as a PNG, JPEG or BMP picture. Decoding needs an
// image library, so the caller hands it in.
using PictureCheck = std::function<bool(std::string_view bytes)>;

// "png", "jpg", "jpeg" or "bmp": the lower-cased text after the last "." of
// the file name (after the last slash or backslash); empty for any other.
std::string pictureExtension(std::string_view path);

enum class CopyOutcome
{
    copied,
    // No such file.
    missing,
    // Not a PNG, JPEG or BMP picture, or larger than kMaxPictureBytes.
    notPicture,
    // Reading or writing failed; `failure` says why.
    failed,
};

struct CopyResult
{
    CopyOutcome outcome = CopyOutcome::failed;
    std::string failure;
};

// Whether `chosen` would be copied: it exists and `isPicture` takes its
// bytes ("copied" then means "would be").
[[nodiscard]] CopyResult checkPicture(const std::filesystem::path& chosen, const PictureCheck& isPicture);

// Reads `chosen` and, when `isPicture` takes its bytes, writes them to
// `target` whole (owner-only folders created, replaced atomically).
[[nodiscard]] CopyResult copyPicture(const std::filesystem::path& chosen, const std::filesystem::path& target,
                                     const PictureCheck& isPicture);

} // namespace picture_files
