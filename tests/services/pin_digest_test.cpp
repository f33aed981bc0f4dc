/*
 * Checks that a PIN is stored as a salted digest and that an entry is verified against it, with
 * plain PINs from older storage still accepted. The verify table covers both kinds of stored
 * value: a matching digest needs nothing more, while a matching plain PIN also asks to be
 * upgraded. Its rows only describe their values, and valueOf() makes the digests once a row runs.
 */
#include "services/pin_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pin_digest_test {

namespace {

using pin_digest::isPlainPinValue;
using pin_digest::makePinDigest;
using pin_digest::verifyPinDigest;

TEST(PinDigestTest, DigestIsNeverThePinAndAlwaysHoldsANonDigit)
{
    const auto digest = makePinDigest("1234");
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest->find("1234"), std::string::npos);
    EXPECT_FALSE(isPlainPinValue(*digest));
    // One character that is no digit is what keeps a digest from being taken for a plain PIN,
    // which would let the stored text itself be entered as the PIN.
    EXPECT_TRUE(std::any_of(digest->begin(), digest->end(), [](char c) { return c < '0' || c > '9'; }));
}

TEST(PinDigestTest, EachDigestHasItsOwnSalt)
{
    const auto first = makePinDigest("1234");
    const auto second = makePinDigest("1234");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Verifying gets only the digest and the entry, so the salt has to travel inside the digest.
    EXPECT_TRUE(verifyPinDigest(*first, "1234").matches);
    EXPECT_TRUE(verifyPinDigest(*second, "1234").matches);
}

// A case names the pin a digest is made of rather than holding the digest:
// GoogleTest builds every case list each time the program starts, also for
// each other test run alone, and a digest is meant to take a while.
struct CaseValue
{
    const char* text;
    bool digest;
};

constexpr CaseValue digestOf(const char* pin)
{
    return {pin, true};
}

constexpr CaseValue plain(const char* text)
{
    return {text, false};
}

std::string valueOf(const CaseValue& value)
{
    // Each call makes a new digest, so the row with digestOf() on both sides compares two digests
    // of one PIN with different salts.
    return value.digest ? makePinDigest(value.text).value_or("") : std::string(value.text);
}

struct VerifyCase
{
    const char* name;
    CaseValue stored;
    CaseValue entry;
    bool matches;
    // Set only together with a match: a wrong entry against a plain PIN must not ask for an
    // upgrade, or the wrong PIN could be stored.
    bool needsUpgrade;
};

class PinDigestVerifyTest : public ::testing::TestWithParam<VerifyCase>
{
};

TEST_P(PinDigestVerifyTest, MatchesAsExpected)
{
    const VerifyCase& row = GetParam();
    const pin_digest::PinDigestCheck check = verifyPinDigest(valueOf(row.stored), valueOf(row.entry));
    EXPECT_EQ(check.matches, row.matches);
    EXPECT_EQ(check.needsUpgrade, row.needsUpgrade);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinDigestVerifyTest,
    ::testing::Values(
        VerifyCase{"digest matches its own pin", digestOf("4821"), plain("4821"), true, false},
        VerifyCase{"digest refuses another pin", digestOf("4821"), plain("4822"), false, false},
        VerifyCase{"digest refuses an empty entry", digestOf("4821"), plain(""), false, false},
        VerifyCase{"digest refuses the digest itself", digestOf("4821"), digestOf("4821"), false, false},
        VerifyCase{"plain legacy pin matches and asks for an upgrade", plain("4821"), plain("4821"), true, true},
        VerifyCase{"plain legacy pin refuses another pin", plain("4821"), plain("4820"), false, false},
        VerifyCase{"plain legacy pin refuses a longer entry", plain("4821"), plain("48210"), false, false},
        VerifyCase{"empty stored value matches nothing", plain(""), plain(""), false, false},
        VerifyCase{"damaged digest matches nothing", plain("$argon2id$v=19$broken"), plain("4821"), false, false},
        VerifyCase{"text with a letter is not a plain pin", plain("48a1"), plain("48a1"), false, false}),
    [](const ::testing::TestParamInfo<VerifyCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "digest matches
        // its own pin" becomes digest_matches_its_own_pin. Names must still differ after that. The
        // cast is needed because isalnum() is undefined for negative char values.
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(PinDigestTest, PlainValueIsDigitsOnly)
{
    EXPECT_TRUE(isPlainPinValue("0000"));
    EXPECT_TRUE(isPlainPinValue("123456"));
    EXPECT_FALSE(isPlainPinValue(""));
    EXPECT_FALSE(isPlainPinValue(" 1234"));
    EXPECT_FALSE(isPlainPinValue("12a4"));
}

} // namespace

} // namespace pin_digest_test
