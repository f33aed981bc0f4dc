/*
 * Checks how the token history and the closed days travel between the preferences, a snapshot in
 * memory and an older JSON file. Loading looks at the preferences first and turns to the older
 * file when no history is stored; what it finds there is written to the preferences. Saving writes
 * both parts back, after setting aside history text that cannot be read. The decoders for the two
 * parts are also tried alone with odd input.
 */
#include "services/token/token_store_service.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/preferences/preference_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace token_store_service_test {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::writeFile;

namespace {

// Points the static services at a temporary folder. The preferences lie in a folder apart from the
// documents, which lets a test look for set-aside copies there.
class TokenStoreServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(documents());
        BillingBackupService::setDocumentsDirectory(documents());
        PreferenceStore::setInstancePath(prefsPath().string());
    }

    fs::path documents() const { return dir_.path() / "documents"; }
    fs::path prefsPath() const { return dir_.path() / "prefs" / "shared_preferences.json"; }
    fs::path legacyFile() const { return documents() / "pelmar_token_store.json"; }
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    // Builds the JSON of a token with a single issued line. The name and time are pasted in
    // unescaped, so they must hold no quotes or backslashes.
    static std::string token(const char* name, const char* time)
    {
        return std::string(R"({"items":[{"liquor":")") + name + R"(","quantity":1,"price":10}],"time":")" + time
               + R"(","mode":"Token OFF"})";
    }

    pelmar_test::TempDir dir_;
};

// A stored "[]" is a history that happens to be empty. If it were taken for a missing one, the Tea
// token in the older file would reappear after the user cleared the list.
TEST_F(TokenStoreServiceTest, EmptyArrayDoesNotReadTheLegacyFileAgain)
{
    writeFile(legacyFile(), "{\"history\":[" + token("Tea", "2025-01-01T10:00:00.000") + "]}");
    ASSERT_TRUE(prefs()->setString("tokenHistory", "[]"));
    const TokenStoreSnapshot snapshot = TokenStoreService::load();
    EXPECT_TRUE(snapshot.entries.empty());
}

TEST_F(TokenStoreServiceTest, NothingStoredAndNoFileGivesEmptyAndWritesNothing)
{
    const TokenStoreSnapshot snapshot = TokenStoreService::load();
    EXPECT_TRUE(snapshot.entries.empty());
    EXPECT_TRUE(snapshot.closedDateKeys.empty());
    // Loading must not create the keys when it found nothing: a stored empty history would keep
    // the older file from being read later.
    EXPECT_FALSE(prefs()->containsKey("tokenHistory"));
    EXPECT_FALSE(prefs()->containsKey("closedDateKeys"));
}

TEST_F(TokenStoreServiceTest, LegacyFileIsMovedOverOnce)
{
    // The closed days are in reverse order on purpose, so the sorted list checked below cannot be
    // a plain copy.
    writeFile(legacyFile(), "{\"history\":[" + token("Tea", "2025-01-01T10:00:00.000") + ","
                                + token("Bun", "2025-01-02T10:00:00.000")
                                + "],\"closedDateKeys\":[\"2025-01-02\",\"2025-01-01\"]}");
    const TokenStoreSnapshot snapshot = TokenStoreService::load();
    // ASSERT, not EXPECT, because the next line indexes the second entry and would run past the
    // end of a shorter list.
    ASSERT_EQ(snapshot.entries.size(), 2u);
    EXPECT_EQ(snapshot.entries[1]->items[0].liquor, "Bun");
    // Decodes the stored text instead of trusting the snapshot, which shows that the move reached
    // the preferences.
    const auto stored = TokenStoreService::decodeHistoryJson(*prefs()->getString("tokenHistory"));
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(*prefs()->getStringList("closedDateKeys"), (std::vector<std::string>{"2025-01-01", "2025-01-02"}));
    // The older file is left where it is; the history now stored is what keeps it from being read
    // again.
    EXPECT_TRUE(fs::exists(legacyFile()));
}

TEST_F(TokenStoreServiceTest, LegacyFileWithOnlyClosedKeysIsMigrated)
{
    // Here the closed days are a string that itself holds a JSON array, and the history is empty.
    // One closed day is enough for the move to happen.
    writeFile(legacyFile(), R"({"history":[],"closedDateKeys":"[\"2025-01-01\"]"})");
    const TokenStoreSnapshot snapshot = TokenStoreService::load();
    EXPECT_EQ(snapshot.closedDateKeys, (std::set<std::string>{"2025-01-01"}));
    // The empty history is stored as well, so the next load stops at the preferences.
    EXPECT_EQ(*prefs()->getString("tokenHistory"), "[]");
}

TEST_F(TokenStoreServiceTest, ClosedKeysAcceptSeveralStoredForms)
{
    // A string is parsed as JSON a second time, and the resulting set puts the days in order.
    EXPECT_EQ(TokenStoreService::decodeClosedDateKeys(BillingJson("[\"2025-01-02\",\"2025-01-01\"]")),
              (std::set<std::string>{"2025-01-01", "2025-01-02"}));
    EXPECT_TRUE(TokenStoreService::decodeClosedDateKeys(BillingJson(5)).empty());
    // Elements are turned into text without checking that they look like dates: the number
    // 20250101 becomes "20250101" and "x" is kept.
    EXPECT_EQ(TokenStoreService::decodeClosedDateKeys(BillingJson::parse("[20250101, \"x\"]")),
              (std::set<std::string>{"20250101", "x"}));
    EXPECT_TRUE(TokenStoreService::decodeClosedDateKeys(BillingJson("not json")).empty());
    EXPECT_TRUE(TokenStoreService::decodeClosedDateKeys(std::nullopt).empty());
}

TEST_F(TokenStoreServiceTest, TokensWithoutIssuedLinesAreDropped)
{
    // Of three elements one survives. The first has no issued lines, and lines inside its
    // modifications do not make up for that; the last is a bare number and no token.
    const auto entries = TokenStoreService::decodeHistoryJson(
        R"([{"items":[],"modifications":[{"items":[{"liquor":"A"}]}]},)" + token("Tea", "2025-01-01T10:00:00.000")
        + ",7]");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->items[0].liquor, "Tea");
}

TEST_F(TokenStoreServiceTest, SaveSortsClosedKeysAndWritesCompactHistory)
{
    TokenStoreSnapshot snapshot;
    snapshot.entries.push_back(std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Tea", 2, 20)}, "Token OFF",
                                                            BillingDateTime::local(2025, 1, 31, 14, 5, 9, 123), "1"));
    // Keys written as year-month-day with fixed widths sort as text in date order, so the set
    // already gives the order expected in storage.
    snapshot.closedDateKeys = {"2025-02-01", "2024-12-31", "2025-01-15"};
    TokenStoreService::save(snapshot);
    EXPECT_EQ(*prefs()->getStringList("closedDateKeys"),
              (std::vector<std::string>{"2024-12-31", "2025-01-15", "2025-02-01"}));
    const std::string history = *prefs()->getString("tokenHistory");
    // Indented JSON would put a space after the colons or break lines; neither may appear in the
    // stored history.
    EXPECT_EQ(history.find(": "), std::string::npos);
    EXPECT_EQ(history.find("\n"), std::string::npos);
    const TokenStoreSnapshot back = TokenStoreService::load();
    ASSERT_EQ(back.entries.size(), 1u);
    // Entries are held by shared pointer, and comparing the pointers would compare addresses, so
    // their JSON is compared.
    EXPECT_EQ(back.entries[0]->toJson(), snapshot.entries[0]->toJson());
}

TEST_F(TokenStoreServiceTest, UnreadableHistoryIsKeptAsideBeforeTheNextSave)
{
    ASSERT_TRUE(prefs()->setString("tokenHistory", "[{\"items\": broken"));
    EXPECT_TRUE(TokenStoreService::load().entries.empty());
    // The load returned nothing, so this save would replace the broken text with "[]" for good.
    // The text has to be copied to a file beside the preferences first.
    TokenStoreService::save({});
    std::vector<fs::path> aside;
    for (const auto& file : fs::directory_iterator(prefsPath().parent_path()))
        if (file.path().filename().string().starts_with("tokenHistory.bad-"))
            aside.push_back(file.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), "[{\"items\": broken");
    EXPECT_EQ(*prefs()->getString("tokenHistory"), "[]");
    // Readable history is not copied again.
    TokenStoreService::save({});
    int count = 0;
    // starts_with yields a bool, which adds 1 for a match and 0 otherwise. The total stays 1
    // because the second save found readable history.
    for (const auto& file : fs::directory_iterator(prefsPath().parent_path()))
        count += file.path().filename().string().starts_with("tokenHistory.bad-");
    EXPECT_EQ(count, 1);
}

TEST_F(TokenStoreServiceTest, DateKeysBothWays)
{
    EXPECT_EQ(TokenStoreService::dateKeyFor(BillingDateTime::local(2026, 3, 5, 23, 59)), "2026-03-05");
    // The year is padded to four digits, so that early years also sort correctly as text.
    EXPECT_EQ(TokenStoreService::dateKeyFor(BillingDateTime::local(999, 1, 1)), "0999-01-01");
    EXPECT_EQ(TokenStoreService::dateFromKey("2026-3-5"), BillingDateTime::local(2026, 3, 5));
    // Parts out of range roll over instead of being refused: month 13 of 2025 becomes January
    // 2026.
    EXPECT_EQ(TokenStoreService::dateFromKey("2025-13-01"), BillingDateTime::local(2026, 1, 1));
    // What is refused is the wrong shape: too few parts, another separator, or a part that is not
    // a number.
    EXPECT_FALSE(TokenStoreService::dateFromKey("2026-03"));
    EXPECT_FALSE(TokenStoreService::dateFromKey("2026/03/05"));
    EXPECT_FALSE(TokenStoreService::dateFromKey("2026-03-xx"));
}

} // namespace

} // namespace token_store_service_test
