/*
 * Works out where the data, the databases and the preference files live, and merges the legacy
 * preference file into the current one. The path functions only join text and touch no disk. The
 * merge reads both files as JSON objects, lays the current values over the legacy ones, copies the
 * current file aside and then replaces it. Reading problems count as an empty object, while
 * failures on the writing side are thrown, so a start either finishes the merge or leaves the
 * current file as it was.
 */
#include "services/app_start_up.h"

#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "utils/text_utils.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/utf8_path.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

using utf8_path::utf8FromPath;

namespace app_start_up {

namespace fs = std::filesystem;

namespace {

// Older versions kept the billing store itself in these preferences; once
// the database holds the data they are stale and would only mislead the
// store's one-time migration.
constexpr std::array<std::string_view, 2> kDroppedLegacyKeys = {BillingStoreService::kLegacyStoreKey,
                                                                 BillingStoreService::kLegacyStoreBackupKey};

fs::path pathFromUtf8(std::string_view text)
{
    // Going through u8string makes the path read the bytes as UTF-8; a plain char string would be
    // read in the system's code page on Windows.
    return fs::path(std::u8string(text.begin(), text.end()));
}


bool isDroppedLegacyKey(const std::string& storedKey)
{
    // The length, prefix and suffix tests together mean the stored key is exactly the prefix
    // followed by the key, without building that string for each comparison.
    return std::any_of(kDroppedLegacyKeys.begin(), kDroppedLegacyKeys.end(), [&](std::string_view key) {
        return storedKey.size() == PreferenceStore::kKeyPrefix.size() + key.size()
            && storedKey.starts_with(PreferenceStore::kKeyPrefix) && storedKey.ends_with(key);
    });
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& error)
{
    throw std::runtime_error(what + " " + utf8FromPath(path) + ": " + error.message());
}

void copyAside(const fs::path& current, const std::string& backupBase, std::string& backupPath)
{
    std::error_code error;
    // If the base name ends in T142530123 and is taken, the next tries end in T142530123-2, then
    // T142530123-3. An error while looking also ends the loop and is reported below.
    fs::path backup = pathFromUtf8(backupBase);
    // Copies are never deleted, so a second start within the same
    // millisecond must not overwrite the first one's copy.
    for (int attempt = 2; fs::exists(backup, error) && !error; ++attempt)
        backup = pathFromUtf8(backupBase + "-" + std::to_string(attempt));
    // With copy_options::none an existing target is an error, so a file that appears after the
    // check above is not overwritten either.
    if (error || !fs::copy_file(current, backup, fs::copy_options::none, error) || error)
        fail("cannot copy the preference file " + utf8FromPath(current) + " to", backup, error);
    // Set only after the copy succeeded, so a path in the result names a copy that was really
    // made.
    backupPath = utf8FromPath(backup);
}

// The merged file replaces the current one whole or not at all.
void writeReplacing(const fs::path& target, const std::string& content)
{
    try {
        atomic_file::writeFileAtomically(target, content);
    } catch (const fs::filesystem_error& error) {
        fail("cannot replace", target, error.code());
    }
}

} // namespace

std::optional<std::string> usableFolderValue(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    std::string trimmed = text_utils::trim(*value);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

std::string desktopAppDataDirectory(std::optional<std::string_view> localAppData, std::string_view currentDirectory)
{
    if (const auto folder = usableFolderValue(localAppData))
        return utf8FromPath(pathFromUtf8(*folder) / pathFromUtf8(kDataFolderName));
    return utf8FromPath(pathFromUtf8(currentDirectory) / pathFromUtf8(kFallbackDataFolderName));
}

std::string databasesDirectory(std::string_view dataDirectory)
{
    return utf8FromPath(pathFromUtf8(dataDirectory) / pathFromUtf8(kDatabasesFolderName));
}

std::string currentPreferenceFile(std::string_view appData)
{
    return utf8FromPath(pathFromUtf8(appData) / "Pelmar" / "Pelmar Billing" / "shared_preferences.json");
}

std::string legacyPreferenceFile(std::string_view appData)
{
    return utf8FromPath(pathFromUtf8(appData) / "com.example" / "pelmar" / "shared_preferences.json");
}

std::string preferenceBackupPath(std::string_view currentFile, const BillingDateTime& at)
{
    std::string stamp = at.toLocal().toIsoString();
    // A colon cannot stand in a Windows file name, so the ISO time has to lose its colons before
    // it becomes part of one.
    std::erase_if(stamp, [](char c) { return c == ':' || c == '.'; });
    return std::string(currentFile) + ".bak-" + stamp;
}

BillingJson readPreferenceFile(const std::string& path)
{
    try {
        const fs::path file = pathFromUtf8(path);
        std::error_code error;
        // A folder of that name, a missing file and a failed look all end here and read as no
        // preferences.
        if (!fs::is_regular_file(file, error) || error)
            return BillingJson::object();
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open())
            return BillingJson::object();
        std::ostringstream content;
        content << in.rdbuf();
        if (in.bad())
            return BillingJson::object();
        std::optional<BillingJson> parsed = outside_json::tryParse(content.str());
        if (!parsed || !parsed->is_object())
            return BillingJson::object();
        return std::move(*parsed);
    } catch (const std::exception&) {
        // Path conversion, memory and parsing can throw too; start-up goes on with an empty object
        // instead.
        return BillingJson::object();
    }
}

namespace {

// The members of a JSON object by key. Looking keys up in the ordered object
// itself takes time in its size, which a preference file of many keys would
// turn into a start-up that never ends.
std::unordered_map<std::string_view, const BillingJson*> membersByKey(const BillingJson& object)
{
    // The keys are views and the values pointers into the object, so the object must outlive this
    // map and stay unchanged while it is used. For a repeated key the first entry is kept.
    std::unordered_map<std::string_view, const BillingJson*> members;
    members.reserve(object.size());
    for (const auto& [key, value] : object.get_ref<const BillingJson::object_t&>())
        members.try_emplace(key, &value);
    return members;
}

} // namespace

bool samePreferenceMap(const BillingJson& current, const BillingJson& merged)
{
    if (!current.is_object() || !merged.is_object() || current.size() != merged.size())
        return false;
    // The sizes are equal by now, so finding each merged key with an equal value is enough,
    // whatever the order of the entries.
    const auto members = membersByKey(current);
    for (const auto& [key, value] : merged.get_ref<const BillingJson::object_t&>()) {
        const auto found = members.find(key);
        if (found == members.end() || *found->second != value)
            return false;
    }
    return true;
}

bool hasDesktopSqliteStore(const std::string& databasesDirectory)
{
    try {
        const fs::path file = pathFromUtf8(databasesDirectory) / pathFromUtf8(BillingStoreService::kDatabaseFileName);
        std::error_code error;
        if (!fs::is_regular_file(file, error) || error)
            return false;
        const auto size = fs::file_size(file, error);
        return !error && size > 0;
    } catch (const std::exception&) {
        return false;
    }
}

PreferenceMergeResult migrateSharedPreferencesIfNeeded(std::optional<std::string_view> appData,
                                                       const std::string& databasesDirectory)
{
    const auto folder = usableFolderValue(appData);
    if (!folder)
        return {PreferenceMergeOutcome::NoAppData};

    const std::string currentPath = currentPreferenceFile(*folder);
    const BillingJson current = readPreferenceFile(currentPath);
    // Checked before the legacy file is read, so once the marker is there a start costs one file
    // read and writes nothing.
    if (current.contains(std::string(kLegacyMergedMarkerKey)))
        return {PreferenceMergeOutcome::AlreadyMerged};

    const bool hasStore = hasDesktopSqliteStore(databasesDirectory);
    const BillingJson legacy = readPreferenceFile(legacyPreferenceFile(*folder));

    // Built by position, with an index of the keys placed so far: the
    // ordered object's own lookups would make a large file quadratic.
    BillingJson merged = BillingJson::object();
    // The ordered object is a vector of pairs underneath. Appending through that base skips the
    // key search, so put alone must keep keys unique.
    auto& entries = static_cast<std::vector<BillingJson::object_t::value_type>&>(
        merged.get_ref<BillingJson::object_t&>());
    std::unordered_map<std::string, std::size_t> placed;
    const auto put = [&](const std::string& key, const BillingJson& value, bool replace) {
        // The index stores positions rather than pointers because emplace_back may move the
        // entries. A replaced value keeps the place its key was first given.
        const auto [at, added] = placed.try_emplace(key, entries.size());
        if (added)
            entries.emplace_back(key, value);
        else if (replace)
            entries[at->second].second = value;
    };
    bool legacyGaveEntries = false;
    for (const auto& [key, value] : legacy.get_ref<const BillingJson::object_t&>()) {
        // Skipped entries do not count as given, so a legacy file holding only these keys ends as
        // NothingToMerge, records no marker and is read again at the next start.
        if (hasStore && isDroppedLegacyKey(key))
            continue;
        legacyGaveEntries = true;
        put(key, value, false);
    }
    // Laid over the legacy entries: legacy a=1, b=2 and current b=3, c=4 give a=1, b=3, c=4.
    for (const auto& [key, value] : current.get_ref<const BillingJson::object_t&>())
        put(key, value, true);

    // A legacy file that only repeats keys the current file holds still
    // counts as merged: if it were looked at again after the user removed
    // one of those keys, the key would return.
    if (!legacyGaveEntries)
        return {PreferenceMergeOutcome::NothingToMerge};
    merged[std::string(kLegacyMergedMarkerKey)] = true;

    const fs::path target = pathFromUtf8(currentPath);
    std::error_code error;
    // The folder may not exist yet when only the legacy file was there, and the new file needs it.
    atomic_file::createPrivateDirectories(target.parent_path(), error);
    if (error)
        fail("cannot create the preference folder", target.parent_path(), error);

    PreferenceMergeResult result{PreferenceMergeOutcome::Merged};
    const bool currentExists = fs::exists(target, error);
    if (error)
        fail("cannot look at", target, error);
    // The copy is taken before anything is written, and a failed copy throws and stops the merge.
    // It also keeps the raw bytes of a current file that could not be parsed and so added nothing
    // to the merged object.
    if (currentExists)
        copyAside(target, preferenceBackupPath(currentPath, BillingDateTime::now()), result.backupPath);
    // Writes compact JSON. Invalid UTF-8 inside a string is replaced by the substitute character;
    // the default handler would throw and the merge would fail at each start.
    writeReplacing(target, merged.dump(-1, ' ', false, BillingJson::error_handler_t::replace));
    return result;
}

} // namespace app_start_up
