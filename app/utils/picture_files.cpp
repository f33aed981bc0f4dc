/*
 * Decides whether a chosen file may be used as a picture and copies it to a target. Both public
 * operations share one reader, whose checks run from cheap to costly: file type, size, reading,
 * then the caller's decoder. The reader hands back its bytes, so a copy writes them without
 * opening the source again.
 */
#include "utils/picture_files.h"

#include "utils/atomic_file.h"
#include "utils/text_utils.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace picture_files {

std::string pictureExtension(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name with no dot or ending in one has no extension. In "a.b/logo" the dot belongs to the
    // folder, so the result is empty.
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return {};
    const std::string extension = text_utils::toLowerAscii(std::string(name.substr(dot + 1)));
    if (extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "bmp")
        return extension;
    return {};
}

namespace {

CopyResult readPicture(const std::filesystem::path& chosen, const PictureCheck& isPicture, std::string& bytes)
{
    std::error_code error;
    // A folder, or a path whose status cannot be read, also counts as missing.
    if (!std::filesystem::is_regular_file(chosen, error))
        return {CopyOutcome::missing, {}};
    const std::uintmax_t size = std::filesystem::file_size(chosen, error);
    if (error)
        return {CopyOutcome::failed, error.message()};
    if (size > kMaxPictureBytes)
        return {CopyOutcome::notPicture, {}};
    std::ifstream source(chosen, std::ios::binary);
    if (!source.is_open())
        return {CopyOutcome::failed, "the file could not be read"};
    bytes.assign(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
    if (source.bad())
        return {CopyOutcome::failed, "the file could not be read"};
    // The size is tested again because the file may have grown since it was measured. An empty
    // `isPicture` refuses the file; calling it would throw.
    if (bytes.size() > kMaxPictureBytes || !isPicture || !isPicture(bytes))
        return {CopyOutcome::notPicture, {}};
    return {CopyOutcome::copied, {}};
}

} // namespace

CopyResult checkPicture(const std::filesystem::path& chosen, const PictureCheck& isPicture)
{
    std::string bytes;
    return readPicture(chosen, isPicture, bytes);
}

CopyResult copyPicture(const std::filesystem::path& chosen, const std::filesystem::path& target,
                       const PictureCheck& isPicture)
{
    std::string bytes;
    if (CopyResult read = readPicture(chosen, isPicture, bytes); read.outcome != CopyOutcome::copied)
        return read;
    // Exceptions from either step become a failed outcome carrying their text.
    try {
        atomic_file::createPrivateDirectories(target.parent_path());
        // Replaced whole, so a print never reads half a picture.
        atomic_file::writeFileAtomically(target, bytes);
    } catch (const std::exception& failure) {
        return {CopyOutcome::failed, failure.what()};
    }
    return {CopyOutcome::copied, {}};
}

} // namespace picture_files
