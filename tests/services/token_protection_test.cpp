/*
 * Checks that tokens are stored in a form that does not show them and that can be read back just
 * with the key kept in a file. Protecting creates the key when there is none; reading uses the key
 * that is there and gives no value when it is missing, damaged or another one. The key folder is
 * static state, so tests act out restarts and other users by pointing it elsewhere.
 */
#include "services/shell/token_protection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace token_protection_test {

namespace {

namespace fs = std::filesystem;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::writeFile;

// Gives the tests a key folder of their own inside a temporary one. The folder is named here but
// not created.
class TokenProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override { TokenProtection::setKeyFolder(dir_.path() / "Pelmar Billing"); }
    // Clears the static folder so that later tests do not look for a key in a folder that goes
    // away with this fixture.
    void TearDown() override { TokenProtection::setKeyFolder({}); }

    fs::path keyFile() const { return dir_.path() / "Pelmar Billing" / std::string(TokenProtection::kKeyFileName); }

    TempDir dir_;
};

TEST_F(TokenProtectionTest, ProtectedValuesReadBackAndNeverShowThePlainText)
{
    // Covers the lengths and contents that could trip the encoding: empty, one byte, several
    // thousand bytes, and text outside ASCII.
    const std::string samples[] = {
        "eyJhbGciOiJSUzI1NiJ9.payload.signature",
        "AMf-vBx_refresh-token-0123456789",
        "",
        "x",
        std::string(5000, 'a'),
        "रुपया ₹ token",
    };
    for (const std::string& plain : samples) {
        // Cut to 20 bytes so that a failure does not print the 5000-byte sample.
        SCOPED_TRACE(plain.substr(0, 20));
        const std::string stored = TokenProtection::protect(plain);
        EXPECT_TRUE(TokenProtection::isProtected(stored));
        if (plain.size() >= 8) { // short texts may turn up in base64 by chance
            EXPECT_EQ(stored.find(plain), std::string::npos);
        }
        EXPECT_EQ(TokenProtection::unprotect(stored), plain);
        EXPECT_EQ(TokenProtection::readStored(stored), plain);
    }
    // A fresh nonce every time: the same token never looks the same twice.
    EXPECT_NE(TokenProtection::protect("same"), TokenProtection::protect("same"));
}

TEST_F(TokenProtectionTest, PlainValuesFromOlderDataAreReadAsTheyAre)
{
    EXPECT_FALSE(TokenProtection::isProtected("eyJhbGciOiJSUzI1NiJ9.payload.signature"));
    // readStored hands back a value without the marker unchanged, so tokens saved before
    // protection still work. unprotect is strict and gives nothing for the same text.
    EXPECT_EQ(TokenProtection::readStored("eyJhbGciOiJSUzI1NiJ9.payload.signature"),
              "eyJhbGciOiJSUzI1NiJ9.payload.signature");
    EXPECT_EQ(TokenProtection::unprotect("eyJhbGciOiJSUzI1NiJ9.payload.signature"), std::nullopt);
}

TEST_F(TokenProtectionTest, DamagedProtectedValuesReadAsNone)
{
    const std::string stored = TokenProtection::protect("secret-token");
    std::string flipped = stored;
    // Swapping A and B changes the text whatever it held and stays within the base64 alphabet. The
    // sixth character from the end also lies before any padding, so the value still decodes and it
    // is the authentication that has to reject it.
    flipped[flipped.size() - 6] = flipped[flipped.size() - 6] == 'A' ? 'B' : 'A';
    const struct
    {
        const char* name;
        std::string value;
    } cases[] = {
        {"a changed byte fails authentication", flipped},
        {"a cut value", stored.substr(0, stored.size() - 8)},
        {"the marker alone", std::string(TokenProtection::kMarker)},
        {"an unknown scheme", std::string(TokenProtection::kMarker) + "other:AAAA"},
        {"text that is not base64", std::string(TokenProtection::kMarker) + "secretbox:not base64!"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TokenProtection::unprotect(row.value), std::nullopt);
        // The marker is present, so readStored must not treat the damaged value as an old plain
        // token and pass it on.
        EXPECT_EQ(TokenProtection::readStored(row.value), std::nullopt);
    }
}

#ifndef _WIN32

TEST_F(TokenProtectionTest, TheKeyFileIsTheUsersAloneAndSurvivesARestart)
{
    const std::string stored = TokenProtection::protect("secret-token");
    struct stat status{};
    ASSERT_EQ(::stat(keyFile().c_str(), &status), 0);
    // st_mode also carries the file type, so the mask keeps the permission bits: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(keyFile()), 32u);

    // Another process start reads the same key from the folder.
    TokenProtection::setKeyFolder({});
    // With no folder there is no key, which shows that the success below comes from reading the
    // key file again.
    EXPECT_EQ(TokenProtection::unprotect(stored), std::nullopt);
    TokenProtection::setKeyFolder(dir_.path() / "Pelmar Billing");
    EXPECT_EQ(TokenProtection::unprotect(stored), "secret-token");
}

TEST_F(TokenProtectionTest, AValueProtectedUnderAnotherKeyReadsAsNone)
{
    const std::string stored = TokenProtection::protect("secret-token");
    // A folder that holds no key yet, as another user would have.
    TokenProtection::setKeyFolder(dir_.path() / "other user");
    EXPECT_EQ(TokenProtection::unprotect(stored), std::nullopt);
    // Reading creates no key; only protecting does.
    EXPECT_FALSE(fs::exists(dir_.path() / "other user" / std::string(TokenProtection::kKeyFileName)));
}

TEST_F(TokenProtectionTest, AKeyFileThatOthersCouldReadIsNarrowedToTheUser)
{
    const std::string stored = TokenProtection::protect("secret-token");
    // Opens the key to group and others. The next read still works and sets the mode back to 0600
    // on the way.
    ASSERT_EQ(::chmod(keyFile().c_str(), 0644), 0);
    EXPECT_EQ(TokenProtection::unprotect(stored), "secret-token");
    struct stat status{};
    ASSERT_EQ(::stat(keyFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(TokenProtectionTest, ADamagedKeyFileIsReplacedAtTheNextProtect)
{
    const std::string old = TokenProtection::protect("old-token");
    // Five bytes cannot be the 32-byte key. Reading gives nothing and leaves the repair to the
    // next protect, which writes a full key.
    writeFile(keyFile(), "short");
    EXPECT_EQ(TokenProtection::unprotect(old), std::nullopt);
    const std::string fresh = TokenProtection::protect("new-token");
    EXPECT_EQ(TokenProtection::unprotect(fresh), "new-token");
    EXPECT_EQ(fs::file_size(keyFile()), 32u);
}

#endif

// Runs without the fixture because it needs the state where no key folder is set.
TEST(TokenProtectionWithoutFolder, ProtectRefusesRatherThanStoringPlainText)
{
    TokenProtection::setKeyFolder({});
#ifndef _WIN32
    EXPECT_THROW(TokenProtection::protect("secret-token"), std::runtime_error);
#endif
    // Reading without a key gives no value instead of throwing, so callers can treat it like a
    // missing token.
    EXPECT_EQ(TokenProtection::readStored(std::string(TokenProtection::kMarker) + "secretbox:AAAA"), std::nullopt);
}

} // namespace

} // namespace token_protection_test
