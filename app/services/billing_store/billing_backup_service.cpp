/*
 * Turns a snapshot of the billing store into JSON backup files, lists and trims them, and reads
 * one back for a preview and a restore. Writing streams the snapshot through writePayload into an
 * atomic file write. Reading tries the streaming reader first and parses the whole text only when
 * that refuses a text within the size limit. Folders, clock and that limit share one mutex-guarded
 * Settings object, while two atomics steer the daily backup. The documents folder must be set
 * before a restore-safety or daily backup is made, and the daily one records itself in the
 * preferences, which the latest-backup queries read.
 */
#include "services/billing_store/billing_backup_service.h"

#include "models/billing_value_readers.h"
#include "services/billing_store/billing_backup_stream.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using utf8_path::pathFromUtf8;
using utf8_path::utf8FromPath;

namespace fs = std::filesystem;
using namespace billing_store_service;
using billing_backup_service::detail::kBackupType;
using billing_backup_service::detail::kBackupVersion;
using billing_backup_service::detail::readDecimal;

namespace {

constexpr std::string_view kBackupFolderName = "pelmar_billing_backups";
// Listing and trimming find files by these prefixes alone, so changing one would leave the files
// already written under it unlisted and, for automatic backups, untrimmed.
constexpr std::string_view kManualPrefix = "pelmar_billing_backup_";
constexpr std::string_view kRestoreSafetyPrefix = "pelmar_restore_safety_";
constexpr std::string_view kAutoBackupPrefix = "pelmar_auto_backup_";
constexpr std::string_view kSourceManual = "manual";
constexpr std::string_view kSourceRestoreSafety = "restore_safety";
constexpr std::string_view kSourceAutoDaily = "auto_daily";
// In bytes, 30 * 1024 * 1024. A larger automatic backup without a stored summary gets no
// information line at all.
constexpr std::uintmax_t kLargestInfoParse = 31'457'280;

// One instance serves the whole process; every access to the other fields holds the mutex.
struct Settings
{
    std::mutex mutex;
    fs::path documents;
    fs::path temporary;
    // An empty function means the real time.
    std::function<BillingDateTime()> clock;
    std::uintmax_t largestWholeTextReading = billing_backup_service::detail::kLargestWholeTextReading;
};

Settings& settings()
{
    // Built on first use, which the language makes thread-safe, so no caller depends on the order
    // in which globals are initialised.
    static Settings shared;
    return shared;
}

BillingDateTime currentTime()
{
    std::function<BillingDateTime()> clock;
    {
        auto& shared = settings();
        std::lock_guard lock(shared.mutex);
        // The clock is copied under the lock and called after it is released. A clock that itself
        // reached these settings would otherwise deadlock, as std::mutex is not recursive.
        clock = shared.clock;
    }
    return clock ? clock() : BillingDateTime::now();
}



// The folder of restore-safety and automatic backups, created when missing.
fs::path backupDirectory()
{
    const fs::path folder = BillingBackupService::backupsFolder();
    // backupsFolder gives an empty path exactly when no documents folder is set. Stopping here
    // keeps files from landing somewhere relative to the working directory.
    if (folder.empty())
        throw std::logic_error("the documents folder has not been set");
    atomic_file::createPrivateDirectories(folder);
    return folder;
}

std::string readTextFile(const fs::path& path)
{
    // Binary mode hands over the bytes as stored, without newline translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        throw fs::filesystem_error("cannot open the backup file", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    std::ostringstream content;
    // For an empty file this sets failbit on content, not on in, so the result is an empty text
    // and the JSON readers decide what to make of it.
    content << in.rdbuf();
    if (in.bad())
        throw fs::filesystem_error("cannot read the backup file", path, std::make_error_code(std::errc::io_error));
    return std::move(content).str();
}

bool holdsAnyRecord(const BillingBackupSummary& s)
{
    // The next bill number is left out on purpose of this test: a store that has only a number and
    // no records counts as empty and gets no daily backup.
    return s.products || s.parties || s.bills || s.salesReturns || s.activeDrafts || s.purchases
           || s.purchaseReturns || s.collections || s.expenses || s.supplierPayments || s.dayCloses
           || s.staffShifts || s.gtcTransfers || s.stockMovements || s.auditLogs;
}

// A missing, empty, unparsable or non-object text all give nullopt, which sends
// latestAutoBackupInfo on to counting the backup file itself.
std::optional<BillingBackupSummary> storedAutoBackupSummary(PreferenceStore& preferences)
{
    const std::optional<std::string> text =
        preferences.getString(BillingBackupService::kAutoBackupLastSummaryKey);
    if (!text || text->empty())
        return std::nullopt;
    const std::optional<BillingJson> json = outside_json::tryParse(*text);
    if (!json || !json->is_object())
        return std::nullopt;
    return BillingBackupSummary::fromJson(*json);
}

std::optional<BillingDateTime> storedAutoBackupTime(PreferenceStore& preferences)
{
    const std::optional<std::string> text = preferences.getString(BillingBackupService::kAutoBackupLastTimeKey);
    if (!text)
        return std::nullopt;
    return BillingDateTime::parse(*text);
}

BillingDateTime lastModified(const fs::path& path)
{
    // The file clock may have an epoch of its own, so the time is converted to the system clock
    // before its microseconds are counted. last_write_time throws when the file is gone, and
    // addBackupsIn relies on catching that.
    const auto system = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch());
    return BillingDateTime::fromMicrosecondsSinceEpoch(micros.count());
}

// The backup text written to `file` as it is made, never held whole.
void writeBackupFile(const fs::path& file, const BillingStoreSnapshot& snapshot, std::string_view source,
                     const BillingDateTime& generatedAt, const std::atomic<bool>* stop = nullptr)
{
    // Only the daily backup passes a stop flag. Manual and restore-safety backups leave it null,
    // so stopAutomaticBackups does not interrupt them.
    atomic_file::writeFileAtomically(file, [&](const atomic_file::FileSink& sink) {
        billing_backup_service::detail::writePayload(snapshot, source, generatedAt, sink, stop);
    });
}

// The one daily backup being written, and the stop of every later one.
std::atomic<bool> dailyBackupRunning{false};
std::atomic<bool> automaticBackupsStopped{false};

// Holds the right to write the daily backup for as long as the object lives. exchange(true)
// returns the former value, so of several simultaneous callers just the one that saw false has
// taken the turn.
class DailyBackupTurn
{
public:
    DailyBackupTurn() : taken_(!dailyBackupRunning.exchange(true)) {}
    ~DailyBackupTurn()
    {
        // A caller that did not get the turn must leave the flag alone, or it would release the
        // turn of the one still writing.
        if (taken_)
            dailyBackupRunning.store(false);
    }
    DailyBackupTurn(const DailyBackupTurn&) = delete;
    DailyBackupTurn& operator=(const DailyBackupTurn&) = delete;
    bool taken() const { return taken_; }

private:
    bool taken_;
};

fs::path writeBackup(const fs::path& folder, std::string_view prefix, std::string_view source,
                     const BillingStoreSnapshot& snapshot)
{
    // Read once, so that the time in the file name and the generatedAt inside the file agree.
    // Unlike writeRestoreSafetyBackup, this does not look whether the name is already in use.
    const BillingDateTime now = currentTime();
    const fs::path file =
        folder / pathFromUtf8(std::string(prefix) + billing_backup_service::detail::fileTimestamp(now) + ".json");
    writeBackupFile(file, snapshot, source, now);
    return file;
}

// A restore-safety backup holds the store as it was before a restore and is
// never replaced: a second one in the same second gets "_2", "_3", ... The
// lock keeps two restores of this process from picking the same name.
fs::path writeRestoreSafetyBackup(const fs::path& folder, const BillingStoreSnapshot& snapshot)
{
    static std::mutex naming;
    std::lock_guard lock(naming);
    const BillingDateTime now = currentTime();
    const std::string stem = std::string(kRestoreSafetyPrefix) + billing_backup_service::detail::fileTimestamp(now);
    fs::path file = folder / pathFromUtf8(stem + ".json");
    // The names tried are stem.json, stem_2.json, stem_3.json and so on, until one is free. The
    // lock is held until the file has been written, so the next caller finds this name taken.
    for (int copy = 2;; ++copy) {
        std::error_code error;
        // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
        const bool taken = fs::exists(fs::symlink_status(file, error));
        // A missing file may be reported through the error code too, and that is the wanted
        // answer. Any other error must stop here, because exists() gives false for an unknown
        // status and the name would pass as free.
        if (error && error != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot look at", file, error);
        if (!taken)
            break;
        file = folder / pathFromUtf8(stem + "_" + std::to_string(copy) + ".json");
    }
    writeBackupFile(file, snapshot, kSourceRestoreSafety, now);
    return file;
}

// Counts the calls of previewTree, so a test can tell whether the streaming reader was enough.
std::atomic<std::size_t> wholeTextReadings{0};

// Whether a refused text of `size` bytes is small enough to be read again
// whole, for the reference reader's words.
bool readsWhole(std::uintmax_t size)
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    return size <= shared.largestWholeTextReading;
}

// The reference reading: the whole text as one JSON value.
BillingBackupPreview previewTree(std::string_view text, const std::string& fileName)
{
    wholeTextReadings.fetch_add(1);
    BillingJson json;
    try {
        json = outside_json::parse(text);
    } catch (const BillingJson::parse_error& error) {
        // Syntax errors leave as BillingBackupFormatError, the same type as the other refusals
        // below, with the parser's own message kept.
        throw BillingBackupFormatError(error.what());
    }
    if (!json.is_object())
        throw BillingBackupFormatError("Backup file must contain a JSON object.");

    const BillingJson& type = valueAt(json, "type");
    // The string check comes first because get_ref throws on a value of another type.
    if (!type.is_string() || type.get_ref<const std::string&>() != kBackupType) {
        if (!billing_backup_service::detail::looksLikeRawSnapshot(json))
            throw BillingBackupFormatError("This is not a PELMAR billing backup file.");
        // Without the wrapper the whole object is the snapshot. It has no time or source of its
        // own, so the preview carries no date, the source "legacy_snapshot" and version 0.
        BillingStoreSnapshot snapshot = BillingStoreSnapshot::fromJson(json);
        BillingBackupSummary summary = BillingBackupSummary::fromSnapshot(snapshot);
        return {fileName, std::nullopt, "legacy_snapshot", 0, summary, std::move(snapshot)};
    }

    const BillingJson& data = valueAt(json, "data");
    if (!data.is_object())
        throw BillingBackupFormatError("Backup file data is missing.");
    BillingStoreSnapshot snapshot = BillingStoreSnapshot::fromJson(data);
    // The counts are taken from the data just read, not from the file's own "summary" member, and
    // before the snapshot is moved into the result.
    BillingBackupSummary summary = BillingBackupSummary::fromSnapshot(snapshot);
    // A wrapper without these members is still accepted: the source falls back to "backup" and the
    // version to 1.
    return {fileName,
            readOptionalDateTime(valueAt(json, "generatedAt")),
            textForm(valueAt(json, "source")).value_or("backup"),
            readDecimal(valueAt(json, "version"), 1),
            summary,
            std::move(snapshot)};
}


} // namespace

// ---- BillingBackupSummary ----

BillingBackupSummary BillingBackupSummary::fromSnapshot(const BillingStoreSnapshot& snapshot)
{
    // Each list is reached through a pointer that is not tested here, so the snapshot must have
    // all of them set.
    BillingBackupSummary summary;
    summary.products = std::int64_t(snapshot.products->size());
    summary.parties = std::int64_t(snapshot.parties->size());
    summary.bills = std::int64_t(snapshot.bills->size());
    summary.salesReturns = std::int64_t(snapshot.salesReturns->size());
    // Just drafts with at least one item count; three open drafts of which two are empty give 1.
    // Hence a store with nothing but empty drafts does not qualify for a daily backup.
    summary.activeDrafts = std::int64_t(std::count_if(snapshot.drafts->begin(), snapshot.drafts->end(),
                                                      [](const auto& draft) { return !draft->items.empty(); }));
    summary.purchases = std::int64_t(snapshot.purchases->size());
    summary.purchaseReturns = std::int64_t(snapshot.purchaseReturns->size());
    summary.collections = std::int64_t(snapshot.collections->size());
    summary.expenses = std::int64_t(snapshot.expenses->size());
    summary.supplierPayments = std::int64_t(snapshot.supplierPayments->size());
    summary.dayCloses = std::int64_t(snapshot.dayCloses->size());
    summary.staffShifts = std::int64_t(snapshot.staffShifts->size());
    summary.gtcTransfers = std::int64_t(snapshot.gtcTransfers->size());
    summary.stockMovements = std::int64_t(snapshot.stockMovements->size());
    // Two logs share one figure: 3 cancel entries and 4 product entries give 7.
    summary.auditLogs = std::int64_t(snapshot.kotCancelLogs->size() + snapshot.productLogs->size());
    summary.nextBillNumber = snapshot.nextBillNumber;
    return summary;
}

BillingBackupSummary BillingBackupSummary::fromJson(const BillingJson& json)
{
    // Every count goes through readDecimal with 0 as its fallback, so one unusable figure does not
    // spoil the rest of the summary.
    const auto count = [&json](std::string_view key) { return readDecimal(valueAt(json, key), 0); };
    BillingBackupSummary summary;
    summary.products = count("products");
    summary.parties = count("parties");
    summary.bills = count("bills");
    summary.salesReturns = count("salesReturns");
    summary.activeDrafts = count("activeDrafts");
    summary.purchases = count("purchases");
    summary.purchaseReturns = count("purchaseReturns");
    summary.collections = count("collections");
    summary.expenses = count("expenses");
    summary.supplierPayments = count("supplierPayments");
    summary.dayCloses = count("dayCloses");
    summary.staffShifts = count("staffShifts");
    summary.gtcTransfers = count("gtcTransfers");
    summary.stockMovements = count("stockMovements");
    summary.auditLogs = count("auditLogs");
    summary.nextBillNumber = count("nextBillNumber");
    return summary;
}

BillingJson BillingBackupSummary::toJson() const
{
    // These keys are stored both in the head of each backup and in the preferences. They must stay
    // in step with fromJson, which also reads what was stored earlier.
    BillingJson json = BillingJson::object();
    json["products"] = products;
    json["parties"] = parties;
    json["bills"] = bills;
    json["salesReturns"] = salesReturns;
    json["activeDrafts"] = activeDrafts;
    json["purchases"] = purchases;
    json["purchaseReturns"] = purchaseReturns;
    json["collections"] = collections;
    json["expenses"] = expenses;
    json["supplierPayments"] = supplierPayments;
    json["dayCloses"] = dayCloses;
    json["staffShifts"] = staffShifts;
    json["gtcTransfers"] = gtcTransfers;
    json["stockMovements"] = stockMovements;
    json["auditLogs"] = auditLogs;
    json["nextBillNumber"] = nextBillNumber;
    return json;
}

// ---- BillingBackupService: folders ----

void BillingBackupService::setDocumentsDirectory(const fs::path& path)
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    // Only remembered here; the backup folder below it is created when a backup is about to be
    // written.
    shared.documents = path;
}

fs::path BillingBackupService::documentsDirectory()
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    return shared.documents;
}

fs::path BillingBackupService::backupsFolder()
{
    const fs::path documents = documentsDirectory();
    // The empty path has to be passed on as empty. Joining the folder name to it would give a
    // relative path that looks valid to the callers.
    return documents.empty() ? fs::path() : documents / std::string(kBackupFolderName);
}

void BillingBackupService::setTemporaryDirectory(const fs::path& path)
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    shared.temporary = path;
}

fs::path BillingBackupService::temporaryDirectory()
{
    {
        auto& shared = settings();
        std::lock_guard lock(shared.mutex);
        if (!shared.temporary.empty())
            return shared.temporary;
    }
    // Asked outside the lock and only when no folder was set. It throws filesystem_error when the
    // system has no usable temporary folder, which storeBackups catches.
    return fs::temp_directory_path();
}

// ---- BillingBackupService: writing ----

BillingJson BillingBackupService::buildPayload(const BillingStoreSnapshot& snapshot, std::string_view source,
                                               std::optional<BillingDateTime> generatedAt)
{
    // The argument of value_or is evaluated in any case, so the clock is called even when a time
    // is given.
    BillingJson payload =
        billing_backup_service::detail::payloadHead(snapshot, source, generatedAt.value_or(currentTime()));
    payload["data"] = snapshot.toJson();
    return payload;
}

std::string BillingBackupService::encodePayload(const BillingStoreSnapshot& snapshot, std::string_view source,
                                                std::optional<BillingDateTime> generatedAt)
{
    std::string text;
    // Uses the same writer as the backup files, but gathers the pieces in one string, so the whole
    // text is in memory at the end. No stop flag is passed.
    billing_backup_service::detail::writePayload(snapshot, source, generatedAt.value_or(currentTime()),
                                                 [&text](std::string_view piece) { text.append(piece); });
    return text;
}

BillingBackupSummary BillingBackupService::summaryFor(const BillingStoreSnapshot& snapshot)
{
    return BillingBackupSummary::fromSnapshot(snapshot);
}

fs::path BillingBackupService::createManualBackup(const BillingStoreSnapshot& snapshot)
{
    // Manual backups go to the temporary folder, where storeBackups looks for them by this prefix;
    // trimAutoBackups is not run for them.
    return writeBackup(temporaryDirectory(), kManualPrefix, kSourceManual, snapshot);
}

fs::path BillingBackupService::createRestoreSafetyBackup(const BillingStoreSnapshot& snapshot)
{
    return writeRestoreSafetyBackup(backupDirectory(), snapshot);
}

// The order protects the current store: first the number check, then the safety copy, last the
// save. A refusal or a failed safety copy throws before save is called. If save itself throws, the
// safety file stays on disk but its path is not returned.
std::optional<fs::path> BillingBackupService::restoreBackup(
    const BillingStoreSnapshot& current, const BillingBackupPreview& preview,
    const std::function<void(const BillingStoreSnapshot&)>& save, bool keepSafetyCopy)
{
    // A number at or below a restored bill's would be given again; one that
    // cannot go on would stop every checkout (or wrap round).
    const std::optional<std::int64_t> next = BillingStoreService::continuedNextBillNumber(preview.data);
    if (!next)
        throw BillingRestoreRefused(std::string(kNumbersCannotGoOnMessage));
    std::optional<fs::path> safety;
    if (keepSafetyCopy)
        safety = createRestoreSafetyBackup(current);
    // The data is saved unchanged when its number can stand. If it says 5 but
    // continuedNextBillNumber gives 12, a copy with 12 is saved instead.
    save(*next == preview.data.nextBillNumber ? preview.data : preview.data.copyWith({.nextBillNumber = *next}));
    return safety;
}

std::optional<fs::path> BillingBackupService::createDailyAutoBackupIfNeeded(const BillingStoreSnapshot& snapshot)
{
    return createDailyAutoBackupIfNeeded(snapshot, *PreferenceStore::instance());
}

// Gives the path only when this call wrote and recorded the day's backup. An empty store, a stop,
// a day already done or another call at work all give nullopt, while a failed write or a failed
// record throws.
std::optional<fs::path> BillingBackupService::createDailyAutoBackupIfNeeded(const BillingStoreSnapshot& snapshot,
                                                                            PreferenceStore& preferences)
{
    const BillingBackupSummary summary = summaryFor(snapshot);
    if (!holdsAnyRecord(summary) || automaticBackupsStopped.load())
        return std::nullopt;
    // One reading of the clock supplies the day key, the generatedAt and the stored time, so they
    // cannot fall on different sides of midnight.
    const BillingDateTime now = currentTime();
    const std::string key = billing_backup_service::detail::dateKey(now);
    if (preferences.getString(kAutoBackupLastDateKey) == key)
        return std::nullopt;
    // An attempt while the day's backup is being written leaves it to that
    // one rather than writing the same file again beside it; asked again
    // once it has ended, the stored day decides.
    const DailyBackupTurn turn;
    // The date is read a second time because another call may have recorded its backup between the
    // first look and the taking of the turn. The turn lasts to the end of the function, so it is
    // not released before the date is stored.
    if (!turn.taken() || preferences.getString(kAutoBackupLastDateKey) == key)
        return std::nullopt;

    const fs::path folder = backupDirectory();
    // The name depends on the day alone, so a retry after a failed record writes to the same file
    // instead of adding another.
    const fs::path file = folder / pathFromUtf8(std::string(kAutoBackupPrefix) + key + ".json");
    try {
        writeBackupFile(file, snapshot, kSourceAutoDaily, now, &automaticBackupsStopped);
    } catch (const billing_backup_service::detail::BackupStopped&) {
        // Its unfinished file is gone and the day stays open.
        return std::nullopt;
    }

    // The four keys describe one backup, so they are written in one go: a
    // date stored without its path would stop today's retries while the
    // latest-backup information still named an older file.
    const bool recorded = preferences.setStrings({
        {kAutoBackupLastDateKey, key},
        {kAutoBackupLastPathKey, utf8FromPath(file)},
        {kAutoBackupLastTimeKey, now.toIsoString()},
        {kAutoBackupLastSummaryKey, summary.toJson().dump(-1, ' ', false, BillingJson::error_handler_t::replace)},
    });
    // The file exists by now but the day is still open in the preferences, so a later call tries
    // again.
    if (!recorded)
        throw std::runtime_error("the automatic backup " + utf8FromPath(file) + " could not be recorded in the preferences");
    // Older backups are removed only after the new one is written and recorded; a failure before
    // this point deletes none of them.
    billing_backup_service::detail::trimAutoBackups(folder);
    return file;
}

void BillingBackupService::stopAutomaticBackups()
{
    // Also reaches a daily backup in progress, whose writer was handed this flag. It does not wait
    // for that writer to end, and within the process only the testing function clears it.
    automaticBackupsStopped.store(true);
}

// ---- BillingBackupService: latest automatic backup ----

std::optional<BillingAutoBackupInfo> BillingBackupService::latestAutoBackupInfo()
{
    return latestAutoBackupInfo(*PreferenceStore::instance());
}

std::optional<BillingAutoBackupInfo> BillingBackupService::latestAutoBackupInfo(PreferenceStore& preferences)
{
    const std::optional<std::string> storedPath = preferences.getString(kAutoBackupLastPathKey);
    if (!storedPath || storedPath->empty())
        return std::nullopt;
    const fs::path path = pathFromUtf8(*storedPath);
    std::error_code error;
    // The error-code form answers false for a deleted file instead of throwing. There is no search
    // for another backup in the folder: only the recorded one counts.
    if (!fs::is_regular_file(path, error))
        return std::nullopt;

    if (const std::optional<BillingBackupSummary> summary = storedAutoBackupSummary(preferences)) {
        const std::optional<BillingDateTime> time = storedAutoBackupTime(preferences);
        // The file's own modification time stands in when the stored time is missing or does not
        // parse.
        return BillingAutoBackupInfo{path, time ? *time : lastModified(path), *summary};
    }

    // No stored summary (older data): count the file itself, unless reading it
    // would cost too much for an information line.
    if (fs::file_size(path) > kLargestInfoParse)
        return std::nullopt;
    // get() waits for the result, even when the file is large enough to be parsed on another
    // thread, and throws again whatever the reading threw.
    const BillingBackupPreview preview = previewFile(path).get();
    // The time is taken from the file's own generatedAt first, then from the preferences, then
    // from the modification time.
    std::optional<BillingDateTime> time = preview.generatedAt;
    if (!time)
        time = storedAutoBackupTime(preferences);
    return BillingAutoBackupInfo{path, time ? *time : lastModified(path), preview.summary};
}

std::optional<fs::path> BillingBackupService::latestAutoBackupFile()
{
    return latestAutoBackupFile(*PreferenceStore::instance());
}

std::optional<fs::path> BillingBackupService::latestAutoBackupFile(PreferenceStore& preferences)
{
    const std::optional<BillingAutoBackupInfo> info = latestAutoBackupInfo(preferences);
    if (!info)
        return std::nullopt;
    // Looked at again because gathering the information can include parsing the whole file, and
    // the file may have gone in the meantime.
    std::error_code error;
    if (!fs::is_regular_file(info->path, error))
        return std::nullopt;
    return info->path;
}

namespace {

// Enough of a backup's text to hold everything before its data.
constexpr std::size_t kBackupHeadBytes = 8192;

// The counts at the head of a backup file this program wrote: the wrapper's
// members before "data", read without the data itself. None for a file
// whose head does not read so.
std::optional<BillingBackupSummary> summaryAtHead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(kBackupHeadBytes, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the buffer makes read fail, yet gcount still tells how many bytes
    // arrived. A file that did not open gives 0, and the search below then finds nothing.
    head.resize(std::size_t(in.gcount()));
    // The line break and the two spaces tie the match to a member at the outer level of the
    // indented text. A text inside a JSON string cannot match, since line breaks are escaped
    // there.
    const std::size_t data = head.find("\n  \"data\":");
    if (data == std::string::npos)
        return std::nullopt;
    head.resize(data);
    // The comma before "data" has to go as well, because the text is closed with a brace next and
    // a trailing comma is not valid JSON.
    while (!head.empty() && (head.back() == ',' || head.back() == ' ' || head.back() == '\n' || head.back() == '\r'))
        head.pop_back();
    const std::optional<BillingJson> json = outside_json::tryParse(head + "\n}");
    if (!json || !json->is_object())
        return std::nullopt;
    const auto type = json->find("type");
    if (type == json->end() || !type->is_string() || type->get_ref<const std::string&>() != kBackupType)
        return std::nullopt;
    const auto summary = json->find("summary");
    if (summary == json->end() || !summary->is_object())
        return std::nullopt;
    return BillingBackupSummary::fromJson(*summary);
}

// Appends to found, so storeBackups can call it once per folder. A missing folder adds nothing,
// and an error part way through keeps the entries found so far.
void addBackupsIn(const fs::path& folder, const std::vector<std::string_view>& prefixes, bool manual,
                  std::vector<BillingBackupFileInfo>& found)
{
    if (folder.empty())
        return;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = utf8FromPath(it->path().filename());
        if (!name.ends_with(".json") ||
            std::none_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) { return name.starts_with(prefix); }))
            continue;
        // An error code of its own keeps one unreadable entry from ending the loop, whose
        // condition watches the other one.
        std::error_code look;
        if (!it->is_regular_file(look) || look)
            continue;
        try {
            const std::optional<BillingBackupSummary> summary = summaryAtHead(it->path());
            // The last value is true only if the head could be read and shows at least one record.
            // A file without such a head, such as a bare snapshot, is still listed, with false.
            found.push_back({it->path(), lastModified(it->path()), manual, summary && holdsAnyRecord(*summary)});
        } catch (const fs::filesystem_error&) {
            // Gone meanwhile, or not to be looked at: not one to name.
        }
    }
}

} // namespace

std::vector<BillingBackupFileInfo> BillingBackupService::storeBackups()
{
    std::vector<BillingBackupFileInfo> found;
    addBackupsIn(backupsFolder(), {kAutoBackupPrefix, kRestoreSafetyPrefix}, false, found);
    fs::path temporary;
    try {
        temporary = temporaryDirectory();
    } catch (const fs::filesystem_error&) {
        // No temporary folder: no manual backups to name.
    }
    addBackupsIn(temporary, {kManualPrefix}, true, found);
    // Newest first. Files with equal times keep their order of discovery, so those of the backup
    // folder stand before the manual ones.
    std::stable_sort(found.begin(), found.end(), [](const BillingBackupFileInfo& a, const BillingBackupFileInfo& b) {
        return b.time < a.time;
    });
    return found;
}

bool BillingBackupService::autoBackupRecorded(PreferenceStore& preferences)
{
    // One non-empty value of the four is enough.
    for (const std::string_view key :
         {kAutoBackupLastDateKey, kAutoBackupLastPathKey, kAutoBackupLastTimeKey, kAutoBackupLastSummaryKey}) {
        const std::optional<std::string> value = preferences.getString(key);
        if (value && !value->empty())
            return true;
    }
    return false;
}

// ---- BillingBackupService: reading ----

namespace {

// What the confirmation shows is what the restore keeps.
BillingBackupPreview withKeptNextBillNumber(BillingBackupPreview preview)
{
    // If the numbers cannot go on, the summary keeps the file's own number, and restoreBackup is
    // what refuses. Just the summary is altered; the data stays as read.
    if (const std::optional<std::int64_t> next = BillingStoreService::continuedNextBillNumber(preview.data))
        preview.summary.nextBillNumber = *next;
    return preview;
}

} // namespace

// Failures, including a file whose size cannot be read, arrive through the future and are thrown
// by its get(). A small file is already parsed when this returns.
std::future<BillingBackupPreview> BillingBackupService::previewFile(const fs::path& path)
{
    const std::string fileName = utf8FromPath(path.filename());
    std::promise<BillingBackupPreview> promise;
    try {
        if (billing_backup_service::detail::parsesInBackground(fs::file_size(path))) {
            std::map<std::string, std::string> request{{"path", utf8FromPath(path)}, {"fileName", fileName}};
            // The task owns its copy of the request, so it does not depend on the caller's path
            // staying alive. A future from std::async waits in its destructor, so dropping it
            // blocks until the parse has ended.
            return std::async(std::launch::async, [request = std::move(request)] {
                return withKeptNextBillNumber(billing_backup_service::detail::previewBackupFileSync(request));
            });
        }
        promise.set_value(withKeptNextBillNumber(previewRaw(readTextFile(path), fileName)));
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    return promise.get_future();
}

// The next bill number is left as the text has it; previewFile is the one that adjusts it.
BillingBackupPreview BillingBackupService::previewRaw(std::string_view text, const std::string& fileName)
{
    billing_backup_service::detail::BackupTextOfString source(text);
    try {
        return billing_backup_service::detail::streamPreview(source, fileName);
    } catch (const billing_backup_service::detail::BackupTextRefused&) {
        // Past the limit the streaming reader's refusal is passed on as it is, which avoids
        // building a second, much larger form of a big text in memory.
        if (!readsWhole(text.size()))
            throw;
    }
    return previewTree(text, fileName);
}


// ---- internals ----

namespace billing_backup_service::detail {

void allowAutomaticBackupsForTesting()
{
    automaticBackupsStopped.store(false);
}

void setClockForTesting(std::function<BillingDateTime()> clock)
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    shared.clock = std::move(clock);
}

std::string dateKey(const BillingDateTime& time)
{
    // The day is the local one, so a new daily backup becomes due at local midnight rather than at
    // midnight UTC.
    const BillingDateTime local = time.toLocal();
    char text[16];
    // Zero padding gives month 3 as "03", so every key with a four-digit year has eight characters
    // and sorts as text in date order, which trimAutoBackups needs.
    std::snprintf(text, sizeof text, "%04d%02d%02d", local.year(), local.month(), local.day());
    return text;
}

std::string fileTimestamp(const BillingDateTime& time)
{
    return time.toFileStamp();
}

void trimAutoBackups(const fs::path& folder)
{
    std::vector<fs::path> backups;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // Restore-safety backups lie in the same folder and are spared by this test of the prefix.
        if (utf8FromPath(it->path().filename()).starts_with(kAutoBackupPrefix))
            backups.push_back(it->path());
    }
    // A listing that broke off deletes nothing.
    if (error)
        return;
    // The names differ only in the date key, so the newest day sorts first.
    std::sort(backups.begin(), backups.end(),
              [](const fs::path& a, const fs::path& b) { return utf8FromPath(a) > utf8FromPath(b); });
    // The first kKeptAutoBackups entries are skipped. Were that 3, five files would lose those at
    // index 3 and 4, the two oldest; with three or fewer the loop does not run.
    for (std::size_t i = kKeptAutoBackups; i < backups.size(); ++i) {
        std::error_code ignored;
        // A file that cannot be removed is left, and the next trim comes across it again.
        fs::remove(backups[i], ignored);
    }
}

// Everything in the wrapper except "data", which the caller adds. The summary belongs here so that
// summaryAtHead can read the counts without the data.
BillingJson payloadHead(const BillingStoreSnapshot& snapshot, std::string_view source, const BillingDateTime& generatedAt)
{
    BillingJson head = BillingJson::object();
    head["type"] = kBackupType;
    head["version"] = kBackupVersion;
    head["generatedAt"] = generatedAt.toIsoString();
    head["source"] = source;
    head["summary"] = BillingBackupService::summaryFor(snapshot).toJson();
    return head;
}

std::int64_t readDecimal(const BillingJson& value, std::int64_t fallback)
{
    const std::optional<std::string> text = textForm(value);
    if (!text)
        return fallback;
    // The value is read by way of its text, so that numbers and strings take the same path through
    // readInt.
    return readInt(BillingJson(*text), fallback);
}

bool isRawSnapshotKey(std::string_view key)
{
    return key == "products" || key == "bills" || key == "purchases" || key == "nextBillNumber";
}

// A single known key is enough, and its value is not looked at: an object holding just "bills" is
// taken for a snapshot.
bool looksLikeRawSnapshot(const BillingJson& object)
{
    if (!object.is_object())
        return false;
    for (const auto& [key, value] : object.items())
        if (isRawSnapshotKey(key))
            return true;
    return false;
}

bool parsesInBackground(std::uintmax_t fileSize)
{
    // A file of exactly the threshold is still read on the calling thread.
    return fileSize > kBackgroundParseThreshold;
}

void setLargestWholeTextReadingForTesting(std::optional<std::uintmax_t> bytes)
{
    auto& shared = settings();
    std::lock_guard lock(shared.mutex);
    // Passing nullopt brings the default limit back.
    shared.largestWholeTextReading = bytes.value_or(kLargestWholeTextReading);
}

std::size_t wholeTextReadingsForTesting()
{
    return wholeTextReadings.load();
}

// Runs on whichever thread calls it and needs nothing but the strings in the request. A missing
// name becomes "Backup file", and a missing path becomes an empty one.
BillingBackupPreview previewBackupFileSync(const std::map<std::string, std::string>& request)
{
    const auto path = request.find("path");
    const auto fileName = request.find("fileName");
    const fs::path file = pathFromUtf8(path == request.end() ? "" : path->second);
    const std::string name = fileName == request.end() ? "Backup file" : fileName->second;
    {
        BackupTextOfFile source(file);
        try {
            return streamPreview(source, name);
        } catch (const BackupTextRefused&) {
            std::error_code error;
            // If the size cannot be read, the reader's refusal is thrown rather than the file
            // error, since it says more about the backup.
            const std::uintmax_t size = fs::file_size(file, error);
            if (error || !readsWhole(size))
                throw;
        }
    }
    // Reached only after a refusal within the limit. The block above has ended, so the streaming
    // source is destroyed before the file is opened again.
    return previewTree(readTextFile(file), name);
}

} // namespace billing_backup_service::detail
