/*
 * Checks the preference store against real files in a temporary folder: what its typed setters
 * write, what a second store on the same path reads back, and what is left when a write fails. The
 * tests look from both sides, through the getters and at the raw file and its folder, since memory
 * and disk must agree after success and neither may change after failure. A folder put where the
 * file belongs makes writes fail. The last tests cover several threads on one store and the shared
 * instance.
 */
#include "services/preferences/preference_store.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace preference_store_test {

namespace {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

class PreferenceStoreTest : public ::testing::Test
{
protected:
    // Neither of the two folders exists at first, so a test that writes through the store also
    // shows that it creates them.
    std::string prefsPath() const
    {
        return (dir_.path() / "Pelmar" / "Pelmar Billing" / "shared_preferences.json").string();
    }

    // Reads the file past the store, so keys appear here with their "flutter." prefix.
    BillingJson fileJson() const { return BillingJson::parse(readFile(prefsPath())); }

    // Sorted because a directory is listed in no set order. The folder must exist already, or the
    // iterator throws.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(prefsPath()).parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir_;
};

TEST_F(PreferenceStoreTest, EveryTypeSurvivesAReopen)
{
    {
        // This store ends with the block, so the values checked below can only come from the file.
        PreferenceStore store(prefsPath());
        EXPECT_TRUE(store.setString("storeName", "Sharma's \"Dhaba\" ₹"));
        EXPECT_TRUE(store.setString("empty", ""));
        EXPECT_TRUE(store.setBool("pelmarPcLightMode", false));
        EXPECT_TRUE(store.setInt("billingSlotCount", 20));
        EXPECT_TRUE(store.setInt("big", std::numeric_limits<std::int64_t>::min()));
        EXPECT_TRUE(store.setDouble("rate", 2.5));
        // Written as a bare 3 it would come back as an integer, and getDouble() gives none for
        // integers.
        EXPECT_TRUE(store.setDouble("whole", 3.0));
        EXPECT_TRUE(store.setStringList("history", {"one", "", "three"}));
        EXPECT_TRUE(store.setStringList("none", {}));
    }
    PreferenceStore store(prefsPath());
    EXPECT_EQ(store.getString("storeName"), "Sharma's \"Dhaba\" ₹");
    EXPECT_EQ(store.getString("empty"), "");
    EXPECT_EQ(store.getBool("pelmarPcLightMode"), false);
    EXPECT_EQ(store.getInt("billingSlotCount"), 20);
    EXPECT_EQ(store.getInt("big"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.getDouble("rate"), 2.5);
    EXPECT_EQ(store.getDouble("whole"), 3.0) << "a whole real stays a real";
    EXPECT_EQ(store.getStringList("history"), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(store.getStringList("none"), std::vector<std::string>{});
    // Keys come back in the order they were first set, not sorted.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"storeName", "empty", "pelmarPcLightMode", "billingSlotCount",
                                                      "big", "rate", "whole", "history", "none"}));
}

TEST_F(PreferenceStoreTest, GettersGiveNoneForAbsentKeysAndOtherTypes)
{
    // Written by hand because the setters cannot make a list of mixed types. "huge" is 2^64 - 1,
    // beyond the largest signed 64-bit value, so getInt() must give none rather than a wrapped -1.
    writeFile(prefsPath(), R"({"flutter.text":"5","flutter.flag":true,"flutter.count":5,"flutter.real":5.0,)"
                           R"("flutter.list":["a"],"flutter.mixed":["a",1],"flutter.huge":18446744073709551615})");
    PreferenceStore store(prefsPath());

    struct Case
    {
        const char* key;
        bool text, flag, integer, real, list;
    };
    // No getter converts: "count" holds 5 and is still no real, "real" holds 5.0 and is no
    // integer, and "text" holds "5" and is neither.
    const Case cases[] = {
        {"text", true, false, false, false, false},
        {"flag", false, true, false, false, false},
        {"count", false, false, true, false, false},
        {"real", false, false, false, true, false},
        {"list", false, false, false, false, true},
        {"mixed", false, false, false, false, false},
        {"huge", false, false, false, false, false},
        {"absent", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getString(c.key).has_value(), c.text);
        EXPECT_EQ(store.getBool(c.key).has_value(), c.flag);
        EXPECT_EQ(store.getInt(c.key).has_value(), c.integer);
        EXPECT_EQ(store.getDouble(c.key).has_value(), c.real);
        EXPECT_EQ(store.getStringList(c.key).has_value(), c.list);
    }
    // A key whose value no getter accepts still counts as present, so containsKey() does not
    // promise a value.
    EXPECT_TRUE(store.containsKey("mixed"));
    EXPECT_FALSE(store.containsKey("absent"));
}

TEST_F(PreferenceStoreTest, KeysCarryThePrefixInTheFileAndOtherEntriesAreKept)
{
    writeFile(prefsPath(), R"({"foreign":"kept","flutter.old":1})");
    PreferenceStore store(prefsPath());
    // Entries without the prefix are hidden from keys() and containsKey(), yet every write has to
    // carry them along, since the file is shared with whatever else put them there.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"old"});
    EXPECT_FALSE(store.containsKey("foreign"));

    EXPECT_TRUE(store.setString("storeId", "abc"));
    EXPECT_EQ(fileJson(), BillingJson::parse(R"({"foreign":"kept","flutter.old":1,"flutter.storeId":"abc"})"));
    EXPECT_EQ(readFile(prefsPath()).find('\n'), std::string::npos) << "compact JSON";

    EXPECT_TRUE(store.remove("old"));
    EXPECT_TRUE(store.remove("never there"));
    EXPECT_EQ(fileJson(), BillingJson::parse(R"({"foreign":"kept","flutter.storeId":"abc"})"));
}

TEST_F(PreferenceStoreTest, WritesCreateTheFolderAndLeaveNoTemporaryFile)
{
    PreferenceStore store(prefsPath());
    // Making a store touches nothing on disk; the folder appears with the first write.
    EXPECT_FALSE(fs::exists(fs::path(prefsPath()).parent_path()));
    EXPECT_EQ(store.getString("anything"), std::nullopt);
    EXPECT_FALSE(fs::exists(prefsPath())) << "reading writes nothing";

    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(store.setInt("counter", i));
    EXPECT_TRUE(store.remove("counter"));
    EXPECT_TRUE(store.setBool("done", true));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"shared_preferences.json"});
    EXPECT_EQ(fileJson(), BillingJson::parse(R"({"flutter.done":true})"));
#ifndef _WIN32
    // No bit for group or others may be set, as the file can hold PIN digests: mode 0600 masked
    // with 0077 gives 0, while 0644 would leave 0044 and fail.
    EXPECT_EQ(fs::status(prefsPath()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
#endif
}

TEST_F(PreferenceStoreTest, FileIsReadOnceAndReloadReadsItAgain)
{
    writeFile(prefsPath(), R"({"flutter.name":"first"})");
    PreferenceStore store(prefsPath());
    // This first read has to come before the file is changed outside, as it shows what the store
    // holds on to until reload().
    EXPECT_EQ(store.getString("name"), "first");

    writeFile(prefsPath(), R"({"flutter.name":"changed outside"})");
    EXPECT_EQ(store.getString("name"), "first");
    store.reload();
    EXPECT_EQ(store.getString("name"), "changed outside");
}

TEST_F(PreferenceStoreTest, CorruptFileReadsEmptyAndIsCopiedAsideBeforeTheFirstWrite)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    // One text is cut off inside a string, one is valid JSON of the wrong shape, and one is not
    // text. The length of 4 is given because the bytes hold a NUL, at which a plain literal would
    // end after two.
    const Case cases[] = {
        {"broken JSON", R"({"flutter.appPin":"12)"},
        {"not an object", R"(["flutter.appPin"])"},
        {"not text", std::string("\xff\xfe\x00{", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy the case before set aside; otherwise the count of two entries below
        // would be wrong.
        fs::remove_all(fs::path(prefsPath()).parent_path());
        writeFile(prefsPath(), c.content);

        PreferenceStore store(prefsPath());
        EXPECT_TRUE(store.keys().empty());
        EXPECT_EQ(store.getString("appPin"), std::nullopt);
        EXPECT_EQ(readFile(prefsPath()), c.content) << "reading leaves the file alone";

        ASSERT_TRUE(store.setString("appPin", "hash"));
        const auto entries = folderEntries();
        ASSERT_EQ(entries.size(), 2u);
        // The live file sorts first because its name is the beginning of the copy's name.
        EXPECT_EQ(entries[0], "shared_preferences.json");
        EXPECT_TRUE(entries[1].starts_with("shared_preferences.json.corrupt-")) << entries[1];
        EXPECT_EQ(readFile(fs::path(prefsPath()).parent_path() / entries[1]), c.content);
        // The new file starts from nothing but the value just set; no part of the damaged text is
        // carried over.
        EXPECT_EQ(fileJson(), BillingJson::parse(R"({"flutter.appPin":"hash"})"));

        // Only the first write copies it.
        ASSERT_TRUE(store.setString("appPin", "other"));
        EXPECT_EQ(folderEntries().size(), 2u);
    }
}

TEST_F(PreferenceStoreTest, EmptyFileIsEmptyNotCorrupt)
{
    writeFile(prefsPath(), "  \n");
    PreferenceStore store(prefsPath());
    EXPECT_TRUE(store.keys().empty());
    ASSERT_TRUE(store.setBool("x", true));
    // A second entry here would mean that the blank file had been set aside as corrupt.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"shared_preferences.json"});
}

TEST_F(PreferenceStoreTest, FailedWriteChangesNothing)
{
    // A folder where the file should be: the rename over it must fail.
    fs::create_directories(prefsPath());
    PreferenceStore store(prefsPath());
    EXPECT_FALSE(store.setString("storeId", "abc"));
    EXPECT_FALSE(store.setStringList("names", {"a"}));
    // The value must not stay in memory either, or this run would go on with a setting that the
    // next start does not have.
    EXPECT_FALSE(store.containsKey("storeId"));
    EXPECT_TRUE(store.keys().empty());
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"shared_preferences.json"}) << "no temporary file left";
    EXPECT_TRUE(fs::is_directory(prefsPath()));
}

TEST_F(PreferenceStoreTest, NonFiniteRealsAreRefused)
{
    PreferenceStore store(prefsPath());
    // JSON has no form for NaN or infinity, so such a value could not be read back.
    EXPECT_FALSE(store.setDouble("x", std::nan("")));
    EXPECT_FALSE(store.setDouble("x", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(store.containsKey("x"));
}

// A setting made of several keys is stored whole or not at all.
TEST_F(PreferenceStoreTest, SeveralValuesAreWrittenTogetherOrNotAtAll)
{
    {
        PreferenceStore store(prefsPath());
        ASSERT_TRUE(store.setInt("slots", 4));
        ASSERT_TRUE(store.setString("gone", "x"));
        // A null value removes its key, so one write can set some keys and drop others.
        ASSERT_TRUE(store.setValues({{"slots", 6}, {"names", "A,B"}, {"vertical", true}, {"gone", nullptr}}));
        EXPECT_FALSE(store.setValues({{"slots", 8}, {"rate", std::nan("")}})) << "a NaN refuses the whole write";
        // "slots" came before the NaN in the refused call, so a store that applied values one by
        // one would show 8 here.
        EXPECT_EQ(store.getInt("slots"), 6);
    }
    PreferenceStore reread(prefsPath());
    EXPECT_EQ(reread.getInt("slots"), 6);
    EXPECT_EQ(reread.getString("names"), "A,B");
    EXPECT_EQ(reread.getBool("vertical"), true);
    EXPECT_FALSE(reread.containsKey("gone"));
    EXPECT_FALSE(reread.containsKey("rate"));

    // The file is gone from here on, so the 6 and "A,B" below can only be what reread keeps in
    // memory.
    fs::remove(prefsPath());
    fs::create_directories(prefsPath());
    EXPECT_FALSE(reread.setValues({{"slots", 2}, {"names", "C"}}));
    EXPECT_EQ(reread.getInt("slots"), 6) << "a failed write changes nothing in memory";
    EXPECT_EQ(reread.getString("names"), "A,B");
}

// Taking away what is not there is no change: it writes nothing, so it
// succeeds even while the file cannot be written, however it is asked.
TEST_F(PreferenceStoreTest, RemovingKeysThatAreNotThereWritesNothing)
{
    // The last two cases mix a missing key with a real change. That change needs a write, so the
    // whole call has to fail, and "kept" must still be there.
    const struct
    {
        const char* name;
        std::function<bool(PreferenceStore&)> change;
        bool succeeds;
    } cases[] = {
        {"remove of a missing key", [](PreferenceStore& s) { return s.remove("never there"); }, true},
        {"several missing keys in one write",
         [](PreferenceStore& s) { return s.setValues({{"never there", nullptr}, {"nor this", nullptr}}); }, true},
        {"a present key among them", [](PreferenceStore& s) { return s.setValues({{"never there", nullptr},
                                                                                  {"kept", nullptr}}); },
         false},
        {"a value set", [](PreferenceStore& s) { return s.setValues({{"never there", nullptr}, {"new", 1}}); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreferenceStore store(prefsPath());
        ASSERT_TRUE(store.setString("kept", "x"));
        // Put in place only after "kept" is stored, and gone at the end of each round, so that the
        // next round can store it again.
        pelmar_test::FolderInPlace held(prefsPath());
        EXPECT_EQ(c.change(store), c.succeeds);
        EXPECT_EQ(store.getString("kept"), "x");
    }
}

TEST_F(PreferenceStoreTest, ConcurrentWritersLoseNoKey)
{
    PreferenceStore store(prefsPath());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            // Each thread writes keys of its own, k0_0 to k3_9, 4 * 10 = 40 in all. Every write
            // replaces the whole file, so two that overlapped without a lock could each drop the
            // other's key.
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(
                    store.setInt(std::string("k").append(std::to_string(t)).append("_").append(std::to_string(i)), i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store.keys().size(), 40u);
    // Memory and file are counted apart: an older state written last would leave 40 keys in memory
    // and fewer on disk.
    EXPECT_EQ(fileJson().size(), 40u);
}

TEST_F(PreferenceStoreTest, SharedInstanceFollowsTheChosenPath)
{
    PreferenceStore::setInstancePath(prefsPath());
    const auto shared = PreferenceStore::instance();
    EXPECT_EQ(shared->filePath(), prefsPath());
    EXPECT_EQ(PreferenceStore::instance(), shared);
    PreferenceStore::setInstancePath(prefsPath());
    EXPECT_EQ(PreferenceStore::instance(), shared) << "the same path keeps the same store";

    EXPECT_TRUE(shared->setString("deviceId", "d1"));
    PreferenceStore::setInstancePath((dir_.path() / "other.json").string());
    EXPECT_NE(PreferenceStore::instance(), shared);
    // Nothing set through the first store may show up under the new path.
    EXPECT_EQ(PreferenceStore::instance()->getString("deviceId"), std::nullopt);
}

} // namespace

} // namespace preference_store_test
