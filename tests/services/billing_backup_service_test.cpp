#include "services/billing_store/billing_backup_service.h"

#include "services/preferences/preference_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <set>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace billing_backup_service_test {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

namespace {

// Two products, one bill, two drafts of which one holds an item, one KOT
// cancel log and two product logs.
BillingStoreSnapshot sampleSnapshot()
{
    return BillingStoreSnapshot::fromJson(BillingJson::parse(R"({
        "products": [{"id": "p1", "name": "Tea"}, {"id": "p2", "name": "Coffee"}],
        "bills": [{"id": "b1", "billNumber": 7}],
        "drafts": [{"slotNumber": 1, "items": [{"productId": "p1", "name": "Tea", "quantity": 2}]},
                   {"slotNumber": 2, "items": []}],
        "kotCancelLogs": [{"id": "k1"}],
        "productLogs": [{"id": "l1"}, {"id": "l2"}],
        "nextBillNumber": 42
    })"));
}

// Only drafts without items and a high bill number: nothing a user entered.
BillingStoreSnapshot snapshotWithoutRecords()
{
    return BillingStoreSnapshot::fromJson(
        BillingJson::parse(R"({"drafts": [{"slotNumber": 1}, {"slotNumber": 2}], "nextBillNumber": 500})"));
}

std::vector<std::string> fileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> keysOf(const BillingJson& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

std::string expectMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BillingBackupFormatError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no format error raised";
    return {};
}

class BillingBackupServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(temporary());
        BillingBackupService::setDocumentsDirectory(documents());
        BillingBackupService::setTemporaryDirectory(temporary());
        billing_backup_service::detail::setClockForTesting([this] { return now; });
    }

    void TearDown() override
    {
        billing_backup_service::detail::setClockForTesting({});
        BillingBackupService::setDocumentsDirectory({});
        BillingBackupService::setTemporaryDirectory({});
    }

    fs::path documents() const { return dir.path() / "home" / "Documents"; }
    fs::path temporary() const { return dir.path() / "tmp"; }
    fs::path backups() const { return documents() / "pelmar_billing_backups"; }

    TempDir dir;
    PreferenceStore preferences{(dir.path() / "preferences.json").string()};
    BillingDateTime now = BillingDateTime::local(2024, 5, 1, 9, 45, 12);
};

} // namespace

TEST(BillingBackupNames, DateKeyAndFileTimestamp)
{
    struct Case
    {
        const char* name;
        BillingDateTime time;
        const char* dateKey;
        const char* timestamp;
    };
    const Case cases[] = {
        {"morning", BillingDateTime::local(2024, 5, 1, 9, 45, 12), "20240501", "20240501_094512"},
        {"every part padded", BillingDateTime::local(2024, 1, 2, 0, 0, 5), "20240102", "20240102_000005"},
        {"last second of the year", BillingDateTime::local(2023, 12, 31, 23, 59, 59, 999), "20231231",
         "20231231_235959"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(billing_backup_service::detail::dateKey(c.time), c.dateKey) << c.name;
        EXPECT_EQ(billing_backup_service::detail::fileTimestamp(c.time), c.timestamp) << c.name;
    }
}

TEST(BillingBackupSummaryTest, CountsOfASnapshot)
{
    const BillingBackupSummary summary = BillingBackupSummary::fromSnapshot(sampleSnapshot());
    EXPECT_EQ(summary.products, 2);
    EXPECT_EQ(summary.bills, 1);
    EXPECT_EQ(summary.activeDrafts, 1);
    EXPECT_EQ(summary.auditLogs, 3);
    EXPECT_EQ(summary.nextBillNumber, 42);
    EXPECT_EQ(summary.parties, 0);

    EXPECT_EQ(keysOf(summary.toJson()),
              (std::vector<std::string>{"products", "parties", "bills", "salesReturns", "activeDrafts", "purchases",
                                        "purchaseReturns", "collections", "expenses", "supplierPayments",
                                        "dayCloses", "staffShifts", "gtcTransfers", "stockMovements", "auditLogs",
                                        "nextBillNumber"}));
    EXPECT_EQ(BillingBackupSummary::fromJson(summary.toJson()), summary);
}

TEST(BillingBackupSummaryTest, ReadsCountsAsDecimalText)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::int64_t products;
    };
    const Case cases[] = {
        {"integer", R"({"products": 12})", 12},
        {"numeric text", R"({"products": "12"})", 12},
        {"real", R"({"products": 12.5})", 0},
        {"text", R"({"products": "x"})", 0},
        {"null", R"({"products": null})", 0},
        {"missing", R"({})", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BillingBackupSummary::fromJson(BillingJson::parse(c.json)).products, c.products) << c.name;

    EXPECT_EQ(BillingBackupSummary::fromJson(BillingJson::object()), BillingBackupSummary{});
}

TEST_F(BillingBackupServiceTest, ManualBackupFileNameAndContents)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const fs::path file = BillingBackupService::createManualBackup(snapshot);

    EXPECT_EQ(file, temporary() / "pelmar_billing_backup_20240501_094512.json");
    EXPECT_EQ(fileNames(temporary()), std::vector<std::string>{"pelmar_billing_backup_20240501_094512.json"});

    const std::string text = readFile(file);
    EXPECT_TRUE(text.starts_with("{\n  \"type\": \"pelmar_billing_backup\",\n  \"version\": 1,")) << text.substr(0, 80);
    const BillingJson json = BillingJson::parse(text);
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"type", "version", "generatedAt", "source", "summary", "data"}));
    EXPECT_TRUE(json["version"].is_number_integer());
    EXPECT_EQ(json["generatedAt"], "2024-05-01T09:45:12.000");
    EXPECT_EQ(json["source"], "manual");
    EXPECT_EQ(json["summary"], BillingBackupService::summaryFor(snapshot).toJson());
    EXPECT_EQ(json["data"], snapshot.toJson());

    const BillingBackupPreview preview = BillingBackupService::previewFile(file).get();
    EXPECT_EQ(preview.fileName, "pelmar_billing_backup_20240501_094512.json");
    EXPECT_EQ(preview.source, "manual");
    EXPECT_EQ(preview.version, 1);
    ASSERT_TRUE(preview.generatedAt.has_value());
    EXPECT_TRUE(preview.generatedAt->isAtSameMomentAs(now));
    EXPECT_EQ(preview.summary, BillingBackupService::summaryFor(snapshot));
    EXPECT_EQ(preview.data.toJson(), snapshot.toJson());
}

TEST_F(BillingBackupServiceTest, ManualBackupReplacesAFileOfTheSameSecond)
{
    BillingBackupService::createManualBackup(sampleSnapshot());
    const fs::path file = BillingBackupService::createManualBackup(BillingStoreSnapshot::empty());
    EXPECT_EQ(fileNames(temporary()), std::vector<std::string>{file.filename().string()});
    EXPECT_EQ(BillingBackupService::previewFile(file).get().summary.products, 0);
}

TEST_F(BillingBackupServiceTest, PreviewRawRefusals)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"array", "[]", "Backup file must contain a JSON object."},
        {"number", "5", "Backup file must contain a JSON object."},
        {"other type without snapshot keys", R"({"type": "other", "items": []})",
         "This is not a PELMAR billing backup file."},
        {"typed without data", R"({"type": "pelmar_billing_backup", "version": 1})", "Backup file data is missing."},
        {"typed with data as a list", R"({"type": "pelmar_billing_backup", "data": []})",
         "Backup file data is missing."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expectMessage([&] { BillingBackupService::previewRaw(c.text, "x.json"); }), c.message) << c.name;

    // The JSON reader's own failure is a format error too, shown as it is.
    EXPECT_FALSE(expectMessage([] { BillingBackupService::previewRaw("{\"products\": [", "x.json"); }).empty());
}

TEST_F(BillingBackupServiceTest, PreviewRawAcceptedForms)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* source;
        std::int64_t version;
        bool hasGeneratedAt;
        std::int64_t products;
    };
    const Case cases[] = {
        {"bare snapshot", R"({"products": [{"id": "p1"}]})", "legacy_snapshot", 0, false, 1},
        {"other type holding a snapshot", R"({"type": "other", "bills": []})", "legacy_snapshot", 0, false, 0},
        {"version as text", R"({"type": "pelmar_billing_backup", "version": "2", "source": "manual", "data": {}})",
         "manual", 2, false, 0},
        {"unreadable version", R"({"type": "pelmar_billing_backup", "version": "x", "data": {}})", "backup", 1, false,
         0},
        {"no source, stated time",
         R"({"type": "pelmar_billing_backup", "generatedAt": "2024-05-01T09:45:12.000", "data": {}})", "backup", 1,
         true, 0},
        {"unreadable time", R"({"type": "pelmar_billing_backup", "generatedAt": "soon", "data": {}})", "backup", 1,
         false, 0},
        // The file's own summary is never trusted.
        {"summary counted from data",
         R"({"type": "pelmar_billing_backup", "summary": {"products": 99}, "data": {"products": [{}, {}]}})",
         "backup", 1, false, 2},
    };
    for (const Case& c : cases) {
        const BillingBackupPreview preview = BillingBackupService::previewRaw(c.text, "chosen.json");
        EXPECT_EQ(preview.fileName, "chosen.json") << c.name;
        EXPECT_EQ(preview.source, c.source) << c.name;
        EXPECT_EQ(preview.version, c.version) << c.name;
        EXPECT_EQ(preview.generatedAt.has_value(), c.hasGeneratedAt) << c.name;
        EXPECT_EQ(preview.summary.products, c.products) << c.name;
        EXPECT_EQ(std::int64_t(preview.data.products->size()), c.products) << c.name;
    }
}

TEST_F(BillingBackupServiceTest, RestoreWritesTheSafetyBackupBeforeSaving)
{
    const BillingStoreSnapshot current = sampleSnapshot();
    const BillingBackupPreview preview = BillingBackupService::previewRaw(
        R"({"type": "pelmar_billing_backup", "data": {"parties": [{"id": "s1"}], "nextBillNumber": 9}})",
        "restore.json");

    const fs::path expected = backups() / "pelmar_restore_safety_20240501_094512.json";
    std::optional<BillingStoreSnapshot> saved;
    bool safetyExistedAtSave = false;
    const fs::path safety = BillingBackupService::restoreBackup(current, preview,
                                                                [&](const BillingStoreSnapshot& snapshot) {
                                                                    safetyExistedAtSave = fs::exists(expected);
                                                                    saved = snapshot;
                                                                });

    EXPECT_EQ(safety, expected);
    EXPECT_TRUE(safetyExistedAtSave);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->toJson(), preview.data.toJson());

    const BillingJson json = BillingJson::parse(readFile(safety));
    EXPECT_EQ(json["source"], "restore_safety");
    EXPECT_EQ(json["data"], current.toJson());
}

TEST_F(BillingBackupServiceTest, RestoreSavesNothingWhenTheSafetyBackupFails)
{
    // The documents "folder" is a file, so the backups folder cannot be made.
    writeFile(dir.path() / "not-a-folder", "x");
    BillingBackupService::setDocumentsDirectory(dir.path() / "not-a-folder");

    bool saved = false;
    const BillingBackupPreview preview = BillingBackupService::previewRaw(R"({"products": []})", "a.json");
    EXPECT_ANY_THROW(BillingBackupService::restoreBackup(sampleSnapshot(), preview,
                                                         [&](const BillingStoreSnapshot&) { saved = true; }));
    EXPECT_FALSE(saved);
}

TEST_F(BillingBackupServiceTest, DailyAutoBackupOncePerDay)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const std::optional<fs::path> first = BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, backups() / "pelmar_auto_backup_20240501.json");

    const BillingJson json = BillingJson::parse(readFile(*first));
    EXPECT_EQ(json["source"], "auto_daily");
    EXPECT_EQ(json["generatedAt"], "2024-05-01T09:45:12.000");

    EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240501");
    EXPECT_EQ(preferences.getString("billingAutoBackupLastPath"), first->string());
    EXPECT_EQ(preferences.getString("billingAutoBackupLastTime"), "2024-05-01T09:45:12.000");
    EXPECT_EQ(preferences.getString("billingAutoBackupLastSummary"),
              BillingBackupService::summaryFor(snapshot).toJson().dump());

    // Later the same day: nothing new, the morning's file stays as it was.
    now = BillingDateTime::local(2024, 5, 1, 23, 59, 59);
    EXPECT_FALSE(BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences));
    EXPECT_EQ(BillingJson::parse(readFile(*first))["generatedAt"], "2024-05-01T09:45:12.000");

    now = BillingDateTime::local(2024, 5, 2, 0, 0, 1);
    const std::optional<fs::path> next = BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(fileNames(backups()),
              (std::vector<std::string>{"pelmar_auto_backup_20240501.json", "pelmar_auto_backup_20240502.json"}));
    EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240502");
}

TEST_F(BillingBackupServiceTest, StoreWithoutRecordsGetsNoAutoBackup)
{
    EXPECT_FALSE(BillingBackupService::createDailyAutoBackupIfNeeded(snapshotWithoutRecords(), preferences));
    EXPECT_FALSE(fs::exists(backups()));
    EXPECT_TRUE(preferences.keys().empty());
}

TEST_F(BillingBackupServiceTest, AutoBackupFailureIsRaisedAndRetried)
{
    writeFile(dir.path() / "not-a-folder", "x");
    BillingBackupService::setDocumentsDirectory(dir.path() / "not-a-folder");
    // A failure is not "not due": the caller hears of it.
    EXPECT_ANY_THROW(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
    EXPECT_TRUE(preferences.keys().empty());

    BillingBackupService::setDocumentsDirectory(documents());
    EXPECT_TRUE(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
}

#ifndef _WIN32
// A file size limit is how these tests stop a write part-way; Windows has none.
// Lowers the largest file this process may write, as a full disk would stop
// a write part-way; the old limit comes back at the end of the scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(BillingBackupServiceTest, AutoBackupKeysAreStoredTogetherOrNotAtAll)
{
    // The padding makes the preference file larger than the backup file, so
    // the limit below stops only the preference write, and only once more
    // than the date key would be added.
    ASSERT_TRUE(preferences.setString("padding", std::string(256 * 1024, 'x')));
    const fs::path preferencesFile = dir.path() / "preferences.json";
    {
        FileSizeLimit limit(fs::file_size(preferencesFile) + 64);
        EXPECT_ANY_THROW(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
    }
    // Neither in memory nor in the file does a part of the record stand.
    PreferenceStore reread(preferencesFile.string());
    for (PreferenceStore* store : {&preferences, &reread})
        for (const char* key : {"billingAutoBackupLastDate", "billingAutoBackupLastPath", "billingAutoBackupLastTime",
                                "billingAutoBackupLastSummary"})
            EXPECT_FALSE(store->getString(key).has_value()) << key;

    // The day is not marked done, so the next call the same day writes it.
    const std::optional<fs::path> file = BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240501");
    EXPECT_EQ(preferences.getString("billingAutoBackupLastPath"), file->string());
}
#endif

TEST_F(BillingBackupServiceTest, AutoBackupKeepsTheNewestFourteenDays)
{
    fs::create_directories(backups());
    for (int day = 1; day <= 14; ++day)
        writeFile(backups() / ("pelmar_auto_backup_202404" + std::string(day < 10 ? "0" : "") + std::to_string(day)
                               + ".json"),
                  "{}");
    writeFile(backups() / "pelmar_restore_safety_20240301_101010.json", "{}");
    writeFile(backups() / "notes.txt", "keep me");
    fs::create_directory(backups() / "pelmar_auto_backup_folder");

    now = BillingDateTime::local(2024, 4, 15, 8, 0, 0);
    ASSERT_TRUE(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));

    const std::vector<std::string> names = fileNames(backups());
    const std::set<std::string> present(names.begin(), names.end());
    EXPECT_FALSE(present.contains("pelmar_auto_backup_20240401.json"));
    EXPECT_TRUE(present.contains("pelmar_auto_backup_20240402.json"));
    EXPECT_TRUE(present.contains("pelmar_auto_backup_20240415.json"));
    EXPECT_TRUE(present.contains("pelmar_restore_safety_20240301_101010.json"));
    EXPECT_TRUE(present.contains("notes.txt"));
    EXPECT_TRUE(present.contains("pelmar_auto_backup_folder"));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) {
                                return name.starts_with("pelmar_auto_backup_") && name.ends_with(".json");
                            }),
              14);
}

TEST_F(BillingBackupServiceTest, DeletedAutoBackupIsNotRewrittenTheSameDay)
{
    const std::optional<fs::path> file =
        BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences);
    ASSERT_TRUE(file.has_value());
    fs::remove(*file);

    EXPECT_FALSE(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
    EXPECT_FALSE(fs::exists(*file));
    EXPECT_FALSE(BillingBackupService::latestAutoBackupInfo(preferences));
    EXPECT_FALSE(BillingBackupService::latestAutoBackupFile(preferences));
}

TEST_F(BillingBackupServiceTest, LatestAutoBackupInfoFromStoredKeys)
{
    EXPECT_FALSE(BillingBackupService::latestAutoBackupInfo(preferences));

    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const fs::path file = *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    // The stored summary is what the screen shows; the file is not read.
    BillingBackupSummary stored = BillingBackupService::summaryFor(snapshot);
    stored.products = 77;
    preferences.setString("billingAutoBackupLastSummary", stored.toJson().dump());

    const std::optional<BillingAutoBackupInfo> info = BillingBackupService::latestAutoBackupInfo(preferences);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, file);
    EXPECT_TRUE(info->time.isAtSameMomentAs(now));
    EXPECT_EQ(info->summary.products, 77);
    EXPECT_EQ(BillingBackupService::latestAutoBackupFile(preferences), file);

    // An unreadable stored time falls back to the file's modification time.
    preferences.setString("billingAutoBackupLastTime", "later");
    const auto modified = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(modified.time_since_epoch()).count();
    EXPECT_EQ(BillingBackupService::latestAutoBackupInfo(preferences)->time.microsecondsSinceEpoch(), micros);
}

TEST_F(BillingBackupServiceTest, LatestAutoBackupInfoReadsTheFileWithoutAStoredSummary)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const fs::path file = *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);

    for (const char* storedSummary : {"", "not json", "[1, 2]"}) {
        preferences.setString("billingAutoBackupLastSummary", storedSummary);
        preferences.setString("billingAutoBackupLastTime", "2020-01-01T00:00:00.000");
        const std::optional<BillingAutoBackupInfo> info = BillingBackupService::latestAutoBackupInfo(preferences);
        ASSERT_TRUE(info.has_value()) << storedSummary;
        EXPECT_EQ(info->summary, BillingBackupService::summaryFor(snapshot)) << storedSummary;
        // The file's own generation time wins over the stored one.
        EXPECT_TRUE(info->time.isAtSameMomentAs(now)) << storedSummary;
    }

    writeFile(file, R"({"type": "other"})");
    EXPECT_THROW(BillingBackupService::latestAutoBackupInfo(preferences), BillingBackupFormatError);
}

TEST_F(BillingBackupServiceTest, ProcessWidePreferenceStore)
{
    PreferenceStore::setInstancePath((dir.path() / "shared-preferences.json").string());
    const std::optional<fs::path> file = BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(PreferenceStore::instance()->getString("billingAutoBackupLastDate"), "20240501");
    EXPECT_EQ(BillingBackupService::latestAutoBackupFile(), file);
}

TEST_F(BillingBackupServiceTest, FilesOverEightMebibytesAreParsedInTheBackground)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const std::string payload = BillingBackupService::encodePayload(snapshot, "manual");
    struct Case
    {
        const char* name;
        std::uintmax_t size;
        bool background;
    };
    const Case cases[] = {
        {"exactly 8 MiB", 8'388'608, false},
        {"one byte more", 8'388'609, true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path() / (std::string(c.name) + ".json");
        // Trailing white space keeps the document valid at any size.
        writeFile(file, payload + std::string(c.size - payload.size(), ' '));
        ASSERT_EQ(fs::file_size(file), c.size);
        EXPECT_EQ(billing_backup_service::detail::parsesInBackground(fs::file_size(file)), c.background) << c.name;

        std::future<BillingBackupPreview> future = BillingBackupService::previewFile(file);
        if (!c.background) {
            // Read on the calling thread: the answer is there on return.
            EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.name;
        }
        const BillingBackupPreview preview = future.get();
        EXPECT_EQ(preview.fileName, file.filename().string()) << c.name;
        EXPECT_EQ(preview.data.toJson(), snapshot.toJson()) << c.name;
    }
}

TEST_F(BillingBackupServiceTest, BackgroundWorkerRequest)
{
    const fs::path file = dir.path() / "big.json";
    writeFile(file, BillingBackupService::encodePayload(sampleSnapshot(), "manual"));

    EXPECT_EQ(billing_backup_service::detail::previewBackupFileSync({{"path", file.string()}}).fileName,
              "Backup file");
    EXPECT_EQ(billing_backup_service::detail::previewBackupFileSync({{"path", file.string()}, {"fileName", "b.json"}})
                  .fileName,
              "b.json");
    EXPECT_ANY_THROW(billing_backup_service::detail::previewBackupFileSync({}));
}

TEST_F(BillingBackupServiceTest, PreviewOfAMissingFileIsNotAFormatError)
{
    std::future<BillingBackupPreview> future = BillingBackupService::previewFile(dir.path() / "gone.json");
    try {
        future.get();
        ADD_FAILURE() << "a missing file was read";
    } catch (const BillingBackupFormatError&) {
        ADD_FAILURE() << "a missing file is not a format error";
    } catch (const std::exception&) {
    }
}

#ifndef _WIN32
TEST_F(BillingBackupServiceTest, BackupFilesAreReadableByTheirOwnerOnly)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    // A file already there with wider permissions is replaced, not reused.
    writeFile(temporary() / "pelmar_billing_backup_20240501_094512.json", "old");
    fs::permissions(temporary() / "pelmar_billing_backup_20240501_094512.json", fs::perms::all);

    const fs::path files[] = {
        BillingBackupService::createManualBackup(snapshot),
        BillingBackupService::createRestoreSafetyBackup(snapshot),
        *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences),
    };
    for (const fs::path& file : files)
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;

    // No temporary file is left behind.
    EXPECT_EQ(fileNames(temporary()), std::vector<std::string>{"pelmar_billing_backup_20240501_094512.json"});
    EXPECT_EQ(fileNames(backups()), (std::vector<std::string>{"pelmar_auto_backup_20240501.json",
                                                              "pelmar_restore_safety_20240501_094512.json"}));
}
#endif

} // namespace billing_backup_service_test
