#pragma once

#include <filesystem>
#include <optional>

namespace private_export_folder {

// The folder exports are written to: a folder of the current user's own
// inside `temporaryFolder`, created when missing. On shared systems it is
// readable by its owner alone, and a folder that another user could have
// planted (not a real folder, not ours, or open to others) is refused with
// std::runtime_error rather than written into.
std::filesystem::path privateExportFolder(const std::filesystem::path& temporaryFolder);

// The same folder when it already exists and passes the same checks; none
// otherwise. Nothing is created.
std::optional<std::filesystem::path> existingPrivateExportFolder(const std::filesystem::path& temporaryFolder);

} // namespace private_export_folder
