/*
 * Follows the remote configuration from the backend's JSON answer to what the user gets to see.
 * The first tests read notice and update settings from JSON, with their defaults and type rules;
 * the next ones decide whether an outside address may be opened, whether to prompt for an update
 * and whether a notice is visible. The last group signs in against a fake server and fetches the
 * configuration for real, where each failure must end in the built-in configuration. Preferences,
 * endpoints and the once-per-run update check are shared static state, so the fixtures set or
 * reset them around each test.
 */
#include "services/preferences/preference_store.h"
#include "services/remote_config.h"
#include "services/shell/remote_config_service.h"
#include "services/shell/token_protection.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>

namespace remote_config_test {

namespace {

using pelmar_test::FakeHttpResponse;
using pelmar_test::FakeHttpServer;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using remote_config::claimUpdatePrompt;
using remote_config::decideUpdatePrompt;
using remote_config::isSafeOutsideUrl;

// Turns the readable name of a table row into a test name. GoogleTest accepts only letters, digits
// and underscores there, so "text digits" becomes "text_digits". Two rows of one table must still
// differ after this replacement.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = info.param.name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// ---- Reading the answer ----

TEST(RemoteConfigReadTest, MissingMembersGiveTheDefaults)
{
    // An empty object is a valid answer: missing members are filled with defaults instead of
    // failing the read.
    const auto config = AppRuntimeConfig::fromMap(BillingJson::object());
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(config->notice.enabled);
    EXPECT_EQ(config->notice.id, "default");
    EXPECT_EQ(config->notice.title, "");
    EXPECT_EQ(config->notice.severity, "info");
    EXPECT_FALSE(config->notice.actionLabel.has_value());
    // A notice can be dismissed unless the answer says otherwise, whereas both enabled flags
    // default to off.
    EXPECT_TRUE(config->notice.dismissible);
    EXPECT_FALSE(config->update.enabled);
    EXPECT_EQ(config->update.mode, "flexible");
    EXPECT_EQ(config->update.title, "Update available");
    EXPECT_EQ(config->update.message, "A newer Pelmar version is available on Google Play.");
    EXPECT_EQ(config->update.latestWindowsBuild, 0);
    EXPECT_FALSE(config->update.windowsDownloadUrl.has_value());
}

// Shows where the rules differ between fields. Title, message, severity and action address lose
// the blanks around them, but the id keeps its own. The update mode is also put in lower case,
// while the severity keeps its capitals.
TEST(RemoteConfigReadTest, FieldsAreReadByTheirRules)
{
    const auto config = AppRuntimeConfig::fromMap(BillingJson::parse(R"({
        "notice": {"enabled": true, "id": " n-7 ", "title": "  Outage ", "message": " Back soon ",
                   "severity": " WARNING ", "actionLabel": "  ", "actionUrl": " https://example.com/x ",
                   "dismissible": "false"},
        "update": {"enabled": true, "mode": " Immediate ", "title": " New build ", "message": null,
                   "latestWindowsBuild": "90", "minimumWindowsBuild": 90.7, "windowsDownloadUrl": null}
    })"));
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->notice.enabled);
    EXPECT_EQ(config->notice.id, " n-7 ");
    EXPECT_EQ(config->notice.title, "Outage");
    EXPECT_EQ(config->notice.message, "Back soon");
    EXPECT_EQ(config->notice.severity, "WARNING");
    // A label made only of blanks counts as no label, which in turn leaves the notice without an
    // action.
    EXPECT_FALSE(config->notice.actionLabel.has_value());
    EXPECT_EQ(config->notice.actionUrl, "https://example.com/x");
    EXPECT_TRUE(config->notice.dismissible) << "only the JSON value false turns dismissal off";
    EXPECT_EQ(config->update.mode, "immediate");
    EXPECT_EQ(config->update.title, "New build");
    // A null message is treated like a missing one and gets the default text.
    EXPECT_EQ(config->update.message, "A newer Pelmar version is available on Google Play.");
    EXPECT_EQ(config->update.latestWindowsBuild, 90);
    // Build numbers may arrive as text or as a real number, and 90.7 is cut to 90, not rounded to
    // 91.
    EXPECT_EQ(config->update.minimumWindowsBuild, 90);
}

// Only the JSON value true switches something on. The text "true" does not, so the notice stays
// hidden even though it has a title.
TEST(RemoteConfigReadTest, EnabledAsTextCountsAsFalse)
{
    const auto config = AppRuntimeConfig::fromMap(BillingJson::parse(
        R"({"notice": {"enabled": "true", "title": "T"}, "update": {"enabled": "true", "latestWindowsBuild": 99}})"));
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(config->notice.enabled);
    EXPECT_FALSE(config->notice.canShow());
    EXPECT_FALSE(config->update.enabled);
}

// A null member reads like a missing one. A string, list or number in its place makes the whole
// configuration fail, not just that member.
TEST(RemoteConfigReadTest, NullMembersReadAsEmptyAndOtherTypesFail)
{
    EXPECT_TRUE(AppRuntimeConfig::fromMap(BillingJson::parse(R"({"notice": null, "update": null})")).has_value());
    EXPECT_FALSE(AppRuntimeConfig::fromMap(BillingJson::parse(R"({"notice": "x"})")).has_value());
    EXPECT_FALSE(AppRuntimeConfig::fromMap(BillingJson::parse(R"({"update": []})")).has_value());
    EXPECT_FALSE(AppRuntimeConfig::fromMap(BillingJson::parse(R"({"update": 3})")).has_value());
}

// The built-in update settings are enabled, but with both builds at 0 they never lead to a prompt.
TEST(RemoteConfigReadTest, BuiltInConfigurationShowsNothing)
{
    const AppRuntimeConfig config = AppRuntimeConfig::builtIn();
    EXPECT_FALSE(config.notice.canShow());
    EXPECT_TRUE(config.update.enabled);
    EXPECT_EQ(config.update.latestWindowsBuild, 0);
    EXPECT_EQ(config.update.minimumWindowsBuild, 0);
    EXPECT_FALSE(decideUpdatePrompt(config.update).has_value());
}

// The value is held as JSON, so one table can mix numbers, text, booleans and null.
struct IntCase
{
    const char* name;
    BillingJson value;
    std::int64_t expected;
};

class RemoteConfigIntValueTest : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(RemoteConfigIntValueTest, ReadsBuildNumbers)
{
    EXPECT_EQ(remote_config_detail::intValue(GetParam().value), GetParam().expected);
}

// Real numbers are cut toward zero, so -3.9 gives -3. Text has to be one whole number, with at
// most one sign and optional blanks around it; anything else gives 0, including "90.5", "12a" and
// digits too many for 64 bits. The row named missing passes null.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigIntValueTest,
    ::testing::Values(IntCase{"integer unchanged", 85, 85}, IntCase{"real truncated", 90.7, 90},
                      IntCase{"negative real truncated toward zero", -3.9, -3},
                      IntCase{"text digits", "90", 90}, IntCase{"text with blanks around", " 91 ", 91},
                      IntCase{"text with a plus sign", "+92", 92}, IntCase{"negative text", "-4", -4},
                      IntCase{"letters", "abc", 0}, IntCase{"digits then letters", "12a", 0},
                      IntCase{"text real", "90.5", 0}, IntCase{"missing", nullptr, 0},
                      IntCase{"boolean", true, 0}, IntCase{"text beyond range", "99999999999999999999", 0},
                      IntCase{"two signs", "+-5", 0}),
    rowName<IntCase>);

// ---- Outside addresses ----

struct UrlCase
{
    const char* name;
    const char* url;
    bool safe;
};

class RemoteConfigUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

// The rule is strict on purpose of its use: the address comes from the backend and is offered to
// the user to open.
TEST_P(RemoteConfigUrlTest, AcceptsOnlyWebAddressesWithAHost)
{
    EXPECT_EQ(isSafeOutsideUrl(GetParam().url), GetParam().safe);
}

// Only http and https with a host pass, and the case of the scheme does not matter. An address
// with user information is refused although it is well formed, because the part before the at sign
// reads like the host while the real host comes after it. Blanks, control characters, backslashes
// and a port with letters are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigUrlTest,
    ::testing::Values(UrlCase{"https with path", "https://example.com/download/app.exe", true},
                      UrlCase{"http with port and query", "http://example.com:8080/x?y=1#z", true},
                      UrlCase{"scheme in capitals", "HTTPS://Example.com", true},
                      UrlCase{"ipv6 host", "https://[2001:db8::1]/x", true},
                      UrlCase{"host only", "https://example.com", true},
                      UrlCase{"no host", "https:///path", false}, UrlCase{"empty", "", false},
                      UrlCase{"scheme only", "https://", false}, UrlCase{"javascript", "javascript:alert(1)", false},
                      UrlCase{"file", "file:///C:/Windows/system32/calc.exe", false},
                      UrlCase{"ftp", "ftp://example.com/x", false}, UrlCase{"relative", "/download", false},
                      UrlCase{"scheme relative", "//example.com/x", false},
                      UrlCase{"host without scheme", "example.com/x", false},
                      UrlCase{"inner blank", "https://exa mple.com", false},
                      UrlCase{"control character", "https://example.com/\n", false},
                      UrlCase{"backslash", "https:\\\\example.com", false},
                      UrlCase{"user information", "https://bank.example@evil.example/", false},
                      UrlCase{"port with letters", "https://example.com:80a/", false},
                      UrlCase{"empty ipv6 host", "https://[]/", false}),
    rowName<UrlCase>);

// ---- Update decision ----

struct UpdateCase
{
    const char* name;
    std::int64_t latest;
    std::int64_t minimum;
    // A row that expects a prompt must set this, because the test then reads it as the expected
    // download address.
    std::optional<std::string> url;
    std::string title;
    std::string message;
    // When this is false the remaining expected values are not looked at, and the rows leave the
    // texts empty.
    bool prompts;
    bool required;
    std::string expectedTitle;
    std::string expectedMessage;
};

class RemoteConfigUpdateTest : public ::testing::TestWithParam<UpdateCase>
{
};

TEST_P(RemoteConfigUpdateTest, DecidesThePrompt)
{
    const UpdateCase& row = GetParam();
    RemoteUpdateConfig update;
    update.enabled = true;
    update.latestWindowsBuild = row.latest;
    update.minimumWindowsBuild = row.minimum;
    update.windowsDownloadUrl = row.url;
    update.title = row.title;
    update.message = row.message;

    const auto prompt = decideUpdatePrompt(update);
    // A mismatch ends the test here, so the comparisons below run only when a prompt was both
    // expected and given.
    ASSERT_EQ(prompt.has_value(), row.prompts);
    if (!prompt)
        return;
    EXPECT_EQ(prompt->required, row.required);
    EXPECT_EQ(prompt->title, row.expectedTitle);
    EXPECT_EQ(prompt->message, row.expectedMessage);
    EXPECT_EQ(prompt->downloadUrl, *row.url);
}

const std::string kUrl = "https://example.com/pelmar-setup.exe";
const std::string kTitle = "New build";
const std::string kMessage = "Faster printing.";

// The rows place the running build at 84: a latest build of 84 offers nothing and 85 prompts. A
// minimum above 84 makes the update required and replaces the title, but keeps the message. Being
// required does not help without a usable download address: with both builds at 85 and no address
// there is still no prompt.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigUpdateTest,
    ::testing::Values(
        UpdateCase{"same build offers nothing", 84, 84, kUrl, kTitle, kMessage, false, false, "", ""},
        UpdateCase{"older builds offer nothing", 80, 10, kUrl, kTitle, kMessage, false, false, "", ""},
        UpdateCase{"newer build offers an optional update", 85, 0, kUrl, kTitle, kMessage, true, false, kTitle, kMessage},
        UpdateCase{"higher minimum requires the update", 0, 85, kUrl, kTitle, kMessage, true, true, "Update required", kMessage},
        UpdateCase{"required wins over a newer build", 90, 85, kUrl, kTitle, kMessage, true, true, "Update required", kMessage},
        UpdateCase{"empty title and message fall back", 85, 0, kUrl, "", "", true, false, "Update available",
                   "A newer Pelmar PC version is available."},
        UpdateCase{"no download address offers nothing", 85, 85, std::nullopt, kTitle, kMessage, false, false, "", ""},
        UpdateCase{"unsafe download address offers nothing", 85, 85, std::string("file:///C:/setup.exe"), kTitle,
                   kMessage, false, false, "", ""},
        UpdateCase{"download address without a host offers nothing", 85, 0, std::string("https:///setup.exe"),
                   kTitle, kMessage, false, false, "", ""}),
    rowName<UpdateCase>);

// Joins the reading rules to the decision. The text "abc" reads as 0 and 84.9 is cut to 84, which
// is not above the running build. Rounding up to 85 would have forced a required update.
TEST(RemoteConfigUpdateTest, BuildNumbersReadFromTheAnswerDecide)
{
    const auto config = AppRuntimeConfig::fromMap(BillingJson::parse(R"({"update": {"enabled": true,
        "latestWindowsBuild": "abc", "minimumWindowsBuild": 84.9, "windowsDownloadUrl": "https://example.com/x"}})"));
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(decideUpdatePrompt(config->update).has_value());
}

// The check may prompt once per run of the program, and that state outlives a single test. It is
// reset before each test for a known start and again afterwards, so that nothing leaks into other
// tests.
class RemoteConfigOncePerRunTest : public ::testing::Test
{
protected:
    void SetUp() override { remote_config_detail::resetUpdateCheckForTesting(); }
    void TearDown() override { remote_config_detail::resetUpdateCheckForTesting(); }

    // Settings that would prompt on their own, so a missing prompt can only come from the check
    // being used up.
    static RemoteUpdateConfig realUpdate()
    {
        RemoteUpdateConfig update;
        update.enabled = true;
        update.latestWindowsBuild = 90;
        update.windowsDownloadUrl = kUrl;
        return update;
    }
};

// The same settings are passed twice; the second call gets nothing because the first has already
// claimed the prompt.
TEST_F(RemoteConfigOncePerRunTest, OnlyTheFirstEnabledCheckPrompts)
{
    EXPECT_TRUE(claimUpdatePrompt(realUpdate()).has_value());
    EXPECT_FALSE(claimUpdatePrompt(realUpdate()).has_value());
}

// Disabled settings return before the check is claimed, so a prompt is still possible when enabled
// settings arrive later in the run.
TEST_F(RemoteConfigOncePerRunTest, DisabledSettingsDoNotUseUpTheCheck)
{
    RemoteUpdateConfig disabled = realUpdate();
    disabled.enabled = false;
    EXPECT_FALSE(claimUpdatePrompt(disabled).has_value());
    EXPECT_TRUE(claimUpdatePrompt(realUpdate()).has_value());
}

// The built-in settings count as enabled, so they claim the check although they have nothing to
// offer. Real settings that arrive later in the same run then stay silent.
TEST_F(RemoteConfigOncePerRunTest, BuiltInSettingsAfterAFailedFetchUseUpTheCheck)
{
    EXPECT_FALSE(claimUpdatePrompt(AppRuntimeConfig::builtIn().update).has_value());
    EXPECT_FALSE(claimUpdatePrompt(realUpdate()).has_value());
}

// ---- Notice ----

class RemoteConfigNoticeTest : public ::testing::Test
{
protected:
    // Gives each test its own preferences file, so no dismissed id is left over from another test.
    void SetUp() override { PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string()); }

    // Builds a notice that can be shown as it stands. Its text is a title alone, so a test can
    // hide it by clearing that one field.
    static RemoteNoticeConfig notice(const std::string& id, bool dismissible = true)
    {
        RemoteNoticeConfig notice;
        notice.enabled = true;
        notice.id = id;
        notice.title = "Server maintenance";
        notice.dismissible = dismissible;
        return notice;
    }

    TempDir dir_;
};

// A title or a message alone is enough text, but the notice must also be enabled.
TEST_F(RemoteConfigNoticeTest, CanShowNeedsEnabledAndSomeText)
{
    RemoteNoticeConfig empty = notice("a");
    empty.title.clear();
    EXPECT_FALSE(empty.canShow());
    EXPECT_FALSE(remote_config::isNoticeVisible(empty));
    RemoteNoticeConfig messageOnly = empty;
    messageOnly.message = "Back at six.";
    EXPECT_TRUE(messageOnly.canShow());
    RemoteNoticeConfig disabled = notice("a");
    disabled.enabled = false;
    EXPECT_FALSE(disabled.canShow());
}

// Dismissal is remembered by id, so the same notice stays hidden after a restart while one with a
// new id appears.
TEST_F(RemoteConfigNoticeTest, DismissedNoticeStaysHiddenUntilANewIdArrives)
{
    EXPECT_TRUE(remote_config::isNoticeVisible(notice("n1")));
    ASSERT_TRUE(remote_config::dismissNotice(notice("n1")));
    EXPECT_EQ(PreferenceStore::instance()->getString("dismissedRemoteNoticeId"), "n1");

    // A later start reads the file again.
    PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
    EXPECT_FALSE(remote_config::isNoticeVisible(notice("n1")));
    EXPECT_TRUE(remote_config::isNoticeVisible(notice("n2")));

    // Overwrites the stored n1 with n2, which is why the older notice becomes visible again.
    ASSERT_TRUE(remote_config::dismissNotice(notice("n2")));
    EXPECT_TRUE(remote_config::isNoticeVisible(notice("n1"))) << "only the last dismissed id is kept";
}

TEST_F(RemoteConfigNoticeTest, NoticeThatCannotBeDismissedIgnoresTheStoredId)
{
    // Stores the id directly, as if the same notice had been dismissible when it was closed
    // earlier.
    ASSERT_TRUE(PreferenceStore::instance()->setString("dismissedRemoteNoticeId", "n1"));
    EXPECT_TRUE(remote_config::isNoticeVisible(notice("n1", false)));
    // The dismissed id can also be passed in by the caller. It is ignored here too, and hides the
    // notice only when dismissal is allowed.
    EXPECT_TRUE(remote_config::isNoticeVisible(notice("n1", false), std::string("n1")));
    EXPECT_FALSE(remote_config::isNoticeVisible(notice("n1", true), std::string("n1")));
}

// The action is offered only when the notice has a label and its address passes the same check as
// other outside addresses. If either fails there is no action address at all.
TEST_F(RemoteConfigNoticeTest, ActionNeedsALabelAndASafeAddress)
{
    RemoteNoticeConfig withAction = notice("a");
    withAction.actionLabel = "Read more";
    withAction.actionUrl = "https://example.com/status";
    EXPECT_EQ(remote_config::noticeActionUrl(withAction), "https://example.com/status");

    RemoteNoticeConfig noLabel = withAction;
    noLabel.actionLabel.reset();
    EXPECT_FALSE(remote_config::noticeActionUrl(noLabel).has_value());

    RemoteNoticeConfig unsafe = withAction;
    unsafe.actionUrl = "javascript:alert(1)";
    EXPECT_FALSE(remote_config::noticeActionUrl(unsafe).has_value());
}

// ---- Fetch ----

class RemoteConfigFetchTest : public ::testing::Test
{
protected:
    using Rest = WindowsFirebaseRestService;

    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        // Keeps the protection keys inside the temporary folder of the test.
        TokenProtection::setKeyFolder(dir_.path() / "keys");
        // All three endpoints point to the one fake server, so sign-in and configuration requests
        // end up in a single list, in the order they were sent.
        Rest::setEndpointsForTesting(
            Rest::Endpoints{server_.baseUrl(), server_.baseUrl(), server_.baseUrl(), "TestWebApiKey0123456789abcdefghijklmnop"});
        Rest::setRequestTimeLimitForTesting(pelmar_test::kHangLimit);
    }

    // The overrides are static and would outlive the fixture. They are taken back before the
    // server and the temporary folder are destroyed, so later tests do not use an address or
    // folder that is gone.
    void TearDown() override
    {
        Rest::setEndpointsForTesting(std::nullopt);
        Rest::setRequestTimeLimitForTesting(std::nullopt);
        TokenProtection::setKeyFolder({});
    }

    // Queues the answer first and then signs in, since the server needs a reply ready when the
    // request comes. This becomes request 0 in the server's list. A failed assertion here leaves
    // only this helper, not the calling test.
    void signIn()
    {
        server_.enqueue(FakeHttpResponse::json(200, {{"localId", "uid-1"}, {"email", "owner@shop.in"},
                                                     {"idToken", "id-1"}, {"refreshToken", "refresh-1"},
                                                     {"expiresIn", "3600"}}));
        ASSERT_TRUE(waitForFuture(Rest::signIn("owner@shop.in", "secret1")));
    }

    // Waits for the future before reading its result. The wait is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    AppRuntimeConfig fetch()
    {
        const QFuture<AppRuntimeConfig> future = AppRuntimeConfigService::fetch();
        EXPECT_TRUE(waitForFuture(future));
        return future.result();
    }

    // Recognises the built-in configuration by its fields. The enabled update flag is the telling
    // one: an empty but valid answer would also have no notice and no builds, but its update would
    // be off.
    static bool isBuiltIn(const AppRuntimeConfig& config)
    {
        return !config.notice.enabled && config.update.enabled && config.update.latestWindowsBuild == 0
               && config.update.minimumWindowsBuild == 0 && !config.update.windowsDownloadUrl;
    }

    TempDir dir_;
    FakeHttpServer server_;
};

// Signing in is request 0, so the configuration call is request 1. It sends the platform wrapped
// in a data object, carries the id token from the sign-in answer, and finds its settings under
// result in the reply.
TEST_F(RemoteConfigFetchTest, ReadsTheBackendsAnswer)
{
    signIn();
    server_.enqueue(FakeHttpResponse::json(200, {{"result", {
        {"notice", {{"enabled", true}, {"id", "n1"}, {"title", "Maintenance"}}},
        {"update", {{"enabled", true}, {"latestWindowsBuild", 90}, {"windowsDownloadUrl", "https://example.com/s.exe"}}}}}}));

    const AppRuntimeConfig config = fetch();
    EXPECT_TRUE(config.notice.canShow());
    EXPECT_EQ(config.notice.id, "n1");
    EXPECT_EQ(config.update.latestWindowsBuild, 90);
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(server_.requests()[1].path, "/getAppRuntimeConfig");
    EXPECT_EQ(server_.requests()[1].json(), BillingJson({{"data", {{"platform", "windows"}}}}));
    EXPECT_EQ(server_.requests()[1].header("Authorization"), "Bearer id-1");
}

// Goes through the failures one after another in a single session. The sign-in holds for all later
// steps, and each queued answer serves exactly one fetch.
TEST_F(RemoteConfigFetchTest, EveryFailureGivesTheBuiltInConfiguration)
{
    EXPECT_TRUE(isBuiltIn(fetch())) << "no signed-in owner";
    // Without a signed-in owner the fetch gives up before it contacts the server.
    EXPECT_TRUE(server_.requests().empty());

    signIn();
    // One member of the wrong type discards the whole answer, so no half-read configuration gets
    // through.
    server_.enqueue(FakeHttpResponse::json(200, {{"result", {{"notice", "not an object"}}}}));
    EXPECT_TRUE(isBuiltIn(fetch())) << "a member of the wrong type";

    server_.enqueue(FakeHttpResponse::json(500, {{"error", {{"status", "INTERNAL"}, {"message", "boom"}}}}));
    EXPECT_TRUE(isBuiltIn(fetch())) << "an error answer";

    // The status is 200 here, so the failure has to be noticed from the body.
    server_.enqueue(FakeHttpResponse::text(200, "<html/>", "text/html"));
    EXPECT_TRUE(isBuiltIn(fetch())) << "an answer that is not JSON";

    // A notice title nested 100,000 arrays deep: refused while reading, so
    // nothing later copies or writes it out level by level.
    const std::string deep = std::string(100'000, '[') + "\"Outage\"" + std::string(100'000, ']');
    // The body is sent as ready-made text, so the test itself never has to build or write out a
    // JSON value this deep.
    server_.enqueue(FakeHttpResponse::text(
        200, R"({"result": {"notice": {"enabled": true, "title": )" + deep + "}}}", "application/json"));
    EXPECT_TRUE(isBuiltIn(fetch())) << "an answer nested too deeply";

    // Comes last because no later step could get an answer from a closed server.
    server_.close();
    EXPECT_TRUE(isBuiltIn(fetch())) << "no network";
}

} // namespace

} // namespace remote_config_test
