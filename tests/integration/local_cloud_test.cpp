// The cloud account client, the store account and the owner check against the
// real local cloud (cloud/local-cloud.sh: the official auth and functions
// emulators with the repository's functions), started once for this run on
// free ports and stopped at the end. Skipped only where Node.js is absent.

#include "services/preferences/preference_store.h"
#include "services/shell/security_service.h"
#include "services/shell/store_service.h"
#include "services/shell/token_protection.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_http_server.h"
#include "support/free_port.h"
#include "support/future_results.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

using pelmar_test::restErrorOf;
using pelmar_test::resultOf;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using Rest = WindowsFirebaseRestService;

// One id serves the functions URL, the mail record's URL and the iss and aud claims of
// expiredIdToken, so a change here reaches them together.
constexpr const char* kProject = "demo-pelmar";
constexpr const char* kPassword = "secret12";
// The first run installs the emulators' packages.
constexpr int kScriptLimitMs = 25 * 60 * 1000;

// A port chosen free can be taken before the emulators bind it (a test
// beside this one may choose it too); they then refuse to start, and start
// again on ports chosen afresh.
constexpr int kStartAttempts = 3;

// The local cloud of this test run.
class LocalCloud : public ::testing::Environment
{
public:
    // Google Test owns the object; this pointer is just how the tests reach it.
    static LocalCloud* instance;

    // Runs once, before the first test, and ends in one of three states: skipReason_ set,
    // startError_ set, or running_ true. It asserts nothing itself; LocalCloudTest::SetUp turns
    // the two texts into a skip or a failure of each test.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
            skipReason_ = "Node.js is not installed, so the local cloud cannot run: the integration tests are skipped.";
            return;
        }
        environment_ = QProcessEnvironment::systemEnvironment();
        // Set before the first script call, because runScript hands environment_ to the script.
        // signalEmulators later looks for emulators.pid in the same directory.
        environment_.insert("PELMAR_CLOUD_STATE", PELMAR_TEST_STATE_DIR);
        (void)runScript("stop");
        bool started = false;
        for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
            // runScript passes no port arguments, so the choice can reach the script only through
            // environment_. If attempt 0 fails and attempt 1 succeeds, the members hold the second
            // pair, which the URLs below then use.
            const pelmar_test::LocalCloudPorts ports = pelmar_test::chooseLocalCloudPorts(environment_);
            authPort_ = ports.auth;
            functionsPort_ = ports.functions;
            started = runScript("start");
        }
        if (!started) {
            startError_ = "cloud/local-cloud.sh start failed (its output is above).";
            return;
        }
        // The program's own start-up reading of its endpoints.
        const std::string local = "http://127.0.0.1:";
        qputenv("PELMAR_IDENTITY_URL", (local + std::to_string(authPort_) + "/identitytoolkit.googleapis.com").c_str());
        qputenv("PELMAR_TOKEN_URL", (local + std::to_string(authPort_) + "/securetoken.googleapis.com").c_str());
        // Port, project and region, with no slash at the end: callDirectly adds "/" and the
        // function's name.
        qputenv("PELMAR_FUNCTIONS_URL",
                (local + std::to_string(functionsPort_) + "/" + kProject + "/us-central1").c_str());
        qputenv("PELMAR_WEB_API_KEY", "local-cloud-key");
        running_ = true;
    }

    void TearDown() override
    {
        // False after a skip, after a failed start, and when the last test has already stopped the
        // cloud, so the script is not asked to stop it twice.
        if (running_)
            stop();
    }

    bool stop()
    {
        // Cleared before the script runs, so a stop that fails is reported to its caller and not
        // tried again by TearDown.
        running_ = false;
        return runScript("stop");
    }

    // The emulators' process group, paused or resumed as a whole.
    void signalEmulators(int signal) const
    {
        std::ifstream pidFile(std::string(PELMAR_TEST_STATE_DIR) + "/emulators.pid");
        // Stays 0 when the file is missing or holds no number. The check below must catch that,
        // since kill with 0 would signal the test's own process group.
        long pid = 0;
        pidFile >> pid;
        ASSERT_GT(pid, 0);
        // A negative id addresses the whole group, so the emulators' child processes are paused or
        // resumed with their parent.
        ASSERT_EQ(::kill(-pid, signal), 0);
    }

    // Empty means there is nothing to report; the fixture tests both texts for emptiness.
    const std::string& skipReason() const { return skipReason_; }
    const std::string& startError() const { return startError_; }
    int authPort() const { return authPort_; }

private:
    // Runs one command to its end and blocks meanwhile. The script's output is forwarded to the
    // test's own, which is what the text in startError_ refers to.
    bool runScript(const QString& command)
    {
        QProcess script;
        script.setProcessEnvironment(environment_);
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("bash"), {QStringLiteral(PELMAR_SOURCE_DIR "/cloud/local-cloud.sh"), command});
        // False on a timeout and also when bash could not be started. The kill is followed by a
        // wait so that the QProcess is not destroyed while its process still runs.
        if (!script.waitForFinished(kScriptLimitMs)) {
            script.kill();
            script.waitForFinished();
            return false;
        }
        // The exit code means something only after a normal exit, so a crash has to be ruled out
        // first.
        return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    QProcessEnvironment environment_;
    std::string skipReason_;
    std::string startError_;
    int authPort_ = 0;
    int functionsPort_ = 0;
    bool running_ = false;
};

// Registered during static initialization, before main runs the tests. The call returns the
// pointer it was given, as the base type, hence the cast.
LocalCloud* LocalCloud::instance =
    static_cast<LocalCloud*>(::testing::AddGlobalTestEnvironment(new LocalCloud));

// Gives each test its own preference file and key folder, so a session stored by one test is not
// found by the next, although all of them share the same emulators and their accounts.
class LocalCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, but Google Test still calls TearDown, which therefore
        // must not rely on the lines below having run.
        if (!LocalCloud::instance->skipReason().empty())
            GTEST_SKIP() << LocalCloud::instance->skipReason();
        ASSERT_TRUE(LocalCloud::instance->startError().empty()) << LocalCloud::instance->startError();
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        TokenProtection::setKeyFolder(dir_.path() / "keys");
        // The emulators answer slowly on a busy machine; only the test of the
        // limit itself keeps the program's own.
        Rest::setRequestTimeLimitForTesting(pelmar_test::kHangLimit);
    }

    void TearDown() override
    {
        // The limit and the key folder are static state that outlives the fixture, so both
        // overrides are taken back here, while dir_ still exists.
        Rest::setRequestTimeLimitForTesting(std::nullopt);
        TokenProtection::setKeyFolder({});
    }

    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    // Each test's owners are its own: the emulators live for the whole run.
    static std::string newEmail()
    {
        static int next = 0;
        return "owner" + std::to_string(++next) + "-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) +
               "@shop.in";
    }

    // Waits for the result but does not check it, because some tests expect a refusal.
    StoreAuthResult createStore(const std::string& email, const std::string& name)
    {
        return resultOf(StoreService::createStore(email, kPassword, name));
    }

    // A callable function's HTTP status and answer for a call with `idToken`,
    // straight to the emulator.
    std::pair<int, BillingJson> callDirectly(const std::string& name, const std::string& idToken) const
    {
        // Goes around the REST client on purpose: its refresh and retry would hide the backend's
        // first answer.
        QNetworkAccessManager client;
        QNetworkRequest request(QUrl(qEnvironmentVariable("PELMAR_FUNCTIONS_URL") + "/" + QString::fromStdString(name)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + idToken));
        QNetworkReply* reply = client.post(request, QByteArrayLiteral(R"({"data":{}})"));
        EXPECT_TRUE(pelmar_test::waitUntil([reply] { return reply->isFinished(); }));
        // Becomes 0 when no HTTP answer arrived, which matches no expected status.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing.
        return {status, BillingJson::parse(body.toStdString(), nullptr, false)};
    }

    // The emulator's record of the out-of-band mails it "sent".
    BillingJson mailsSent() const
    {
        QNetworkAccessManager client;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/emulator/v1/projects/%2/oobCodes")
                           .arg(LocalCloud::instance->authPort())
                           .arg(QString::fromLatin1(kProject)));
        QNetworkReply* reply = client.get(QNetworkRequest(url));
        EXPECT_TRUE(pelmar_test::waitUntil([reply] { return reply->isFinished(); }));
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return BillingJson::parse(body.toStdString(), nullptr, false);
    }

    TempDir dir_;
};

// An id token for `uid` as the auth emulator makes them (unsigned), an hour
// past its expiry.
std::string expiredIdToken(const std::string& uid)
{
    // The token claims an hour of validity that began two hours ago. For now = 1700000000, iat is
    // 1699992800 and exp is 1699996400, 3600 seconds in the past.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const BillingJson header = {{"alg", "none"}, {"typ", "JWT"}};
    // Issuer, audience and user are all filled in to fit the project and the account, so that
    // expiry is the reason for refusal; the test that uses the token checks for exactly that
    // message.
    const BillingJson claims = {{"iss", std::string("https://securetoken.google.com/") + kProject},
                                {"aud", kProject},
                                {"auth_time", now - 7200},
                                {"user_id", uid},
                                {"sub", uid},
                                {"iat", now - 7200},
                                {"exp", now - 3600},
                                {"firebase", {{"identities", BillingJson::object()}, {"sign_in_provider", "password"}}}};
    // JWT parts are base64url without padding; plain base64 could put "+", "/" or "=" into the
    // token.
    const auto encode = [](const BillingJson& part) {
        return QByteArray::fromStdString(part.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    // The final dot leaves the third part, the signature, empty.
    return encode(header) + "." + encode(claims) + ".";
}

TEST_F(LocalCloudTest, ANewOwnerCreatesAStoreThatTheBackendKnows)
{
    const std::string email = newEmail();
    const StoreAuthResult created = createStore(email, "Ravi General Stores");

    ASSERT_TRUE(created.success) << created.error.value_or("");
    const auto session = resultOf(Rest::currentSession());
    ASSERT_TRUE(session);
    EXPECT_EQ(created.storeId, session->uid());
    EXPECT_EQ(created.storeName, "Ravi General Stores");
    EXPECT_EQ(StoreService::getStoreName(), "Ravi General Stores");

    // Asks the backend itself, since the name checked above could come from this PC's own record.
    // The defaults given to value() differ from what is expected, so an absent field fails the
    // check.
    const BillingJson profile = resultOf(Rest::callFunction("getStoreProfile", {{"platform", "windows"}}));
    EXPECT_EQ(profile.value("ok", false), true);
    EXPECT_EQ(profile.value("storeId", ""), session->uid());
    EXPECT_EQ(profile.value("storeName", ""), "Ravi General Stores");

    // Another PC of the same owner logs in to the same store.
    EXPECT_TRUE(StoreService::logout());
    const StoreAuthResult login = resultOf(StoreService::loginStore(email, kPassword));
    ASSERT_TRUE(login.success) << login.error.value_or("");
    EXPECT_EQ(login.storeName, "Ravi General Stores");
    EXPECT_TRUE(resultOf(StoreService::hasStore()));

    const BillingJson config = resultOf(Rest::callFunction("getAppRuntimeConfig", BillingJson::object()));
    EXPECT_TRUE(config.contains("notice"));
    EXPECT_TRUE(config.contains("update"));
}

TEST_F(LocalCloudTest, ATakenStoreNameIsRefusedAndTheNewAccountRemoved)
{
    ASSERT_TRUE(createStore(newEmail(), "Sharma Dhaba").success);
    EXPECT_TRUE(StoreService::logout());

    const std::string second = newEmail();
    // Differs from the first name in case and in a doubled space, so the refusal shows that names
    // are compared with both evened out.
    const StoreAuthResult refused = createStore(second, "sharma  DHABA");

    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "Store name already taken. Choose another name.");
    EXPECT_FALSE(resultOf(StoreService::hasStore()));
    // The password is the one the account was created with, so this refusal shows that the account
    // itself is gone.
    const auto error = restErrorOf(Rest::signIn(second, kPassword));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Incorrect email or password.");
}

TEST_F(LocalCloudTest, WrongPasswordsAndUnknownEmailsAreRefusedPlainly)
{
    const std::string email = newEmail();
    ASSERT_TRUE(createStore(email, "Wrong Password Test").success);
    EXPECT_TRUE(StoreService::logout());

    // Both rows must get the same text, so a login does not reveal whether an e-mail has an
    // account.
    const struct
    {
        const char* name;
        std::string email;
        std::string password;
    } cases[] = {
        {"a wrong password", email, "not-the-password"},
        {"an unknown e-mail", "nobody-" + email, kPassword},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const StoreAuthResult login = resultOf(StoreService::loginStore(row.email, row.password));
        EXPECT_FALSE(login.success);
        EXPECT_EQ(login.error, "Incorrect email or password.");
    }
    const StoreAuthResult taken = createStore(email, "Another Name");
    EXPECT_EQ(taken.error, "Email already in use. Please log in instead.");
}

TEST_F(LocalCloudTest, AnExpiredSessionIsRefreshedBeforeACall)
{
    ASSERT_TRUE(createStore(newEmail(), "Refresh Corner").success);
    const auto before = resultOf(Rest::currentSession());
    ASSERT_TRUE(before);
    // Moves just the stored expiry one second into the past; the tokens stay as they were, so the
    // client has to act on its own record.
    EXPECT_TRUE(prefs()->setInt(Rest::kExpiresAtKey, QDateTime::currentMSecsSinceEpoch() - 1000));

    const BillingJson profile = resultOf(Rest::callFunction("getStoreProfile", {{"platform", "windows"}}));

    EXPECT_EQ(profile.value("storeName", ""), "Refresh Corner");
    const auto after = resultOf(Rest::currentSession());
    ASSERT_TRUE(after);
    // The new expiry may lie up to a minute before the first one. If the first was 13:00:00,
    // anything after 12:59:00 passes, while the expiry planted above, about an hour earlier, would
    // fail.
    EXPECT_GT(after->expiresAt().microsecondsSinceEpoch(), before->expiresAt().microsecondsSinceEpoch() - 60'000'000);
    EXPECT_EQ(after->uid(), before->uid());
    EXPECT_EQ(after->email(), before->email());
    EXPECT_FALSE(after->shouldRefresh());
}

TEST_F(LocalCloudTest, ARefusedIdTokenIsRetriedOnceAfterARefresh)
{
    ASSERT_TRUE(createStore(newEmail(), "Retry Mart").success);
    const auto session = resultOf(Rest::currentSession());
    ASSERT_TRUE(session);
    // The stored expiry still says valid: only the backend's refusal can
    // tell the client to refresh.
    const std::string refused = expiredIdToken(session->uid());
    // Establishes first that the backend really answers this token with 401; otherwise the call
    // below could succeed without any retry.
    const auto [status, answer] = callDirectly("getStoreProfile", refused);
    ASSERT_EQ(status, 401);
    EXPECT_EQ(answer["error"].value("status", ""), "UNAUTHENTICATED");
    EXPECT_EQ(answer["error"].value("message", ""), "auth/id-token-expired");
    // Stored in protected form, as the client expects to read it. The refresh token is left alone,
    // for the retry needs it.
    EXPECT_TRUE(prefs()->setString(Rest::kIdTokenKey, TokenProtection::protect(refused)));

    const BillingJson profile = resultOf(Rest::callFunction("getStoreProfile", {{"platform", "windows"}}));

    EXPECT_EQ(profile.value("storeName", ""), "Retry Mart");
    const auto after = resultOf(Rest::currentSession());
    ASSERT_TRUE(after);
    EXPECT_NE(after->idToken(), refused);
}

TEST_F(LocalCloudTest, APasswordResetMailIsSent)
{
    const std::string email = newEmail();
    ASSERT_TRUE(createStore(email, "Reset Traders").success);

    // The result is an optional error, so nullopt means success.
    EXPECT_EQ(resultOf(StoreService::sendPasswordReset(email)), std::nullopt);

    bool found = false;
    // The emulator's record spans the whole run and may hold other tests' mails, hence the match
    // on both address and type. value() returns a copy, so the loop does not depend on the
    // temporary from mailsSent().
    for (const auto& code : mailsSent().value("oobCodes", BillingJson::array()))
        found = found || (code.value("email", "") == email && code.value("requestType", "") == "PASSWORD_RESET");
    EXPECT_TRUE(found);
}

TEST_F(LocalCloudTest, TheOwnerCheckAcceptsOnlyThisStoresOwner)
{
    const std::string email = newEmail();
    ASSERT_TRUE(createStore(email, "Owner Check Stores").success);

    const PinRecoveryResult owner = resultOf(SecurityService::verifyStoreAccountCredentials(email, kPassword));
    EXPECT_TRUE(owner.success) << owner.message.value_or("");

    // Same e-mail as above, so the password alone decides the different outcome.
    const PinRecoveryResult wrong = resultOf(SecurityService::verifyStoreAccountCredentials(email, "wrong-pass"));
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(wrong.message, "Incorrect email or password.");
}

TEST_F(LocalCloudTest, ADeletedAccountIsGoneAndItsSessionRemoved)
{
    const std::string email = newEmail();
    ASSERT_TRUE(createStore(email, "Deleted Stores").success);

    // The deletion's future carries no value; then() adds one for resultOf to return.
    resultOf(Rest::deleteCurrentAccount().then([] { return true; }));

    // The local half of the deletion; the refused sign-in below shows the backend's half.
    EXPECT_FALSE(prefs()->containsKey(Rest::kUidKey));
    const auto error = restErrorOf(Rest::signIn(email, kPassword));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Incorrect email or password.");
    // Its name is free again.
    EXPECT_TRUE(createStore(newEmail(), "Deleted Stores").success);
}

// Last: it stops the cloud.
TEST_F(LocalCloudTest, AStoppedCloudTimesOutNoEarlierThanTheLimitAndADownOneFailsAtOnce)
{
    // Undoes the fixture's override, so that the wait is measured against the program's own limit.
    Rest::setRequestTimeLimitForTesting(std::nullopt);
    // Paused processes keep their listening sockets, so the system still accepts the connection
    // but no answer comes. That gives a timeout and not a refused connection.
    LocalCloud::instance->signalEmulators(SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    const auto timedOut = restErrorOf(Rest::sendPasswordReset(newEmail()));
    const auto waited = std::chrono::steady_clock::now() - started;
    // Resumed before the first assertion, so a failure below cannot leave the emulators frozen; a
    // paused process would not act on an ordinary request to end either.
    LocalCloud::instance->signalEmulators(SIGCONT);

    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->code, "network_timeout");
    EXPECT_EQ(timedOut->message, "Request timed out. Check internet and try again.");
    // Just a lower bound: how much longer the wait takes depends on the machine's load.
    EXPECT_GE(waited, Rest::kRequestTimeLimit);

    ASSERT_TRUE(LocalCloud::instance->stop());
    // Nothing listens on the port any more, so the connection is refused at once and the error
    // code differs from the timeout's.
    const auto down = restErrorOf(Rest::signIn(newEmail(), kPassword));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->code, "network_error");
    EXPECT_EQ(down->message, "No internet connection. Please try again.");
}

} // namespace
