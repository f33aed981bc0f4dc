/*
 * Drives the static WindowsFirebaseRestService against a local HTTP server and checks both ends:
 * the requests it sends, and the session, error code or message it gives back. The fixture points
 * the endpoints, clock, time limit, token key folder and preference store at per-test values. A
 * typical test stores a session or signs in, queues the server's answers, starts a call, waits for
 * its future and then inspects the recorded requests and the preference file. Answers must be
 * queued before the call that uses them. The clock is frozen, so expiry times can be compared
 * exactly, and many tests loop over tables whose rows share one server and one store.
 */
#include "services/preferences/preference_store.h"
#include "services/shell/token_protection.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_http_server.h"
#include "support/future_results.h"
#include "support/hang_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace windows_firebase_rest_service_test {

namespace {

using pelmar_test::FakeHttpRequest;
using pelmar_test::FakeHttpResponse;
using pelmar_test::FakeHttpServer;
using pelmar_test::expectRestError;
using pelmar_test::readFile;
using pelmar_test::restErrorOf;
using pelmar_test::resultOf;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using Service = WindowsFirebaseRestService;
using namespace std::chrono_literals;

// Letters and digits only, so the key appears unescaped in the query and can be compared as plain
// "key=" plus this text.
const std::string kApiKey = "TestWebApiKey0123456789abcdefghijklmnop";
// Every fixture test sees this fixed time as now. The service stores the expiry in whole
// milliseconds, so a time with a finer part would not come back equal after a save and a read.
const BillingDateTime kNow = BillingDateTime::local(2024, 5, 1, 10, 0, 0, 250);
// The same moment in the unit of the stored expiry: microseconds divided by 1000.
const std::int64_t kNowMs = kNow.microsecondsSinceEpoch() / 1000;

// Waits under the shared helper's limit first, so a future that hangs is reported as a failure.
// QFuture<void> has no result to read, and waitForFinished is what rethrows a failure held by the
// future, so an unexpected error fails the test instead of passing unnoticed.
void finish(QFuture<void> future)
{
    EXPECT_TRUE(waitForFuture(future));
    future.waitForFinished();
}

// A complete sign-in answer, with camelCase names and the lifetime as text. Tests that need a
// broken answer erase or replace single fields of this copy.
BillingJson identityAnswer()
{
    return {{"localId", "uid-1"},
            {"email", "owner@shop.in"},
            {"idToken", "id-1"},
            {"refreshToken", "refresh-1"},
            {"expiresIn", "3600"}};
}

// The token service names its fields in snake_case and sends no e-mail. Its tokens end in 2 where
// the signed-in ones end in 1, so a test can tell which pair was used or saved.
BillingJson refreshAnswer()
{
    return {{"user_id", "uid-1"}, {"id_token", "id-2"}, {"refresh_token", "refresh-2"}, {"expires_in", "3600"}};
}

class WindowsFirebaseRestServiceTest : public ::testing::Test
{
protected:
    // These settings are static and outlive the fixture object, so they are made before each test
    // body and the service's own are undone in TearDown. All three base URLs lead to the one
    // server, which leaves the path to tell the services apart. The long time limit keeps a slow
    // machine from turning ordinary tests into time-outs.
    void SetUp() override
    {
        PreferenceStore::setInstancePath(prefsPath());
        TokenProtection::setKeyFolder(dir_.path() / "Pelmar Billing");
        Service::setEndpointsForTesting(Service::Endpoints{server_.baseUrl(), server_.baseUrl(), server_.baseUrl(), kApiKey});
        Service::setClockForTesting([] { return kNow; });
        Service::setRequestTimeLimitForTesting(pelmar_test::kHangLimit);
    }

    void TearDown() override
    {
        Service::setEndpointsForTesting(std::nullopt);
        Service::setClockForTesting({});
        Service::setRequestTimeLimitForTesting(std::nullopt);
        TokenProtection::setKeyFolder({});
    }

    std::string prefsPath() const { return (dir_.path() / "Pelmar" / "shared_preferences.json").string(); }
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    // The next start of the application: a new preference store on the same file.
    void restart()
    {
        // Switching to another path first makes the second call a real change of path, so the
        // store is opened afresh from the file and not from values still in memory.
        PreferenceStore::setInstancePath((dir_.path() / "elsewhere.json").string());
        PreferenceStore::setInstancePath(prefsPath());
    }

    // Writes a session straight into the preferences without going through the service, so no
    // request is recorded. The expiry is an absolute time in milliseconds: kNowMs + 3'600'000 is a
    // token with an hour left. With protectTokens false the tokens are written as plain text. Each
    // call rewrites all five keys, so it also undoes what an earlier table row changed.
    void storeSession(std::int64_t expiresAtMs, bool protectTokens = true)
    {
        auto store = prefs();
        const auto token = [&](const std::string& plain) {
            return protectTokens ? TokenProtection::protect(plain) : plain;
        };
        EXPECT_TRUE(store->setString(Service::kUidKey, "uid-1"));
        EXPECT_TRUE(store->setString(Service::kEmailKey, "owner@shop.in"));
        EXPECT_TRUE(store->setString(Service::kIdTokenKey, token("id-1")));
        EXPECT_TRUE(store->setString(Service::kRefreshTokenKey, token("refresh-1")));
        EXPECT_TRUE(store->setInt(Service::kExpiresAtKey, expiresAtMs));
    }

    // Gives the plain token behind a stored value. An absent key and a value that readStored
    // cannot turn into a token both give nullopt, so comparing with the expected text covers both.
    std::optional<std::string> storedToken(std::string_view key)
    {
        const std::optional<std::string> stored = prefs()->getString(key);
        return stored ? TokenProtection::readStored(*stored) : std::nullopt;
    }

    // Asks for the key itself and not its value, so a key left behind with an empty text counts as
    // a failure too.
    void expectNoSessionKeys()
    {
        for (const auto key : {Service::kUidKey, Service::kEmailKey, Service::kIdTokenKey, Service::kRefreshTokenKey,
                               Service::kExpiresAtKey})
            EXPECT_FALSE(prefs()->containsKey(key)) << key;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own folder and
    // a server that has recorded no requests.
    TempDir dir_;
    FakeHttpServer server_;
};

// ---- requests ------------------------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, IdentityAndTokenRequestsCarryTheKeyAndTheirBodies)
{
    // Each row is run in turn against the same server. The path both picks the kind of answer to
    // queue and is checked against the request that arrives.
    const struct
    {
        const char* name;
        std::function<void()> run;
        const char* path;
        BillingJson body;
    } cases[] = {
        {"sign-in trims the e-mail and keeps the password as typed",
         [] { (void)resultOf(Service::signIn("  owner@shop.in ", " pass word ")); },
         "/v1/accounts:signInWithPassword",
         {{"email", "owner@shop.in"}, {"password", " pass word "}, {"returnSecureToken", true}}},
        {"sign-up sends the same fields",
         [] { (void)resultOf(Service::signUp("owner@shop.in\t", "secret")); },
         "/v1/accounts:signUp",
         {{"email", "owner@shop.in"}, {"password", "secret"}, {"returnSecureToken", true}}},
        {"password reset asks for the reset mail",
         [] { finish(Service::sendPasswordReset(" owner@shop.in ")); },
         "/v1/accounts:sendOobCode",
         {{"requestType", "PASSWORD_RESET"}, {"email", "owner@shop.in"}}},
        {"account deletion sends the id token",
         [this] {
             // Deletion needs a stored session, since the id token in the body comes from there.
             // An hour left keeps the token outside the refresh margin, and the loop accepts
             // exactly one request.
             storeSession(kNowMs + 3'600'000);
             finish(Service::deleteCurrentAccount());
         },
         "/v1/accounts:delete",
         {{"idToken", "id-1"}}},
        {"refresh sends the refresh token",
         [this] {
             // The token is still good for an hour, so only the forced read makes the service go
             // to the token endpoint; an ordinary read would send nothing.
             storeSession(kNowMs + 3'600'000);
             (void)resultOf(Service::currentSession(true));
         },
         "/v1/token",
         {{"grant_type", "refresh_token"}, {"refresh_token", "refresh-1"}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The server keeps the requests of earlier rows, so the count is taken before each run and
        // only the growth is checked.
        const std::size_t before = server_.requests().size();
        server_.enqueue(FakeHttpResponse::json(200, std::string(row.path) == "/v1/token" ? refreshAnswer()
                                                                                           : identityAnswer()));
        row.run();
        // Stops the test here when nothing was sent, because back() below needs a recorded
        // request.
        ASSERT_EQ(server_.requests().size(), before + 1);
        const FakeHttpRequest& request = server_.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.query, "key=" + kApiKey);
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        // Identity and token requests are authorised by the key in the query; the bearer header
        // belongs to callable functions.
        EXPECT_EQ(request.header("Authorization"), std::nullopt);
        // Compares the serialised text, so the order of the fields counts as well: the reset body
        // has requestType before email, as built, and not in alphabetical order.
        EXPECT_EQ(request.body, row.body.dump());
    }
}

// Follows one callable round trip: the arguments go out wrapped in "data", and the caller gets the
// inside of "result" without the wrapper.
TEST_F(WindowsFirebaseRestServiceTest, CallableFunctionsSendTheBearerTokenAndTheDataField)
{
    // With an hour left the stored id-1 is used as it is, which is why exactly one request is
    // expected below.
    storeSession(kNowMs + 3'600'000);
    server_.enqueue(FakeHttpResponse::json(200, {{"result", {{"ok", true}, {"storeId", "uid-1"}, {"storeName", "Sharma Dhaba"}}}}));

    const BillingJson result = resultOf(Service::callFunction("registerStore", {{"storeName", "Sharma Dhaba"}, {"platform", "windows"}}));

    EXPECT_EQ(result.dump(), R"({"ok":true,"storeId":"uid-1","storeName":"Sharma Dhaba"})");
    ASSERT_EQ(server_.requests().size(), 1u);
    const FakeHttpRequest& request = server_.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/registerStore");
    // A callable carries no API key; the bearer token alone identifies the caller.
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.header("Authorization"), "Bearer id-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.body, R"({"data":{"storeName":"Sharma Dhaba","platform":"windows"}})");
}

// Base URLs may have a path of their own, and the service must append to it, not replace it.
TEST_F(WindowsFirebaseRestServiceTest, BaseUrlsKeepTheirSchemePortAndPath)
{
    const std::string base = server_.baseUrl();
    // The first base ends in a slash and the others do not. Both forms must join with a single
    // slash, as the expected paths show.
    Service::setEndpointsForTesting(Service::Endpoints{base + "/identitytoolkit.example/", base + "/securetoken.example",
                                                       base + "/demo-shop/asia-south1", kApiKey});
    server_.enqueue(FakeHttpResponse::json(200, identityAnswer()));
    (void)resultOf(Service::signIn("owner@shop.in", "secret"));
    // Uses the session that the sign-in above has just saved, so the order of the three calls
    // matters. The read is forced because that session has an hour left and would otherwise need
    // no request.
    server_.enqueue(FakeHttpResponse::json(200, refreshAnswer()));
    (void)resultOf(Service::currentSession(true));
    server_.enqueue(FakeHttpResponse::json(200, {{"result", {{"ok", true}}}}));
    (void)resultOf(Service::callFunction("getStoreProfile", {{"platform", "windows"}}));

    ASSERT_EQ(server_.requests().size(), 3u);
    EXPECT_EQ(server_.requests()[0].path, "/identitytoolkit.example/v1/accounts:signInWithPassword");
    EXPECT_EQ(server_.requests()[0].query, "key=" + kApiKey);
    EXPECT_EQ(server_.requests()[1].path, "/securetoken.example/v1/token");
    EXPECT_EQ(server_.requests()[1].query, "key=" + kApiKey);
    EXPECT_EQ(server_.requests()[2].path, "/demo-shop/asia-south1/getStoreProfile");
}

// ---- sign-in and the stored session ------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, SignInSavesTheSessionWithProtectedTokensThatSurviveARestart)
{
    server_.enqueue(FakeHttpResponse::json(200, identityAnswer()));

    const WindowsFirebaseSession session = resultOf(Service::signIn("owner@shop.in", "secret"));

    EXPECT_EQ(session.uid(), "uid-1");
    EXPECT_EQ(session.email(), "owner@shop.in");
    EXPECT_EQ(session.idToken(), "id-1");
    EXPECT_EQ(session.refreshToken(), "refresh-1");
    // "3600" seconds counted from the frozen clock, in microseconds: 3600 × 1'000'000.
    EXPECT_EQ(session.expiresAt(), kNow.addMicroseconds(3600LL * 1'000'000));
    // Exactly these five keys, in the order they were written. The literal names are spelled out
    // so that changing a key constant, which would lose sessions already on disk, fails here.
    EXPECT_EQ(prefs()->keys(), (std::vector<std::string>{"pcFirebaseUid", "pcFirebaseEmail", "pcFirebaseIdToken",
                                                         "pcFirebaseRefreshToken", "pcFirebaseExpiresAt"}));
    EXPECT_EQ(prefs()->getString(Service::kUidKey), "uid-1");
    EXPECT_EQ(prefs()->getString(Service::kEmailKey), "owner@shop.in");
    // The same hour in milliseconds: 3600 × 1000.
    EXPECT_EQ(prefs()->getInt(Service::kExpiresAtKey), kNowMs + 3'600'000);
    for (const auto key : {Service::kIdTokenKey, Service::kRefreshTokenKey}) {
        const std::string stored = prefs()->getString(key).value_or("");
        EXPECT_TRUE(TokenProtection::isProtected(stored)) << key;
        EXPECT_NE(stored, "id-1");
        EXPECT_NE(stored, "refresh-1");
    }
    // Searches the file itself and not just the store's view of it. The quotes are part of the
    // search: the uid "uid-1" is stored in plain text and contains id-1, so a search without them
    // would always find a match.
    const std::string file = readFile(prefsPath());
    EXPECT_EQ(file.find("\"id-1\""), std::string::npos);
    EXPECT_EQ(file.find("\"refresh-1\""), std::string::npos);

    // From here the session can come only from the file, so the tokens must be readable again with
    // the key kept in the key folder.
    restart();
    const std::optional<WindowsFirebaseSession> again = resultOf(Service::currentSession());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->idToken(), "id-1");
    EXPECT_EQ(again->refreshToken(), "refresh-1");
    EXPECT_EQ(again->email(), "owner@shop.in");
    EXPECT_EQ(again->expiresAt(), session.expiresAt());
    // Still only the sign-in: a restart with 3600 seconds left, well over the 300-second margin,
    // causes no refresh.
    EXPECT_EQ(server_.requests().size(), 1u);
}

// A lifetime counts only when it is a whole number, written as text or as a JSON number.
// Everything else in the table falls back to an hour, and the sign-in still succeeds.
TEST_F(WindowsFirebaseRestServiceTest, TheExpiryIsReadFromWholeSeconds)
{
    const struct
    {
        const char* name;
        // nullopt leaves the field out of the answer, while BillingJson(nullptr) sends it as a
        // JSON null; the two are separate rows.
        std::optional<BillingJson> expiresIn;
        std::int64_t seconds;
    } cases[] = {
        {"decimal text", BillingJson("120"), 120},
        {"JSON number", BillingJson(120), 120},
        {"absent gives an hour", std::nullopt, 3600},
        {"unreadable text gives an hour", BillingJson("soon"), 3600},
        {"a fraction is not a whole number", BillingJson(120.5), 3600},
        {"null gives an hour", BillingJson(nullptr), 3600},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        BillingJson answer = identityAnswer();
        // Removes the default "3600" first, so the row without a value really sends no field.
        answer.erase("expiresIn");
        if (row.expiresIn)
            answer["expiresIn"] = *row.expiresIn;
        server_.enqueue(FakeHttpResponse::json(200, answer));
        const WindowsFirebaseSession session = resultOf(Service::signIn("owner@shop.in", "secret"));
        EXPECT_EQ(session.expiresAt(), kNow.addMicroseconds(row.seconds * 1'000'000));
        // Checks the saved value as well as the returned one: 120 seconds become kNowMs + 120'000.
        // The fraction 120.5 is not cut to 120 but gives kNowMs + 3'600'000.
        EXPECT_EQ(prefs()->getInt(Service::kExpiresAtKey), kNowMs + row.seconds * 1000);
    }
}

// An HTTP 200 is not enough for a session. The uid and both tokens must be there and not empty,
// otherwise the call fails before it writes even the fields that were good.
TEST_F(WindowsFirebaseRestServiceTest, AnIncompleteSignInAnswerSavesNothing)
{
    const struct
    {
        const char* name;
        const char* field;
        std::optional<BillingJson> value;
    } cases[] = {
        {"no refresh token", "refreshToken", std::nullopt},
        {"empty refresh token", "refreshToken", BillingJson("")},
        {"no id token", "idToken", std::nullopt},
        {"no account identifier", "localId", std::nullopt},
        {"null account identifier", "localId", BillingJson(nullptr)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        BillingJson answer = identityAnswer();
        // A row without a value tests a missing field; a row with one puts it back as an empty
        // text or null.
        answer.erase(row.field);
        if (row.value)
            answer[row.field] = *row.value;
        server_.enqueue(FakeHttpResponse::json(200, answer));
        const auto error = restErrorOf(Service::signUp("owner@shop.in", "secret"));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, "invalid_auth_response");
        EXPECT_EQ(error->message, "Unable to sign in.");
        // The store was empty at the start, so a key found here was written by this row or an
        // earlier one.
        expectNoSessionKeys();
    }
}

// ---- failed answers -----------------------------------------------------------

// An answer and the failure it must become.
struct FailureCase
{
    const char* name;
    FakeHttpResponse response;
    // The text the service must report as the error code, word for word; for an answer without a
    // usable error word it is the HTTP status in digits.
    const char* code;
    const char* message;
};

TEST_F(WindowsFirebaseRestServiceTest, FailedAnswersBecomeCodesAndFriendlyMessages)
{
    // Wraps the error in the envelope {"error": ...} that the service looks into.
    const auto identityError = [](const BillingJson& error) { return BillingJson{{"error", error}}; };
    // The code is taken from the error's message, then its status, then the HTTP status. The
    // message is kept whole as the code, so "WEAK_PASSWORD : Password should be..." stays
    // unshortened yet gets the same friendly text as the bare word. An unknown code gets the
    // general text, unless it contains "network" in upper or lower case. An error given as a plain
    // text is not read: "EMAIL_EXISTS" there yields "400".
    const FailureCase cases[] = {
        {"e-mail in use", FakeHttpResponse::json(400, identityError({{"code", 400}, {"message", "EMAIL_EXISTS"}})),
         "EMAIL_EXISTS", "Email already in use. Please log in instead."},
        {"unknown e-mail", FakeHttpResponse::json(400, identityError({{"message", "EMAIL_NOT_FOUND"}})),
         "EMAIL_NOT_FOUND", "Incorrect email or password."},
        {"wrong password", FakeHttpResponse::json(400, identityError({{"message", "INVALID_PASSWORD"}})),
         "INVALID_PASSWORD", "Incorrect email or password."},
        {"wrong credentials", FakeHttpResponse::json(400, identityError({{"message", "INVALID_LOGIN_CREDENTIALS"}})),
         "INVALID_LOGIN_CREDENTIALS", "Incorrect email or password."},
        {"bad e-mail", FakeHttpResponse::json(400, identityError({{"message", "INVALID_EMAIL"}})), "INVALID_EMAIL",
         "Invalid email address."},
        {"weak password with its reason",
         FakeHttpResponse::json(400, identityError({{"message", "WEAK_PASSWORD : Password should be at least 6 characters"}})),
         "WEAK_PASSWORD : Password should be at least 6 characters", "Password too short (min 6 characters)."},
        {"weak password", FakeHttpResponse::json(400, identityError({{"message", "WEAK_PASSWORD"}})), "WEAK_PASSWORD",
         "Password too short (min 6 characters)."},
        {"disabled account", FakeHttpResponse::json(400, identityError({{"message", "USER_DISABLED"}})),
         "USER_DISABLED", "This account has been disabled."},
        {"rate limit word outside the table",
         FakeHttpResponse::json(400, identityError({{"message", "TOO_MANY_ATTEMPTS_TRY_LATER"}})),
         "TOO_MANY_ATTEMPTS_TRY_LATER", "Request failed. Please try again."},
        {"a network word in any case",
         FakeHttpResponse::json(503, identityError({{"message", "auth/NetWork-request-failed"}})),
         "auth/NetWork-request-failed", "Network error. Please try again."},
        {"status when there is no message",
         FakeHttpResponse::json(403, identityError({{"status", "PERMISSION_DENIED"}})), "PERMISSION_DENIED",
         "Request failed. Please try again."},
        {"HTTP status when the error object is empty", FakeHttpResponse::json(500, identityError(BillingJson::object())),
         "500", "Request failed. Please try again."},
        {"404 with an empty body", FakeHttpResponse::text(404, "", ""), "404", "Request failed. Please try again."},
        {"error that is not an object", FakeHttpResponse::json(400, {{"error", "EMAIL_EXISTS"}}), "400",
         "Request failed. Please try again."},
        {"redirects are not followed", FakeHttpResponse::text(302, "", ""), "302", "Request failed. Please try again."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server_.enqueue(row.response);
        expectRestError(Service::signIn("owner@shop.in", "secret"), row.code, row.message);
    }
    // One check after the whole table is enough, because no row is meant to write a session and
    // nothing here clears one.
    expectNoSessionKeys();
}

// A body that is not a JSON object is a different kind of failure from a refusal by the server:
// the JSON library's own exception reaches the caller, with no code or friendly text. That holds
// for an error status too, so the HTML page with 502 does not become code "502", whereas an empty
// 404 body does become "404".
TEST_F(WindowsFirebaseRestServiceTest, AnswersThatAreNotJsonObjectsAreUnexpectedErrors)
{
    const struct
    {
        const char* name;
        FakeHttpResponse response;
    } cases[] = {
        {"a proxy's HTML page", FakeHttpResponse::text(200, "<html><body>Login to Wi-Fi</body></html>", "text/html")},
        {"HTML with an error status", FakeHttpResponse::text(502, "<html>Bad gateway</html>", "text/html")},
        {"a JSON list", FakeHttpResponse::json(200, BillingJson::array({1, 2}))},
        {"a JSON text", FakeHttpResponse::json(200, "ok")},
        {"bytes that are not UTF-8", FakeHttpResponse::text(200, "{\"a\":\"\xff\xfe\"}", "application/json")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server_.enqueue(row.response);
        const QFuture<WindowsFirebaseSession> future = Service::signIn("owner@shop.in", "secret");
        // Waits with a limit before result(), which would otherwise block for as long as the
        // future is unfinished.
        ASSERT_TRUE(waitForFuture(future));
        EXPECT_THROW((void)future.result(), BillingJson::exception);
    }
}

// ---- the network -----------------------------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, NetworkFailuresHaveTheirOwnCodes)
{
    // Builds the arranging step from a pointer to one of the response's bool members. The handler
    // it installs sets that member on a new response for every request, so repeated attempts meet
    // the same behaviour, which a single queued answer could not give.
    const auto every = [](bool FakeHttpResponse::*behaviour) {
        return [behaviour](FakeHttpServer& server) {
            server.setHandler([behaviour](const FakeHttpRequest&) {
                FakeHttpResponse response;
                response.*behaviour = true;
                return response;
            });
        };
    };
    // The rows share one server and depend on their order: a handler is replaced by the next one,
    // but the last row closes the server, so a row that needs an answering server must stand
    // before it.
    const struct
    {
        const char* name;
        std::function<void(FakeHttpServer&)> arrange;
        // Short only where the limit is what ends the request: elsewhere a
        // busy machine must not turn the failure into a time-out.
        std::chrono::milliseconds limit;
        const char* code;
        const char* message;
    } cases[] = {
        {"a server that never answers", every(&FakeHttpResponse::neverAnswer), 300ms, "network_timeout",
         "Request timed out. Check internet and try again."},
        // The HTTP stack may send again once on a connection closed before any
        // answer, so every attempt is dropped.
        {"connections dropped without an answer", every(&FakeHttpResponse::closeWithoutAnswer),
         pelmar_test::kHangLimit, "network_error", "No internet connection. Please try again."},
        {"a refused connection", [](FakeHttpServer& server) { server.close(); }, pelmar_test::kHangLimit,
         "network_error", "No internet connection. Please try again."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange(server_);
        // Set again for each row, because the first row's 300 ms would otherwise carry over and
        // could end the later requests as time-outs.
        Service::setRequestTimeLimitForTesting(row.limit);
        expectRestError(Service::sendPasswordReset("owner@shop.in"), row.code, row.message);
    }
}

// Guards against a coarse timer. An early firing of 5 % on 1500 ms would end the wait at about
// 1425 ms, which is far enough from the limit to be seen.
TEST_F(WindowsFirebaseRestServiceTest, TheTimeLimitNeverEndsBeforeItsTime)
{
    // Long enough that a timer allowed to fire 5 % early would show it.
    const auto limit = 1500ms;
    Service::setRequestTimeLimitForTesting(limit);
    server_.setHandler([](const FakeHttpRequest&) {
        FakeHttpResponse response;
        response.neverAnswer = true;
        return response;
    });

    // Taken before the call on the steady clock, which never jumps. Time spent starting the
    // request can only lengthen the measured wait, so a slow machine cannot make the lower bound
    // fail.
    const auto started = std::chrono::steady_clock::now();
    const auto error = restErrorOf(Service::sendPasswordReset("owner@shop.in"));
    const auto waited = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "network_timeout");
    EXPECT_GE(waited, limit);
}

// The limit covers the wait for the answer's headers and not the download of its body.
TEST_F(WindowsFirebaseRestServiceTest, ReadingTheBodyHasNoTimeLimit)
{
    // The headers come at once and the body a second after the limit: the
    // limit leaves the headers, sent on this machine's own loopback, two
    // seconds to arrive, which only a machine that stands still would miss.
    Service::setRequestTimeLimitForTesting(2s);
    FakeHttpResponse slowBody = FakeHttpResponse::json(200, identityAnswer());
    // With the limit at 2000 ms, a limit that also covered the body would end this request a
    // second before the body arrives and the sign-in would fail.
    slowBody.bodyDelayMs = 3000;
    server_.enqueue(slowBody);

    const WindowsFirebaseSession session = resultOf(Service::signIn("owner@shop.in", "secret"));

    EXPECT_EQ(session.uid(), "uid-1");
}

// ---- reading and refreshing the session -----------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, AnIncompleteStoredSessionIsNoSessionAndIsKept)
{
    // Each change spoils one part of an otherwise complete session. The e-mail has no row, since a
    // session can do without it.
    const struct
    {
        const char* name;
        std::function<void(PreferenceStore&)> change;
    } cases[] = {
        {"no uid", [](PreferenceStore& store) { EXPECT_TRUE(store.remove(Service::kUidKey)); }},
        {"empty uid", [](PreferenceStore& store) { EXPECT_TRUE(store.setString(Service::kUidKey, "")); }},
        {"empty id token", [](PreferenceStore& store) { EXPECT_TRUE(store.setString(Service::kIdTokenKey, "")); }},
        {"no refresh token", [](PreferenceStore& store) { EXPECT_TRUE(store.remove(Service::kRefreshTokenKey)); }},
        {"no expiry", [](PreferenceStore& store) { EXPECT_TRUE(store.remove(Service::kExpiresAtKey)); }},
        {"an expiry that is not an integer", [](PreferenceStore& store) { EXPECT_TRUE(store.setString(Service::kExpiresAtKey, "soon")); }},
        {"a token that cannot be decrypted",
         [](PreferenceStore& store) {
             // The marker makes the value count as protected, so a failed decryption must give no
             // token; it must not be taken for an old plain token.
             EXPECT_TRUE(store.setString(Service::kIdTokenKey, std::string(TokenProtection::kMarker).append("secretbox:AAAAAAAA")));
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The expiry is a second in the past on purpose: a complete session would be refreshed at
        // once, so the empty request list at the end shows that an incomplete one is turned down
        // before the network is used. It also restores the key the previous row removed or
        // overwrote.
        storeSession(kNowMs - 1000);
        row.change(*prefs());
        // Read after the change, so the comparison covers only what the two reads do. They must
        // leave the remaining keys in place.
        const auto keysBefore = prefs()->keys();

        EXPECT_EQ(resultOf(Service::currentSession()), std::nullopt);
        // Forcing a refresh makes no difference when there is no whole session to refresh.
        EXPECT_EQ(resultOf(Service::currentSession(true)), std::nullopt);

        EXPECT_EQ(prefs()->keys(), keysBefore);
    }
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(WindowsFirebaseRestServiceTest, TheSessionIsRefreshedWhenLessThanFiveMinutesAreLeft)
{
    // The rows close in on the limit from both sides: 300'000 ms left keeps the token and 299'999
    // ms refreshes it. A negative value is a token that has already expired.
    const struct
    {
        const char* name;
        std::int64_t leftMs;
        bool forced;
        bool refreshes;
    } cases[] = {
        {"exactly 300 seconds left stays", 300'000, false, false},
        {"an hour left stays", 3'600'000, false, false},
        {"one millisecond less refreshes", 299'999, false, true},
        {"an expired token refreshes", -60'000, false, true},
        {"a forced read refreshes a fresh token", 3'600'000, true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        storeSession(kNowMs + row.leftMs);
        const std::size_t before = server_.requests().size();
        // Queued only when it will be used; an answer left over would be handed to a later row's
        // request.
        if (row.refreshes)
            server_.enqueue(FakeHttpResponse::json(200, refreshAnswer()));

        const std::optional<WindowsFirebaseSession> session = resultOf(Service::currentSession(row.forced));

        ASSERT_TRUE(session);
        EXPECT_EQ(session->email(), "owner@shop.in");
        if (!row.refreshes) {
            EXPECT_EQ(server_.requests().size(), before);
            EXPECT_EQ(session->idToken(), "id-1");
            // leftMs is in milliseconds and the time type counts microseconds, hence × 1000.
            EXPECT_EQ(session->expiresAt(), kNow.addMicroseconds(row.leftMs * 1000));
            EXPECT_FALSE(session->shouldRefreshAt(kNow));
            continue;
        }
        ASSERT_EQ(server_.requests().size(), before + 1);
        EXPECT_EQ(server_.requests().back().path, "/v1/token");
        EXPECT_EQ(session->uid(), "uid-1");
        EXPECT_EQ(session->idToken(), "id-2");
        EXPECT_EQ(session->refreshToken(), "refresh-2");
        // The new lifetime runs from the current time, not from the old expiry, so all refreshing
        // rows end at the same moment whatever they had left.
        EXPECT_EQ(session->expiresAt(), kNow.addMicroseconds(3600LL * 1'000'000));
        // The token service sends no e-mail; the signed-in one is kept.
        EXPECT_EQ(prefs()->getString(Service::kEmailKey), "owner@shop.in");
        EXPECT_EQ(storedToken(Service::kIdTokenKey), "id-2");
        EXPECT_EQ(storedToken(Service::kRefreshTokenKey), "refresh-2");
        EXPECT_EQ(prefs()->getInt(Service::kExpiresAtKey), kNowMs + 3'600'000);
    }
}

// Checks the margin on the session alone, without service or clock. It works to the microsecond,
// finer than the stored milliseconds: exactly 300'000'000 µs before the expiry there is no
// refresh, and one microsecond later there is.
TEST(WindowsFirebaseSessionTest, ShouldRefreshIsStrictlyAfterTheMargin)
{
    const BillingDateTime expiresAt = BillingDateTime::local(2024, 5, 1, 12, 0, 0);
    const WindowsFirebaseSession session("uid", "", "id", "refresh", expiresAt);
    EXPECT_FALSE(session.shouldRefreshAt(expiresAt.addMicroseconds(-300'000'000)));
    EXPECT_TRUE(session.shouldRefreshAt(expiresAt.addMicroseconds(-300'000'000 + 1)));
    EXPECT_TRUE(session.shouldRefreshAt(expiresAt.addMicroseconds(60'000'000)));
    EXPECT_FALSE(session.shouldRefreshAt(expiresAt.addMicroseconds(-3600LL * 1'000'000)));
}

TEST_F(WindowsFirebaseRestServiceTest, ARefreshAnswerWithAnEmailReplacesTheStoredOne)
{
    // The token expires at this very moment, so 0 ms are left and the plain read below refreshes
    // without being forced.
    storeSession(kNowMs);
    BillingJson answer = refreshAnswer();
    answer["email"] = "new@shop.in";
    server_.enqueue(FakeHttpResponse::json(200, answer));

    const auto session = resultOf(Service::currentSession());

    ASSERT_TRUE(session);
    EXPECT_EQ(session->email(), "new@shop.in");
    EXPECT_EQ(prefs()->getString(Service::kEmailKey), "new@shop.in");
}

// A refused refresh is reported to the caller but does not sign the user out: the old tokens stay,
// so a later attempt can still use them.
TEST_F(WindowsFirebaseRestServiceTest, AFailingRefreshLeavesTheStoredKeysAsTheyWere)
{
    storeSession(kNowMs);
    const std::string fileBefore = readFile(prefsPath());
    server_.enqueue(FakeHttpResponse::json(400, {{"error", {{"message", "TOKEN_EXPIRED"}}}}));

    const auto error = restErrorOf(Service::currentSession());

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "TOKEN_EXPIRED");
    EXPECT_EQ(error->message, "Request failed. Please try again.");
    // Compares the whole file, so a changed expiry or a newly encrypted token would show up as
    // well as a missing key.
    EXPECT_EQ(readFile(prefsPath()), fileBefore);
}

// Tokens without the protection marker are accepted as they stand. Reading does not convert them;
// they are replaced by protected ones when a refresh saves the session.
TEST_F(WindowsFirebaseRestServiceTest, PlainTokensFromOlderDataAreUsedAndProtectedAtTheNextSave)
{
    storeSession(kNowMs + 3'600'000, false);

    const auto session = resultOf(Service::currentSession());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->idToken(), "id-1");
    EXPECT_EQ(session->refreshToken(), "refresh-1");
    // Still the plain text after a read, which shows that currentSession alone writes nothing
    // here.
    EXPECT_EQ(prefs()->getString(Service::kIdTokenKey), "id-1");

    server_.enqueue(FakeHttpResponse::json(200, refreshAnswer()));
    (void)resultOf(Service::currentSession(true));
    // The plain token itself must go out as the refresh token.
    EXPECT_EQ(server_.requests().back().json()["refresh_token"], "refresh-1");
    EXPECT_TRUE(TokenProtection::isProtected(prefs()->getString(Service::kIdTokenKey).value_or("")));
    EXPECT_TRUE(TokenProtection::isProtected(prefs()->getString(Service::kRefreshTokenKey).value_or("")));
    EXPECT_EQ(storedToken(Service::kRefreshTokenKey), "refresh-2");
}

// ---- callable functions ------------------------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, AResultThatIsNotAnObjectGivesAnEmptyMap)
{
    storeSession(kNowMs + 3'600'000);
    // None of these answers holds an error, so the call succeeds. Callers can rely on getting an
    // object, and look up fields in it, even when "result" is a list, a number, null or absent.
    const struct
    {
        const char* name;
        BillingJson answer;
    } cases[] = {
        {"a list", {{"result", BillingJson::array({1, 2})}}},
        {"a number", {{"result", 42}}},
        {"null", {{"result", nullptr}}},
        {"no result", BillingJson::object()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server_.enqueue(FakeHttpResponse::json(200, row.answer));
        const BillingJson result = resultOf(Service::callFunction("getStoreProfile", {{"platform", "windows"}}));
        EXPECT_TRUE(result.is_object());
        EXPECT_TRUE(result.empty());
    }
}

// The error wins over the HTTP 200 and over the "result" sent beside it. Here a missing status
// becomes "function_error" and a missing message "Request failed.", and values that are not texts
// are written out, so 9 gives "9" and false gives "false".
TEST_F(WindowsFirebaseRestServiceTest, AnErrorObjectInASuccessAnswerFailsTheCall)
{
    storeSession(kNowMs + 3'600'000);
    const struct
    {
        const char* name;
        BillingJson error;
        const char* code;
        const char* message;
    } cases[] = {
        {"only a message", {{"message", "Store name is taken"}}, "function_error", "Store name is taken"},
        {"status and message", {{"status", "FAILED_PRECONDITION"}, {"message", "Not allowed"}}, "FAILED_PRECONDITION",
         "Not allowed"},
        {"neither", BillingJson::object(), "function_error", "Request failed."},
        {"values that are not texts", {{"status", 9}, {"message", false}}, "9", "false"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server_.enqueue(FakeHttpResponse::json(200, {{"error", row.error}, {"result", {{"ok", true}}}}));
        expectRestError(Service::callFunction("getStoreProfile", {{"platform", "windows"}}), row.code, row.message);
    }
}

// Callables reverse the order used for identity errors: the status is the code, then the message,
// then the HTTP status. The message is shown to the user only when it reads as a sentence;
// "INTERNAL" or "BAD_INPUT" is a single word and gives the general text instead.
TEST_F(WindowsFirebaseRestServiceTest, AFailedCallableAnswerTakesItsCodeFromTheStatus)
{
    storeSession(kNowMs + 3'600'000);
    const auto fails = [](int status, const BillingJson& error) {
        return FakeHttpResponse::json(status, {{"error", error}});
    };
    const FailureCase cases[] = {
        {"status before message, and a sentence is shown",
         fails(409, {{"message", "That store name is already taken."}, {"status", "ALREADY_EXISTS"}}), "ALREADY_EXISTS",
         "That store name is already taken."},
        {"a one-word message is a code, not a sentence", fails(500, {{"message", "INTERNAL"}, {"status", "INTERNAL"}}),
         "INTERNAL", "Request failed. Please try again."},
        {"the message when there is no status", fails(400, {{"message", "BAD_INPUT"}}), "BAD_INPUT",
         "Request failed. Please try again."},
        {"a network word in the status", fails(503, {{"status", "NETWORK_UNAVAILABLE"}}), "NETWORK_UNAVAILABLE",
         "Network error. Please try again."},
        {"the HTTP status when the error is empty", fails(500, BillingJson::object()), "500",
         "Request failed. Please try again."},
        {"an error that is not an object", fails(400, "EMAIL_EXISTS"), "400", "Request failed. Please try again."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server_.enqueue(row.response);
        expectRestError(Service::callFunction("getStoreProfile", {{"platform", "windows"}}), row.code, row.message);
    }
}

// The missing session is found before anything is sent, so the user gets a request to log in and
// the server sees nothing.
TEST_F(WindowsFirebaseRestServiceTest, CallingAFunctionWithoutASessionNeedsALogin)
{
    const auto error = restErrorOf(Service::callFunction("getStoreProfile", {{"platform", "windows"}}));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "auth_required");
    EXPECT_EQ(error->message, "Please log in again.");
    EXPECT_TRUE(server_.requests().empty());
}

// An UNAUTHENTICATED answer leads to one forced refresh and one repeat of the call. Whatever the
// repeat brings is final, which keeps a server that always refuses from causing an endless loop.
TEST_F(WindowsFirebaseRestServiceTest, AnExpiredIdTokenIsRefreshedAndRetriedOnce)
{
    const auto fails = [](int status, const BillingJson& error) {
        return FakeHttpResponse::json(status, {{"error", error}});
    };
    const FakeHttpResponse ok = FakeHttpResponse::json(200, {{"result", {{"ok", true}}}});
    const FakeHttpResponse refreshed = FakeHttpResponse::json(200, refreshAnswer());
    const FakeHttpResponse expired = fails(401, {{"message", "auth/id-token-expired"}, {"status", "UNAUTHENTICATED"}});
    const struct
    {
        const char* name;
        // The server's answers in the order they are used, across both endpoints: callable, token
        // service, callable again.
        std::vector<FakeHttpResponse> answers;
        // The paths expected in that same order; their number is also the exact number of requests
        // allowed.
        std::vector<std::string> paths;
        const char* failureCode; // null: the call succeeds
    } cases[] = {
        {"an expired token message", {expired, refreshed, ok}, {"/getStoreProfile", "/v1/token", "/getStoreProfile"}, nullptr},
        {"an UNAUTHENTICATED status", {fails(401, {{"status", "UNAUTHENTICATED"}}), refreshed, ok},
         {"/getStoreProfile", "/v1/token", "/getStoreProfile"}, nullptr},
        {"an UNAUTHENTICATED status in a success answer", {FakeHttpResponse::json(200, {{"error", {{"status", "UNAUTHENTICATED"}}}}), refreshed, ok},
         {"/getStoreProfile", "/v1/token", "/getStoreProfile"}, nullptr},
        {"a second failure reaches the caller", {expired, refreshed, expired},
         {"/getStoreProfile", "/v1/token", "/getStoreProfile"}, "UNAUTHENTICATED"},
        {"a failing refresh reaches the caller", {expired, fails(400, {{"message", "TOKEN_EXPIRED"}})},
         {"/getStoreProfile", "/v1/token"}, "TOKEN_EXPIRED"},
        {"another refusal is not retried", {fails(403, {{"status", "PERMISSION_DENIED"}})}, {"/getStoreProfile"},
         "PERMISSION_DENIED"},
        {"the framework's own refusal: the status decides, not the message",
         {fails(401, {{"message", "Unauthenticated"}, {"status", "UNAUTHENTICATED"}}), refreshed, ok},
         {"/getStoreProfile", "/v1/token", "/getStoreProfile"}, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An earlier row may have saved id-2, so the session is written again; the first request
        // of every row must carry id-1. An hour left shows that the refresh comes from the refusal
        // and not from the clock.
        storeSession(kNowMs + 3'600'000);
        const std::size_t before = server_.requests().size();
        // All answers are queued beforehand because the refresh and the repeat follow inside the
        // one call, with no chance for the test to step in.
        for (const auto& answer : row.answers)
            server_.enqueue(answer);

        const QFuture<BillingJson> future = Service::callFunction("getStoreProfile", {{"platform", "windows"}});

        if (row.failureCode) {
            const auto error = restErrorOf(future);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, row.failureCode);
        } else {
            EXPECT_EQ(resultOf(future).dump(), R"({"ok":true})");
        }
        ASSERT_EQ(server_.requests().size(), before + row.paths.size());
        for (std::size_t i = 0; i < row.paths.size(); ++i)
            EXPECT_EQ(server_.requests()[before + i].path, row.paths[i]) << i;
        EXPECT_EQ(server_.requests()[before].header("Authorization"), "Bearer id-1");
        // Three paths mean the call was repeated. The repeat is at before + 2, after the first
        // call and the refresh, and must carry the new token with an unchanged body.
        if (row.paths.size() == 3) {
            EXPECT_EQ(server_.requests()[before + 2].header("Authorization"), "Bearer id-2");
            EXPECT_EQ(server_.requests()[before + 2].body, server_.requests()[before].body);
        }
        // Every queued answer was used, so none is left to be given to the next row.
        EXPECT_EQ(server_.pendingResponses(), 0u);
    }
}

// ---- deleting and signing out ---------------------------------------------------------

TEST_F(WindowsFirebaseRestServiceTest, DeletingWithoutASessionSendsAndRemovesNothing)
{
    // Neither key makes a session: storeId is not one of the service's keys, and an e-mail without
    // uid and tokens is incomplete. Both must still be there after the call, which finishes
    // without an error.
    EXPECT_TRUE(prefs()->setString("storeId", "uid-1"));
    EXPECT_TRUE(prefs()->setString(Service::kEmailKey, "owner@shop.in"));

    finish(Service::deleteCurrentAccount());

    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(prefs()->keys(), (std::vector<std::string>{"storeId", "pcFirebaseEmail"}));
}

// The local session goes only once the server has confirmed the deletion. A refusal leaves the
// user signed in and able to try again, as the second call does.
TEST_F(WindowsFirebaseRestServiceTest, DeletingTheAccountSignsOutOnlyAfterTheServiceAgrees)
{
    storeSession(kNowMs + 3'600'000);
    EXPECT_TRUE(prefs()->setString("storeId", "uid-1"));
    server_.enqueue(FakeHttpResponse::json(400, {{"error", {{"message", "TOO_MANY_ATTEMPTS_TRY_LATER"}}}}));

    const auto error = restErrorOf(Service::deleteCurrentAccount());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "TOO_MANY_ATTEMPTS_TRY_LATER");
    // The five session keys and storeId.
    EXPECT_EQ(prefs()->keys().size(), 6u);

    // An empty object is enough as a confirmation; no field of it is needed.
    server_.enqueue(FakeHttpResponse::json(200, BillingJson::object()));
    finish(Service::deleteCurrentAccount());
    expectNoSessionKeys();
    EXPECT_EQ(prefs()->getString("storeId"), "uid-1");
}

// Signing out clears what storeSession wrote and leaves other settings alone. It returns no
// future, so the keys are gone as soon as the call returns, and the next read finds no session.
TEST_F(WindowsFirebaseRestServiceTest, SignOutRemovesTheFiveKeysOnly)
{
    storeSession(kNowMs + 3'600'000);
    EXPECT_TRUE(prefs()->setString("storeName", "Sharma Dhaba"));

    Service::signOut();

    expectNoSessionKeys();
    EXPECT_EQ(prefs()->keys(), std::vector<std::string>{"storeName"});
    EXPECT_EQ(resultOf(Service::currentSession()), std::nullopt);
}

} // namespace

} // namespace windows_firebase_rest_service_test
