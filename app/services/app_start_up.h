#pragma once

#include "models/billing_date_time.h"
#include "models/billing_json.h"

#include <optional>
#include <string>
#include <string_view>

// The file work of start-up, before any screen exists: where the data and the
// databases live, and the one-time merge of the preference file that older
// versions kept elsewhere. Environment values come in as arguments so the
// rules can be run against any folders; app/main reads the real ones.
namespace app_start_up {

inline constexpr std::string_view kDataFolderName = "Pelmar Billing";
inline constexpr std::string_view kFallbackDataFolderName = "pelmar-data";
inline constexpr std::string_view kDatabasesFolderName = "databases";

// Written into the current preference file by the merge, without the
// preference store's key prefix so no preference can ever clash with it.
// Once present the legacy file is not looked at again: a key the user has
// since removed (a logout drops the store and session keys) must not come
// back from the old file at the next start.
inline constexpr std::string_view kLegacyMergedMarkerKey = "pcLegacyPreferencesMerged";

// The value with surrounding blanks removed; none when it is unset, empty or
// only blanks.
std::optional<std::string> usableFolderValue(std::optional<std::string_view> value);

// LOCALAPPDATA (as given) joined with "Pelmar Billing"; "pelmar-data" in the
// current directory when it is unset or blank. Computed at each call.
std::string desktopAppDataDirectory(std::optional<std::string_view> localAppData, std::string_view currentDirectory);
std::string databasesDirectory(std::string_view dataDirectory);

// From a usable APPDATA value.
std::string currentPreferenceFile(std::string_view appData);
std::string legacyPreferenceFile(std::string_view appData);

// "<current file>.bak-2025-01-31T142530123": the local time in ISO form
// without colons and full stops (six fraction digits when the time has
// microseconds).
std::string preferenceBackupPath(std::string_view currentFile, const BillingDateTime& at);

// The JSON object in the file; an empty object when the file is missing,
// unreadable, not JSON or not an object. Never fails.
BillingJson readPreferenceFile(const std::string& path);

// True when both hold the same number of entries and every key of merged is in
// current with an equal value.
bool samePreferenceMap(const BillingJson& current, const BillingJson& merged);

// True when pelmar_billing.db in the folder is a file longer than 0 bytes;
// false on any error while looking. An empty file is what a failed first open
// leaves behind, and holds nothing worth protecting from the legacy keys.
bool hasDesktopSqliteStore(const std::string& databasesDirectory);

enum class PreferenceMergeOutcome
{
    // No usable APPDATA: nothing read or written.
    NoAppData,
    // The current file already records an earlier merge.
    AlreadyMerged,
    // The legacy file gives nothing to record.
    NothingToMerge,
    // The current file was written (after its backup copy, when it existed).
    Merged,
};

struct PreferenceMergeResult
{
    PreferenceMergeOutcome outcome = PreferenceMergeOutcome::NoAppData;
    // The copy made of the current file before it was rewritten, empty when
    // none was made.
    std::string backupPath{};
};

// Merges the legacy preference file into the current one, once. Current
// values win; the legacy billing-store keys are skipped while the billing
// database exists. Once the legacy file has given at least one entry the
// current file records the merge, and later calls leave both files alone.
// The legacy file is never changed.
//
// Throws std::runtime_error when a folder cannot be created or the backup
// copy or the new current file cannot be written; the current file is then
// as it was.
PreferenceMergeResult migrateSharedPreferencesIfNeeded(std::optional<std::string_view> appData,
                                                       const std::string& databasesDirectory);

} // namespace app_start_up
