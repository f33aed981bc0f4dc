/*
 * Exercises the billing backup service from end to end: a snapshot is turned into JSON text,
 * written to a file, previewed again and compared with what went in. The fixture gives the tests a
 * folder of their own, a preference store and a clock they can move, and hands folders and clock
 * to the service through process-wide setters that are put back afterwards. Helpers build
 * snapshots of graded size, damage their text at computed offsets and reduce a preview to one
 * comparable string. The large-file tests take the plain whole-tree parse as the reference and
 * count whole-text readings to prove which path ran. Other tests lower the file size limit, start
 * backups together or stop one midway, then look at both the folder and the stored keys.
 */
#include "services/billing_store/billing_backup_service.h"

#include "services/billing_store/billing_backup_stream.h"
#include "services/billing_store/billing_row_decoder.h"
#include "services/preferences/preference_store.h"
#include "support/decoder_threads.h"
#include "support/hang_limit.h"
#include "support/temp_dir.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>
#include <set>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace billing_backup_service_test {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::DecoderThreads;
using pelmar_test::kDecoderThreadCounts;
using pelmar_test::writeFile;

namespace {

// Two products, one bill, two drafts of which one holds an item, one KOT
// cancel log and two product logs.
BillingStoreSnapshot sampleSnapshot()
{
    // Later tests depend on these counts: two products, one bill, three audit logs (one KOT cancel
    // log plus two product logs) and one active draft, since slot 2 has no items. Changing the
    // text means changing the expected summaries too.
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
    // Neither the two empty draft slots nor the bill number of 500 counts as a record, so the
    // daily backup has to treat this store as one with nothing to keep.
    return BillingStoreSnapshot::fromJson(
        BillingJson::parse(R"({"drafts": [{"slotNumber": 1}, {"slotNumber": 2}], "nextBillNumber": 500})"));
}

// Gives the names in sorted order because directory iteration has no promised order, and the
// callers compare whole lists. A missing folder gives an empty list instead of a filesystem error,
// so an absent folder and an empty one look the same here. Subfolders are listed too, but not
// entered.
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

// Keys come back in the order the object iterates them, so comparing with a literal list checks
// the order of the written members as well as their presence.
std::vector<std::string> keysOf(const BillingJson& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Returns the text of the format error the action raises. If nothing is raised the test is marked
// failed and an empty string comes back; an exception of another type is not caught here and
// leaves through the caller, so a wrong error type cannot pass as a refusal.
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

// Fixture for the tests that touch files. The service keeps its folders and clock outside any
// object, so what SetUp installs stays in force for the whole process until TearDown clears it.
class BillingBackupServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the temporary folder is made in advance. The documents folder is left absent, so
        // the service has to create it with the backups folder inside, and a test can tell that
        // nothing was written by the folder not being there.
        fs::create_directories(temporary());
        BillingBackupService::setDocumentsDirectory(documents());
        BillingBackupService::setTemporaryDirectory(temporary());
        // The clock reads the member each time it is called, so a test moves the time simply by
        // assigning to now. The lambda holds this fixture's address, which is why TearDown must
        // take it out again.
        billing_backup_service::detail::setClockForTesting([this] { return now; });
    }

    void TearDown() override
    {
        // Must happen before the fixture is destroyed: the installed clock points into it, and a
        // later call from another test would read a dead object.
        billing_backup_service::detail::setClockForTesting({});
        BillingBackupService::setDocumentsDirectory({});
        BillingBackupService::setTemporaryDirectory({});
    }

    fs::path documents() const { return dir.path() / "home" / "Documents"; }
    fs::path temporary() const { return dir.path() / "tmp"; }
    fs::path backups() const { return documents() / "pelmar_billing_backups"; }

    // Declared before the preference store, whose initializer asks it for a path. Members are
    // built in the order of declaration and destroyed in reverse, so the folder exists before the
    // store and outlives it.
    TempDir dir;
    PreferenceStore preferences{(dir.path() / "preferences.json").string()};
    // Fixed local time behind the expected names: 1 May 2024, 09:45:12 gives the date key 20240501
    // and the file timestamp 20240501_094512.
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
    // The last case carries 999 milliseconds to show that fractions are cut off and not rounded:
    // rounding up would turn 20231231_235959 into 20240101_000000 and change the day as well.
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
    // Of the two drafts only slot 1 holds an item, so one is active. The audit count below joins
    // two lists: one KOT cancel log and two product logs make 3.
    EXPECT_EQ(summary.activeDrafts, 1);
    EXPECT_EQ(summary.auditLogs, 3);
    EXPECT_EQ(summary.nextBillNumber, 42);
    EXPECT_EQ(summary.parties, 0);

    // The comparison is between ordered lists, so a member that moves fails the test even when no
    // value changes. The round trip below then shows that reading back the written object gives an
    // equal summary.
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
    // A count is taken when its text is a whole decimal number, so 12 and "12" both give 12. The
    // real 12.5 gives 0, not 12: it is refused as a count instead of being truncated, and unusable
    // or missing values fall to 0 without an error.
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
    // A manual backup goes to the temporary folder, not to the backups folder under documents. Its
    // name comes from the clock down to the second, so the fixed time makes the full path
    // predictable.
    const fs::path file = BillingBackupService::createManualBackup(snapshot);

    EXPECT_EQ(file, temporary() / "pelmar_billing_backup_20240501_094512.json");
    EXPECT_EQ(fileNames(temporary()), std::vector<std::string>{"pelmar_billing_backup_20240501_094512.json"});

    const std::string text = readFile(file);
    // Checked on the raw text because parsing would hide the layout: two-space indentation, with
    // type and version as the first members. On failure only the first 80 characters are printed.
    EXPECT_TRUE(text.starts_with("{\n  \"type\": \"pelmar_billing_backup\",\n  \"version\": 1,")) << text.substr(0, 80);
    const BillingJson json = BillingJson::parse(text);
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"type", "version", "generatedAt", "source", "summary", "data"}));
    // Tells the number 1 from the text "1". The reader accepts a version given as text, so a
    // preview alone would not notice a change of type here.
    EXPECT_TRUE(json["version"].is_number_integer());
    EXPECT_EQ(json["generatedAt"], "2024-05-01T09:45:12.000");
    EXPECT_EQ(json["source"], "manual");
    EXPECT_EQ(json["summary"], BillingBackupService::summaryFor(snapshot).toJson());
    EXPECT_EQ(json["data"], snapshot.toJson());

    // The same file is read back through the public path. The returned future also carries a
    // reading error, which get() would raise here and fail the test.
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
    const fs::path first = BillingBackupService::createManualBackup(sampleSnapshot());
    // The clock does not move between the two calls, so both arrive at the same name. The second
    // snapshot is empty, and a product count of 0 instead of 2 proves that its contents replaced
    // the first.
    const fs::path file = BillingBackupService::createManualBackup(BillingStoreSnapshot::empty());
    EXPECT_EQ(file, first);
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
    // Two stages are covered. A text without the backup type is refused only if it has no key that
    // marks a snapshot; once the type matches, data must be an object, and a missing or wrongly
    // typed one is refused without trying the text as a bare snapshot.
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
    // The defaults differ by form. Text without the backup type but with snapshot keys is read as
    // "legacy_snapshot" with version 0, while a typed backup that leaves out its source or a
    // readable version gets "backup" and 1. An unreadable time gives no time and does not refuse
    // the file.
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
        // Counts the decoded list itself, so the summary is checked against the records and not
        // merely against the expected number. In the last case both must be 2 although the file
        // states 99.
        EXPECT_EQ(std::int64_t(preview.data.products->size()), c.products) << c.name;
    }
}

TEST_F(BillingBackupServiceTest, RestoreWritesTheSafetyBackupBeforeSaving)
{
    const BillingStoreSnapshot current = sampleSnapshot();
    // The chosen backup shares nothing with the current store: one party and bill number 9. Mixing
    // up which snapshot is saved and which goes to the safety file would therefore show in the
    // comparisons below.
    const BillingBackupPreview preview = BillingBackupService::previewRaw(
        R"({"type": "pelmar_billing_backup", "data": {"parties": [{"id": "s1"}], "nextBillNumber": 9}})",
        "restore.json");

    const fs::path expected = backups() / "pelmar_restore_safety_20240501_094512.json";
    std::optional<BillingStoreSnapshot> saved;
    bool safetyExistedAtSave = false;
    // The callback stands in for the store's save and runs inside the restore. Looking for the
    // safety file from within it is what proves the order: a check after the call would pass even
    // if the store had been overwritten first.
    const std::optional<fs::path> safety = BillingBackupService::restoreBackup(
        current, preview, [&](const BillingStoreSnapshot& snapshot) {
            safetyExistedAtSave = fs::exists(expected);
            saved = snapshot;
        });

    // An assertion, not an expectation, because the path is dereferenced further down to read the
    // file. The value also fixes the name: the safety copy carries the time to the second, in the
    // backups folder.
    ASSERT_EQ(safety, expected);
    EXPECT_TRUE(safetyExistedAtSave);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->toJson(), preview.data.toJson());

    const BillingJson json = BillingJson::parse(readFile(*safety));
    // The safety file must hold the store as it was before the restore, under its own source
    // label, so the check is against current and not against the preview.
    EXPECT_EQ(json["source"], "restore_safety");
    EXPECT_EQ(json["data"], current.toJson());
}

// A store missing from its place leaves the screen an empty store: a safety
// copy of it would keep nothing, and would be the newest backup in the folder.
TEST_F(BillingBackupServiceTest, RestoreWithoutASafetyCopyWritesNone)
{
    const BillingBackupPreview preview = BillingBackupService::previewRaw(
        R"({"type": "pelmar_billing_backup", "data": {"parties": [{"id": "s1"}], "nextBillNumber": 9}})",
        "restore.json");
    bool saved = false;
    EXPECT_EQ(BillingBackupService::restoreBackup(
                  BillingStoreSnapshot::empty(), preview, [&](const BillingStoreSnapshot&) { saved = true; }, false),
              std::nullopt);
    EXPECT_TRUE(saved);
    // An empty backups folder is acceptable, a file in it is not. The existence test comes first
    // because is_empty raises an error for a path that does not exist.
    EXPECT_FALSE(fs::exists(backups()) && !fs::is_empty(backups()));
}

TEST_F(BillingBackupServiceTest, RestoreSavesNothingWhenTheSafetyBackupFails)
{
    // The documents "folder" is a file, so the backups folder cannot be made.
    writeFile(dir.path() / "not-a-folder", "x");
    BillingBackupService::setDocumentsDirectory(dir.path() / "not-a-folder");

    bool saved = false;
    const BillingBackupPreview preview = BillingBackupService::previewRaw(R"({"products": []})", "a.json");
    // The kind of exception is left open, since the failure comes from making the folder and not
    // from the backup's format. What matters is the line after: the save callback has not run, so
    // the current store stays when no copy of it could be made.
    EXPECT_ANY_THROW(BillingBackupService::restoreBackup(sampleSnapshot(), preview,
                                                         [&](const BillingStoreSnapshot&) { saved = true; }));
    EXPECT_FALSE(saved);
}

TEST_F(BillingBackupServiceTest, DailyAutoBackupOncePerDay)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    // The result holds a path when a backup was written and is empty when none was due. The
    // preference store passed in decides that, so the calls below depend on what this one records.
    const std::optional<fs::path> first = BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    ASSERT_TRUE(first.has_value());
    // The automatic name carries the date without a time, so one day has exactly one possible file
    // name, unlike manual and safety backups.
    EXPECT_EQ(*first, backups() / "pelmar_auto_backup_20240501.json");

    const BillingJson json = BillingJson::parse(readFile(*first));
    EXPECT_EQ(json["source"], "auto_daily");
    EXPECT_EQ(json["generatedAt"], "2024-05-01T09:45:12.000");

    // Four keys describe the last automatic backup. The date key decides whether the day is done;
    // path, time and summary serve the display, and the summary is stored as compact JSON so that
    // it can be compared as text.
    EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240501");
    EXPECT_EQ(preferences.getString("billingAutoBackupLastPath"), first->string());
    EXPECT_EQ(preferences.getString("billingAutoBackupLastTime"), "2024-05-01T09:45:12.000");
    EXPECT_EQ(preferences.getString("billingAutoBackupLastSummary"),
              BillingBackupService::summaryFor(snapshot).toJson().dump());

    // Later the same day: nothing new, the morning's file stays as it was.
    now = BillingDateTime::local(2024, 5, 1, 23, 59, 59);
    EXPECT_FALSE(BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences));
    EXPECT_EQ(BillingJson::parse(readFile(*first))["generatedAt"], "2024-05-01T09:45:12.000");

    // Due again one second after local midnight, though little more than fourteen hours have
    // passed since the first backup: the calendar date counts, not the elapsed time.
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
    // The check for records comes before any work: no folder is made and no key is stored. The day
    // therefore stays open, and records entered later that day can still be backed up.
    EXPECT_FALSE(fs::exists(backups()));
    EXPECT_TRUE(preferences.keys().empty());
}

TEST_F(BillingBackupServiceTest, AutoBackupFailureIsRaisedAndRetried)
{
    writeFile(dir.path() / "not-a-folder", "x");
    BillingBackupService::setDocumentsDirectory(dir.path() / "not-a-folder");
    // A failure is not "not due": the caller hears of it.
    EXPECT_ANY_THROW(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
    // No key may be left by the failed attempt. A stored date would make the call below, on the
    // same day and with a usable folder, report that nothing is due.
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
        // The old limit is kept first, because both the lowered limit and the restoring start from
        // it. The limit applies to the whole process, so other writes made during this scope are
        // held to it as well.
        getrlimit(RLIMIT_FSIZE, &previous_);
        // By default a write past the limit ends the process through SIGXFSZ. With the signal
        // ignored the write returns an error instead, which is the failure under test; it has to
        // be ignored before the limit drops.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        // Only the soft limit is lowered. An ordinary process may raise its soft limit again up to
        // the hard one, but could not get back a lowered hard limit.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit goes up before the signal handler returns. In the other order a write between
        // the two calls could still meet the low limit and end the process.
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
        // The date entry takes 39 characters with its quotes, colon and comma, plus white space,
        // and so fits into the 64 spare bytes; the path entry added to it does not. Storing the
        // keys one after another would leave the date behind, and that is what this limit brings
        // to light.
        FileSizeLimit limit(fs::file_size(preferencesFile) + 64);
        EXPECT_ANY_THROW(BillingBackupService::createDailyAutoBackupIfNeeded(sampleSnapshot(), preferences));
    }
    // Neither in memory nor in the file does a part of the record stand.
    PreferenceStore reread(preferencesFile.string());
    // The store in use shows what is held in memory and the one opened afresh shows what reached
    // the disk. Each of the four keys must be absent from both, as either could mark the day done
    // later.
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
    // Fills the folder to exactly fourteen days, 1 to 14 April, so that the backup of the 15th is
    // one too many. The added zero keeps the names at equal length, which makes the order by name
    // the order by date.
    for (int day = 1; day <= 14; ++day)
        writeFile(backups() / ("pelmar_auto_backup_202404" + std::string(day < 10 ? "0" : "") + std::to_string(day)
                               + ".json"),
                  "{}");
    // Older than every automatic backup here, yet it must survive: the limit counts automatic
    // files only. The text file and the folder below test the same rule, the folder sharing the
    // prefix but not the .json ending.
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
    // Days 2 to 15 remain, which is 14 with today's file included. The suffix test keeps the
    // folder of the same prefix out of the count.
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
    // Removes the file but leaves the stored keys. The date alone then keeps a second backup from
    // being made that day, while the lookups must notice that the recorded path leads nowhere and
    // return nothing.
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
    // Dereferenced at once because the sample has records and the store has no date yet, so a
    // backup is due and a path comes back.
    const fs::path file = *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    // The stored summary is what the screen shows; the file is not read.
    BillingBackupSummary stored = BillingBackupService::summaryFor(snapshot);
    // The file holds two products, so 77 can only come from the stored key. This is how the test
    // tells a summary taken from the preferences from one counted in the file.
    stored.products = 77;
    EXPECT_TRUE(preferences.setString("billingAutoBackupLastSummary", stored.toJson().dump()));

    const std::optional<BillingAutoBackupInfo> info = BillingBackupService::latestAutoBackupInfo(preferences);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, file);
    EXPECT_TRUE(info->time.isAtSameMomentAs(now));
    EXPECT_EQ(info->summary.products, 77);
    EXPECT_EQ(BillingBackupService::latestAutoBackupFile(preferences), file);

    // An unreadable stored time falls back to the file's modification time.
    EXPECT_TRUE(preferences.setString("billingAutoBackupLastTime", "later"));
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is measured. The stored form has whole microseconds, and the cast below drops any
    // finer part the filesystem keeps.
    const auto modified = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(modified.time_since_epoch()).count();
    EXPECT_EQ(BillingBackupService::latestAutoBackupInfo(preferences)->time.microsecondsSinceEpoch(), micros);
}

TEST_F(BillingBackupServiceTest, LatestAutoBackupInfoReadsTheFileWithoutAStoredSummary)
{
    const BillingStoreSnapshot snapshot = sampleSnapshot();
    const fs::path file = *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);

    // These values cannot be used as a summary; the last is valid JSON but a list instead of an
    // object. Each must lead to the file being read, not to an error or a summary of zeros.
    for (const char* storedSummary : {"", "not json", "[1, 2]"}) {
        EXPECT_TRUE(preferences.setString("billingAutoBackupLastSummary", storedSummary));
        // Set years away from the file's own time, so the check below can tell the two sources
        // apart. With equal times it would pass whichever one was used.
        EXPECT_TRUE(preferences.setString("billingAutoBackupLastTime", "2020-01-01T00:00:00.000"));
        const std::optional<BillingAutoBackupInfo> info = BillingBackupService::latestAutoBackupInfo(preferences);
        ASSERT_TRUE(info.has_value()) << storedSummary;
        EXPECT_EQ(info->summary, BillingBackupService::summaryFor(snapshot)) << storedSummary;
        // The file's own generation time wins over the stored one.
        EXPECT_TRUE(info->time.isAtSameMomentAs(now)) << storedSummary;
    }

    writeFile(file, R"({"type": "other"})");
    // The stored summary is still the unusable list from the last pass, so the file has to be
    // read. Its format error reaches the caller and is not turned into "no backup".
    EXPECT_THROW(BillingBackupService::latestAutoBackupInfo(preferences), BillingBackupFormatError);
}

TEST_F(BillingBackupServiceTest, ProcessWidePreferenceStore)
{
    PreferenceStore::setInstancePath((dir.path() / "shared-preferences.json").string());
    // The overloads without a preference argument work on the shared instance, whose path was set
    // just above. It must be set before the first use so that the record goes into the test's
    // folder.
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
    // Both sides of the limit: 8 * 1024 * 1024 is 8,388,608 bytes and is still read on the calling
    // thread, one byte more is handed over. The comparison is therefore "greater than", not "at
    // least".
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
        // The answer must be the same on either path. Only the place where the parsing happens
        // changes with the size, not the name, the data or the errors.
        const BillingBackupPreview preview = future.get();
        EXPECT_EQ(preview.fileName, file.filename().string()) << c.name;
        EXPECT_EQ(preview.data.toJson(), snapshot.toJson()) << c.name;
    }
}

TEST_F(BillingBackupServiceTest, BackgroundWorkerRequest)
{
    const fs::path file = dir.path() / "big.json";
    writeFile(file, BillingBackupService::encodePayload(sampleSnapshot(), "manual"));

    // Calls the worker's entry point directly, so the size of the file plays no part. Without a
    // name in the request the preview shows the fixed text "Backup file", not the last part of the
    // path; a request without a path cannot be served and throws.
    EXPECT_EQ(billing_backup_service::detail::previewBackupFileSync({{"path", file.string()}}).fileName,
              "Backup file");
    EXPECT_EQ(billing_backup_service::detail::previewBackupFileSync({{"path", file.string()}, {"fileName", "b.json"}})
                  .fileName,
              "b.json");
    EXPECT_ANY_THROW(billing_backup_service::detail::previewBackupFileSync({}));
}

TEST_F(BillingBackupServiceTest, PreviewOfAMissingFileIsNotAFormatError)
{
    // Stands outside the try block on purpose: previewFile must not throw by itself. The missing
    // file is reported through the future, so a caller has one place to handle failures, the call
    // to get().
    std::future<BillingBackupPreview> future = BillingBackupService::previewFile(dir.path() / "gone.json");
    // The handler for format errors stands first, because one for std::exception above it would
    // also take any error derived from that class. Other standard exceptions are the expected
    // outcome and end in the empty handler.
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

    // The three kinds are written in the order of the list, since the entries of a braced list are
    // evaluated from left to right. The first lands on the old file with open permissions, the
    // other two in the backups folder.
    const fs::path files[] = {
        BillingBackupService::createManualBackup(snapshot),
        BillingBackupService::createRestoreSafetyBackup(snapshot),
        *BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences),
    };
    // The mask leaves out special bits such as set-user-id and compares the nine ordinary ones,
    // which must be exactly read and write for the owner (0600). The permissions of the replaced
    // file, 0777, must not carry over.
    for (const fs::path& file : files)
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;

    // No temporary file is left behind.
    EXPECT_EQ(fileNames(temporary()), std::vector<std::string>{"pelmar_billing_backup_20240501_094512.json"});
    EXPECT_EQ(fileNames(backups()), (std::vector<std::string>{"pelmar_auto_backup_20240501.json",
                                                              "pelmar_restore_safety_20240501_094512.json"}));
}
#endif

namespace {

// Names as shops type them, and text the JSON escapes.
const std::string kAwkwardNames[] = {
    "Say \"cheese\" \\ back\\slash",
    std::string("tab\there, bell\x07, nul ") + '\0' + " and \x1f end",
    "\xe0\xa4\x9a\xe0\xa4\xbe\xe0\xa4\xaf \xe0\xa4\xae\xe0\xa4\xb8\xe0\xa4\xbe\xe0\xa4\xb2\xe0\xa4\xbe", // Devanagari
    "Cake \xf0\x9f\x8e\x82 and \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
};

// One record of every kind the snapshot holds, with awkward names, amounts
// with fractions and very large numbers.
BillingStoreSnapshot everyKindSnapshot(const std::string& name)
{
    BillingJson item = {{"productId", "p1"}, {"productName", name}, {"quantity", 2.5}, {"rate", 12.345},
                        {"taxRate", 18}, {"taxableValue", 26.15}, {"taxAmount", 4.71}};
    // Values that a detour through double would alter: 9007199254740993 is 2^53 + 1 and would come
    // back as ...992, and the largest 64-bit integer would be rounded as well. Fractions such as
    // 0.1 and 12.345 have no exact binary form, so they show whether the shortest decimal text is
    // written and read alike.
    BillingJson json = {
        {"products", {{{"id", "p1"}, {"name", name}, {"category", name}, {"salePrice", 99.99},
                       {"purchasePrice", 1e15}, {"counterStock", 9007199254740993LL}, {"taxRate", 5}}}},
        {"parties", {{{"id", "c1"}, {"name", name}, {"phone", "+91 98765 43210"}}}},
        {"bills", {{{"id", "b1"}, {"billNumber", std::numeric_limits<std::int64_t>::max()}, {"items", {item}},
                    {"subtotal", 30.865}, {"total", 1.0e12 + 0.25}, {"staffName", name}, {"status", "paid"},
                    {"createdAt", "2024-05-01T09:45:12.125"}}}},
        {"salesReturns", {{{"id", "r1"}, {"billId", "b1"}, {"items", {item}}, {"total", 0.1}}}},
        {"drafts", {{{"slotNumber", 1}, {"items", {item}}}, {{"slotNumber", 2}}}},
        {"purchases", {{{"id", "pu1"}, {"supplierName", name}, {"items", {item}}, {"total", 123456789.125}}}},
        {"purchaseReturns", {{{"id", "pr1"}, {"supplierName", name}, {"items", {item}}, {"total", 0.3}}}},
        {"collections", {{{"id", "co1"}, {"partyName", name}, {"amount", 1.5}}}},
        {"expenses", {{{"id", "e1"}, {"category", name}, {"amount", 250.75}, {"note", name}}}},
        {"supplierPayments", {{{"id", "s1"}, {"supplierName", name}, {"amount", 7.77}}}},
        {"dayCloses", {{{"id", "d1"}, {"cashCounted", 1234.5}}}},
        {"staffShifts", {{{"id", "sh1"}, {"staffName", name}}}},
        {"gtcTransfers", {{{"id", "g1"}, {"items", {{{"productId", "p1"}, {"quantity", 3}}}}}}},
        {"stockMovements", {{{"id", "m1"}, {"productId", "p1"}, {"quantity", -2.5}, {"reason", name}}}},
        {"kotCancelLogs", {{{"id", "k1"}, {"productName", name}}}},
        {"productLogs", {{{"id", "l1"}, {"productName", name}, {"details", name}}}},
        {"nextBillNumber", std::numeric_limits<std::int64_t>::max()},
    };
    return BillingStoreSnapshot::fromJson(json);
}

// `count` bills of five lines with long names: text enough for many batches
// and, from a few thousand, a file read in several pieces.
BillingStoreSnapshot manyBills(int count)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // Numbers run downwards, so the highest bill is the first record. The tests of damaged files
    // count on it: with 300 bills, number 12 is record 300 - 12 + 1 = 289.
    for (int number = count; number >= 1; --number) {
        BillingBill bill;
        bill.id = "bill-" + std::to_string(number);
        bill.billNumber = number;
        bill.status = "paid";
        for (int line = 0; line < 5; ++line) {
            BillingBillItem item;
            item.productId = "product-" + std::to_string((number * 7 + line) % 2000);
            item.productName = "Basmati rice \"premium\" 5 kg \xe0\xa4\x9a\xe0\xa4\xbe\xe0\xa4\xaf " + std::to_string(line);
            // Quantities run 1, 2, 3, 1, 2 over the five lines and rates from 10.5 to 14.5. The
            // bill's total is derived from its number, not from these lines, so no test should
            // expect the two to agree.
            item.quantity = 1 + line % 3;
            item.rate = 10.5 + line;
            bill.items.push_back(item);
        }
        bill.total = 123.45 * number;
        // Bills lie one minute apart from 1 April, 09:00, so bill 60 is at 10:00. The cast comes
        // before the product because a 32-bit int would overflow from bill 36 on: 36 * 60,000,000
        // is above 2,147,483,647.
        bill.createdAt = BillingDateTime::local(2024, 4, 1, 9).addMicroseconds(std::int64_t(number) * 60'000'000);
        bill.cashPaid = bill.total;
        bill.paidAt = bill.createdAt;
        bills.push_back(std::make_shared<const BillingBill>(bill));
    }
    // The next number is one above the highest bill, 301 for 300 bills. The damage test searches
    // the text for that very number, so the two must change together.
    return BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList(std::move(bills)), .nextBillNumber = count + 1});
}

// The text the backup had when it was the whole payload's tree, dumped.
std::string treeText(const BillingStoreSnapshot& snapshot, std::string_view source, const BillingDateTime& time)
{
    // Indentation of two, no escaping of non-ASCII letters, and bytes that are not UTF-8 replaced
    // by the replacement character. With the library's strict default such bytes would raise an
    // exception and the store could not be backed up at all.
    return BillingBackupService::buildPayload(snapshot, source, time)
        .dump(2, ' ', false, BillingJson::error_handler_t::replace);
}

// What the whole text read as one tree gives as the backup's data.
BillingJson treeReading(const std::string& text)
{
    // Going through the snapshot and back brings the data into the form the snapshot writes, with
    // defaults filled in, so it can be compared directly with a preview's data.
    return BillingStoreSnapshot::fromJson(outside_json::parse(text).at("data")).toJson();
}

} // namespace

TEST_F(BillingBackupServiceTest, BackupTextIsTheWholeTreeDumpedAndReadsBack)
{
    BillingProduct damaged;
    damaged.id = "p-bad";
    // The bytes 0xff and 0xfe do not occur in UTF-8. Writing replaces them, so this snapshot
    // cannot come back unchanged; its case is marked accordingly and only compared with what the
    // whole tree gives.
    damaged.name = "broken \xff\xfe byte";
    struct Case
    {
        std::string name;
        BillingStoreSnapshot snapshot;
        bool validText;
    };
    std::vector<Case> cases = {
        {"empty", BillingStoreSnapshot::empty(), true},
        {"the sample", sampleSnapshot(), true},
        {"drafts without items only", snapshotWithoutRecords(), true},
        {"a name that is not UTF-8",
         BillingStoreSnapshot::empty().copyWith({.products = makeRecordList<BillingProduct>(
                                                      {std::make_shared<const BillingProduct>(damaged)})}),
         false},
        {"many batches across read pieces", manyBills(2500), true},
    };
    for (const std::string& name : kAwkwardNames)
        cases.push_back({"every kind, named " + name, everyKindSnapshot(name), true});

    for (const Case& c : cases) {
        // One reference for both writers: the text built in memory and the file must match it byte
        // for byte. Since the reference holds the whole tree, any difference points to the
        // piecewise writing.
        const std::string expected = treeText(c.snapshot, "manual", now);
        EXPECT_EQ(BillingBackupService::encodePayload(c.snapshot, "manual", now), expected) << c.name;
        const fs::path file = BillingBackupService::createManualBackup(c.snapshot);
        // Ends the test on a mismatch, since the preview checks below would then be reading a file
        // that is already known to be wrong.
        ASSERT_EQ(readFile(file), expected) << c.name;

        const BillingBackupPreview preview = BillingBackupService::previewFile(file).get();
        EXPECT_EQ(preview.data.toJson(), treeReading(expected)) << c.name;
        if (c.validText) {
            EXPECT_EQ(preview.data.toJson(), c.snapshot.toJson()) << c.name;
        }
        EXPECT_EQ(preview.summary, BillingBackupService::summaryFor(c.snapshot)) << c.name;
        EXPECT_EQ(preview.source, "manual") << c.name;
        EXPECT_EQ(preview.version, 1) << c.name;
        EXPECT_EQ(preview.generatedAt, now) << c.name;
        // The clock stands still, so each case writes to the same name. Removing the file keeps a
        // case that wrote nothing from being checked against its predecessor's file.
        fs::remove(file);
    }
}

TEST_F(BillingBackupServiceTest, LargeFilesAreReadAsTheWholeTreeReadsThem)
{
    // Forms a record-by-record reading could take differently from the whole
    // text's: each must give what the whole tree gives, refusal or preview.
    const std::string bills = BillingBackupService::encodePayload(manyBills(2000), "manual", now);
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Short texts get 9,000,000 spaces, which takes them past the limit of 8,388,608 bytes without
    // changing their meaning. Cutting two characters from the backup removes the final newline and
    // brace, so another data member can be added before the object is closed again.
    const Case cases[] = {
        {"a backup", bills},
        {"with a byte order mark", "\xef\xbb\xbf" + bills},
        {"repeated data, the later one wins",
         bills.substr(0, bills.size() - 2) + ",\n  \"data\": {\"products\": [{\"id\": \"x\"}]}\n}"},
        {"records that are not objects are skipped",
         R"({"type": "pelmar_billing_backup", "data": {"bills": [1, "two", {"id": "b", "createdAt": "2024-05-01T10:00:00.000"}, null, [3]]}})"
             + std::string(9'000'000, ' ')},
        {"a raw snapshot", R"({"bills": [{"id": "b1", "createdAt": "2024-05-01T10:00:00.000"}], "nextBillNumber": "12"})" + std::string(9'000'000, ' ')},
        {"cut short", bills.substr(0, bills.size() - 100)},
        {"trailing text", bills + " x"},
        {"an unbalanced record", R"({"type": "pelmar_billing_backup", "data": {"bills": [{"id": "b1"]}})"
                                     + std::string(9'000'000, ' ')},
        {"a raw control character in a name",
         R"({"type": "pelmar_billing_backup", "data": {"products": [{"id": "p1", "name": "a)" + std::string(1, '\x01')
             + R"(b"}]}})" + std::string(9'000'000, ' ')},
        {"nesting deeper than the reference reads",
         R"({"type": "pelmar_billing_backup", "data": {"products": [{"id": "p1", "extra": )" + std::string(130, '[')
             + std::string(130, ']') + "}]}}" + std::string(9'000'000, ' ')},
        {"a number too large", R"({"type": "pelmar_billing_backup", "data": {"nextBillNumber": 1e999}})"
                                   + std::string(9'000'000, ' ')},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "case.json";
        writeFile(file, c.text);
        std::string expected;
        try {
            const BillingJson json = outside_json::parse(c.text);
            // The order of the two tests matters: a raw snapshot has neither data nor type, and
            // at() would throw for the missing type. With data absent the second test is never
            // reached and the whole object is taken as the snapshot.
            expected = BillingStoreSnapshot::fromJson(json.contains("data") && json.at("type") == "pelmar_billing_backup"
                                                          ? json.at("data")
                                                          : json)
                           .toJson()
                           .dump();
        } catch (const std::exception& error) {
            // Both sides put the same prefix before the message, so a case passes only if both
            // give the same data or both refuse with the same words. One refusing while the other
            // succeeds shows up as a plain text difference.
            expected = std::string("refused: ") + error.what();
        }
        std::string actual;
        try {
            actual = BillingBackupService::previewFile(file).get().data.toJson().dump();
        } catch (const std::exception& error) {
            actual = std::string("refused: ") + error.what();
        }
        EXPECT_EQ(actual, expected) << c.name;
    }
}

namespace {

// A lower bound on the texts read whole, so that a test's backup counts as a
// large one; the usual bound comes back after.
class WholeTextBound
{
public:
    explicit WholeTextBound(std::uintmax_t bytes)
    {
        // Set for the whole process, so it also holds for decoding on other threads. It lets a
        // backup of a few hundred bills take the path for large files, which keeps these tests
        // quick.
        billing_backup_service::detail::setLargestWholeTextReadingForTesting(bytes);
    }
    // Returns to the usual bound, not to the one that stood before. When two of these are nested,
    // the end of the inner one therefore ends the effect of the outer one too.
    ~WholeTextBound() { billing_backup_service::detail::setLargestWholeTextReadingForTesting(std::nullopt); }
    // A copy would have a destructor of its own and put the usual bound back while the first
    // object is still meant to hold its value.
    WholeTextBound(const WholeTextBound&) = delete;
    WholeTextBound& operator=(const WholeTextBound&) = delete;
};

std::string flippedAt(std::string text, std::size_t at)
{
    // Turns over all eight bits, so an ASCII letter always becomes a byte of 0x80 or above. The B
    // of Basmati, 0x42, becomes 0xbd, a UTF-8 continuation byte with no start before it. The text
    // is taken by value, so the caller's copy stays whole for the next case.
    text[at] = char(text[at] ^ 0xff);
    return text;
}

std::string replacedAt(std::string text, std::size_t at, std::size_t count, const std::string& by)
{
    // With a count of 0 nothing is removed and the new text is inserted at that place. An offset
    // past the end would throw out_of_range, so the callers search for their positions in the same
    // text first.
    return text.replace(at, count, by);
}

std::string damagedMessage(const std::string& what)
{
    // The frame shared by the refusals of large files; the cases supply just the part in brackets.
    // The closing sentence is part of the expected message.
    return "This backup file is damaged or incomplete (" + what + "). Nothing was changed.";
}

// What a preview gives, the snapshot's JSON or the refusal's message.
std::string outcomeOf(const std::function<BillingBackupPreview()>& preview)
{
    // Keeps three outcomes apart by prefix: data, "refused: " for a format error and "failed: "
    // for any other exception. A reading that breaks in an unplanned way can thus never match an
    // expected refusal, even with the same words.
    try {
        return preview().data.toJson().dump();
    } catch (const BillingBackupFormatError& error) {
        return std::string("refused: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("failed: ") + error.what();
    }
}

} // namespace

TEST_F(BillingBackupServiceTest, LargeDamagedFilesAreRefusedWithoutReadingThemWhole)
{
    const std::string text = BillingBackupService::encodePayload(manyBills(300), "manual", now);
    const WholeTextBound bound(64 * 1024);
    // Guards the meaning of the test: with a text at or below the bound the whole-text path would
    // be right, and the checks on the counter would say nothing.
    ASSERT_GT(text.size(), 64u * 1024);
    // Bills run from the highest number down, so bill 12's record is the
    // 289th; its first product name is near the end of the file.
    const std::size_t record = text.rfind("\n      {", text.find("\"bill-12\"")) + 7;
    const std::size_t nearEnd = text.find("Basmati", record);
    const std::size_t nextRecord = text.find(",\n      {", record);
    // Makes sure the product name found belongs to this record and not to the next. Otherwise the
    // damage would fall on record 290 and the expected messages would name the wrong one.
    ASSERT_LT(nearEnd, nextRecord);
    // The searched text is ten characters long with its quotes and comma, so this is the place
    // right after the comma, where another member can be inserted.
    const std::size_t afterId = text.find("\"bill-12\",", record) + 10;
    const std::string deep =
        replacedAt(text, afterId, 0, "\"extra\": " + std::string(130, '[') + std::string(130, ']') + ",");
    // Searched from the end because the summary near the top states the same number. The step of
    // 18 passes the quoted key (16) and the colon and space (2), landing on the 3 of 301.
    const std::size_t nextBillNumber = text.rfind("\"nextBillNumber\": 301") + 18;

    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
    };
    // Offsets count from zero. A text cut by one byte ends at byte size - 1, and in the trailing
    // case the space takes byte size, so the x is at size + 1. For the nesting, the root, data,
    // bills and the record are levels 1 to 4, so the 124th bracket reaches level 128 and the
    // 125th, 124 bytes after the first, is one too deep.
    const Case cases[] = {
        {"cut by its last byte", text.substr(0, text.size() - 1),
         damagedMessage("the file ends at byte " + std::to_string(text.size() - 1)
                        + ", before the backup is complete")},
        {"a byte flipped near the end", flippedAt(text, nearEnd), damagedMessage("bills record 289 cannot be read")},
        // The first damage in the file is the one named.
        {"a flipped byte and a cut after it", flippedAt(text, nearEnd).substr(0, text.size() - 1),
         damagedMessage("bills record 289 cannot be read")},
        {"cut inside a record", text.substr(0, nearEnd),
         damagedMessage("the file ends at byte " + std::to_string(nearEnd) + ", inside the value that begins at byte "
                        + std::to_string(record))},
        {"a broken list", replacedAt(text, nextRecord, 1, ";"),
         damagedMessage("unexpected text at byte " + std::to_string(nextRecord))},
        {"trailing text", text + " x",
         damagedMessage("text after the backup's end at byte " + std::to_string(text.size() + 1))},
        {"a raw control character in a name", replacedAt(text, nearEnd, 1, "\x01"),
         damagedMessage("a control character inside a text at byte " + std::to_string(nearEnd))},
        {"nesting deeper than the JSON reader reads", deep,
         damagedMessage("values nested more than 128 levels deep at byte "
                        + std::to_string(deep.find('[', afterId) + 124))},
        {"a number too large", replacedAt(text, nextBillNumber, 3, "1e999"),
         damagedMessage("an unreadable value at byte " + std::to_string(nextBillNumber))},
        {"not an object", "[" + text + "]", "Backup file must contain a JSON object."},
    };
    const fs::path file = dir.path() / "damaged.json";
    // The message must not depend on how many threads decode. With several at work a later piece
    // may fail first, yet the damage nearest the start of the file is still the one to be named.
    for (const std::size_t threads : kDecoderThreadCounts) {
        const DecoderThreads decoding(threads);
        for (const Case& c : cases) {
            writeFile(file, c.text);
            // The counter runs on through the process, so only the difference across the two
            // previews means anything. It is read after the file is written and before the first
            // preview.
            const std::size_t readingsBefore = billing_backup_service::detail::wholeTextReadingsForTesting();
            EXPECT_EQ(outcomeOf([&] { return BillingBackupService::previewFile(file).get(); }),
                      "refused: " + c.message)
                << c.name << ", " << threads << " threads";
            // The same file through the worker's entry point, which must word its refusal exactly
            // as the public call does. The names differ but do not appear in the outcome.
            EXPECT_EQ(outcomeOf([&] {
                          return billing_backup_service::detail::previewBackupFileSync(
                              {{"path", file.string()}, {"fileName", "damaged.json"}});
                      }),
                      "refused: " + c.message)
                << c.name << ", " << threads << " threads";
            // This is what proves the refusal came from the piecewise reading. Equal messages
            // alone would not show it, because the whole text could have been parsed to find them.
            EXPECT_EQ(billing_backup_service::detail::wholeTextReadingsForTesting(), readingsBefore)
                << c.name << ", " << threads << " threads";
        }
    }

    // At or below the bound the JSON reader still words the refusal.
    const WholeTextBound wholeText(text.size());
    const std::size_t readingsBefore = billing_backup_service::detail::wholeTextReadingsForTesting();
    // One byte short of the bound, so this text takes the other path: the JSON library parses it
    // whole, its own parse error with the id 101 is shown, and the counter goes up by exactly one.
    const std::string smallRefusal =
        outcomeOf([&] { return BillingBackupService::previewRaw(text.substr(0, text.size() - 1), "cut.json"); });
    EXPECT_TRUE(smallRefusal.starts_with("refused: [json.exception.parse_error.101]")) << smallRefusal;
    EXPECT_EQ(billing_backup_service::detail::wholeTextReadingsForTesting(), readingsBefore + 1);
}

TEST_F(BillingBackupServiceTest, LargeValidFilesAreReadWithoutReadingThemWhole)
{
    // Forms of valid text beyond what the backup writes: each large one is
    // read record by record, as the whole tree reads it.
    const std::string text = BillingBackupService::encodePayload(manyBills(300), "manual", now);
    const WholeTextBound bound(64 * 1024);
    // Just inside the opening brace of data: the searched text is nine characters long. A member
    // inserted here comes before the real ones, so the later list of the same name must win over
    // it.
    const std::size_t dataAt = text.find("\"data\": {") + 9;
    const std::size_t afterId = text.find("\"bill-12\",") + 10;
    // The bracket in the searched text matters, since the summary also has a bills member, whose
    // value is a number. The place found is right after the bracket, ahead of the first record.
    const std::size_t billsAt = text.find("\"bills\": [") + 10;
    // Builds a whole member with its trailing comma, so it can be put in front of another member
    // and leave valid JSON. A depth of 124 inside a record, itself at level 4, ends exactly on the
    // permitted level 128.
    const auto nested = [](int depth) {
        return "\"extra\": " + std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']') + ",";
    };
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Where a name is repeated the last one counts, so the place of insertion decides the result:
    // right after the first brace the added type loses to the real one, before the last brace it
    // wins. Some of these end in a refusal, which must then be the same on both paths.
    const Case cases[] = {
        {"a byte order mark", "\xef\xbb\xbf" + text},
        {"repeated data, the later one wins",
         text.substr(0, text.size() - 2) + ",\n  \"data\": {\"products\": [{\"id\": \"x\"}]}\n}"},
        {"repeated data, the later one not an object", text.substr(0, text.size() - 2) + ",\n  \"data\": 5\n}"},
        {"a repeated list, the later one wins", replacedAt(text, dataAt, 0, "\"bills\": [{\"id\": \"first\"}],")},
        {"a repeated type, the later one wins", replacedAt(text, 1, 0, "\"type\": \"other\",")},
        {"a repeated type, the later one not a backup's",
         text.substr(0, text.size() - 2) + ",\n  \"type\": \"other\"\n}"},
        {"nesting 40 deep in a record", replacedAt(text, afterId, 0, nested(40))},
        {"nesting at the JSON reader's limit", replacedAt(text, afterId, 0, nested(124))},
        {"records that are not objects", replacedAt(text, billsAt, 0, "1, \"two\", null, [3], ")},
    };
    const fs::path file = dir.path() / "valid.json";
    for (const std::size_t threads : kDecoderThreadCounts) {
        const DecoderThreads decoding(threads);
        for (const Case& c : cases) {
            // Rebuilds the expected outcome from the plain tree, with the same choices in the same
            // order: type first, then whether a raw snapshot is there, then data. The other
            // preview fields stay empty because outcomeOf looks at the data alone.
            const std::string expected = outcomeOf([&] {
                const BillingJson json = outside_json::parse(c.text);
                const BillingJson& type = json.at("type");
                if (type != "pelmar_billing_backup") {
                    if (!billing_backup_service::detail::looksLikeRawSnapshot(json))
                        throw BillingBackupFormatError("This is not a PELMAR billing backup file.");
                    return BillingBackupPreview{{}, {}, {}, 0, {}, BillingStoreSnapshot::fromJson(json)};
                }
                if (!json.at("data").is_object())
                    throw BillingBackupFormatError("Backup file data is missing.");
                return BillingBackupPreview{{}, {}, {}, 0, {}, BillingStoreSnapshot::fromJson(json.at("data"))};
            });
            writeFile(file, c.text);
            // Taken after the reference has been worked out, so nothing done for the expected
            // value can count as a reading by the service.
            const std::size_t readingsBefore = billing_backup_service::detail::wholeTextReadingsForTesting();
            EXPECT_EQ(outcomeOf([&] {
                          return billing_backup_service::detail::previewBackupFileSync(
                              {{"path", file.string()}, {"fileName", "valid.json"}});
                      }),
                      expected)
                << c.name << ", " << threads << " threads";
            EXPECT_EQ(billing_backup_service::detail::wholeTextReadingsForTesting(), readingsBefore)
                << c.name << ", " << threads << " threads";
        }
    }
}

TEST_F(BillingBackupServiceTest, DailyBackupsStartedTogetherWriteOneFile)
{
    // Every file written (the backup, the preference file) takes one
    // temporary name: the count of names is the count of writes.
    std::atomic<int> writes{0};
    atomic_file::detail::setTemporarySuffixSourceForTesting([&writes] {
        // Sixteen hexadecimal digits and the terminating zero. The atomic counter gives each
        // caller a different number, so files written at the same time do not share a temporary
        // name.
        char text[17];
        std::snprintf(text, sizeof text, "%016x", writes.fetch_add(1) + 1);
        return std::string(text);
    });
    // A large snapshot makes the write last longer, so the other attempts arrive while the first
    // is still busy and not after its date has been stored.
    const BillingStoreSnapshot snapshot = manyBills(3000);
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::future<std::optional<fs::path>>> attempts;
    for (int i = 0; i < 10; ++i)
        attempts.push_back(std::async(std::launch::async, [&, start] {
            // All attempts wait here until the promise is fulfilled, which brings their calls
            // close together. Each lambda has its own copy of the shared future, as one future
            // object should not be waited on by several threads.
            start.wait();
            return BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
        }));
    go.set_value();
    int written = 0;
    for (auto& attempt : attempts) {
        // Waits with a limit before get(), which has none, so that attempts blocking one another
        // are reported as a failed check.
        ASSERT_EQ(attempt.wait_for(pelmar_test::kHangLimit), std::future_status::ready);
        written += attempt.get().has_value();
    }
    // The hook refers to the local counter and must be gone before this function returns. It is
    // removed after the attempts have finished, so no write can be using it.
    atomic_file::detail::setTemporarySuffixSourceForTesting({});

    EXPECT_EQ(written, 1);
    // One write for the backup and one for the preference file. A count of 3 or more would mean a
    // second backup under the same final name, or keys stored in separate writes, neither of which
    // the folder listing could show.
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(fileNames(backups()), std::vector<std::string>{"pelmar_auto_backup_20240501.json"});
    EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240501");
}

#ifndef _WIN32
TEST_F(BillingBackupServiceTest, DailyBackupCutShortLeavesTheDayOpen)
{
    const BillingStoreSnapshot snapshot = manyBills(300);
    {
        // The backup is well above 64 KiB, so the write starts normally and fails partway. The
        // inner scope lifts the limit before the retry below.
        FileSizeLimit limit(64 * 1024);
        EXPECT_ANY_THROW(BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences));
    }
    // No part of the file is left, nothing is recorded, and the next attempt
    // is not taken for one still running.
    EXPECT_EQ(fileNames(backups()), std::vector<std::string>{});
    EXPECT_FALSE(preferences.getString("billingAutoBackupLastDate").has_value());
    const std::optional<fs::path> file = BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    ASSERT_TRUE(file.has_value());
    // Compares the whole text, so a retry that kept anything from the broken attempt or ended
    // early would fail, even with the right file name.
    EXPECT_EQ(readFile(*file), treeText(snapshot, "auto_daily", now));
}
#endif

TEST_F(BillingBackupServiceTest, StoppedDailyBackupLeavesEverythingAsItWas)
{
    // Yesterday's backup, as the preferences record it.
    fs::create_directories(backups());
    const fs::path yesterday = backups() / "pelmar_auto_backup_20240430.json";
    writeFile(yesterday, "yesterday");
    // A complete record of the day before. It makes today's backup due and gives the test known
    // values to find again if the stop comes in time.
    const std::vector<std::pair<std::string_view, std::string>> recorded = {
        {"billingAutoBackupLastDate", "20240430"},
        {"billingAutoBackupLastPath", yesterday.string()},
        {"billingAutoBackupLastTime", "2024-04-30T09:00:00.000"},
        {"billingAutoBackupLastSummary", "{\"bills\":1}"},
    };
    ASSERT_TRUE(preferences.setStrings(recorded));

    // Large enough that the write is likely to be still running when the stop arrives. The test
    // does not rely on this: both outcomes are handled below.
    const BillingStoreSnapshot snapshot = manyBills(20000);
    std::future<std::optional<fs::path>> backup = std::async(std::launch::async, [&] {
        return BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences);
    });
    // The program closes once the file is being written.
    const auto writing = [&] {
        // A temporary file above 1 MiB shows that writing is under way and not merely prepared.
        // The finished file has another name and is not counted, so the loop below has to watch
        // the future as well.
        for (const std::string& name : fileNames(backups()))
            if (atomic_file::isTemporaryFileName(name) && fs::file_size(backups() / name) > 1024 * 1024)
                return true;
        return false;
    };
    const auto limit = std::chrono::steady_clock::now() + pelmar_test::kHangLimit;
    // Ends when the write is seen, when the backup has already finished, or when the time limit is
    // reached. Waiting one millisecond on the future also serves as the pause between looks at the
    // folder.
    while (!writing() && backup.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready
           && std::chrono::steady_clock::now() < limit) {
    }
    BillingBackupService::stopAutomaticBackups();
    ASSERT_EQ(backup.wait_for(pelmar_test::kHangLimit), std::future_status::ready);
    // Holds a path if the backup finished before the stop took hold and is empty if it was given
    // up. Being stopped is not an error, so an exception here would fail the test.
    const std::optional<fs::path> file = backup.get();

    if (file) {
        // It had finished: the new backup is whole and recorded.
        EXPECT_EQ(readFile(*file), treeText(snapshot, "auto_daily", now));
        EXPECT_EQ(preferences.getString("billingAutoBackupLastDate"), "20240501");
    } else {
        // A backup given up leaves no temporary file and no final one, and the four keys still
        // describe yesterday. A changed date would claim a backup that does not exist.
        EXPECT_EQ(fileNames(backups()), std::vector<std::string>{"pelmar_auto_backup_20240430.json"});
        for (const auto& [key, value] : recorded)
            EXPECT_EQ(preferences.getString(key), value) << key;
    }
    EXPECT_EQ(readFile(yesterday), "yesterday");
    // Once stopped, no automatic backup starts in this process.
    EXPECT_FALSE(BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences));

    // The stop holds for the whole process, so it has to be lifted or the daily backups in later
    // tests would do nothing.
    billing_backup_service::detail::allowAutomaticBackupsForTesting();
    // After a backup that was given up the day is still open, and the next call writes it. If it
    // had finished, today's date is stored and no further backup is due, so there is nothing to
    // check.
    if (!file) {
        EXPECT_TRUE(BillingBackupService::createDailyAutoBackupIfNeeded(snapshot, preferences));
    }
}

} // namespace billing_backup_service_test
