/*
 * Runs the token price list through real files in a temporary folder: saving, loading, backing up,
 * restoring, recovering, exporting and importing. The services keep their folders and clock in
 * static state, so the fixture points them at its own folder before a test and the test then calls
 * the static methods directly. Tests change the clock by changing one number, and cause failures
 * by damaging files or by putting folders in their place. Results are checked twice where it
 * matters, as the returned list and as what is left on disk.
 */
#include "services/token/inventory_service.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/preferences/preference_store.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace inventory_service_test {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::writeFile;

namespace {

// Holds the folder and the clock that the static services are pointed at, so a test here reads and
// writes nothing of the real user's.
class InventoryServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(documents());
        BillingBackupService::setDocumentsDirectory(documents());
        PreferenceStore::setInstancePath((dir_.path() / "prefs" / "shared_preferences.json").string());
        InventoryService::setExportDirectory(dir_.path() / "exports");
        // The lambda reads nowMs_ when it is called, so a test moves the service's time just by
        // changing the field.
        InventoryService::setClockForTesting([this] { return nowMs_; });
    }
    // The clock lambda holds this fixture's address; left in place, it would read a destroyed
    // object once the test is over.
    void TearDown() override { InventoryService::setClockForTesting({}); }

    fs::path documents() const { return dir_.path() / "documents"; }
    fs::path file() const { return documents() / "inventory.json"; }
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    pelmar_test::TempDir dir_;
    // Milliseconds since the Unix epoch. The start is fixed so that backup ages in the tests come
    // out exact.
    std::int64_t nowMs_ = 1'700'000'000'000;
};

TEST_F(InventoryServiceTest, WritesExactBytes)
{
    // The text is compared byte for byte because the number form is part of the format: 40 is
    // written as 40.0, and 40.0 / 3 with just enough digits to read back as the same double.
    const struct
    {
        const char* name;
        TokenPriceList list;
        const char* bytes;
    } cases[] = {
        {"empty list", TokenPriceList(), "{}"},
        {"whole prices keep a fraction", TokenPriceList({{"Tea", 40}, {"Bun", 12.5}}), R"({"Tea":40.0,"Bun":12.5})"},
        {"shortest form", TokenPriceList({{"Samosa", 40.0 / 3}}), R"({"Samosa":13.333333333333334})"},
        {"unicode names", TokenPriceList({{"चाय", 10}}), "{\"चाय\":10.0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryService::save(c.list);
        EXPECT_EQ(readFile(file()), c.bytes);
        // Reading back what was just written shows that the short number form loses nothing.
        EXPECT_EQ(InventoryService::load(), c.list);
    }
}

TEST_F(InventoryServiceTest, ReadsLeniently)
{
    // In the first case " Tea " takes place one with 10, Bun place two, and the second Tea trims
    // to the same name, so it changes the price to 12 without moving. Number text is trimmed and
    // parsed, so " 7 " gives 7, while "x", null and false give 0. A negative price is kept as it
    // is.
    const struct
    {
        const char* name;
        const char* text;
        std::vector<TokenPriceList::Entry> entries;
    } cases[] = {
        {"duplicate trimmed names keep the first place and the last price", R"({" Tea ":10,"Bun":5,"Tea":12})",
         {{"Tea", 12}, {"Bun", 5}}},
        {"text prices", R"({"A":"12.5","B":"x","C":null,"D":false,"E":" 7 "})",
         {{"A", 12.5}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 7}}},
        {"blank names are skipped", R"({"  ":5,"A":-3})", {{"A", -3}}},
        {"an array is no list", R"([1,2])", {}},
        {"invalid JSON", R"({"A":)", {}},
        {"blank", "   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are compared as a vector, so a wrong order fails as well as a wrong price.
        EXPECT_EQ(InventoryService::decode(c.text).entries(), c.entries);
    }
}

TEST_F(InventoryServiceTest, LegacyPricesOnlyWhenTheFileIsMissing)
{
    // Prices from the older store sit in the preferences under this key and are taken over by the
    // first load that finds no inventory.json.
    ASSERT_TRUE(prefs()->setString("liquorPrices", R"({"Old Monk":250})"));
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Old Monk", 250}}));
    // The load itself writes the file, so the next one has no need of the preferences.
    EXPECT_EQ(readFile(file()), R"({"Old Monk":250.0})");
    EXPECT_TRUE(prefs()->containsKey("liquorPrices"));

    // A list the user emptied stays empty.
    InventoryService::save(TokenPriceList());
    // The old prices are still in the preferences here. What decides is whether the file exists,
    // not whether its list is empty; otherwise Old Monk would come back after the user removed it.
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_EQ(readFile(file()), "{}");
}

// Loading has a side effect even with nothing to load: it leaves a file holding an empty object.
TEST_F(InventoryServiceTest, NeitherSourceWritesAnEmptyObject)
{
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_EQ(readFile(file()), "{}");
}

// A new user's account may have no documents folder yet: the list is made
// in it all the same, and what is saved is read back.
TEST_F(InventoryServiceTest, AMissingDocumentsFolderIsMadeForTheList)
{
    // SetUp made this folder, so it is taken away again before the load, the save and the backup,
    // which have to make it on their own.
    fs::remove_all(documents());
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_EQ(readFile(file()), "{}");

    fs::remove_all(documents());
    const TokenPriceList list({{"Tea", 10}});
    InventoryService::save(list);
    EXPECT_EQ(InventoryService::load(), list);

    fs::remove_all(documents());
    InventoryService::backup(list);
    // True here needs both the backup file and its stored time, so it also shows that the file was
    // written into the new folder.
    EXPECT_TRUE(InventoryService::hasRecoverableBackup());
}

TEST_F(InventoryServiceTest, UnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    // Old prices are set on purpose: the empty result below shows that a damaged file does not
    // count as a missing one and does not bring them back.
    ASSERT_TRUE(prefs()->setString("liquorPrices", R"({"Old Monk":250})"));
    writeFile(file(), "{\"Tea\": 1");
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_EQ(readFile(file()), "{}");
    int kept = 0;
    // The copy's name goes on after a fixed prefix, so the folder is searched instead of one path
    // being opened.
    for (const auto& entry : fs::directory_iterator(documents()))
        if (entry.path().filename().string().starts_with("inventory.json.bad-")) {
            ++kept;
            EXPECT_EQ(readFile(entry.path()), "{\"Tea\": 1");
        }
    // Exactly one copy: none would mean the user's text was lost when the file was replaced by an
    // empty object.
    EXPECT_EQ(kept, 1);
}

TEST_F(InventoryServiceTest, FileThatIsNotUtf8Fails)
{
    // The byte 0xff cannot occur in UTF-8. Unlike broken JSON, which is set aside and replaced,
    // such a file makes the load throw and stays as it was.
    writeFile(file(), "{\"Te\xff\":1}");
    EXPECT_THROW(InventoryService::load(), std::runtime_error);
    EXPECT_EQ(readFile(file()), "{\"Te\xff\":1}");
}

// A folder under a file's name is a file that cannot be read, not an empty
// list: an empty backup would "recover" no products over the list.
TEST_F(InventoryServiceTest, AFolderUnderAFilesNameFailsToReadInsteadOfReadingAsEmpty)
{
    // The list and its backup are both written first, so the paths in the table are ones the
    // service really uses.
    const TokenPriceList list({{"Tea", 10}});
    InventoryService::save(list);
    InventoryService::backup(list);
    const fs::path backup = documents() / "inventory_backup.json";
    const struct
    {
        const char* name;
        fs::path held;
        std::function<void()> read;
    } cases[] = {
        {"load", file(), [] { (void)InventoryService::load(); }},
        {"import", backup, [backup] { (void)InventoryService::importFromFile(backup); }},
        {"restore", backup, [] { (void)InventoryService::restoreBackup(); }},
        {"recover", backup, [] { (void)InventoryService::recoverBackup(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pelmar_test::FolderInPlace held(c.held);
        // EXPECT_THROW accepts derived types too, so a std::filesystem::filesystem_error would
        // also pass as a std::runtime_error.
        EXPECT_THROW(c.read(), std::runtime_error);
        EXPECT_TRUE(fs::is_directory(c.held)) << "nothing was written over it";
    }
}

// The backup's time that cannot be stored leaves no backup file behind to
// be offered under an older time.
TEST_F(InventoryServiceTest, ABackupWhoseTimeCannotBeStoredIsNoBackup)
{
    // A first backup that succeeds leaves a valid time in the preferences. Without it, the failed
    // second backup would have no older time to be wrongly paired with.
    const TokenPriceList old({{"Old", 1}});
    InventoryService::backup(old);
    nowMs_ += 1000;
    {
        // With a folder where the preferences file belongs, the time cannot be written, so the
        // backup has to fail as a whole.
        pelmar_test::FolderInPlace held(dir_.path() / "prefs" / "shared_preferences.json");
        EXPECT_THROW(InventoryService::backup(TokenPriceList({{"Tea", 10}})), std::runtime_error);
    }
    // The file of the first backup is gone too: a failed backup leaves nothing to restore, neither
    // the new list nor the old one.
    EXPECT_FALSE(fs::exists(documents() / "inventory_backup.json"));
    EXPECT_FALSE(InventoryService::hasRecoverableBackup());
    EXPECT_FALSE(InventoryService::restoreBackup());
}

// A recovery makes the backup the list and uses the backup up in one step. A
// backup that cannot be taken away is not recovered at all: recovered while it
// stayed offered, the next recovery would drop the products added since.
TEST_F(InventoryServiceTest, ABackupThatCannotBeUsedUpIsNotRecovered)
{
#ifndef __linux__
    GTEST_SKIP() << "needs a file that cannot be removed";
#else
    const TokenPriceList deleted({{"Tea", 10}, {"Bun", 5}});
    InventoryService::backup(deleted);
    // Stands for products entered after the deletion; they are what a half-finished recovery would
    // overwrite.
    const TokenPriceList addedSince({{"Chai", 9}});
    InventoryService::save(addedSince);
    {
        pelmar_test::ImmovableFile held(documents() / "inventory_backup.json");
        // Without the flag the removal would succeed and the throw expected below would not come,
        // so the test is skipped and not failed.
        if (!held.held())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        EXPECT_THROW(InventoryService::recoverBackup(), fs::filesystem_error);
        // The list must be unchanged after the throw. Had it been replaced before the backup
        // proved removable, Chai would be gone here.
        EXPECT_EQ(InventoryService::load(), addedSince);
        EXPECT_TRUE(InventoryService::hasRecoverableBackup()) << "still there to try again";
    }
    // The control: a backup that can be used up is recovered once.
    EXPECT_EQ(InventoryService::recoverBackup(), deleted);
    EXPECT_EQ(InventoryService::load(), deleted);
    EXPECT_FALSE(InventoryService::hasRecoverableBackup());
    EXPECT_FALSE(fs::exists(documents() / "inventory_backup.json"));
    InventoryService::save(addedSince);
    // The second call finds no backup and returns nothing, so the list saved just before it
    // stands.
    EXPECT_FALSE(InventoryService::recoverBackup());
    EXPECT_EQ(InventoryService::load(), addedSince);
#endif
}

TEST_F(InventoryServiceTest, BackupLivesTwentyFourHoursIncludingTheLimit)
{
    const TokenPriceList list({{"Tea", 10}, {"Bun", 5}, {"Jam", 7}});
    InventoryService::backup(list);
    EXPECT_EQ(*prefs()->getInt("inventoryBackupTime"), nowMs_);
    // 24 * 60 * 60 * 1000 = 86,400,000 ms, so the age is now exactly the limit, which still counts
    // as recoverable.
    nowMs_ += 86'400'000;
    EXPECT_TRUE(InventoryService::hasRecoverableBackup());
    const auto restored = InventoryService::restoreBackup();
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, list);
    // Restoring uses the backup up, so the same one is not offered twice.
    EXPECT_FALSE(InventoryService::hasRecoverableBackup());
    EXPECT_FALSE(fs::exists(documents() / "inventory_backup.json"));

    InventoryService::backup(list);
    // The new backup carries the moved clock's time, so this makes it one millisecond older than
    // the limit.
    nowMs_ += 86'400'001;
    // Asking is enough to clean up: the call that finds the backup expired also removes its time
    // and its file, as the next two checks show.
    EXPECT_FALSE(InventoryService::hasRecoverableBackup());
    EXPECT_FALSE(prefs()->containsKey("inventoryBackupTime"));
    EXPECT_FALSE(fs::exists(documents() / "inventory_backup.json"));
    EXPECT_FALSE(InventoryService::restoreBackup());
}

TEST_F(InventoryServiceTest, BackupFromTheFutureCountsAndMissingFileRestoresNothing)
{
    InventoryService::backup(TokenPriceList({{"Tea", 1}}));
    // The backup is now 1000 ms in the future, as after a clock set back. Its age of -1000 is
    // under the limit, so it is not thrown away.
    nowMs_ -= 1000;
    EXPECT_TRUE(InventoryService::hasRecoverableBackup());
    fs::remove(documents() / "inventory_backup.json");
    EXPECT_FALSE(InventoryService::hasRecoverableBackup());
    EXPECT_FALSE(InventoryService::restoreBackup());
    // A missing file hides the backup but leaves the stored time alone, unlike expiry, which
    // clears both.
    EXPECT_TRUE(prefs()->containsKey("inventoryBackupTime"));
}

TEST_F(InventoryServiceTest, ExportThenImportRoundTrip)
{
    const TokenPriceList list({{"Tea", 10}, {"Masala Tea", 12.5}});
    const fs::path exported = InventoryService::exportToFile(list);
    EXPECT_EQ(exported.parent_path(), dir_.path() / "exports");
    EXPECT_TRUE(exported.filename().string().starts_with("pelmar_inventory_"));
#ifndef _WIN32
    // Windows keeps the folder private through the user's profile, not modes.
    EXPECT_EQ(fs::status(exported.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    EXPECT_EQ(InventoryService::importFromFile(exported), list);
    // A path with nothing there imports as an empty list; a folder at the path throws instead, as
    // tested above.
    EXPECT_TRUE(InventoryService::importFromFile(dir_.path() / "missing.json").empty());
    writeFile(dir_.path() / "array.json", "[1]");
    EXPECT_TRUE(InventoryService::importFromFile(dir_.path() / "array.json").empty());
}

TEST_F(InventoryServiceTest, ExportsGoToThePrivateFolderOfTheTemporaryFolder)
{
    // An empty path drops the export folder set in SetUp, so the service falls back to the
    // temporary folder given below.
    InventoryService::setExportDirectory({});
    fs::create_directories(dir_.path() / "tmp");
    BillingBackupService::setTemporaryDirectory(dir_.path() / "tmp");
    const fs::path exported = InventoryService::exportToFile(TokenPriceList({{"Tea", 10}}));
    // The override is static, so it is taken back before the checks to keep it from reaching later
    // tests.
    BillingBackupService::setTemporaryDirectory({});
#ifdef _WIN32
    // A Windows account's temporary folder is its own already.
    EXPECT_EQ(exported.parent_path(), dir_.path() / "tmp");
#else
    // Two levels up, because the export lies in a folder of its own inside the temporary one, open
    // to its owner alone.
    EXPECT_EQ(exported.parent_path().parent_path(), dir_.path() / "tmp");
    EXPECT_TRUE(exported.parent_path().filename().string().starts_with("pelmar_exports_"));
    EXPECT_EQ(fs::status(exported.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    EXPECT_EQ(readFile(exported), R"({"Tea":10.0})");
}

TEST_F(InventoryServiceTest, ExportNameFollowsTheLocalTime)
{
    // Colons are not allowed in Windows file names, so 10:30:45.123 appears as 10-30-45.123, with
    // the milliseconds kept.
    EXPECT_EQ(InventoryService::exportFileName(BillingDateTime::local(2024, 1, 15, 10, 30, 45, 123)),
              "pelmar_inventory_2024-01-15T10-30-45.123.json");
}

TEST(TokenPriceListTest, OrderRulesAndCaseInsensitiveLookup)
{
    TokenPriceList list;
    list.set("Tea", 10);
    list.set("bun", 5);
    // Setting a known name changes the price in place: the order stays Tea, bun and no second Tea
    // appears.
    list.set("Tea", 12);
    EXPECT_EQ(list.names(), (std::vector<std::string>{"Tea", "bun"}));
    // Sorting ignores case, so bun comes before Tea; by plain bytes the capital T would come
    // first.
    EXPECT_EQ(list.sortedNames(), (std::vector<std::string>{"bun", "Tea"}));
    // The lookup returns the name as stored, not as it was typed.
    EXPECT_EQ(list.findIgnoringCase("TEA"), "Tea");
    EXPECT_TRUE(list.remove("Tea"));
    EXPECT_FALSE(list.remove("Tea"));
    EXPECT_EQ(list.names(), (std::vector<std::string>{"bun"}));
}

} // namespace

} // namespace inventory_service_test
