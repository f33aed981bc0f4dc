/*
 * Exercises the PIN and store-owner checks against a preference file in a temporary folder and a
 * fake cloud that answers by request path. A test first prepares the stored keys and the routes,
 * then calls a static SecurityService method, waits for futures through resultOf, and finally
 * compares the message, the stored keys and the recorded requests. The service takes no store or
 * server as an argument, so the fixture and the service meet only in the shared PreferenceStore
 * instance and the fake cloud. That is why keys and routes must be in place before the call.
 */
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "services/shell/security_service.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_cloud.h"
#include "support/failing_write.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace security_service_test {

namespace {

using pelmar_test::FakeCloud;
using pelmar_test::FakeHttpRequest;
using pelmar_test::FakeHttpResponse;
using pelmar_test::functionResult;
using pelmar_test::identityAnswer;
using pelmar_test::identityError;
using pelmar_test::readFile;
using pelmar_test::resultOf;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using Rest = WindowsFirebaseRestService;

constexpr const char* kSignInPath = "/v1/accounts:signInWithPassword";
constexpr const char* kResetPath = "/v1/accounts:sendOobCode";
constexpr const char* kProfilePath = "/getStoreProfile";

// The store name is present for both values of ok, so a refusal has to come from the flag and not
// from a missing name.
FakeHttpResponse profileAnswer(bool ok)
{
    return functionResult({{"ok", ok}, {"storeName", "Sharma Store"}});
}

class SecurityServiceTest : public ::testing::Test
{
protected:
    std::string prefsPath() const { return cloud_.preferenceFile().string(); }
    // Fetched on each call instead of being kept in a member, because a test may point the
    // instance at another path halfway through.
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }
    std::string fileText() const { return readFile(prefsPath()); }
    // The uid key alone decides whether a session counts as stored; the tokens and the e-mail are
    // not looked at.
    bool signedIn() const { return prefs()->containsKey(Rest::kUidKey); }

    // The store id is compared with the uid of the account that signs in, so tests bind to
    // "uid-owner" and let either that uid or another one answer. A failing ASSERT leaves only this
    // helper; the calling test is marked as failed but runs on.
    void bindStore(const std::string& storeId)
    {
        ASSERT_TRUE(prefs()->setString("storeId", storeId));
        ASSERT_TRUE(prefs()->setString("storeName", "Sharma Store"));
    }

    // Must stay declared before cloud_, whose initializer uses its path. Members are destroyed in
    // reverse order, so the folder also outlives the cloud that keeps its preference file there.
    TempDir dir_;
    FakeCloud cloud_{dir_.path()};
};

// ---- PIN format ----

TEST(SecurityServiceFormatTest, OnlyFourDigitsPass)
{
    struct Row
    {
        const char* text;
        bool valid;
    };
    // Length and content both matter. "-123" has four characters but only three digits, and the
    // fullwidth digits look like four digits yet are not ASCII and take twelve bytes in UTF-8.
    // Spaces are not trimmed away before the check.
    const Row rows[] = {{"1234", true},  {"0000", true},   {"12345", false}, {"123", false},  {"12a4", false},
                        {"", false},     {" 1234", false}, {"1234 ", false}, {"１２３４", false}, {"-123", false}};
    for (const Row& row : rows)
        EXPECT_EQ(SecurityService::isValidPinFormat(row.text), row.valid) << '"' << row.text << '"';
}

// ---- Setting and checking the PIN ----

TEST_F(SecurityServiceTest, SetupStoresADigestAndMarksSetupComplete)
{
    EXPECT_FALSE(SecurityService::isSetupComplete());
    ASSERT_TRUE(SecurityService::setupPin("4821"));
    EXPECT_TRUE(SecurityService::isSetupComplete());

    const std::optional<std::string> stored = SecurityService::getStoredPin();
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, "4821");
    EXPECT_FALSE(pin_digest::isPlainPinValue(*stored));
    EXPECT_EQ(fileText().find("4821"), std::string::npos) << "the PIN never reaches the file";

    EXPECT_TRUE(SecurityService::verifyPin("4821"));
    EXPECT_FALSE(SecurityService::verifyPin("4822"));
    // The entry is compared as typed: a leading space makes even the right PIN fail.
    EXPECT_FALSE(SecurityService::verifyPin(" 4821"));
}

TEST_F(SecurityServiceTest, MalformedPinIsNeitherStoredNorVerified)
{
    EXPECT_FALSE(SecurityService::setupPin("482"));
    EXPECT_FALSE(SecurityService::setupPin("48a1"));
    // Neither key may appear after a refused set-up, since a set-up flag without a PIN would claim
    // a PIN that nobody can enter.
    EXPECT_FALSE(prefs()->containsKey("appPin"));
    EXPECT_FALSE(prefs()->containsKey("appSetupComplete"));
    EXPECT_FALSE(SecurityService::verifyPin("4821")) << "no PIN stored";
}

TEST_F(SecurityServiceTest, LegacyPlainPinIsUpgradedOnItsFirstMatch)
{
    // Written straight to the key, because setupPin would store a digest and leave nothing to
    // upgrade.
    ASSERT_TRUE(prefs()->setString("appPin", "1234"));
    EXPECT_FALSE(SecurityService::verifyPin("4321"));
    EXPECT_EQ(SecurityService::getStoredPin(), "1234") << "a wrong entry upgrades nothing";

    EXPECT_TRUE(SecurityService::verifyPin("1234"));
    const std::optional<std::string> upgraded = SecurityService::getStoredPin();
    ASSERT_TRUE(upgraded.has_value());
    EXPECT_FALSE(pin_digest::isPlainPinValue(*upgraded));

    // The store is pointed at another file and back between the two matches, so the upgraded value
    // has to survive a change of path before it is checked again.
    PreferenceStore::setInstancePath((dir_.path() / "other.json").string());
    PreferenceStore::setInstancePath(prefsPath());
    EXPECT_TRUE(SecurityService::verifyPin("1234"));
    EXPECT_EQ(SecurityService::getStoredPin(), upgraded) << "a digest is not rewritten on a match";
}

TEST_F(SecurityServiceTest, WrongCurrentPinChangesNothing)
{
    ASSERT_TRUE(SecurityService::setupPin("4821"));
    // The whole file text is kept, so a change to any key would show, not only one to the PIN.
    const std::string before = fileText();

    EXPECT_EQ(SecurityService::changePin("0000", "1111"), SecurityService::PinChange::refused);
    EXPECT_EQ(fileText(), before);
    // Here the current PIN is right and the new one is malformed. Both cases give refused, so a
    // caller cannot tell from the result alone which of the two PINs was at fault.
    EXPECT_EQ(SecurityService::changePin("4821", "11a1"), SecurityService::PinChange::refused);
    EXPECT_EQ(fileText(), before);
    EXPECT_TRUE(SecurityService::verifyPin("4821"));
}

TEST_F(SecurityServiceTest, ChangeReplacesThePinAndLeavesTheSetupFlag)
{
    // Storing the plain value directly leaves the set-up flag unset. That lets one call show two
    // things: a change accepts a plain stored PIN as the current one, and it does not add the flag
    // as setupPin does.
    ASSERT_TRUE(prefs()->setString("appPin", "4821"));
    EXPECT_EQ(SecurityService::changePin("4821", "1111"), SecurityService::PinChange::changed);
    EXPECT_TRUE(SecurityService::verifyPin("1111"));
    EXPECT_FALSE(SecurityService::verifyPin("4821"));
    EXPECT_FALSE(pin_digest::isPlainPinValue(SecurityService::getStoredPin().value_or("0")));
    EXPECT_FALSE(prefs()->containsKey("appSetupComplete"));
}

// A PIN the preference file refuses: setting one up stores neither the PIN
// nor the set-up flag (they are one write), and a change with the right
// current PIN says it was not saved while the old PIN stays valid.
TEST_F(SecurityServiceTest, APinTheFileRefusesLeavesTheStoredOneInForce)
{
    // Each row runs set-up and change under the same condition. With the file refused, set-up
    // fails and the change from 4821 to 1111 gives notSaved, so 4821 still verifies; with the file
    // writable the change goes through and 1111 verifies.
    const struct
    {
        const char* name;
        bool refused;
        SecurityService::PinChange change;
        const char* validPin;
    } cases[] = {
        {"the file refuses the write", true, SecurityService::PinChange::notSaved, "4821"},
        {"the file takes the write", false, SecurityService::PinChange::changed, "1111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row ends with a PIN and the flag stored, so both are cleared to let each
        // row start from a PC that was never set up.
        ASSERT_TRUE(prefs()->setValues({{"appPin", nullptr}, {"appSetupComplete", nullptr}}));
        {
            // The inner scope ends the obstruction before the next set-up, which must succeed in
            // both rows to give changePin a current PIN.
            std::optional<pelmar_test::FolderInPlace> held;
            if (c.refused)
                held.emplace(prefsPath());
            EXPECT_EQ(SecurityService::setupPin("4821"), !c.refused);
            EXPECT_EQ(prefs()->containsKey("appPin"), !c.refused);
            EXPECT_EQ(SecurityService::isSetupComplete(), !c.refused);
        }
        ASSERT_TRUE(SecurityService::setupPin("4821"));
        // Lives until the end of the loop body, so verifyPin below runs while the file is still
        // blocked, and the path is free again when the next row clears its keys.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(prefsPath());
        EXPECT_EQ(SecurityService::changePin("4821", "1111"), c.change);
        // The refused PIN must not count in memory either: after notSaved the running program
        // still accepts 4821, the same PIN the file held.
        EXPECT_TRUE(SecurityService::verifyPin(c.validPin));
    }
}

// ---- Owner check ----

TEST_F(SecurityServiceTest, OwnerCheckRefusesBadInputWithoutRequests)
{
    struct Row
    {
        const char* email;
        const char* password;
        const char* message;
    };
    // The e-mail is judged first, and a blank one counts as empty. "owner.shop.in" fails for want
    // of an @. A password made only of spaces is refused, although spaces around other characters
    // are kept.
    const Row rows[] = {
        {"", "secret1", "Enter the store owner email address."},
        {"   ", "secret1", "Enter the store owner email address."},
        {"owner.shop.in", "secret1", "Enter the store owner email address."},
        {"owner@shop.in", "", "Store account password cannot be empty."},
        {"owner@shop.in", "   ", "Store account password cannot be empty."},
    };
    for (const Row& row : rows) {
        const PinRecoveryResult result = resultOf(SecurityService::verifyStoreAccountCredentials(row.email, row.password));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, row.message) << row.email << " / " << row.password;
    }
    EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(SecurityServiceTest, OwnerOfThisStorePassesWithThePasswordAsTyped)
{
    bindStore("uid-owner");
    cloud_.route(kSignInPath) = identityAnswer("uid-owner");
    cloud_.route(kProfilePath) = profileAnswer(true);

    // The two fields are treated differently on purpose: spaces around an address are typing
    // slips, while those in a password may belong to it, so only the address is trimmed.
    const PinRecoveryResult result = resultOf(SecurityService::verifyStoreAccountCredentials(" owner@shop.in ", " pass word "));
    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.message.has_value());
    // Guards the two index accesses below, which also fix the order: sign-in comes first and the
    // profile second.
    ASSERT_GE(cloud_.requests().size(), 2u);
    const BillingJson signIn = cloud_.requests()[0].json();
    EXPECT_EQ(signIn["email"], "owner@shop.in");
    EXPECT_EQ(signIn["password"], " pass word ");
    EXPECT_EQ(cloud_.requests()[1].json(), BillingJson({{"data", {{"platform", "windows"}}}}));
    // A passed check leaves its session stored, so the PC is now signed in as this owner.
    // verifyOwnerOfThisStore, tested further down, differs in exactly this.
    EXPECT_TRUE(signedIn());
}

TEST_F(SecurityServiceTest, OtherOwnerIsRefusedAndSignedOut)
{
    bindStore("uid-owner");
    cloud_.route(kSignInPath) = identityAnswer("uid-stranger");
    // The profile would be accepted if asked for, so the refusal can only come from comparing
    // "uid-stranger" with the stored "uid-owner".
    cloud_.route(kProfilePath) = profileAnswer(true);

    const PinRecoveryResult result = resultOf(SecurityService::verifyStoreAccountCredentials("other@shop.in", "secret1"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "This owner account does not match this store.");
    // The sign-in itself succeeded, so the session it made has to be gone again, while the store
    // binding below stays for the real owner.
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(prefs()->getString("storeId"), "uid-owner");
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
    for (const FakeHttpRequest& request : cloud_.requests())
        EXPECT_NE(request.path, kProfilePath) << "no profile is asked for a stranger";
}

TEST_F(SecurityServiceTest, WithoutStoredIdAnyOwnerWithAProfilePasses)
{
    // Nothing is bound here, so there is no id to compare and the profile alone decides.
    // verifyOwnerOfThisStore refuses in the same situation.
    cloud_.route(kSignInPath) = identityAnswer("uid-anyone");
    cloud_.route(kProfilePath) = profileAnswer(true);
    EXPECT_TRUE(resultOf(SecurityService::verifyStoreAccountCredentials("any@shop.in", "secret1")).success);
}

TEST_F(SecurityServiceTest, OwnerCheckFailuresCarryTheirMessages)
{
    struct Row
    {
        const char* name;
        FakeHttpResponse signIn;
        FakeHttpResponse profile;
        std::string message;
        bool staysSignedIn;
    };
    // The session ends when the cloud states that the account has no store, and none arises from a
    // wrong password. A 502 or an unreadable body says nothing about the account, so there the
    // sign-in that already succeeded is kept.
    const Row rows[] = {
        {"no store profile", identityAnswer("uid-owner"), profileAnswer(false), "No store found for this owner account.",
         false},
        {"wrong password", identityError("INVALID_PASSWORD"), profileAnswer(true), "Incorrect email or password.", false},
        {"profile request fails", identityAnswer("uid-owner"), FakeHttpResponse::text(502, ""),
         "Request failed. Please try again.", true},
        {"unreadable answer", identityAnswer("uid-owner"), FakeHttpResponse::text(200, "<html/>", "text/html"),
         "Unable to verify store account.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Some rows leave a session behind. Without this, a later row could find a uid key that
        // its own sign-in never wrote.
        Rest::signOut();
        bindStore("uid-owner");
        cloud_.route(kSignInPath) = row.signIn;
        cloud_.route(kProfilePath) = row.profile;
        const PinRecoveryResult result = resultOf(SecurityService::verifyStoreAccountCredentials("owner@shop.in", "secret1"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(signedIn(), row.staysSignedIn);
        EXPECT_EQ(prefs()->getString("storeId"), "uid-owner");
    }
}

TEST_F(SecurityServiceTest, NetworkFailureCarriesTheClientsText)
{
    // With the server closed the sign-in cannot connect, and the message has to reach the caller
    // as it is, without being replaced by a general text.
    cloud_.server().close();
    const PinRecoveryResult result = resultOf(SecurityService::verifyStoreAccountCredentials("owner@shop.in", "secret1"));
    EXPECT_EQ(result.message, "No internet connection. Please try again.");
}

// ---- The owner of this store, for an admin PIN reset ----

namespace {

// The five session keys as stored; the tokens are sealed afresh whenever a
// session is saved, so equal texts mean the session was not written again.
std::vector<std::optional<std::string>> storedSessionKeys()
{
    const auto prefs = PreferenceStore::instance();
    // The expiry is a number, so it is turned into text to fit one comparable vector. A missing
    // key stays nullopt and is thereby distinct from a stored 0.
    return {prefs->getString(Rest::kUidKey), prefs->getString(Rest::kEmailKey), prefs->getString(Rest::kIdTokenKey),
            prefs->getString(Rest::kRefreshTokenKey),
            prefs->containsKey(Rest::kExpiresAtKey) ? std::optional<std::string>(std::to_string(
                                                           prefs->getInt(Rest::kExpiresAtKey).value_or(0)))
                                                     : std::nullopt};
}

} // namespace

TEST_F(SecurityServiceTest, ThisStoreOwnerCheckRefusesWhenTheStoreIsUnknown)
{
    // A blank id counts as unknown just like a removed one, which is tried after the loop.
    for (const char* storeId : {"", "   "}) {
        ASSERT_TRUE(prefs()->setString("storeId", storeId));
        const PinRecoveryResult result = resultOf(SecurityService::verifyOwnerOfThisStore("owner@shop.in", "secret1"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, std::string(SecurityService::kStoreUnknownMessage));
    }
    ASSERT_TRUE(prefs()->remove("storeId"));
    EXPECT_FALSE(resultOf(SecurityService::verifyOwnerOfThisStore("owner@shop.in", "secret1")).success);
    // The store id is still missing at this point, yet the answer is about the address: the typed
    // fields are checked before the store, so the user first hears what can be corrected on the
    // form.
    EXPECT_EQ(resultOf(SecurityService::verifyOwnerOfThisStore("owner", "secret1")).message,
              "Enter the store owner email address.");
    EXPECT_EQ(resultOf(SecurityService::verifyOwnerOfThisStore("owner@shop.in", "  ")).message,
              "Store account password cannot be empty.");
    EXPECT_TRUE(cloud_.requests().empty()) << "nothing is sent for a store that cannot be identified";
}

// Whoever proves an account, and whatever the outcome, the PC stays signed
// in as it was (or stays signed out), and the store binding is untouched.
TEST_F(SecurityServiceTest, ThisStoreOwnerCheckProvesTheAccountWithoutTouchingTheSession)
{
    // An empty message stands for success, so the expected result is derived from it and needs no
    // field of its own.
    struct Row
    {
        const char* name;
        bool pcSignedIn;
        FakeHttpResponse signIn;
        FakeHttpResponse profile;
        std::optional<std::string> message;
    };
    // Two ways lead to a pass: the uid equals the stored store id, or the profile names that
    // store. "uid-staff" differs from "uid-owner" but its profile carries storeId "uid-owner", so
    // it passes; the stranger's profile carries no store id and is refused. A matching uid still
    // needs a profile that answers ok.
    const Row rows[] = {
        {"the owner", true, identityAnswer("uid-owner"), profileAnswer(true), std::nullopt},
        {"the owner on a signed-out PC", false, identityAnswer("uid-owner"), profileAnswer(true), std::nullopt},
        {"another store's owner", true, identityAnswer("uid-stranger", "other@shop.in"), profileAnswer(true),
         "This owner account does not match this store."},
        {"another store's owner on a signed-out PC", false, identityAnswer("uid-stranger", "other@shop.in"),
         profileAnswer(true), "This owner account does not match this store."},
        {"an account whose profile names this store", true, identityAnswer("uid-staff"),
         functionResult({{"ok", true}, {"storeId", "uid-owner"}, {"storeName", "Sharma Store"}}), std::nullopt},
        {"an account without a store", true, identityAnswer("uid-owner"), profileAnswer(false),
         "No store found for this owner account."},
        {"a wrong password", true, identityError("INVALID_PASSWORD"), profileAnswer(true),
         "Incorrect email or password."},
        {"a failing profile request", true, identityAnswer("uid-owner"), FakeHttpResponse::text(502, ""),
         "Request failed. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rest::signOut();
        if (row.pcSignedIn) {
            // The PC's session belongs to a third account, "uid-pc", so that its token can be told
            // from that of the account being proved. The route is replaced with the row's own
            // answer before the check runs.
            cloud_.route(kSignInPath) = identityAnswer("uid-pc", "counter@shop.in");
            ASSERT_TRUE(waitForFuture(Rest::signIn("counter@shop.in", "pc-secret")));
        }
        bindStore("uid-owner");
        // Taken after sign-in and binding, so any later difference comes from the check itself.
        const std::vector<std::optional<std::string>> sessionBefore = storedSessionKeys();
        const std::string bindingBefore = prefs()->getString("storeId").value_or("?");
        // The request list grows over all rows. Starting from this count leaves out the PC's own
        // sign-in and the earlier rows.
        const std::size_t requestsBefore = cloud_.requests().size();
        cloud_.route(kSignInPath) = row.signIn;
        cloud_.route(kProfilePath) = row.profile;

        const PinRecoveryResult result = resultOf(SecurityService::verifyOwnerOfThisStore(" owner@shop.in ", "secret1"));
        EXPECT_EQ(result.success, !row.message.has_value());
        EXPECT_EQ(result.message, row.message);
        // Covers failures as well as passes: a session that was overwritten and then restored
        // would show here through its freshly sealed tokens.
        EXPECT_EQ(storedSessionKeys(), sessionBefore);
        EXPECT_EQ(signedIn(), row.pcSignedIn);
        EXPECT_EQ(prefs()->getString("storeId"), bindingBefore);
        // The profile is asked as the account being proved, not as the PC.
        for (std::size_t i = requestsBefore; i < cloud_.requests().size(); ++i) {
            if (cloud_.requests()[i].path == kProfilePath) {
                // The PC signed in with the answer for "uid-pc", so a profile request sent with
                // its token would carry "Bearer id-uid-pc".
                EXPECT_NE(cloud_.requests()[i].header("authorization").value_or(""), "Bearer id-uid-pc");
            }
        }
    }
}

// ---- Reset by the owner ----

TEST_F(SecurityServiceTest, ResetNeedsAWellFormedPinBeforeAnyRequest)
{
    // The credentials are well formed, so the five-digit PIN is the only reason to refuse.
    // Checking it first means that a typing slip in the new PIN signs nobody in.
    const PinRecoveryResult result = resultOf(SecurityService::resetPinWithStoreCredentials("owner@shop.in", "secret1", "12345"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "PIN must be exactly 4 digits");
    EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(SecurityServiceTest, FailedOwnerCheckKeepsTheOldPin)
{
    ASSERT_TRUE(SecurityService::setupPin("4821"));
    bindStore("uid-owner");
    const std::optional<std::string> before = SecurityService::getStoredPin();
    // No profile route is needed, because a uid that differs from the stored store id ends the
    // check after sign-in.
    cloud_.route(kSignInPath) = identityAnswer("uid-stranger");

    const PinRecoveryResult result =
        resultOf(SecurityService::resetPinWithStoreCredentials("other@shop.in", "secret1", "1111"));
    EXPECT_EQ(result.message, "This owner account does not match this store.");
    // Comparing the stored text is stricter than verifying the PIN: it also rules out that the
    // same PIN was digested and written anew.
    EXPECT_EQ(SecurityService::getStoredPin(), before);
    EXPECT_TRUE(SecurityService::verifyPin("4821"));
}

TEST_F(SecurityServiceTest, ResetByOwnerStoresTheNewPin)
{
    bindStore("uid-owner");
    cloud_.route(kSignInPath) = identityAnswer("uid-owner");
    cloud_.route(kProfilePath) = profileAnswer(true);

    const PinRecoveryResult result =
        resultOf(SecurityService::resetPinWithStoreCredentials("owner@shop.in", "secret1", "7777"));
    EXPECT_TRUE(result.success);
    // No PIN was set up beforehand, so the reset also completes the set-up, unlike changePin,
    // which leaves the flag alone.
    EXPECT_TRUE(SecurityService::isSetupComplete());
    EXPECT_TRUE(SecurityService::verifyPin("7777"));
    EXPECT_EQ(fileText().find("7777"), std::string::npos);
}

// The owner proved, the new PIN refused by the preference file (taken by a
// folder once the session is stored, as the profile is asked): the reset
// says the PIN was not saved and the old PIN stays valid.
TEST_F(SecurityServiceTest, AResetPinTheFileRefusesKeepsTheOldPin)
{
    ASSERT_TRUE(SecurityService::setupPin("4821"));
    bindStore("uid-owner");
    // Declared outside the handler so that the folder stays in place after the answer is sent,
    // through the PIN write and the checks at the end.
    std::optional<pelmar_test::FolderInPlace> held;
    // A handler is used instead of fixed routes because the moment matters. Were the file blocked
    // from the start, saving the session could fail first and the PIN write would never be
    // reached.
    cloud_.server().setHandler([this, &held](const FakeHttpRequest& request) {
        if (request.path == kSignInPath)
            return identityAnswer("uid-owner");
        held.emplace(prefsPath());
        return profileAnswer(true);
    });

    const PinRecoveryResult result =
        resultOf(SecurityService::resetPinWithStoreCredentials("owner@shop.in", "secret1", "7777"));
    EXPECT_FALSE(result.success);
    // The owner was proved, so the message speaks of saving and not of the account; trying again
    // with the same credentials makes sense.
    EXPECT_EQ(result.message, "PIN not saved. Please try again.");
    EXPECT_TRUE(SecurityService::verifyPin("4821"));
    EXPECT_FALSE(SecurityService::verifyPin("7777"));
}

// ---- Signed-in e-mail and reset mail ----

TEST_F(SecurityServiceTest, SignedInEmailIsTrimmedOrNone)
{
    EXPECT_FALSE(resultOf(SecurityService::getSignedInEmailAsync()).has_value());

    // The address comes back from the sign-in answer with spaces around it, and the result is
    // expected without them.
    cloud_.route(kSignInPath) = identityAnswer("uid-owner", "  owner@shop.in ");
    ASSERT_TRUE(waitForFuture(Rest::signIn("owner@shop.in", "secret1")));
    EXPECT_EQ(resultOf(SecurityService::getSignedInEmailAsync()), "owner@shop.in");

    // Only the e-mail is blanked while the rest of the session stays, so none here means no usable
    // address, not signed out.
    ASSERT_TRUE(prefs()->setString(Rest::kEmailKey, "  "));
    EXPECT_FALSE(resultOf(SecurityService::getSignedInEmailAsync()).has_value());
}

TEST_F(SecurityServiceTest, ResetMailChecksTheAddressFirst)
{
    // The result is the error text, and an empty optional means the mail was accepted for sending.
    // Callers therefore test for a value to find a failure.
    EXPECT_EQ(resultOf(SecurityService::sendPasswordResetForStoreEmail("  ")), "Enter a valid store account email.");
    EXPECT_EQ(resultOf(SecurityService::sendPasswordResetForStoreEmail("owner")), "Enter a valid store account email.");
    EXPECT_TRUE(cloud_.requests().empty());

    cloud_.route(kResetPath) = FakeHttpResponse::json(200, BillingJson::object());
    EXPECT_FALSE(resultOf(SecurityService::sendPasswordResetForStoreEmail(" owner@shop.in ")).has_value());
    // Exactly one request in total, which also shows that the refused addresses sent nothing, and
    // it carries the trimmed address.
    ASSERT_EQ(cloud_.requests().size(), 1u);
    EXPECT_EQ(cloud_.requests()[0].json()["email"], "owner@shop.in");

    cloud_.route(kResetPath) = identityError("USER_DISABLED");
    EXPECT_EQ(resultOf(SecurityService::sendPasswordResetForStoreEmail("owner@shop.in")), "This account has been disabled.");

    // A 200 status alone is not enough: the body must be readable as JSON, otherwise the general
    // failure text is returned.
    cloud_.route(kResetPath) = FakeHttpResponse::text(200, "oops");
    EXPECT_EQ(resultOf(SecurityService::sendPasswordResetForStoreEmail("owner@shop.in")),
              "Unable to send password reset email.");
}

} // namespace

} // namespace security_service_test
