#pragma once

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class PreferenceStore;

// The record counts of a store or of a backup, as the backup screens show them.
struct BillingBackupSummary
{
    std::int64_t products = 0;
    std::int64_t parties = 0;
    std::int64_t bills = 0;
    std::int64_t salesReturns = 0;
    // Drafts that hold at least one item.
    std::int64_t activeDrafts = 0;
    std::int64_t purchases = 0;
    std::int64_t purchaseReturns = 0;
    std::int64_t collections = 0;
    std::int64_t expenses = 0;
    std::int64_t supplierPayments = 0;
    std::int64_t dayCloses = 0;
    std::int64_t staffShifts = 0;
    std::int64_t gtcTransfers = 0;
    std::int64_t stockMovements = 0;
    // KOT cancel logs plus product logs.
    std::int64_t auditLogs = 0;
    std::int64_t nextBillNumber = 0;

    static BillingBackupSummary fromSnapshot(const BillingStoreSnapshot& snapshot);
    // Each count is its value's text form read as a decimal integer; missing,
    // null or unreadable counts (12.5, "x") read as 0.
    static BillingBackupSummary fromJson(const BillingJson& json);
    BillingJson toJson() const;

    bool operator==(const BillingBackupSummary&) const = default;
};

// A backup file that was read and accepted for a restore. The summary is
// always counted from the data, never taken from the file.
struct BillingBackupPreview
{
    std::string fileName;
    std::optional<BillingDateTime> generatedAt;
    std::string source;
    std::int64_t version = 0;
    BillingBackupSummary summary;
    BillingStoreSnapshot data;
};

// The latest daily automatic backup.
struct BillingAutoBackupInfo
{
    std::filesystem::path path;
    BillingDateTime time;
    BillingBackupSummary summary;
};

// A backup file of the store found in the backups folder, or a manual one in
// the temporary folder.
struct BillingBackupFileInfo
{
    std::filesystem::path path;
    // When it was last written.
    BillingDateTime time;
    // A manual backup, in the temporary folder.
    bool manual = false;
    // The counts at the head of the file show a record of the shop's: it is
    // no copy of an empty store (nor a file whose head does not read).
    bool holdsRecords = false;
};

// A file that is not a billing backup, or is not JSON at all. Its message is
// meant to be shown to the user as it is.
class BillingBackupFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A backup the restore refuses before it writes anything. Its message is
// meant to be shown to the user as it is.
class BillingRestoreRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Backup files of the billing store: a manual backup written to the temporary
// folder for sharing, a restore-safety backup taken just before a restore, and
// one automatic backup a day (the newest 14 are kept), both of the latter in
// the folder "pelmar_billing_backups" of the documents folder. It works only
// on snapshots in memory and on files, never on the database.
//
// Files are written atomically (a hidden temporary file beside the target,
// then a rename) and readable by their owner only.
class BillingBackupService
{
public:
    // The documents folder, which start-up sets from the platform. Until it is
    // set, every operation that needs the backups folder fails with
    // std::logic_error.
    static void setDocumentsDirectory(const std::filesystem::path& path);
    static std::filesystem::path documentsDirectory();
    // The folder restore-safety and automatic backups are kept in; empty
    // while the documents folder is not set. Nothing is created.
    static std::filesystem::path backupsFolder();
    // The folder manual backups are written to; the system's temporary folder
    // unless set. An empty path goes back to the system's.
    static void setTemporaryDirectory(const std::filesystem::path& path);
    static std::filesystem::path temporaryDirectory();

    // The backup document: type marker, version 1, generation time (the
    // present time unless given), source, summary and the snapshot as data.
    static BillingJson buildPayload(const BillingStoreSnapshot& snapshot, std::string_view source,
                                    std::optional<BillingDateTime> generatedAt = std::nullopt);
    // The file text: the payload indented with two spaces.
    static std::string encodePayload(const BillingStoreSnapshot& snapshot, std::string_view source,
                                     std::optional<BillingDateTime> generatedAt = std::nullopt);
    static BillingBackupSummary summaryFor(const BillingStoreSnapshot& snapshot);

    // Each returns the written file and raises any failure to create the folder
    // or write the file (std::filesystem::filesystem_error, std::runtime_error).
    [[nodiscard]] static std::filesystem::path createManualBackup(const BillingStoreSnapshot& snapshot);
    [[nodiscard]] static std::filesystem::path createRestoreSafetyBackup(const BillingStoreSnapshot& snapshot);

    // Keeps a restore-safety backup of `current`, then hands the backup's data
    // to `save` (the store's save), its next bill number continued above
    // every bill it holds (BillingStoreService::continuedNextBillNumber);
    // previewFile's summary shows that number, the data stays as read. A
    // backup whose numbers cannot go on is refused first
    // (BillingRestoreRefused, kNumbersCannotGoOnMessage): nothing is
    // written. When the safety backup cannot be written nothing is saved and
    // the failure is raised; a failure of `save` is raised as it is. Returns
    // the safety backup's file. Without `keepSafetyCopy` none is written and
    // none returned: for a store missing from its place, where `current` is
    // the empty store the screen holds, whose copy would keep nothing and
    // could pass for the latest backup.
    static std::optional<std::filesystem::path> restoreBackup(
        const BillingStoreSnapshot& current, const BillingBackupPreview& preview,
        const std::function<void(const BillingStoreSnapshot&)>& save, bool keepSafetyCopy = true);
    static constexpr std::string_view kNumbersCannotGoOnMessage =
        "This backup cannot be restored: its bill numbers have reached the largest number a bill can have.";

    // Writes the day's automatic backup at the first call of a local calendar
    // day whose store holds any record; a call while another is writing it
    // returns none at once, records it in the four preference keys
    // (all four in one write, or none) and trims the folder to the newest 14
    // automatic backups. The day is decided by the stored date key alone.
    // Returns none when no backup was due; a failure to write the file or to
    // record it is raised, and leaves the day open for the next call.
    static std::optional<std::filesystem::path> createDailyAutoBackupIfNeeded(const BillingStoreSnapshot& snapshot);
    static std::optional<std::filesystem::path> createDailyAutoBackupIfNeeded(const BillingStoreSnapshot& snapshot,
                                                                              PreferenceStore& preferences);
    // For the program's exit: the daily backup being written, if any, stops
    // between two of its batches (none is taken for the day's backup: its
    // unfinished file is removed, the day stays open and the call returns
    // none), and no later one starts in this process.
    static void stopAutomaticBackups();

    // From the stored summary and time whenever they exist, without reading the
    // file. Without a stored summary the file is read (never when larger than
    // 30 MiB, which gives none) and a file that is not a backup raises its
    // preview's failure.
    static std::optional<BillingAutoBackupInfo> latestAutoBackupInfo();
    static std::optional<BillingAutoBackupInfo> latestAutoBackupInfo(PreferenceStore& preferences);
    static std::optional<std::filesystem::path> latestAutoBackupFile();
    static std::optional<std::filesystem::path> latestAutoBackupFile(PreferenceStore& preferences);

    // The automatic and restore-safety backups in the backups folder and the
    // manual ones in the temporary folder, each with the time it was last
    // written and whether the counts at its head show any record, newest
    // first; a folder that is not set or cannot be read gives none. Whether
    // a store was ever kept on this computer: backups of one in the backups
    // folder, the first sign.
    static std::vector<BillingBackupFileInfo> storeBackups();
    // Whether any of the four keys of the automatic backup holds a value:
    // a store with records was backed up here once.
    static bool autoBackupRecorded(PreferenceStore& preferences);

    // Reads a backup file for a restore. A file of at most 8 MiB is read on the
    // calling thread and the future is ready on return; a larger one is parsed
    // on a worker thread. The future holds a BillingBackupFormatError for a
    // file that is not a backup, or the read failure. A damaged file above
    // 16 MiB is refused at the cost of one reading, with a message that says
    // what is wrong and where, and that nothing was changed.
    static std::future<BillingBackupPreview> previewFile(const std::filesystem::path& path);
    // Raises BillingBackupFormatError, as previewFile does.
    static BillingBackupPreview previewRaw(std::string_view text, const std::string& fileName);

    static constexpr std::string_view kAutoBackupLastDateKey = "billingAutoBackupLastDate";
    static constexpr std::string_view kAutoBackupLastPathKey = "billingAutoBackupLastPath";
    static constexpr std::string_view kAutoBackupLastTimeKey = "billingAutoBackupLastTime";
    static constexpr std::string_view kAutoBackupLastSummaryKey = "billingAutoBackupLastSummary";
};

// Internal to the backup service; its tests use it.
namespace billing_backup_service::detail {

inline constexpr std::uintmax_t kBackgroundParseThreshold = 8'388'608;
inline constexpr std::size_t kKeptAutoBackups = 14;

// Lets automatic backups start again after stopAutomaticBackups.
void allowAutomaticBackupsForTesting();

// The present local time the service uses; a test may pin it (an empty
// function goes back to the clock).
void setClockForTesting(std::function<BillingDateTime()> clock);

// yyyymmdd and yyyymmdd_hhmmss of the local time.
std::string dateKey(const BillingDateTime& time);
std::string fileTimestamp(const BillingDateTime& time);

// Deletes every automatic backup in `folder` after the newest 14; other files
// are never touched. Failures are ignored.
void trimAutoBackups(const std::filesystem::path& folder);

inline constexpr std::string_view kBackupType = "pelmar_billing_backup";
inline constexpr std::int64_t kBackupVersion = 1;

// The wrapper of a backup without its data: type, version, time, source and
// the snapshot's summary, in the file's order.
BillingJson payloadHead(const BillingStoreSnapshot& snapshot, std::string_view source,
                        const BillingDateTime& generatedAt);

// The text form of a value read as a decimal integer: 12 and "12" give 12,
// 12.5 and "x" the fallback.
std::int64_t readDecimal(const BillingJson& value, std::int64_t fallback);

// A key whose presence makes an object without the backup's type a bare
// snapshot.
bool isRawSnapshotKey(std::string_view key);
bool looksLikeRawSnapshot(const BillingJson& object);

// Whether previewFile parses a file of this size on a worker thread.
bool parsesInBackground(std::uintmax_t fileSize);

// A damaged text of at most this many bytes is read again whole, so that its
// refusal is worded by the JSON reader as it always was; a larger one is
// refused in the record reader's own words, which say what is wrong and
// where. The whole-text reader holds about four times the text: at 16 MiB
// some 60 MiB more than reading the records takes, and under half a second,
// where a year's backup of 2.6 GiB would need over 10 GiB.
inline constexpr std::uintmax_t kLargestWholeTextReading = 16'777'216;
// A bound set for tests wins over kLargestWholeTextReading; none goes back
// to it.
void setLargestWholeTextReadingForTesting(std::optional<std::uintmax_t> bytes);
// How many texts the whole-text reader has read in this process.
std::size_t wholeTextReadingsForTesting();

// The worker's job: reads the file at "path" and previews it as "fileName"
// ("Backup file" when absent).
BillingBackupPreview previewBackupFileSync(const std::map<std::string, std::string>& request);

} // namespace billing_backup_service::detail
