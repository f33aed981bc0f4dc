/*
 * Checks what start-up does on disk before the first screen: choosing the data and settings
 * folders, merging the older version's preference file into the current one, clearing old exports,
 * and stopping with a message when the file work fails. Most tests run on a fixture that points
 * the environment variables at a temporary folder, then call either the whole start-up or one of
 * its helper functions and read the files back. A table of cases covers the merge rules, and each
 * row is run twice to show that the second start changes nothing. The last tests cover rebuilding
 * the home screen and the application entry.
 */
#include "components/navigation/app_home_restart.h"
#include "main/app_entry.h"
#include "main/app_start_up_qt.h"
#include "services/app_start_up.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/sql/sql_database.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "utils/private_export_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace app_start_up_test {

namespace {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

// Restores the environment variables and the working directory a test
// changes, so tests stay independent of each other and of the machine.
class EnvironmentGuard
{
public:
    // Runs while the fixture is being constructed, so it records the machine's values before
    // SetUp() overwrites them.
    EnvironmentGuard()
    {
        for (const char* name : kNames)
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        currentDirectory_ = QDir::currentPath();
    }
    ~EnvironmentGuard()
    {
        for (const auto& entry : saved_) {
            // An unset variable and an empty one both read as an empty QByteArray, so the flag is
            // what tells them apart. Writing back an empty value would leave a variable set that
            // was not there before.
            if (entry.wasSet)
                qputenv(entry.name, entry.value);
            else
                qunsetenv(entry.name);
        }
        QDir::setCurrent(currentDirectory_);
    }

private:
    static constexpr const char* kNames[] = {"APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
    QString currentDirectory_;
};

// Gives the name as it stands in the file. PreferenceStore takes names without this prefix, so the
// helper is needed when a test reads the JSON itself.
std::string key(std::string_view name)
{
    return std::string(PreferenceStore::kKeyPrefix) + std::string(name);
}

BillingJson parse(const std::string& text)
{
    return BillingJson::parse(text);
}

std::vector<fs::path> backupCopies(const fs::path& currentFile)
{
    std::vector<fs::path> copies;
    // Iterating over a missing folder would throw, and a missing folder simply means there are no
    // copies.
    if (!fs::exists(currentFile.parent_path()))
        return copies;
    // Matches the start of the name only, because the rest is the time the copy was made.
    const std::string prefix = currentFile.filename().string() + ".bak-";
    for (const auto& entry : fs::directory_iterator(currentFile.parent_path()))
        if (entry.path().filename().string().starts_with(prefix))
            copies.push_back(entry.path());
    return copies;
}

// A fresh roaming and local folder per test, with APPDATA and LOCALAPPDATA
// pointing at them.
class AppStartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("APPDATA", roaming().string().c_str());
        qputenv("LOCALAPPDATA", local().string().c_str());
        // The databases path is static and outlives a test, and start-up changes it. TearDown()
        // puts the old value back so later tests do not inherit a deleted folder.
        previousDatabasesPath_ = SqlDatabase::databasesPath();
    }
    void TearDown() override { SqlDatabase::setDatabasesPath(previousDatabasesPath_); }

    fs::path roaming() const { return dir_.path() / "Roaming"; }
    fs::path local() const { return dir_.path() / "Local"; }
    // These paths are spelled out here instead of being asked from the code under test, so a
    // changed folder rule makes the tests fail.
    fs::path currentFile() const { return roaming() / "Pelmar" / "Pelmar Billing" / "shared_preferences.json"; }
    fs::path legacyFile() const { return roaming() / "com.example" / "pelmar" / "shared_preferences.json"; }
    fs::path databases() const { return local() / "Pelmar Billing" / "databases"; }
    fs::path databaseFile() const { return databases() / "pelmar_billing.db"; }

    // Runs the merge alone, without the rest of start-up, on the same two folders that start-up
    // would derive from the environment.
    app_start_up::PreferenceMergeResult merge()
    {
        return app_start_up::migrateSharedPreferencesIfNeeded(roaming().string(), databases().string());
    }

    EnvironmentGuard environment_;
    TempDir dir_;
    std::string previousDatabasesPath_;
};

// ---- folder rules ----

TEST(StartUpFolders, DataFolderFollowsLocalAppData)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> localAppData;
        std::string expected;
    };
    // The value is trimmed first, and what is then empty is treated like an unset variable. So "
    // /home/u/local \t" gives "/home/u/local/Pelmar Billing", while "   " falls back to
    // "/work/shop/pelmar-data".
    const Case cases[] = {
        {"set: the product folder under it", "/home/u/local", "/home/u/local/Pelmar Billing"},
        {"surrounding blanks are removed", "  /home/u/local \t", "/home/u/local/Pelmar Billing"},
        {"unset: pelmar-data in the current folder", std::nullopt, "/work/shop/pelmar-data"},
        {"empty: pelmar-data in the current folder", "", "/work/shop/pelmar-data"},
        {"only blanks: pelmar-data in the current folder", "   ", "/work/shop/pelmar-data"},
    };
    for (const Case& c : cases) {
        // The view points into the row's own string, which lives as long as the loop over the
        // cases.
        const auto value = c.localAppData ? std::optional<std::string_view>(*c.localAppData) : std::nullopt;
        const std::string data = app_start_up::desktopAppDataDirectory(value, "/work/shop");
        EXPECT_EQ(data, c.expected) << c.name;
        EXPECT_EQ(app_start_up::databasesDirectory(data), c.expected + "/databases") << c.name;
    }
}

TEST(StartUpFolders, PreferenceFilesLieUnderAppData)
{
    EXPECT_EQ(app_start_up::currentPreferenceFile("/r"), "/r/Pelmar/Pelmar Billing/shared_preferences.json");
    EXPECT_EQ(app_start_up::legacyPreferenceFile("/r"), "/r/com.example/pelmar/shared_preferences.json");
}

TEST(StartUpFolders, BackupNameCarriesTheLocalTimeWithoutColonsOrStops)
{
    // 14:25:30.123 becomes T142530123. Windows does not allow colons in file names, so the usual
    // time format could not be used as it is.
    EXPECT_EQ(app_start_up::preferenceBackupPath("/r/prefs.json", BillingDateTime::local(2025, 1, 31, 14, 25, 30, 123)),
              "/r/prefs.json.bak-2025-01-31T142530123");
    EXPECT_EQ(app_start_up::preferenceBackupPath("/r/prefs.json",
                                                 BillingDateTime::local(2025, 1, 31, 14, 25, 30, 123, 456)),
              "/r/prefs.json.bak-2025-01-31T142530123456")
        << "six fraction digits when the time has microseconds";
}

TEST_F(AppStartUpTest, EnvironmentChoosesTheFoldersAndStartUpCreatesTheDatabasesFolder)
{
    // Start-up has to come first: it creates the folder and sets the paths that the checks below
    // read.
    ASSERT_TRUE(app_main::runStartUp().ok);
    EXPECT_EQ(app_main::databasesDirectory(), databases().string());
    EXPECT_TRUE(fs::is_directory(databases()));
    EXPECT_EQ(SqlDatabase::databasesPath(), databases().string());
    EXPECT_EQ(PreferenceStore::instance()->filePath(), currentFile().string());
}

TEST_F(AppStartUpTest, BlankLocalAppDataPutsTheDataInTheWorkingFolder)
{
    const fs::path work = dir_.path() / "work";
    fs::create_directories(work);
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.string())));
    // Blanks, not an unset variable, so this also shows that the trimming rule holds for the value
    // read from the real environment.
    qputenv("LOCALAPPDATA", "   ");
    ASSERT_TRUE(app_main::runStartUp().ok);
    // The temporary folder may be reached through a symbolic link, so the path is resolved before
    // the check. The next check uses QDir::currentPath() because the stored path is expected in
    // that spelling.
    EXPECT_TRUE(fs::is_directory(fs::canonical(work) / "pelmar-data" / "databases"));
    EXPECT_EQ(fs::path(SqlDatabase::databasesPath()), fs::path(QDir::currentPath().toStdString()) / "pelmar-data" / "databases");
}

TEST_F(AppStartUpTest, UnsetVariablesFallBackToTheXdgFolders)
{
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    qputenv("XDG_CONFIG_HOME", (dir_.path() / "config").string().c_str());
    qputenv("XDG_DATA_HOME", (dir_.path() / "data").string().c_str());
    // Placed under the config folder, so reading the store name below proves that the merge, and
    // not only the choice of paths, follows the fallback.
    writeFile(dir_.path() / "config" / "com.example" / "pelmar" / "shared_preferences.json",
              R"({"flutter.storeName":"Anand Stores"})");

    ASSERT_TRUE(app_main::runStartUp().ok);
    EXPECT_EQ(SqlDatabase::databasesPath(), (dir_.path() / "data" / "Pelmar Billing" / "databases").string());
    EXPECT_TRUE(fs::is_directory(SqlDatabase::databasesPath()));
    EXPECT_EQ(PreferenceStore::instance()->filePath(),
              (dir_.path() / "config" / "Pelmar" / "Pelmar Billing" / "shared_preferences.json").string());
    // Asked for without the "flutter." prefix that the file carries; the store adds it.
    EXPECT_EQ(PreferenceStore::instance()->getString("storeName"), "Anand Stores");
}

TEST_F(AppStartUpTest, StartUpRemovesWeekOldExportsAndBackupsFromTheTemporaryFolders)
{
    const fs::path temporary = dir_.path() / "tmp";
    fs::create_directories(temporary);
    // Stays in force for the whole process until it is set back, which is why it is undone before
    // the first ASSERT.
    BillingBackupService::setTemporaryDirectory(temporary);
    const fs::path exports = private_export_folder::privateExportFolder(temporary);
    const fs::path oldBackup = temporary / "pelmar_billing_backup_20260101_090000.json";
    const fs::path oldReport = exports / "pelmar_2026-01-01T09-00-00.000_credit_report.csv";
    const fs::path recentBackup = temporary / "pelmar_billing_backup_20260301_090000.json";
    const fs::path other = temporary / "someone_elses.json";
    const auto now = fs::file_time_type::clock::now();
    // All four files are made 8 days old, then the recent backup is set to 6 days, so the two ages
    // lie on either side of the one-week limit. The last file is as old as the ones removed but
    // has a foreign name, and must stay.
    for (const fs::path& file : {oldBackup, oldReport, recentBackup, other}) {
        writeFile(file, "{}");
        fs::last_write_time(file, now - std::chrono::hours(24 * 8));
    }
    fs::last_write_time(recentBackup, now - std::chrono::hours(24 * 6));

    // The result is kept and checked later. An ASSERT at this place would leave the test on
    // failure with the temporary directory still replaced.
    const bool started = app_main::runStartUp().ok;
    BillingBackupService::setTemporaryDirectory({});
    ASSERT_TRUE(started);
    EXPECT_FALSE(fs::exists(oldBackup));
    EXPECT_FALSE(fs::exists(oldReport));
    EXPECT_TRUE(fs::exists(recentBackup));
    EXPECT_TRUE(fs::exists(other));
}

struct StoppedStartCase
{
    const char* name;
    // Puts the failure in place, under the test's roaming and local folders.
    std::function<void(const fs::path& roaming, const fs::path& local)> arrange;
    // The message's first paragraph; "%1" stands for the current preference
    // file.
    std::string lead;
    // A path the message's detail names.
    std::function<fs::path(const fs::path& roaming, const fs::path& local)> named;
};

// A start-up whose file work fails the way a shop meets it stops before any
// screen with a message that says what failed and names the file or folder,
// never ends in a crash, and leaves the settings files as they were.
TEST_F(AppStartUpTest, AStartThatCannotWriteItsFilesStopsWithAMessageNamingThem)
{
    // The data folder message names no file in its first paragraph, so it has no "%1" to fill in.
    const std::string folders = "Pelmar Billing could not prepare its data folders.";
    const std::string settings = "Pelmar Billing could not merge the settings of its older version into %1. Your "
                                 "settings were not changed.";
    // The first row blocks the databases folder, the second the folder of the current settings,
    // the third the settings file itself. In the last two, the message must blame the merge and
    // name the path where it stopped.
    const StoppedStartCase cases[] = {
        {"the data folder's name taken by a file",
         [](const fs::path&, const fs::path& local) {
             writeFile(local / "Pelmar Billing", "a file where the folder should be");
         },
         folders, [](const fs::path&, const fs::path& local) { return local / "Pelmar Billing" / "databases"; }},
        {"the settings folder's name taken by a file",
         [](const fs::path& roaming, const fs::path&) {
             writeFile(roaming / "Pelmar", "a file where the folder should be");
         },
         settings, [](const fs::path& roaming, const fs::path&) { return roaming / "Pelmar" / "Pelmar Billing"; }},
        {"the settings file's name taken by a folder, so its backup copy cannot be made",
         [](const fs::path& roaming, const fs::path&) {
             const fs::path current = roaming / "Pelmar" / "Pelmar Billing" / "shared_preferences.json";
             fs::create_directories(current);
             // Something inside the folder keeps it from being removed as an empty one.
             writeFile(current / "held by another program", "x");
         },
         settings,
         [](const fs::path& roaming, const fs::path&) {
             return roaming / "Pelmar" / "Pelmar Billing" / "shared_preferences.json";
         }},
    };
    for (const StoppedStartCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share the fixture's folders, so what an earlier row blocked has to go before
        // the next is arranged.
        fs::remove_all(roaming());
        fs::remove_all(local());
        // Without a legacy file there would be nothing to merge, and the two settings rows would
        // not reach the failing step.
        writeFile(legacyFile(), R"({"flutter.storeId":"s1"})");
        row.arrange(roaming(), local());
#ifndef _WIN32
        // The first run takes place in a child process, so that a crash fails the row instead of
        // ending the test program. Exit code 3 stands for a start that was refused in the proper
        // way, 0 for one that wrongly succeeded.
        const pelmar_test::ChildEnd end =
            pelmar_test::runInChildProcess([] { _exit(app_main::runStartUp().ok ? 0 : 3); });
        EXPECT_TRUE(end.exited && end.exitCode == 3) << end.describe();
#endif
        // Run again in this process, because the child passes back only its exit code and not the
        // message.
        const app_main::StartUpResult result = app_main::runStartUp();
        EXPECT_FALSE(result.ok);
        const std::string message = result.message.toStdString();
        std::string lead = row.lead;
        if (const std::size_t at = lead.find("%1"); at != std::string::npos)
            lead.replace(at, 2, currentFile().string());
        // The first paragraph is fixed text and ends with an empty line; the detail after it may
        // vary with the system, so it is only searched for the path.
        EXPECT_TRUE(message.starts_with(lead + "\n\n")) << message;
        EXPECT_NE(message.find(row.named(roaming(), local()).string()), std::string::npos) << message;
        EXPECT_EQ(readFile(legacyFile()), R"({"flutter.storeId":"s1"})");
        // A start that fails must not leave a half-made backup behind either.
        EXPECT_TRUE(backupCopies(currentFile()).empty());
    }
}

// ---- reading and comparing preference files ----

TEST_F(AppStartUpTest, ReadingAPreferenceFileNeverFails)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> content;
        BillingJson expected;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, BillingJson::object()},
        {"empty file", "", BillingJson::object()},
        {"not JSON", "{\"flutter.a\":", BillingJson::object()},
        {"a list, not an object", "[1,2]", BillingJson::object()},
        {"a text, not an object", "\"text\"", BillingJson::object()},
        {"object keeps its order and types", R"({"flutter.b":1,"flutter.a":[ "x" ],"flutter.c":2.5})",
         parse(R"({"flutter.b":1,"flutter.a":["x"],"flutter.c":2.5})")},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The number gives each row a file of its own. A row without content writes nothing, so
        // its path really is missing and cannot pick up an earlier row's file.
        const fs::path file = dir_.path() / ("prefs" + std::to_string(index++) + ".json");
        if (c.content)
            writeFile(file, *c.content);
        const BillingJson read = app_start_up::readPreferenceFile(file.string());
        EXPECT_EQ(read, c.expected) << c.name;
        // Compares the written text as well, which shows a change of key order or number type even
        // where equality might not.
        EXPECT_EQ(read.dump(), c.expected.dump()) << c.name << ": order kept";
    }
    fs::create_directories(dir_.path() / "folder.json");
    EXPECT_EQ(app_start_up::readPreferenceFile((dir_.path() / "folder.json").string()), BillingJson::object())
        << "a folder in place of the file";
}

TEST(SamePreferenceMap, TrueOnlyWhenMergedAddsNothing)
{
    struct Case
    {
        const char* name;
        const char* current;
        const char* merged;
        bool expected;
    };
    // Order does not matter, but keys and values do. The last row has one entry on each side, so
    // comparing the counts alone would wrongly call the two maps the same.
    const Case cases[] = {
        {"both empty", "{}", "{}", true},
        {"same entries in another order", R"({"a":1,"b":"x"})", R"({"b":"x","a":1})", true},
        {"merged has one key more", R"({"a":1})", R"({"a":1,"b":2})", false},
        {"a value differs", R"({"a":1})", R"({"a":2})", false},
        {"integer and real differ", R"({"a":1})", R"({"a":1.5})", false},
        {"same count, other key", R"({"a":1})", R"({"b":1})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_start_up::samePreferenceMap(parse(c.current), parse(c.merged)), c.expected) << c.name;
}

TEST_F(AppStartUpTest, OnlyADatabaseWithContentCountsAsTheStore)
{
    // The checks build on each other: no folder, no file, an empty file, then one byte. A single
    // "x" is enough, so the content is not examined, only whether there is some.
    EXPECT_FALSE(app_start_up::hasDesktopSqliteStore(databases().string())) << "no folder";
    fs::create_directories(databases());
    EXPECT_FALSE(app_start_up::hasDesktopSqliteStore(databases().string())) << "no file";
    writeFile(databaseFile(), "");
    EXPECT_FALSE(app_start_up::hasDesktopSqliteStore(databases().string())) << "0 bytes";
    writeFile(databaseFile(), "x");
    EXPECT_TRUE(app_start_up::hasDesktopSqliteStore(databases().string()));
    // The file has to go first, since a folder cannot be created under a name that a file holds.
    fs::remove(databaseFile());
    fs::create_directories(databaseFile());
    EXPECT_FALSE(app_start_up::hasDesktopSqliteStore(databases().string())) << "a folder by that name";
}

// ---- the merge ----

enum class Database
{
    None,
    Empty,
    Filled,
};

// One row of the merge table. A missing legacy or current text means the file is not created at
// all, which is not the same as an empty object.
struct MergeCase
{
    const char* name;
    std::optional<std::string> legacy;
    std::optional<std::string> current;
    Database database;
    app_start_up::PreferenceMergeOutcome outcome;
    // The current file afterwards; none when it must not exist.
    std::optional<std::string> expected;
};

// GoogleTest finds this by the type's namespace and prints the row's name on a failure instead of
// its raw bytes.
void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr auto kMerged = app_start_up::PreferenceMergeOutcome::Merged;
constexpr auto kNothing = app_start_up::PreferenceMergeOutcome::NothingToMerge;

// Legacy keys come first in their own order, current values win over them, keys found only in the
// current file follow, and the merge mark is last. With legacy storeId "old" and deviceId "d1",
// and current storeId "new" and x, the result is storeId "new", deviceId "d1", x, then the mark.
// The mark carries no "flutter." prefix. Once a filled database exists, the two billing store keys
// are left out of the merge.
const MergeCase kMergeCases[] = {
    {"no legacy file: nothing written", std::nullopt, R"({"flutter.storeId":"s1"})", Database::None, kNothing,
     R"({"flutter.storeId":"s1"})"},
    {"both files missing: nothing written", std::nullopt, std::nullopt, Database::None, kNothing, std::nullopt},
    {"both files empty objects: nothing written", "{}", "{}", Database::None, kNothing, "{}"},
    {"no current file: written from the legacy entries",
     R"({"flutter.storeId":"s1","flutter.appPin":"1234","flutter.billingSlotCount":12})", std::nullopt,
     Database::None, kMerged,
     R"({"flutter.storeId":"s1","flutter.appPin":"1234","flutter.billingSlotCount":12,"pcLegacyPreferencesMerged":true})"},
    {"legacy only repeats current keys: current values stay, the merge is recorded",
     R"({"flutter.storeId":"old","flutter.storeName":"Old"})",
     R"({"flutter.storeName":"New","flutter.storeId":"new"})", Database::None, kMerged,
     R"({"flutter.storeId":"new","flutter.storeName":"New","pcLegacyPreferencesMerged":true})"},
    {"legacy holds one key more: current entries plus that key",
     R"({"flutter.storeId":"old","flutter.deviceId":"d1"})", R"({"flutter.storeId":"new","flutter.x":[ "a" ]})",
     Database::None, kMerged,
     R"({"flutter.storeId":"new","flutter.deviceId":"d1","flutter.x":["a"],"pcLegacyPreferencesMerged":true})"},
    {"database of 0 bytes counts as absent: legacy store keys carried over",
     R"({"flutter.billingStoreV1":"{}","flutter.billingStoreV1BeforeSqliteMigration":"{}"})",
     R"({"flutter.storeId":"s1"})", Database::Empty, kMerged,
     R"({"flutter.billingStoreV1":"{}","flutter.billingStoreV1BeforeSqliteMigration":"{}","flutter.storeId":"s1","pcLegacyPreferencesMerged":true})"},
    {"database exists, legacy holds only the store keys: nothing written",
     R"({"flutter.billingStoreV1":"{}","flutter.billingStoreV1BeforeSqliteMigration":"{}"})",
     R"({"flutter.storeId":"s1"})", Database::Filled, kNothing, R"({"flutter.storeId":"s1"})"},
    {"database exists: store keys dropped, other legacy keys carried over",
     R"({"flutter.billingStoreV1":"{}","flutter.appPin":"9999"})", R"({"flutter.storeId":"s1"})", Database::Filled,
     kMerged, R"({"flutter.appPin":"9999","flutter.storeId":"s1","pcLegacyPreferencesMerged":true})"},
    {"store keys are matched with their prefix only", R"({"billingStoreV1":"raw"})", R"({"flutter.storeId":"s1"})",
     Database::Filled, kMerged, R"({"billingStoreV1":"raw","flutter.storeId":"s1","pcLegacyPreferencesMerged":true})"},
    {"an unreadable current file counts as empty and is kept as a copy", R"({"flutter.storeId":"s1"})",
     "{not json", Database::None, kMerged, R"({"flutter.storeId":"s1","pcLegacyPreferencesMerged":true})"},
};

// Takes its folders and environment from AppStartUpTest, so each row of the table starts in an
// empty temporary folder.
class PreferenceMergeTest : public AppStartUpTest, public ::testing::WithParamInterface<MergeCase>
{};

TEST_P(PreferenceMergeTest, MergesAsTheCaseSays)
{
    const MergeCase& c = GetParam();
    if (c.legacy)
        writeFile(legacyFile(), *c.legacy);
    if (c.current)
        writeFile(currentFile(), *c.current);
    // The text is just there to make the file larger than 0 bytes; it does not have to be a
    // working database.
    if (c.database != Database::None)
        writeFile(databaseFile(), c.database == Database::Filled ? "SQLite format 3" : "");

    const app_start_up::PreferenceMergeResult result = merge();
    EXPECT_EQ(result.outcome, c.outcome);

    if (c.expected) {
        ASSERT_TRUE(fs::exists(currentFile()));
        const std::string text = readFile(currentFile());
        // A merged file is written anew as compact JSON, so the expected text is parsed and dumped
        // to get the same form. An unmerged file must match byte for byte; a row that expects a
        // file with nothing merged therefore needs a current text.
        if (c.outcome == kMerged)
            EXPECT_EQ(text, parse(*c.expected).dump()) << "compact JSON, keys in merge order";
        else
            EXPECT_EQ(text, *c.current) << "not rewritten";
    } else {
        EXPECT_FALSE(fs::exists(currentFile()));
        EXPECT_FALSE(fs::exists(currentFile().parent_path())) << "no folder made either";
    }

    const auto copies = backupCopies(currentFile());
    // A copy is due just when an existing file was rewritten. The name's pattern takes nine digits
    // after the T, six for the time and three for milliseconds, with three more when there are
    // microseconds.
    if (c.outcome == kMerged && c.current) {
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(result.backupPath, copies.front().string());
        EXPECT_EQ(readFile(copies.front()), *c.current) << "the copy holds the file as it was";
        EXPECT_TRUE(std::regex_match(copies.front().filename().string(),
                                     std::regex(R"(shared_preferences\.json\.bak-\d{4}-\d{2}-\d{2}T\d{9}(\d{3})?)")))
            << copies.front().filename().string();
    } else {
        EXPECT_TRUE(copies.empty()) << "no copy when nothing existed or nothing was written";
        EXPECT_TRUE(result.backupPath.empty());
    }

    if (c.legacy) {
        EXPECT_EQ(readFile(legacyFile()), *c.legacy) << "the legacy file is never changed";
    }

    // A second start finds nothing to do.
    const std::string before = fs::exists(currentFile()) ? readFile(currentFile()) : "";
    // Rows that merged are stopped by the mark, while the others wrote no mark and look at the
    // files again. Both outcomes are fine as long as the file and the number of copies stay the
    // same.
    const auto again = merge().outcome;
    EXPECT_TRUE(again == app_start_up::PreferenceMergeOutcome::AlreadyMerged || again == kNothing);
    EXPECT_EQ(fs::exists(currentFile()) ? readFile(currentFile()) : "", before);
    EXPECT_EQ(backupCopies(currentFile()).size(), copies.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferenceMergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so other characters become "_": "no legacy file: nothing
                             // written" turns into "no_legacy_file__nothing_written". Two rows
                             // whose names come out alike would clash.
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(AppStartUpTest, BlankOrMissingAppDataReadsAndWritesNothing)
{
    // Gives the merge something to find, so that doing nothing is due to the blank folder value
    // and not to a missing file.
    writeFile(legacyFile(), R"({"flutter.storeId":"s1"})");
    for (const std::optional<std::string_view> appData :
         {std::optional<std::string_view>(), std::optional<std::string_view>(""), std::optional<std::string_view>("  ")}) {
        EXPECT_EQ(app_start_up::migrateSharedPreferencesIfNeeded(appData, databases().string()).outcome,
                  app_start_up::PreferenceMergeOutcome::NoAppData);
    }
    // Not even the product folder may appear when the settings folder is unknown.
    EXPECT_FALSE(fs::exists(roaming() / "Pelmar"));
}

// Each row starts the application, logs out (the account keys leave the
// current file), then starts it twice more.
TEST_F(AppStartUpTest, ALogoutStaysALogoutAcrossRestarts)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> current;
    };
    // The second row matters because the legacy file adds no account data there. The merge must
    // still be recorded, or the first start after a logout would bring the account back.
    const Case cases[] = {
        {"first start after the update", std::nullopt},
        {"current file already held the same account", R"({"flutter.storeId":"s1","flutter.storeName":"Anand"})"},
    };
    const std::vector<std::string> accountKeys = {"storeId", "storeName", "firebaseIdToken"};
    for (const Case& c : cases) {
        // Clears the previous row's files, including the merge mark that would stop this row's
        // merge.
        fs::remove_all(roaming());
        writeFile(legacyFile(),
                  R"({"flutter.storeId":"s1","flutter.storeName":"Anand","flutter.firebaseIdToken":"tok","flutter.pelmarPcLightMode":true})");
        if (c.current)
            writeFile(currentFile(), *c.current);

        ASSERT_TRUE(app_main::runStartUp().ok) << c.name;
        auto store = PreferenceStore::instance();
        EXPECT_EQ(store->getString("storeId"), "s1") << c.name;
        EXPECT_TRUE(AppearanceService::instance().isLightMode()) << c.name << ": appearance read after the merge";

        // Plays the logout. The legacy file still holds these keys, so a merge that ran again
        // would find them missing here and copy them over.
        for (const std::string& name : accountKeys)
            ASSERT_TRUE(store->remove(name));

        // Two restarts, so that a first one which damaged the mark would show up in the second.
        for (int restart = 0; restart < 2; ++restart) {
            ASSERT_TRUE(app_main::runStartUp().ok) << c.name;
            // Fetched again after each start, so the checks do not read an instance from before
            // it.
            store = PreferenceStore::instance();
            for (const std::string& name : accountKeys)
                EXPECT_FALSE(store->containsKey(name)) << c.name << ": " << name << " came back";
            // The light mode setting is no account key. It must outlive both the logout and the
            // restarts, which shows that the file was not simply emptied.
            EXPECT_TRUE(store->getBool("pelmarPcLightMode").value_or(false)) << c.name;
        }
        // Looks at the file itself, with the full key, in case the store in memory and the file
        // differ.
        const BillingJson file = parse(readFile(currentFile()));
        EXPECT_FALSE(file.contains(key("storeId"))) << c.name;
    }
}

TEST_F(AppStartUpTest, ADatabaseOfZeroBytesLetsTheLegacyStoreComeOverAtStartUp)
{
    writeFile(databaseFile(), "");
    // The store's value is a JSON text inside a JSON string, hence the escaped quotes. It has to
    // arrive as that same text, not as a parsed object.
    writeFile(legacyFile(), R"({"flutter.billingStoreV1":"{\"products\":[]}"})");
    ASSERT_TRUE(app_main::runStartUp().ok);
    EXPECT_EQ(PreferenceStore::instance()->getString("billingStoreV1"), "{\"products\":[]}");
    EXPECT_EQ(fs::file_size(databaseFile()), 0u) << "start-up does not touch the database file";
}

// ---- restarting the root home ----

TEST(RestartToAppHome, RebuildsLaterOnlyForAScreenInsideTheRoot)
{
    QWidget root;
    auto* screen = new QWidget(&root);
    QWidget elsewhere;
    int rebuilds = 0;
    // The callback refers to a local counter and root is a local widget, so the registration must
    // be withdrawn before the test ends.
    app_main::registerAppHome(&root, [&] { ++rebuilds; });

    app_main::restartToAppHome(screen);
    EXPECT_EQ(rebuilds, 0) << "returns before the rebuild";
    // The rebuild is queued on the event loop, so it runs only when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);

    // Three requests that must come to nothing: a widget outside the root, a deleted one whose
    // QPointer now reads null, and a plain null. Events are processed once for all of them, and
    // the count stays at 1.
    app_main::restartToAppHome(&elsewhere);
    QPointer<QWidget> gone(new QWidget(&root));
    delete gone.data();
    app_main::restartToAppHome(gone);
    app_main::restartToAppHome(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1) << "a screen that left the tree does nothing";

    // The caller may be the screen the rebuild replaces.
    app_main::restartToAppHome(screen);
    // Deleted between the request and the rebuild. The count still goes to 2, so the queued work
    // must not depend on the screen being alive; whether it belongs to the root is settled at the
    // call.
    delete screen;
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 2);
    // Drops the pointer to root and the callback, both of which end with this test.
    app_main::registerAppHome(nullptr, {});
}

// ---- the entry ----

TEST_F(AppStartUpTest, EntryStartsTheRootViewAndSetsThePlatformFutureOnce)
{
    writeFile(legacyFile(), R"({"flutter.pelmarPcLightMode":true})");
    // Laid out like the arguments of main(): a count of 1 and a null pointer after the last entry.
    const char* argv[] = {"--ignored", nullptr};
    // The caller owns the returned widget, so the smart pointer destroys it at the end of the
    // test.
    std::unique_ptr<QWidget> root(pelmarAppMain(1, argv));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "rootView");
    EXPECT_TRUE(AppearanceService::instance().isLightMode());
    EXPECT_TRUE(app_main::platformStartupFuture().isFinished());
    // The entry has already set the future, so a second attempt has to throw instead of quietly
    // replacing what others may be waiting on.
    EXPECT_THROW(app_main::setPlatformStartupFuture(app_main::initializePlatformServices()), std::logic_error);
}

} // namespace

} // namespace app_start_up_test
