/*
 * Runs the store service's sign-in, creation, logout, name and reset-mail functions against a fake
 * cloud whose answers are scripted per request path. A test typically sets the routes, calls
 * StoreService, waits for the outcome through resultOf, and then compares the result, the requests
 * the cloud recorded and the keys left in the preference store. The preference store is the state
 * shared between the steps: "storeId" and "storeName" bind the PC to a store, and the session keys
 * say whether an owner is signed in. Routes have to be set before the call that uses them, and a
 * test that signs in first counts its requests from that point on.
 */
#include "services/preferences/preference_store.h"
#include "services/shell/device_service.h"
#include "services/shell/store_service.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_cloud.h"
#include "support/fake_http_server.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace store_service_test {

namespace {

using pelmar_test::FakeCloud;
using pelmar_test::FakeHttpRequest;
using pelmar_test::FakeHttpResponse;
using pelmar_test::functionResult;
using pelmar_test::identityAnswer;
using pelmar_test::identityError;
using pelmar_test::resultOf;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using Rest = WindowsFirebaseRestService;

// These strings serve both to script an answer and to look up recorded requests, and requestsTo
// compares them exactly. A path that differs from the requested one would find nothing, so a check
// that no request was sent would pass for the wrong reason.
constexpr const char* kSignInPath = "/v1/accounts:signInWithPassword";
constexpr const char* kSignUpPath = "/v1/accounts:signUp";
constexpr const char* kDeletePath = "/v1/accounts:delete";
constexpr const char* kResetPath = "/v1/accounts:sendOobCode";
constexpr const char* kProfilePath = "/getStoreProfile";
constexpr const char* kRegisterPath = "/registerStore";

class StoreServiceTest : public ::testing::Test
{
protected:
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    // Writes the binding straight into the preferences, so a test can start from a bound PC
    // without any request. A failed ASSERT in here returns from this helper alone; the calling
    // test goes on.
    void bindLocally(const std::string& storeId, const std::string& storeName)
    {
        ASSERT_TRUE(prefs()->setString("storeId", storeId));
        ASSERT_TRUE(prefs()->setString("storeName", storeName));
    }

    // A signed-in owner, as a sign-in on an earlier run left it.
    void signInOwner(const std::string& uid)
    {
        // The uid also shapes the token that later requests carry: "uid-7" leads to the header
        // "Bearer id-uid-7".
        cloud_.route(kSignInPath) = identityAnswer(uid);
        ASSERT_TRUE(waitForFuture(Rest::signIn("owner@shop.in", "secret1")));
        // Moves the baseline past the sign-in just made, so that requestsTo and newRequests count
        // what the test itself causes.
        requestsBefore_ = cloud_.requests().size();
    }

    // The presence of the uid key is the measure here; neither the tokens nor their expiry are
    // looked at.
    bool signedIn() const { return prefs()->containsKey(Rest::kUidKey); }

    std::vector<FakeHttpRequest> requestsTo(const std::string& path) const
    {
        // Copies the matching requests in the order they were recorded, beginning at the baseline.
        // Without a signInOwner call the baseline is 0 and the whole recording is searched.
        std::vector<FakeHttpRequest> matching;
        for (std::size_t i = requestsBefore_; i < cloud_.requests().size(); ++i)
            if (cloud_.requests()[i].path == path)
                matching.push_back(cloud_.requests()[i]);
        return matching;
    }

    // Counts requests to any path. The subtraction is unsigned, so the baseline must not exceed
    // the recorded count.
    std::size_t newRequests() const { return cloud_.requests().size() - requestsBefore_; }

    // Must stay declared before cloud_: members are built in declaration order and destroyed in
    // reverse, so the folder exists when cloud_ receives its path and outlasts it.
    TempDir dir_;
    FakeCloud cloud_{dir_.path()};
    // Index of the first recorded request that counts for the test.
    std::size_t requestsBefore_ = 0;
};

// ---- Name rule ----

struct NameCase
{
    // Becomes the suffix of the generated test name, so it has to stay unique after its
    // punctuation and spaces are replaced.
    const char* name;
    // The name as typed, before any trimming.
    const char* storeName;
    bool valid;
};

class StoreNameRuleTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(StoreNameRuleTest, FollowsTheRule)
{
    EXPECT_EQ(StoreService::isValidStoreName(GetParam().storeName), GetParam().valid);
}

// Length is judged after trimming: "  ab  " shrinks to two letters and fails, while "  Dhaba  "
// leaves five and passes. Runs of inner spaces are accepted, but an inner tab is not. The accented
// case is written as UTF-8 bytes, and the space after \xA9 also ends that escape; a B directly
// behind it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreNameRuleTest,
    ::testing::Values(NameCase{"two letters", "ab", false}, NameCase{"two letters with spaces around", "  ab  ", false},
                      NameCase{"three letters", "abc", true}, NameCase{"letters and digits", "Shop42", true},
                      NameCase{"one inner space", "Sharma Store 2", true},
                      NameCase{"two inner spaces", "Sharma  Store", true},
                      NameCase{"spaces around are trimmed", "  Dhaba  ", true}, NameCase{"empty", "", false},
                      NameCase{"accented letter", "Caf\xC3\xA9 Bar", false}, NameCase{"hyphen", "Shop-One", false},
                      NameCase{"underscore", "Shop_One", false}, NameCase{"inner tab", "Shop\tOne", false},
                      NameCase{"apostrophe", "Sharma's", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "two letters"
        // becomes "two_letters". The cast is needed because isalnum is undefined for negative char
        // values.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST_F(StoreServiceTest, NameBreakingTheRuleFailsBeforeAnyRequest)
{
    // Email and password are usable, which leaves the two-letter name as the reason for the
    // failure. The empty request list then shows that no account was created for a name that
    // cannot be registered.
    const StoreAuthResult result = resultOf(StoreService::createStore("owner@shop.in", "secret1", "ab"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "Use English letters/numbers only (min 3 chars).");
    EXPECT_TRUE(cloud_.requests().empty());
}

// ---- Has a store ----

TEST_F(StoreServiceTest, BothKeysWithoutSessionAnswerLocallyWithoutRequests)
{
    bindLocally("store-1", "Sharma Store");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    EXPECT_TRUE(cloud_.requests().empty());

    // The key is still present but empty, and an empty name counts as no store.
    ASSERT_TRUE(prefs()->setString("storeName", ""));
    EXPECT_FALSE(resultOf(StoreService::hasStore()));
}

TEST_F(StoreServiceTest, StoredIdEqualToTheOwnersUidNeedsNoRequest)
{
    signInOwner("uid-7");
    // The stored id equals the signed-in uid, which is what lets hasStore answer from the
    // preferences; the tests below use a different id to get the backend asked.
    bindLocally("uid-7", "Sharma Store");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    EXPECT_EQ(newRequests(), 0u);
}

TEST_F(StoreServiceTest, BackendProfileBindsAnOwnerWithoutLocalStore)
{
    signInOwner("uid-7");
    // The answer carries no storeId, so the id has to come from the session.
    cloud_.route(kProfilePath) = functionResult({{"ok", true}, {"storeName", "Sharma Store"}});
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    EXPECT_EQ(prefs()->getString("storeId"), "uid-7") << "the uid stands in for a missing store id";
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
    ASSERT_EQ(requestsTo(kProfilePath).size(), 1u);
    // Compares the whole body, so an additional field would fail the test as well as a missing
    // one.
    EXPECT_EQ(requestsTo(kProfilePath)[0].json(), BillingJson({{"data", {{"platform", "windows"}}}}));
    EXPECT_EQ(requestsTo(kProfilePath)[0].header("Authorization"), "Bearer id-uid-7");
}

TEST_F(StoreServiceTest, ProfileWithEmptyNameKeepsTheLocalKeys)
{
    signInOwner("uid-7");
    bindLocally("store-x", "Old Name");
    // The answer is ok and names another id, but its name is empty. Neither value is taken over,
    // which avoids pairing the new id "store-y" with the old name.
    cloud_.route(kProfilePath) = functionResult({{"ok", true}, {"storeId", "store-y"}, {"storeName", ""}});
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    EXPECT_EQ(prefs()->getString("storeId"), "store-x");
    EXPECT_EQ(prefs()->getString("storeName"), "Old Name");
}

TEST_F(StoreServiceTest, ProfileNotOkRemovesTheLocalStoreButKeepsTheSession)
{
    signInOwner("uid-7");
    bindLocally("store-x", "Sharma Store");
    // "ok" is the string "true" here, not the boolean, and it does not count as success. The
    // backend did answer, so this is treated as having no store, unlike a request that fails.
    cloud_.route(kProfilePath) = functionResult({{"ok", "true"}});
    EXPECT_FALSE(resultOf(StoreService::hasStore()));
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    EXPECT_FALSE(prefs()->containsKey("storeName"));
    EXPECT_TRUE(signedIn());
}

TEST_F(StoreServiceTest, FailingProfileRequestFallsBackToTheLocalAnswer)
{
    signInOwner("uid-7");
    // The id differs from the uid on purpose: a matching one would be answered without a request
    // and the failure would never come into play.
    bindLocally("store-x", "Sharma Store");
    cloud_.route(kProfilePath) = FakeHttpResponse::text(503, "");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    // The first failure was an HTTP error status; with the server closed there is no answer at
    // all. Both must leave the binding in force, so a PC that is offline keeps its store.
    cloud_.server().close();
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
    EXPECT_EQ(prefs()->getString("storeId"), "store-x");
}

// ---- Login ----

TEST_F(StoreServiceTest, LoginStoresTheUidAsStoreId)
{
    cloud_.route(kSignInPath) = identityAnswer("uid-42");
    // The backend offers its own store id, yet login binds the uid "uid-42"; the name is what is
    // taken from the profile.
    cloud_.route(kProfilePath) = functionResult({{"ok", true}, {"storeId", "backend-store-9"}, {"storeName", "Sharma Store"}});

    // Both arguments have outer spaces to show the difference: the email is trimmed, the password
    // is not.
    const StoreAuthResult result = resultOf(StoreService::loginStore("  owner@shop.in ", " pass word "));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.storeId, "uid-42");
    EXPECT_EQ(result.storeName, "Sharma Store");
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(prefs()->getString("storeId"), "uid-42");
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
    EXPECT_EQ(StoreService::getStoreName(), "Sharma Store");

    ASSERT_EQ(requestsTo(kSignInPath).size(), 1u);
    const BillingJson body = requestsTo(kSignInPath)[0].json();
    EXPECT_EQ(body["email"], "owner@shop.in");
    EXPECT_EQ(body["password"], " pass word ") << "the password goes out as typed";
}

// A failed sign-in binds nothing; an owner whose store could not be asked
// for stays signed in, one without a store does not.
TEST_F(StoreServiceTest, LoginFailuresLeaveThePcWithoutStore)
{
    struct Row
    {
        const char* name;
        // Left empty when the sign-in is to succeed; the loop then fills in the answer for
        // "uid-1".
        std::optional<FakeHttpResponse> signIn;
        FakeHttpResponse profile;
        std::string error;
        bool staysSignedIn;
    };
    // The rows separate two kinds of profile trouble. A readable answer without a usable store
    // ends the session, while an error status or an unreadable body says nothing about the store
    // and keeps it. The last two also differ in text: status 500 gives the request message, HTML
    // with status 200 the general sign-in one.
    const Row rows[] = {
        {"profile not ok", std::nullopt, functionResult({{"ok", false}}), "No store found for this account.", false},
        {"profile without name", std::nullopt, functionResult({{"ok", true}, {"storeId", "s"}}),
         "Store name is missing for this account.", false},
        {"wrong password", identityError("INVALID_LOGIN_CREDENTIALS"), functionResult({{"ok", true}}),
         "Incorrect email or password.", false},
        {"profile request fails", std::nullopt, FakeHttpResponse::text(500, ""), "Request failed. Please try again.", true},
        {"profile answer is not json", std::nullopt, FakeHttpResponse::text(200, "<html>proxy</html>", "text/html"),
         "Unable to sign in.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Some rows leave the owner signed in, so each row starts by ending the session; otherwise
        // signedIn() could report the state of the row before.
        Rest::signOut();
        cloud_.route(kSignInPath) = row.signIn.value_or(identityAnswer("uid-1"));
        cloud_.route(kProfilePath) = row.profile;
        const StoreAuthResult result = resultOf(StoreService::loginStore("owner@shop.in", "secret1"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, row.error);
        EXPECT_FALSE(result.storeId.has_value());
        EXPECT_FALSE(prefs()->containsKey("storeId"));
        EXPECT_FALSE(prefs()->containsKey("storeName"));
        EXPECT_EQ(signedIn(), row.staysSignedIn);
    }
}

// The session and the binding go in one write: a sign-in whose write the
// preference file refuses stores neither, says so, and the next start finds
// no store; with a file that can be written the same sign-in binds the PC.
TEST_F(StoreServiceTest, ASignInWhoseBindingCannotBeWrittenStoresNothing)
{
    cloud_.route(kSignInPath) = identityAnswer("uid-42");
    cloud_.route(kProfilePath) = functionResult({{"ok", true}, {"storeName", "Sharma Store"}});
    // An optional lets the block on the file begin inside the callback and end at a chosen point,
    // through reset().
    std::optional<pelmar_test::FolderInPlace> held;
    // The file is taken once the owner's password has been proved.
    cloud_.beforeAnswering(kProfilePath, [&] { held.emplace(prefs()->filePath()); });
    const StoreAuthResult refused = resultOf(StoreService::loginStore("owner@shop.in", "secret1"));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "Unable to sign in.");
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    EXPECT_FALSE(prefs()->containsKey("storeName"));
    // The callback goes first, since the second login asks for the profile again and would
    // otherwise block the file once more.
    cloud_.beforeAnswering(kProfilePath, {});
    held.reset();
    // Asked with the file writable again, so a binding that had lingered in memory after the
    // refused write would show up here.
    EXPECT_FALSE(resultOf(StoreService::hasStore())) << "the next start opens no store";

    // Uses the routes set at the top unchanged; the writable file is the one difference from the
    // refused attempt.
    const StoreAuthResult bound = resultOf(StoreService::loginStore("owner@shop.in", "secret1"));
    EXPECT_TRUE(bound.success);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(prefs()->getString("storeId"), "uid-42");
    EXPECT_EQ(StoreService::getStoreName(), "Sharma Store");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
}

// ---- Creation ----

TEST_F(StoreServiceTest, CreationRegistersTheNameAndStoresTheReturnedId)
{
    cloud_.route(kSignUpPath) = identityAnswer("uid-new");
    // The id arrives as the number 1234 and is expected as the text "1234", both in the result and
    // in the preferences.
    cloud_.route(kRegisterPath) = functionResult({{"ok", true}, {"storeId", 1234}});

    // The email is trimmed, while the two inner spaces of the name must survive into the request,
    // the result and the stored key.
    const StoreAuthResult result = resultOf(StoreService::createStore(" owner@shop.in ", "secret1", "Sharma  Store"));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.storeId, "1234");
    EXPECT_EQ(result.storeName, "Sharma  Store");
    EXPECT_EQ(prefs()->getString("storeId"), "1234");
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma  Store");

    ASSERT_EQ(requestsTo(kRegisterPath).size(), 1u);
    const BillingJson data = requestsTo(kRegisterPath)[0].json()["data"];
    // Has to be an ASSERT: the lookups below step an iterator up to index 2, which would run past
    // the end of a shorter object.
    ASSERT_EQ(data.size(), 3u);
    // Reads the key at a position, so the test fixes the order of the fields as well as their
    // presence. The expected order is not alphabetical, so a JSON type that sorts its keys would
    // fail here.
    const auto key = [&](std::size_t index) { return std::next(data.begin(), long(index)).key(); };
    EXPECT_EQ(key(0), "storeName");
    EXPECT_EQ(key(1), "deviceId");
    EXPECT_EQ(key(2), "platform");
    EXPECT_EQ(data["storeName"], "Sharma  Store");
    EXPECT_EQ(data["deviceId"], DeviceService::getDeviceId().value_or("?"));
    EXPECT_EQ(data["platform"], "windows");
    EXPECT_EQ(requestsTo(kSignUpPath)[0].json()["email"], "owner@shop.in");
    EXPECT_TRUE(requestsTo(kDeletePath).empty());
}

// Sign-up comes before registration, so when registration fails an account without a store already
// exists. Creation has to delete it again, or the owner's next attempt would meet an email that is
// already in use.
TEST_F(StoreServiceTest, FailedRegistrationDeletesTheNewAccount)
{
    struct Row
    {
        const char* name;
        FakeHttpResponse registration;
        FakeHttpResponse deletion;
        std::string error;
    };
    // The backend's own text wins over the default when there is one. An ok answer without an id
    // is a failure too, because there is nothing to bind. When the deletion itself fails with
    // status 500, the owner still sees the registration error.
    const Row rows[] = {
        {"refused without error text", functionResult({{"ok", false}}), FakeHttpResponse::json(200, BillingJson::object()),
         "Store name not available"},
        {"refused with the backend's text", functionResult({{"ok", false}, {"error", "Name already taken"}}),
         FakeHttpResponse::json(200, BillingJson::object()), "Name already taken"},
        {"ok without store id", functionResult({{"ok", true}}), FakeHttpResponse::json(200, BillingJson::object()),
         "Invalid store ID returned from server"},
        {"deletion failing is ignored", functionResult({{"ok", false}}), FakeHttpResponse::text(500, ""),
         "Store name not available"},
        {"registration request fails", FakeHttpResponse::json(500, {{"error", {{"status", "INTERNAL"}}}}),
         FakeHttpResponse::json(200, BillingJson::object()), "Request failed. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Moves the baseline for each row; without it the second row would find two deletions
        // instead of one.
        requestsBefore_ = cloud_.requests().size();
        cloud_.route(kSignUpPath) = identityAnswer("uid-new");
        cloud_.route(kRegisterPath) = row.registration;
        cloud_.route(kDeletePath) = row.deletion;

        const StoreAuthResult result = resultOf(StoreService::createStore("owner@shop.in", "secret1", "Sharma Store"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, row.error);
        ASSERT_EQ(requestsTo(kDeletePath).size(), 1u);
        // The deletion is authorised by the new account's own token, "id-uid-new", so it has to be
        // sent before the session is dropped.
        EXPECT_EQ(requestsTo(kDeletePath)[0].json(), BillingJson({{"idToken", "id-uid-new"}}));
        EXPECT_FALSE(signedIn());
        EXPECT_FALSE(prefs()->containsKey("storeId"));
        EXPECT_FALSE(prefs()->containsKey("storeName"));
    }
}

// The backend registered the name for the new account, but the PC could not
// be bound: the message says what is true, the account and its store are
// kept, and a sign-in with that account then binds the PC.
TEST_F(StoreServiceTest, ARegisteredStoreThePcCouldNotBeBoundToIsSaidSoAndASignInBindsIt)
{
    cloud_.route(kSignUpPath) = identityAnswer("uid-new");
    cloud_.route(kRegisterPath) = functionResult({{"ok", true}, {"storeId", "store-9"}});
    std::optional<pelmar_test::FolderInPlace> held;
    // Blocks the file at the moment the registration is being answered, so sign-up has gone
    // through and the write of the binding is what fails.
    cloud_.beforeAnswering(kRegisterPath, [&] { held.emplace(prefs()->filePath()); });
    const StoreAuthResult created = resultOf(StoreService::createStore("owner@shop.in", "secret1", "Sharma Store"));
    EXPECT_FALSE(created.success);
    EXPECT_EQ(created.error, "The store is registered to this account, but this PC could not be set up to use it. "
                             "Log in with this account to use the store on this PC.");
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    // The opposite of a failed registration: deleting the account now would leave the registered
    // name without an owner who can log in.
    EXPECT_TRUE(requestsTo(kDeletePath).empty()) << "the account that holds the registered name stays";
    cloud_.beforeAnswering(kRegisterPath, {});
    held.reset();

    // The same uid as at sign-up, so this is the account that already holds the store.
    cloud_.route(kSignInPath) = identityAnswer("uid-new");
    cloud_.route(kProfilePath) = functionResult({{"ok", true}, {"storeId", "store-9"}, {"storeName", "Sharma Store"}});
    const StoreAuthResult bound = resultOf(StoreService::loginStore("owner@shop.in", "secret1"));
    EXPECT_TRUE(bound.success);
    EXPECT_EQ(StoreService::getStoreName(), "Sharma Store");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));
}

TEST_F(StoreServiceTest, ExistingEmailFailsWithoutRegistering)
{
    cloud_.route(kSignUpPath) = identityError("EMAIL_EXISTS");
    // Registration is scripted to succeed, so a mistaken call would not be hidden behind a second
    // error.
    cloud_.route(kRegisterPath) = functionResult({{"ok", true}, {"storeId", "s"}});
    const StoreAuthResult result = resultOf(StoreService::createStore("owner@shop.in", "secret1", "Sharma Store"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "Email already in use. Please log in instead.");
    EXPECT_TRUE(requestsTo(kRegisterPath).empty());
    // The email belongs to an account that existed before this call, so the clean-up for failed
    // creations must not touch it.
    EXPECT_TRUE(requestsTo(kDeletePath).empty());
}

TEST_F(StoreServiceTest, UnreadableSignUpAnswerGivesTheGeneralMessage)
{
    // The status is 200, so the request itself succeeded and the body is what cannot be used; that
    // gives the general message, not the request one.
    cloud_.route(kSignUpPath) = FakeHttpResponse::text(200, "not json");
    const StoreAuthResult result = resultOf(StoreService::createStore("owner@shop.in", "secret1", "Sharma Store"));
    EXPECT_EQ(result.error, "Unable to create account.");
}

// ---- Logout, name, reset mail ----

TEST_F(StoreServiceTest, LogoutRemovesTheStoreAndSessionKeys)
{
    signInOwner("uid-7");
    bindLocally("uid-7", "Sharma Store");
    // A key outside the store and the session, to show that logout removes chosen keys and does
    // not empty the preferences.
    ASSERT_TRUE(prefs()->setString("appPin", "kept"));

    EXPECT_TRUE(StoreService::logout());
    // The first two keys are the binding, the other five the session. They are spelled out so that
    // a key left behind is named in the failure output.
    for (const std::string_view key : {"storeId", "storeName", "pcFirebaseUid", "pcFirebaseEmail", "pcFirebaseIdToken",
                                       "pcFirebaseRefreshToken", "pcFirebaseExpiresAt"})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_EQ(prefs()->getString("appPin"), "kept");
    EXPECT_FALSE(StoreService::getStoreName().has_value());
    EXPECT_FALSE(resultOf(StoreService::hasStore()));
}

// The session and the binding go in one write: a logout the file refuses
// leaves the PC signed in and bound, as the next start would find it.
TEST_F(StoreServiceTest, ALogoutTheFileRefusesLeavesThePcSignedInAndBound)
{
    signInOwner("uid-7");
    bindLocally("uid-7", "Sharma Store");
    {
        // The block ends with this scope, so the checks inside see the refused state and the
        // logout after it meets a writable file.
        pelmar_test::FolderInPlace held(prefs()->filePath());
        EXPECT_FALSE(StoreService::logout());
        EXPECT_TRUE(signedIn());
        EXPECT_EQ(StoreService::getStoreName(), "Sharma Store");
    }
    // The refused attempt must not have left anything half done: the same call now removes both
    // the session and the binding.
    EXPECT_TRUE(StoreService::logout());
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(StoreService::getStoreName().has_value());
}

TEST_F(StoreServiceTest, StoreNameIsReturnedAsStored)
{
    EXPECT_FALSE(StoreService::getStoreName().has_value());
    // The outer spaces come back untouched; trimming belongs to the handling of a name being
    // entered, not to reading the stored one.
    bindLocally("s", "  Sharma Store ");
    EXPECT_EQ(StoreService::getStoreName(), "  Sharma Store ");
}

TEST_F(StoreServiceTest, PasswordResetMailReportsOnlyFailures)
{
    // The result is an optional error text, so an empty one means the mail request was accepted.
    cloud_.route(kResetPath) = FakeHttpResponse::json(200, {{"email", "owner@shop.in"}});
    EXPECT_FALSE(resultOf(StoreService::sendPasswordReset(" owner@shop.in ")).has_value());
    EXPECT_EQ(requestsTo(kResetPath)[0].json()["email"], "owner@shop.in");

    cloud_.route(kResetPath) = identityError("EMAIL_NOT_FOUND");
    EXPECT_EQ(resultOf(StoreService::sendPasswordReset("owner@shop.in")), "Incorrect email or password.");

    // Valid JSON, but an array where an object is expected. Status 200 alone is therefore not
    // taken as success.
    cloud_.route(kResetPath) = FakeHttpResponse::text(200, "[1]");
    EXPECT_EQ(resultOf(StoreService::sendPasswordReset("owner@shop.in")), "Unable to send reset email.");
}

} // namespace

} // namespace store_service_test
