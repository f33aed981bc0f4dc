#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

// Removes the system's own exports and manual backups that were left in the
// temporary folder: report and tax files, product and token price lists and
// manual backups hold customer names and takings, and are only handed to
// the share sheet, never read again. Start-up runs it once.
namespace export_file_cleanup {

// Files are kept this long after they were last written.
inline constexpr std::chrono::hours kKeptFor{24 * 7};

// Whether `name` is one the system gives an export or a manual backup:
// "pelmar_<stamp>_<bundle file>.csv|.pdf", "pelmar_tax_<stamp>_summary.csv"
// (and "_sales", "_purchases"), "pelmar_billing_products_<stamp>.json",
// "pelmar_inventory_<stamp>.json" with the ISO time stamp whose colons are
// dashes, and "pelmar_billing_backup_YYYYMMDD_HHMMSS.json". Anything else,
// however close, is not.
bool isOwnExportFileName(std::string_view name);

// Removes from `folder` every regular file with such a name that was last
// written more than kKeptFor before `now`. Links are never followed or
// removed, folders are not entered, and on a shared system a file of another
// user is left alone. Returns how many were removed; failures are ignored
// (what cannot be removed now is tried at the next start).
std::size_t removeOldExportFiles(const std::filesystem::path& folder,
                                 std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

// Both places the system writes them: the temporary folder itself (manual
// backups) and the user's private export folder inside it, when that exists
// and is private. Nothing is created.
std::size_t removeOldExportFilesIn(const std::filesystem::path& temporaryFolder,
                                   std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

} // namespace export_file_cleanup
