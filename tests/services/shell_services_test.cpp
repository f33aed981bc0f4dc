#include "core/legal_links.h"
#include "components/snack_bar.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/connectivity_service.h"
#include "services/shell/device_service.h"
#include "support/browser_stand_in.h"
#include "support/failing_write.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace shell_services_test {

namespace {

namespace fs = std::filesystem;
using pelmar_test::BrowserStandIn;
using pelmar_test::FakeHttpResponse;
using pelmar_test::FakeHttpServer;
using pelmar_test::readFile;
using pelmar_test::TempDir;
using pelmar_test::waitForFuture;
using pelmar_test::writeFile;

// Every test gets its own preference file as the process-wide store.
class ShellServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { bindStore(prefsFile()); }

    fs::path prefsFile() const { return dir_.path() / "Pelmar" / "Pelmar Billing" / "shared_preferences.json"; }

    static void bindStore(const fs::path& file)
    {
        PreferenceStore::setInstancePath(file.string());
        // Reading the new file at once keeps values of an earlier test's file out of this one.
        PreferenceStore::instance()->reload();
    }

    // What a new process would read from the file.
    BillingJson fileJson() const { return BillingJson::parse(readFile(prefsFile())); }

    // GoogleTest builds a new fixture object for each test, so each one starts with a folder of
    // its own and no preference file.
    TempDir dir_;
};

// ---- appearance ----

TEST_F(ShellServicesTest, LoadReadsTheStoredAppearanceAndTellsNobody)
{
    // The service is one object for the whole process and may still hold an earlier test's
    // appearance; load() brings it in line with the present file.
    AppearanceService& appearance = AppearanceService::instance();
    QSignalSpy changed(&appearance, &AppearanceService::changed);

    appearance.load();
    EXPECT_FALSE(appearance.isLightMode()) << "no stored value means dark";

    // The file is written past the store, so the store has to reload it before the service can
    // load the new value.
    writeFile(prefsFile(), R"({"flutter.pelmarPcLightMode":true})");
    PreferenceStore::instance()->reload();
    appearance.load();
    EXPECT_TRUE(appearance.isLightMode());

    writeFile(prefsFile(), R"({"flutter.pelmarPcLightMode":"yes"})");
    PreferenceStore::instance()->reload();
    appearance.load();
    EXPECT_FALSE(appearance.isLightMode()) << "a value of another type reads as dark";
    // Covers the three loads above, including those that switched the appearance: loading is not
    // announced as a change.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShellServicesTest, AChangeNotifiesThenPersistsAndTheSameValueDoesNeither)
{
    AppearanceService& appearance = AppearanceService::instance();
    appearance.load();
    QSignalSpy changed(&appearance, &AppearanceService::changed);

    // After load() without a file the appearance is dark already, so this asks for the value in
    // effect. It succeeds without a signal or a write.
    EXPECT_TRUE(appearance.setLightMode(false));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(fs::exists(prefsFile())) << "the present value is not written";

    // Starts as false, so it ends up true only if the listener ran and the service already
    // reported the new value at that moment.
    bool lightWhenNotified = false;
    const auto connection = QObject::connect(&appearance, &AppearanceService::changed,
                                             [&] { lightWhenNotified = appearance.isLightMode(); });
    EXPECT_TRUE(appearance.setLightMode(true));
    // The listener refers to a local variable while the service outlives the test, so it must be
    // disconnected before the body ends.
    QObject::disconnect(connection);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lightWhenNotified) << "listeners see the new value";
    // The file is parsed afresh here, so the check sees what was really saved and not what the
    // store holds in memory.
    EXPECT_EQ(fileJson()["flutter.pelmarPcLightMode"], true);

    // A new process reads the stored value.
    PreferenceStore::instance()->reload();
    appearance.load();
    EXPECT_TRUE(appearance.isLightMode());
}

TEST_F(ShellServicesTest, ToggleTwiceReturnsToTheFirstAppearanceAndWritesTwice)
{
    AppearanceService& appearance = AppearanceService::instance();
    appearance.load();
    QSignalSpy changed(&appearance, &AppearanceService::changed);

    EXPECT_TRUE(appearance.toggle());
    EXPECT_TRUE(appearance.isLightMode());
    EXPECT_EQ(fileJson()["flutter.pelmarPcLightMode"], true);
    EXPECT_TRUE(appearance.toggle());
    EXPECT_FALSE(appearance.isLightMode());
    EXPECT_EQ(fileJson()["flutter.pelmarPcLightMode"], false);
    EXPECT_EQ(changed.count(), 2);
}

// An appearance the preference file refuses is not switched to: the next
// start would undo it. Nobody is told of a change, and the stored appearance
// stays in effect.
TEST_F(ShellServicesTest, AnAppearanceTheFileRefusesStaysAsStored)
{
    // The refused case comes first, so it runs while no appearance has been stored yet; the second
    // case shows that the same call works without the obstacle.
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {{"the file refuses the write", true}, {"the file takes the write", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppearanceService& appearance = AppearanceService::instance();
        appearance.load();
        ASSERT_FALSE(appearance.isLightMode());
        QSignalSpy changed(&appearance, &AppearanceService::changed);
        // Optional, so that one loop body serves both cases and the obstacle can be lifted before
        // the fixture ends.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(prefsFile());

        EXPECT_EQ(appearance.setLightMode(true), !c.refused);
        EXPECT_EQ(changed.count(), c.refused ? 0 : 1);
        EXPECT_EQ(appearance.isLightMode(), !c.refused);
        // The store must agree with the service: a refused value may not linger in its memory,
        // where a later save could still write it.
        EXPECT_EQ(PreferenceStore::instance()->getBool(AppearanceService::kLightModeKey).value_or(false), !c.refused);
        held.reset();
        // Brings the service back to dark, which the next round asserts at its start, and shows
        // that the service still works once the obstacle is gone.
        ASSERT_TRUE(appearance.setLightMode(false));
    }
}

// ---- device ----

TEST_F(ShellServicesTest, DeviceIdIsMadeOnceAndStaysAcrossRestarts)
{
    const auto micros = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Times taken on both sides of the call bracket the time stamped into the identifier.
    const auto before = micros();
    const auto id = DeviceService::getDeviceId();
    const auto after = micros();
    ASSERT_TRUE(id.has_value());
    const std::string timePart = std::to_string(before);
    ASSERT_GT(id->size(), timePart.size());
    EXPECT_TRUE(id->find_first_not_of("0123456789") == std::string::npos) << *id;
    // The identifier has no separator, so the time is cut out by length: it has as many digits as
    // the time taken just before.
    const auto stamped = std::stoll(id->substr(0, timePart.size()));
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    // 4294967295, the largest 32-bit value, has ten digits.
    EXPECT_LE(id->size() - timePart.size(), 10u) << "the random part is below 2^32";

    // The second call must return the stored identifier, not compose another with a later time.
    EXPECT_EQ(DeviceService::getDeviceId(), id);
    EXPECT_EQ(fileJson()["flutter.deviceId"], *id);

    PreferenceStore::instance()->reload();
    EXPECT_EQ(DeviceService::getDeviceId(), id) << "a new process reads the stored identifier";
}

TEST_F(ShellServicesTest, AnEmptyStoredDeviceIdIsReplaced)
{
    writeFile(prefsFile(), R"({"flutter.deviceId":""})");
    PreferenceStore::instance()->reload();
    const auto id = DeviceService::getDeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_FALSE(id->empty());
    EXPECT_EQ(fileJson()["flutter.deviceId"], *id);
}

TEST_F(ShellServicesTest, ADeviceIdThatCannotBeStoredIsNotHandedOut)
{
    // A regular file stands where the parent folder would have to be, so the preference file below
    // it can be neither created nor written.
    writeFile(dir_.path() / "blocked", "a file where a folder should be");
    bindStore(dir_.path() / "blocked" / "prefs.json");
    EXPECT_FALSE(DeviceService::getDeviceId().has_value());
}

TEST(DeviceService, IdentifierIsTimeThenRandomWithoutSeparator)
{
    // The two numbers are simply written one after the other. The random part is not padded, so 0
    // adds a single digit and the length varies.
    EXPECT_EQ(DeviceService::composeDeviceId(1738300000123456, 4294967295u), "17383000001234564294967295");
    EXPECT_EQ(DeviceService::composeDeviceId(1738300000123456, 0), "17383000001234560");
}

TEST(DeviceCapabilityService, EveryPcGetsTheStandardProfile)
{
    const DeviceCapabilityProfile profile = DeviceCapabilityService::loadProfile();
    EXPECT_FALSE(profile.capabilityFlag);
    EXPECT_EQ(profile.recommendedSlotCount, 20);
    EXPECT_EQ(profile.alternateSlotCount, 20);
    EXPECT_EQ(profile.label, "Standard device profile");
}

// ---- connectivity ----

FakeHttpResponse redirectTo(const std::string& location)
{
    FakeHttpResponse response = FakeHttpResponse::text(302, "");
    response.headers.push_back({"Location", location});
    return response;
}

FakeHttpResponse closeWithoutAnswer()
{
    FakeHttpResponse response;
    response.closeWithoutAnswer = true;
    return response;
}

FakeHttpResponse neverAnswer()
{
    FakeHttpResponse response;
    response.neverAnswer = true;
    return response;
}

// The probe against a local server, with a clock the test moves on.
class ConnectivityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last answer is remembered across the process; without this, a test could get the
        // result of the one before it and send no request.
        network_service_detail::forgetRememberedResult();
        // The clock refers to this fixture, so TearDown has to take it out before the object is
        // destroyed.
        network_service_detail::setClock([this] { return now_; });
        network_service_detail::setProbeUrl(QUrl(QString::fromStdString(server_.baseUrl() + "/generate_204")));
    }
    void TearDown() override
    {
        network_service_detail::setProbeUrl({});
        network_service_detail::setClock({});
        network_service_detail::forgetRememberedResult();
    }

    bool probe()
    {
        const QFuture<bool> future = NetworkService::hasInternet();
        EXPECT_TRUE(waitForFuture(future));
        // An unfinished future counts as unreachable here; calling result() on it would block the
        // test after the wait had already failed.
        return future.isFinished() && future.result();
    }

    FakeHttpServer server_;
    // Moves only when a test advances it, so the age of a remembered answer does not depend on how
    // fast the machine is.
    network_service_detail::Clock::time_point now_{std::chrono::hours(1)};
};

TEST_F(ConnectivityTest, OnlyTheAnswers204And200CountAsReachable)
{
    struct Case
    {
        const char* name;
        FakeHttpResponse response;
        bool expected;
    };
    // Reachable means a 200 or 204 from the probed address itself. The redirect points at a path
    // that would answer 200, so following it would turn that case's result to true.
    const Case cases[] = {
        {"the endpoint's 204", FakeHttpResponse::text(204, ""), true},
        {"a captive portal's 200 page", FakeHttpResponse::text(200, "<html>login</html>", "text/html"), true},
        {"a server error", FakeHttpResponse::text(500, "down"), false},
        {"a portal's redirect is not followed", redirectTo(server_.baseUrl() + "/ok"), false},
        {"a connection closed without an answer", closeWithoutAnswer(), false},
    };
    for (const Case& c : cases) {
        // The clock stands still in this test, so without forgetting, the later cases would be
        // given the first one's answer.
        network_service_detail::forgetRememberedResult();
        server_.setHandler([&](const pelmar_test::FakeHttpRequest& request) {
            return request.path == "/ok" ? FakeHttpResponse::text(200, "") : c.response;
        });
        const std::size_t requestsBefore = server_.requests().size();
        EXPECT_EQ(probe(), c.expected) << c.name;
        // Qt's HTTP layer may resend a GET once when the server drops it.
        EXPECT_GT(server_.requests().size(), requestsBefore) << c.name;
        EXPECT_EQ(server_.requests().back().method, "GET") << c.name;
        // Also shows that the redirect was not followed, as /ok would then be the last path asked
        // for.
        EXPECT_EQ(server_.requests().back().path, "/generate_204") << c.name;
    }
}

TEST_F(ConnectivityTest, AnAnswerIsReusedForThreeSecondsThenProbedAgain)
{
    // The first answer is a failure on purpose: an unreachable result is remembered just like a
    // reachable one.
    server_.enqueue(FakeHttpResponse::text(500, ""));
    server_.enqueue(FakeHttpResponse::text(204, ""));

    EXPECT_FALSE(probe());
    EXPECT_EQ(server_.requests().size(), 1u);

    // Exactly three seconds is still within the limit; one millisecond more, at 3.001 seconds,
    // leads to a new request.
    now_ += std::chrono::seconds(3);
    const QFuture<bool> remembered = NetworkService::hasInternet();
    EXPECT_TRUE(remembered.isFinished()) << "answered at once";
    EXPECT_FALSE(remembered.result());
    EXPECT_EQ(server_.requests().size(), 1u) << "no request within 3 seconds";

    now_ += std::chrono::milliseconds(1);
    EXPECT_TRUE(probe());
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(ConnectivityTest, NoServerIsUnreachable)
{
    // Closed after SetUp took its address, so the probe goes to a port where this server no longer
    // listens.
    server_.close();
    EXPECT_FALSE(probe());
}

TEST_F(ConnectivityTest, AServerThatNeverAnswersTimesOutAsUnreachable)
{
    server_.setHandler([](const pelmar_test::FakeHttpRequest&) { return neverAnswer(); });
    EXPECT_FALSE(probe());
}

// ---- outside pages ----

class LegalLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.resize(800, 600);
        window_.show();
    }

    BrowserStandIn browser_;
    QMainWindow window_;
};

TEST_F(LegalLinksTest, TheThreePagesAreWebAddressesAndOpen)
{
    for (const std::string_view address :
         {LegalLinks::termsAndConditions, LegalLinks::privacyPolicy, LegalLinks::accountDeletion}) {
        EXPECT_TRUE(LegalLinks::open(&window_, address)) << address;
    }
    // ASSERT rather than EXPECT, since the loop below would prove nothing over an empty list.
    ASSERT_EQ(browser_.opened.size(), 3);
    for (const QUrl& url : browser_.opened) {
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_FALSE(url.host().isEmpty());
    }
    EXPECT_TRUE(currentSnackBarText(&window_).isEmpty());
}

TEST_F(LegalLinksTest, OnlyAbsoluteWebAddressesWithAHostAreOpened)
{
    struct Case
    {
        const char* address;
        bool opens;
    };
    // The scheme is matched without regard to case, and it is not enough alone: an http or https
    // address without a host is refused as well.
    const Case cases[] = {
        {"http://pelmar.example/terms", true},
        {"HTTPS://pelmar.example/privacy", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path-only", false},
        {"/relative/page", false},
        {"", false},
        {"mailto:owner@pelmar.example", false},
    };
    for (const Case& c : cases) {
        browser_.opened.clear();
        EXPECT_EQ(LegalLinks::open(&window_, c.address), c.opens) << c.address;
        EXPECT_EQ(browser_.opened.size(), c.opens ? 1 : 0) << c.address;
        EXPECT_EQ(currentSnackBarText(&window_), c.opens ? QString() : QString("Unable to open link right now."))
            << c.address;
        showSnackBar(&window_, "", 1);
        // The cases share one window, so this message must be gone before the next case reads the
        // text.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&window_).isEmpty(); }));
    }
}

TEST_F(LegalLinksTest, AFailureOnAScreenNoLongerShownSaysNothing)
{
    // The address is one that fails on a shown window with a message, so the silence here comes
    // from the window being hidden. A null window is accepted too and still returns the failure.
    window_.hide();
    EXPECT_FALSE(LegalLinks::open(&window_, "file:///etc/passwd"));
    EXPECT_TRUE(currentSnackBarText(&window_).isEmpty());
    EXPECT_FALSE(LegalLinks::open(nullptr, "file:///etc/passwd"));
}

} // namespace

} // namespace shell_services_test
