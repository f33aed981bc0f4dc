/*
 * Deletes old exports found by name in a folder. Each name pattern is tried with a fresh
 * NameReader that eats the name from the front, and a file is removed only when its name fits one
 * pattern to the end, it is a regular file, it passes the owner check and its last write lies far
 * enough back. A file that fails a check or cannot be looked at is skipped, while an error in
 * walking the folder ends the walk with the count reached so far.
 */
#include "services/export_file_cleanup.h"

#include "utils/private_export_folder.h"

#include <array>
#include <optional>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace export_file_cleanup {

namespace {

// Reads the expected parts of a name from the front, one after another.
class NameReader
{
public:
    explicit NameReader(std::string_view rest) : rest_(rest) {}

    // Takes the text off the front, or leaves the rest untouched when it does not match, which
    // lets an optional part be tried and passed over.
    bool literal(std::string_view text)
    {
        if (!rest_.starts_with(text))
            return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    // Checks all the characters before removing any, so a failed call takes nothing.
    bool digits(std::size_t count)
    {
        if (rest_.size() < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (rest_[i] < '0' || rest_[i] > '9')
                return false;
        rest_.remove_prefix(count);
        return true;
    }

    // The local or UTC time of an export in ISO 8601 with its colons made
    // dashes: 2025-03-05T14-07-09.123, microseconds when not zero, "Z" for
    // a time in UTC.
    bool stamp()
    {
        // A mismatch halfway leaves the earlier parts already taken, so a reader is of no use
        // after a failed stamp.
        if (!(digits(4) && literal("-") && digits(2) && literal("-") && digits(2) && literal("T") && digits(2)
              && literal("-") && digits(2) && literal("-") && digits(2) && literal(".") && digits(3)))
            return false;
        // Both parts are optional, so their results are dropped. In "09.123456Z" this takes "456"
        // and then "Z"; in "09.1234" it takes nothing, and the left-over "4" makes the caller's
        // next literal fail.
        digits(3);
        literal("Z");
        return true;
    }

    // One or more lower-case letters and underscores, then `extension`,
    // ending the name.
    bool bundleFile(std::string_view extension)
    {
        // Equal sizes mean nothing stands before the extension. "sales_report.csv" passes,
        // "tax2.csv" fails on the digit.
        if (!rest_.ends_with(extension) || rest_.size() == extension.size())
            return false;
        for (const char c : rest_.substr(0, rest_.size() - extension.size()))
            if (!((c >= 'a' && c <= 'z') || c == '_'))
                return false;
        rest_ = {};
        return true;
    }

    bool done() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

bool isManualBackupName(std::string_view name)
{
    NameReader reader(name);
    return reader.literal("pelmar_billing_backup_") && reader.digits(8) && reader.literal("_") && reader.digits(6)
           && reader.literal(".json") && reader.done();
}

bool isListExportName(std::string_view name)
{
    for (const std::string_view prefix : {"pelmar_billing_products_", "pelmar_inventory_"}) {
        NameReader reader(name);
        if (reader.literal(prefix) && reader.stamp() && reader.literal(".json") && reader.done())
            return true;
    }
    return false;
}

bool isTaxExportName(std::string_view name)
{
    for (const std::string_view part : {"_summary.csv", "_sales.csv", "_purchases.csv"}) {
        NameReader reader(name);
        if (reader.literal("pelmar_tax_") && reader.stamp() && reader.literal(part) && reader.done())
            return true;
    }
    return false;
}

bool isReportBundleName(std::string_view name)
{
    for (const std::string_view extension : {".csv", ".pdf"}) {
        NameReader reader(name);
        if (reader.literal("pelmar_") && reader.stamp() && reader.literal("_") && reader.bundleFile(extension))
            return true;
    }
    return false;
}

bool ownedByThisUser([[maybe_unused]] const fs::path& path)
{
#ifdef _WIN32
    // A Windows account's temporary folder is its own.
    return true;
#else
    struct stat info{};
    // lstat looks at the entry itself rather than at a link's target. If it fails, the file counts
    // as not owned and stays.
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == ::getuid();
#endif
}

} // namespace

bool isOwnExportFileName(std::string_view name)
{
    return isManualBackupName(name) || isListExportName(name) || isTaxExportName(name) || isReportBundleName(name);
}

std::size_t removeOldExportFiles(const fs::path& folder, fs::file_time_type now)
{
    std::size_t removed = 0;
    std::error_code error;
    // The error code overloads keep a missing or unreadable folder from throwing: the loop then
    // does not run and the result is 0.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The name is UTF-8 on every platform this way. The view below points into this string,
        // which must outlive it.
        const std::u8string raw = it->path().filename().u8string();
        const std::string_view name(reinterpret_cast<const char*>(raw.data()), raw.size());
        if (!isOwnExportFileName(name))
            continue;
        // Kept apart from the loop's own error code, so trouble with one file does not end the
        // walk.
        std::error_code look;
        // symlink_status: a link under such a name is not ours to follow.
        if (!fs::is_regular_file(it->symlink_status(look)) || look || !ownedByThisUser(it->path()))
            continue;
        const fs::file_time_type written = fs::last_write_time(it->path(), look);
        // A file exactly kKeptFor old stays, and so does one dated after `now`, whose age is
        // negative.
        if (look || !(now - written > kKeptFor))
            continue;
        std::error_code ignored;
        if (fs::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

std::size_t removeOldExportFilesIn(const fs::path& temporaryFolder, fs::file_time_type now)
{
    std::size_t removed = removeOldExportFiles(temporaryFolder, now);
    const std::optional<fs::path> exports = private_export_folder::existingPrivateExportFolder(temporaryFolder);
    // Skips a second walk when both paths are the same.
    if (exports && *exports != temporaryFolder)
        removed += removeOldExportFiles(*exports, now);
    return removed;
}

} // namespace export_file_cleanup
