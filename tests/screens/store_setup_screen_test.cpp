/*
 * Checks a two-tab store form: its field rules, store creation, login and reset mail against a
 * local HTTP server, and a few rule functions called without widgets. The fixture starts a fake
 * cloud that answers by path, aims the connectivity probe at the same server and then opens the
 * screen. A test sets its routes, fills and submits a form, waits for the busy flag to drop or the
 * completion counter to rise, and then reads labels, preferences and recorded requests. The probe
 * address and its remembered result are shared by the whole process, so they are reset before and
 * after each fixture test.
 */
#include "main/app_start_up_qt.h"
#include "screens/business_profile_selector.h"
#include "screens/store_setup_screen.h"
#include "screens/store_setup_screen_detail.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/connectivity_service.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/fake_cloud.h"
#include "support/failing_write.h"
#include "support/fake_http_server.h"
#include "support/shown_glyphs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace store_setup_screen_test {

namespace {

using pelmar_test::FakeCloud;
using pelmar_test::FakeHttpRequest;
using pelmar_test::FakeHttpResponse;
using pelmar_test::functionResult;
using pelmar_test::identityAnswer;
using pelmar_test::identityError;
using pelmar_test::TempDir;
using pelmar_test::waitUntil;

// kSignUpPath and kRegisterPath serve both to set an answer and to search the recorded requests,
// so the two cannot drift apart.
constexpr const char* kProbePath = "/generate_204";
constexpr const char* kSignInPath = "/v1/accounts:signInWithPassword";
constexpr const char* kSignUpPath = "/v1/accounts:signUp";
constexpr const char* kDeletePath = "/v1/accounts:delete";
constexpr const char* kResetPath = "/v1/accounts:sendOobCode";
constexpr const char* kProfilePath = "/getStoreProfile";
constexpr const char* kRegisterPath = "/registerStore";

// The tests compare whole texts, so a changed word on the screen has to be changed here too.
constexpr const char* kNameMessage = "Use English letters/numbers only (min 3 chars).";
constexpr const char* kEmailMessage = "Enter a valid email address.";
constexpr const char* kShortPasswordMessage = "Password must be at least 6 characters.";
constexpr const char* kMismatchMessage = "Passwords do not match.";
constexpr const char* kAgreementMessage = "Please accept the Terms & Conditions and Privacy Policy.";
constexpr const char* kNoInternetMessage = "No internet connection. Please connect to internet and try again.";
constexpr const char* kEmptyPasswordMessage = "Password cannot be empty.";
constexpr const char* kNoCloudEndpointsMessage =
    "This build has no cloud endpoints, so it cannot reach the store account service. Start it with ./run.sh "
    "(which starts the local cloud), or set PELMAR_IDENTITY_URL, PELMAR_TOKEN_URL, PELMAR_FUNCTIONS_URL and "
    "PELMAR_WEB_API_KEY before starting it.";

// A screen on a PC with temporary APPDATA and LOCALAPPDATA, whose cloud
// client and connectivity probe talk to a local server answering each path
// from a table.
class StoreSetupScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("APPDATA", QByteArray::fromStdString((dir_.path() / "roaming").string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString((dir_.path() / "local").string()));
        // After the environment: start-up reads it to place the files.
        cloud_.emplace(app_main::preferenceFilePath(), app_main::desktopAppDataDirectory());
        // The server's address is known only once cloud_ exists. A result remembered from an
        // earlier test could stand in for a new probe, so it is dropped.
        network_service_detail::setProbeUrl(QUrl(QString::fromStdString(cloud_->server().baseUrl() + kProbePath)));
        network_service_detail::forgetRememberedResult();
        // A 204 counts as online. Tests that need an offline PC replace this route with a 503.
        cloud_->route(kProbePath) = FakeHttpResponse::text(204, "");
        // Built last, so that the endpoints and the probe are in place before the screen can use
        // them.
        screen_ = std::make_unique<StoreSetupScreen>([this] { ++doneCalls_; });
        screen_->resize(1280, 800);
        screen_->show();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the screen goes before the server it may still be waiting on, as
        // after a request that gets no answer.
        screen_.reset();
        cloud_.reset();
        // Takes the address of the stopped server out of the shared probe, together with the
        // result it gave.
        network_service_detail::setProbeUrl(QUrl());
        network_service_detail::forgetRememberedResult();
        qunsetenv("APPDATA");
        qunsetenv("LOCALAPPDATA");
    }

    // Records a failure that names the missing widget, yet still returns null, because a function
    // with a result cannot use ASSERT.
    template <typename T>
    T* find(const char* name) const
    {
        T* widget = screen_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    // Empty when the label or a parent below the screen is hidden. The stacked pages hide the tab
    // that is not in front, so an error can be read only while its own tab is selected.
    QString text(const char* labelName) const
    {
        QLabel* label = find<QLabel>(labelName);
        return label->isVisibleTo(screen_.get()) ? label->text() : QString();
    }
    std::shared_ptr<PreferenceStore> prefs() const { return PreferenceStore::instance(); }

    // Sets all five inputs but does not bring their tab to the front, unlike fillLogin(). A test
    // coming from the login tab has to select index 0 first.
    void fillNewStore(const QString& name, const QString& email, const QString& password, const QString& confirmation,
                      bool agree)
    {
        field("storeNameField")->setText(name);
        field("newStoreEmailField")->setText(email);
        field("newStorePasswordField")->setText(password);
        field("newStoreConfirmPasswordField")->setText(confirmation);
        find<QCheckBox>("agreementCheckBox")->setChecked(agree);
    }

    // Selects the login tab first, which makes its button clickable and its error label readable
    // by text().
    void fillLogin(const QString& email, const QString& password)
    {
        find<QTabBar>("storeSetupTabs")->setCurrentIndex(1);
        field("loginEmailField")->setText(email);
        field("loginPasswordField")->setText(password);
    }

    void click(const char* buttonName) { QTest::mouseClick(find<QPushButton>(buttonName), Qt::LeftButton); }

    // Matches the path exactly and ignores how the request was answered, so a refused request
    // counts as sent too.
    bool requested(const char* path) const
    {
        for (const FakeHttpRequest& request : cloud_->requests())
            if (request.path == path)
                return true;
        return false;
    }

    // Creation takes two answers: the sign-up gives the account id "uid-new", the registration
    // gives the store id "store-42", and it is the second that ends up in the preferences.
    void routeSuccessfulCreation()
    {
        cloud_->route(kSignUpPath) = identityAnswer("uid-new");
        cloud_->route(kRegisterPath) = functionResult({{"ok", true}, {"storeId", "store-42"}});
    }

    TempDir dir_;
    // Optional so that SetUp can build it after the environment is set and TearDown can end it
    // after the screen.
    std::optional<FakeCloud> cloud_;
    std::unique_ptr<StoreSetupScreen> screen_;
    int doneCalls_ = 0;
};

// ---- New store checks, in order ----

struct NewStoreCase
{
    // Labels the row in a failure's trace; the next five values are the form's inputs, and the
    // last is the one message expected.
    const char* name;
    const char* storeName;
    const char* email;
    const char* password;
    const char* confirmation;
    bool agree;
    const char* message;
};

const NewStoreCase kNewStoreCases[] = {
    {"two-letter name fails before the empty e-mail", "ab", "", "", "", false, kNameMessage},
    {"name with a hyphen", "Shop-One", "owner@shop.in", "secret1", "secret1", true, kNameMessage},
    {"e-mail without a dot after the at sign", "Sharma Store", "owner@shop", "", "", false, kEmailMessage},
    {"e-mail with two at signs", "Sharma Store", "a@b@shop.in", "secret1", "secret1", true, kEmailMessage},
    {"five-character password even when confirmed", "Sharma Store", "owner@shop.in", "12345", "12345", false,
     kShortPasswordMessage},
    {"passwords differ", "Sharma Store", "owner@shop.in", "secret1", "secret2", false, kMismatchMessage},
    {"agreement is tested after the passwords", "Sharma Store", " owner@shop.in ", "secret1", "secret1", false,
     kAgreementMessage},
};

TEST_F(StoreSetupScreenTest, NewStoreShowsTheFirstFailingCheck)
{
    // The rows share one screen; each overwrites every input, so none depends on what the row
    // before it left.
    for (const NewStoreCase& row : kNewStoreCases) {
        SCOPED_TRACE(row.name);
        fillNewStore(row.storeName, row.email, row.password, row.confirmation, row.agree);
        click("createStoreButton");
        // Read without a wait: these checks finish within the click, before any request is
        // started.
        EXPECT_EQ(text("newStoreError"), QString::fromUtf8(row.message));
        EXPECT_FALSE(screen_->isBusy());
    }
    EXPECT_TRUE(cloud_->requests().empty()) << "no check that fails reaches the network";
    EXPECT_EQ(doneCalls_, 0);
}

// Both forms, the one shown and the one waiting, draw every character of
// their texts, and their icons are images.
TEST_F(StoreSetupScreenTest, EveryTextIsDrawnAndEveryIconIsAnImage)
{
    for (const std::string& fault : pelmar_test::glyphFaults(screen_.get()))
        ADD_FAILURE() << fault;
}

TEST_F(StoreSetupScreenTest, EnterInTheConfirmationSubmitsTheNewStoreForm)
{
    // A two-letter name fails the first check, so the message proves that Enter submitted the form
    // without any cloud answer being needed.
    fillNewStore("ab", "", "", "", false);
    QTest::keyClick(field("newStoreConfirmPasswordField"), Qt::Key_Return);
    EXPECT_EQ(text("newStoreError"), kNameMessage);
}

TEST_F(StoreSetupScreenTest, NoConnectionStopsTheCreationAfterTheOtherChecks)
{
    // The server does answer, but with 503, which does not count as a connection. The form is
    // otherwise valid, so the message can come only from the connectivity check.
    cloud_->route(kProbePath) = FakeHttpResponse::text(503, "");
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    click("createStoreButton");
    // The probe is a real request, so the verdict comes after the click; the end of the busy state
    // marks it.
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    EXPECT_EQ(text("newStoreError"), kNoInternetMessage);
    EXPECT_FALSE(requested(kSignUpPath));
    EXPECT_EQ(doneCalls_, 0);
}

// A program started straight from the build folder, without the endpoint
// variables, has only the build's stand-in endpoints. Whether the network is
// up or not, each form names that cause and sends nothing.
TEST_F(StoreSetupScreenTest, WithoutCloudEndpointsEachFormSaysHowToStartTheProgram)
{
    // Names under .invalid are reserved and do not resolve, so a request sent to them by mistake
    // could not reach a real service.
    const char* const kStandIn[] = {"https://identity.invalid", "https://token.invalid",
                                    "https://region-project.functions.invalid"};
    // Each form brings its own way to fill and submit itself and the label that shows its error;
    // login and password reset share one label.
    struct Form
    {
        const char* name;
        std::function<void()> submit;
        const char* errorLabel;
    };
    const Form forms[] = {
        {"create store",
         [this] {
             fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
             click("createStoreButton");
         },
         "newStoreError"},
        {"login",
         [this] {
             fillLogin("owner@shop.in", "secret1");
             click("loginButton");
         },
         "loginError"},
        {"password reset",
         [this] {
             // The password stays empty on purpose: a reset asks for the e-mail only, while the
             // login button would refuse this form.
             fillLogin("owner@shop.in", "");
             click("forgotPasswordButton");
         },
         "loginError"},
    };
    // Two passes over three forms make six submissions. The offline pass shows the order of the
    // causes: the missing endpoints are named, not the missing connection.
    for (const bool online : {true, false}) {
        cloud_->route(kProbePath) = FakeHttpResponse::text(online ? 204 : 503, "");
        // Without this the offline pass could reuse the online result of the first pass and leave
        // the 503 unasked.
        network_service_detail::forgetRememberedResult();
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.name) + (online ? ", online" : ", offline"));
            WindowsFirebaseRestService::setEndpointsForTesting(
                WindowsFirebaseRestService::Endpoints{kStandIn[0], kStandIn[1], kStandIn[2], ""});
            // Login and reset leave the second tab in front, where newStoreError would read as
            // empty when the offline pass starts again with the creation.
            find<QTabBar>("storeSetupTabs")->setCurrentIndex(0);
            form.submit();
            ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
            EXPECT_EQ(text(form.errorLabel), kNoCloudEndpointsMessage);
        }
    }
    EXPECT_TRUE(cloud_->requests().empty());
    EXPECT_EQ(doneCalls_, 0);
}

// ---- Login checks, in order ----

struct LoginCase
{
    const char* name;
    const char* email;
    const char* password;
    // Picks which of the login tab's two actions the row tries; both write to the same error
    // label.
    const char* button;
    const char* message;
};

// The first row breaks both rules, and the e-mail message must win. The reset row has a filled
// password, so it differs from the first login row in the button and shows that the e-mail rule
// holds for both.
const LoginCase kLoginCases[] = {
    {"empty e-mail fails before the empty password", "", "", "loginButton", kEmailMessage},
    {"e-mail without an at sign", "owner.shop.in", "secret1", "loginButton", kEmailMessage},
    {"empty password", "owner@shop.in", "", "loginButton", kEmptyPasswordMessage},
    {"forgot password with an empty e-mail", "", "secret1", "forgotPasswordButton", kEmailMessage},
};

TEST_F(StoreSetupScreenTest, LoginShowsTheFirstFailingCheck)
{
    for (const LoginCase& row : kLoginCases) {
        SCOPED_TRACE(row.name);
        fillLogin(row.email, row.password);
        click(row.button);
        EXPECT_EQ(text("loginError"), QString::fromUtf8(row.message));
    }
    EXPECT_TRUE(cloud_->requests().empty());
}

TEST_F(StoreSetupScreenTest, EnterInTheLoginPasswordSubmitsTheLoginForm)
{
    // The e-mail is valid and the password empty, so Enter gives a message at once and no sign-in
    // route is needed.
    fillLogin("owner@shop.in", "");
    QTest::keyClick(field("loginPasswordField"), Qt::Key_Return);
    EXPECT_EQ(text("loginError"), kEmptyPasswordMessage);
}

// ---- Creation and login against the cloud ----

TEST_F(StoreSetupScreenTest, CreationBindsTheStoreStoresTheProfileAndCallsOnDone)
{
    routeSuccessfulCreation();
    fillNewStore("  Sharma Store ", " owner@shop.in ", "secret1", "secret1", true);
    // Differs from the preselected "general", so the stored value proves that the choice was taken
    // over.
    find<BusinessProfileSelector>("businessProfileGroup")->chip("restaurant")->click();
    click("createStoreButton");

    // One busy flag covers both tabs while the request runs.
    EXPECT_TRUE(screen_->isBusy());
    // Fields of both tabs are listed. These checks stand before the first wait, while the request
    // cannot yet have ended the busy state.
    for (const char* name : {"storeNameField", "newStoreEmailField", "loginEmailField", "loginPasswordField"})
        EXPECT_FALSE(field(name)->isEnabled()) << name;
    for (const char* name : {"createStoreButton", "loginButton", "forgotPasswordButton", "newStoreTermsLink",
                             "loginPrivacyLink", "businessProfileChip_general"})
        EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(find<QCheckBox>("agreementCheckBox")->isEnabled());
    EXPECT_FALSE(find<QAction>("loginPasswordToggle")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("createStoreButton")->text().isEmpty()) << "the ring replaces the label";
    // The tab bar is the exception: the user may still switch tabs while the request runs.
    EXPECT_TRUE(find<QTabBar>("storeSetupTabs")->isEnabled());

    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_EQ(doneCalls_, 1);
    EXPECT_EQ(prefs()->getString("storeId"), "store-42");
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
    EXPECT_EQ(prefs()->getString("billingBusinessPreset"), "restaurant");
    // Makes sure that the creation went through the server before the loop looks at what was sent.
    ASSERT_TRUE(requested(kRegisterPath));
    for (const FakeHttpRequest& request : cloud_->requests()) {
        if (request.path == kSignUpPath) {
            // value() falls back to an empty text when the key is absent, so a sign-up without an
            // e-mail fails here as well.
            EXPECT_EQ(request.json().value("email", ""), "owner@shop.in");
        }
    }
}

TEST_F(StoreSetupScreenTest, CreationWithUntouchedChipsStoresGeneral)
{
    routeSuccessfulCreation();
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    // Sends the whole creation off from the keyboard. No chip was touched, so the stored profile
    // is the preselected one.
    QTest::keyClick(field("newStoreConfirmPasswordField"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_EQ(prefs()->getString("billingBusinessPreset"), "general");
}

TEST_F(StoreSetupScreenTest, LoginBindsTheOwnersStoreWithoutTouchingTheProfile)
{
    cloud_->route(kSignInPath) = identityAnswer("uid-7");
    // The profile names the store "other", yet the login must bind to the account id "uid-7"; only
    // the store name is taken from this answer.
    cloud_->route(kProfilePath) = functionResult({{"ok", true}, {"storeId", "other"}, {"storeName", "Sharma Store"}});
    fillLogin(" owner@shop.in ", "secret1");
    click("loginButton");
    EXPECT_TRUE(screen_->isBusy());
    EXPECT_FALSE(field("storeNameField")->isEnabled()) << "the other tab is disabled as well";

    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_EQ(doneCalls_, 1);
    EXPECT_EQ(prefs()->getString("storeId"), "uid-7");
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
    // A login has no profile choice of its own, so the key must stay absent rather than get the
    // default.
    EXPECT_FALSE(prefs()->containsKey("billingBusinessPreset"));
}

TEST_F(StoreSetupScreenTest, RefusedCreationShowsTheServersMessageAndKeepsTheForm)
{
    cloud_->route(kSignUpPath) = identityError("EMAIL_EXISTS");
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    // A chip other than the default, so that a kept choice can be told from a form that was reset
    // to "general".
    find<BusinessProfileSelector>("businessProfileGroup")->chip("pharmacy")->click();
    click("createStoreButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));

    EXPECT_EQ(text("newStoreError"), "Email already in use. Please log in instead.");
    EXPECT_EQ(doneCalls_, 0);
    EXPECT_EQ(field("storeNameField")->text(), "Sharma Store");
    EXPECT_EQ(field("newStoreEmailField")->text(), "owner@shop.in");
    EXPECT_EQ(field("newStorePasswordField")->text(), "secret1");
    EXPECT_EQ(field("newStoreConfirmPasswordField")->text(), "secret1");
    EXPECT_TRUE(find<QCheckBox>("agreementCheckBox")->isChecked());
    EXPECT_EQ(find<BusinessProfileSelector>("businessProfileGroup")->selectedKey(), "pharmacy");
    EXPECT_TRUE(field("storeNameField")->isEnabled());
    // The label is back in place of the ring, which shows that the button has left its busy look.
    EXPECT_EQ(find<QPushButton>("createStoreButton")->text(), "Create Store");
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    EXPECT_FALSE(prefs()->containsKey("billingBusinessPreset"));
}

// The cloud registered the store, but this PC could not store its binding:
// the form says what is true, nothing moves on, and a login with the same
// account then binds the PC and moves on.
TEST_F(StoreSetupScreenTest, ARegisteredStoreThePcCouldNotBeBoundToIsSaidAndALoginBindsIt)
{
    routeSuccessfulCreation();
    std::optional<pelmar_test::FolderInPlace> held;
    // The file is blocked only when the registration request arrives. The sign-up has been
    // answered by then, so what fails is the local binding and not an earlier step.
    cloud_->beforeAnswering(kRegisterPath, [&] { held.emplace(prefs()->filePath()); });
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    click("createStoreButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    EXPECT_EQ(text("newStoreError"), "The store is registered to this account, but this PC could not be set up to use "
                                     "it. Log in with this account to use the store on this PC.");
    EXPECT_EQ(doneCalls_, 0);
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    // The hook refers to the local `held`, which ends with this test's body while cloud_ lives on
    // until TearDown, so it is taken off here. Freeing the file then lets the login write.
    cloud_->beforeAnswering(kRegisterPath, {});
    held.reset();

    // The same account id as in the creation, so this is the owner of the registered store logging
    // in.
    cloud_->route(kSignInPath) = identityAnswer("uid-new");
    cloud_->route(kProfilePath) = functionResult({{"ok", true}, {"storeId", "store-42"}, {"storeName", "Sharma Store"}});
    fillLogin("owner@shop.in", "secret1");
    click("loginButton");
    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_EQ(prefs()->getString("storeName"), "Sharma Store");
}

// A login whose session and binding the preference file refuses stores
// neither and says so; the same login then works.
TEST_F(StoreSetupScreenTest, ALoginWhoseBindingCannotBeWrittenSaysSoAndStoresNothing)
{
    cloud_->route(kSignInPath) = identityAnswer("uid-7");
    // This answer carries no store id; the binding still gets one, as it is taken from the account
    // id.
    cloud_->route(kProfilePath) = functionResult({{"ok", true}, {"storeName", "Sharma Store"}});
    std::optional<pelmar_test::FolderInPlace> held;
    // Blocks the file at the profile request, after the sign-in has succeeded, so the login fails
    // while storing and not at the password.
    cloud_->beforeAnswering(kProfilePath, [&] { held.emplace(prefs()->filePath()); });
    fillLogin("owner@shop.in", "secret1");
    click("loginButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    EXPECT_EQ(text("loginError"), "Unable to sign in.");
    EXPECT_EQ(doneCalls_, 0);
    // The session and the binding are checked apart: a session left without its store would be a
    // half-finished login.
    EXPECT_FALSE(prefs()->containsKey(WindowsFirebaseRestService::kUidKey));
    EXPECT_FALSE(prefs()->containsKey("storeId"));
    cloud_->beforeAnswering(kProfilePath, {});
    held.reset();

    // The refused attempt left the form filled, so the click alone repeats the same login.
    click("loginButton");
    ASSERT_TRUE(waitUntil([this] { return doneCalls_ > 0; }));
    EXPECT_EQ(prefs()->getString("storeId"), "uid-7");
}

TEST_F(StoreSetupScreenTest, RefusedStoreNameShowsTheBackendsText)
{
    cloud_->route(kSignUpPath) = identityAnswer("uid-new");
    // The refusal comes as ok = false in the function's result, and its text is shown word for
    // word. The identity service's error codes are turned into sentences instead.
    cloud_->route(kRegisterPath) = functionResult({{"ok", false}, {"error", "Store name already taken"}});
    // The account already exists when the store name is refused, so a request to delete it has an
    // answer ready.
    cloud_->route(kDeletePath) = FakeHttpResponse::json(200, BillingJson::object());
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    click("createStoreButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    EXPECT_EQ(text("newStoreError"), "Store name already taken");
    EXPECT_EQ(doneCalls_, 0);
}

TEST_F(StoreSetupScreenTest, RefusedLoginShowsTheServersMessageAndKeepsTheForm)
{
    cloud_->route(kSignInPath) = identityError("INVALID_LOGIN_CREDENTIALS");
    fillLogin("owner@shop.in", "wrong-password");
    click("loginButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    EXPECT_EQ(text("loginError"), "Incorrect email or password.");
    EXPECT_EQ(field("loginEmailField")->text(), "owner@shop.in");
    // The password stays too, so a typing mistake can be corrected without starting over.
    EXPECT_EQ(field("loginPasswordField")->text(), "wrong-password");
    EXPECT_EQ(doneCalls_, 0);
    EXPECT_FALSE(prefs()->containsKey("storeId"));
}

TEST_F(StoreSetupScreenTest, ResetMailSuccessIsAPassingNotice)
{
    cloud_->route(kResetPath) = FakeHttpResponse::json(200, {{"email", "owner@shop.in"}});
    fillLogin("owner@shop.in", "");
    click("forgotPasswordButton");
    ASSERT_TRUE(waitUntil([this] { return !screen_->isBusy(); }));
    // The outcome is told in the passing notice alone; the error label must stay empty.
    EXPECT_TRUE(text("loginError").isEmpty());
    EXPECT_EQ(find<QLabel>("snackBarText")->text(),
              "Password reset email sent. If you do not see it, check your spam/junk folder or add our email to your "
              "contacts.");
}

// ---- Controls ----

TEST_F(StoreSetupScreenTest, ShowHideButtonFlipsOnlyItsOwnField)
{
    // The tooltip names what the next press will do, so it reads "Show password" while the text is
    // hidden and changes with each trigger.
    QAction* toggle = find<QAction>("newStorePasswordToggle");
    EXPECT_EQ(toggle->toolTip(), "Show password");
    toggle->trigger();
    EXPECT_EQ(field("newStorePasswordField")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(toggle->toolTip(), "Hide password");
    // The confirmation and the login password have their own state: showing one field must not
    // reveal the others.
    EXPECT_EQ(field("newStoreConfirmPasswordField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field("loginPasswordField")->echoMode(), QLineEdit::Password);
    toggle->trigger();
    EXPECT_EQ(field("newStorePasswordField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle->toolTip(), "Show password");
}

TEST_F(StoreSetupScreenTest, StartsOnTheNewStoreTabAndChipsKeepOneSelection)
{
    auto* tabs = find<QTabBar>("storeSetupTabs");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "New Store");
    EXPECT_EQ(tabs->tabText(1), "Login");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The tab bar and the stacked pages are separate widgets, so the index of each is checked.
    EXPECT_EQ(find<QStackedWidget>("storeSetupPages")->currentIndex(), 0);

    auto* selector = find<BusinessProfileSelector>("businessProfileGroup");
    EXPECT_EQ(selector->selectedKey(), "general");
    selector->chip("liquor")->click();
    // A plain toggle would switch the chip off at the second click and leave no profile selected.
    selector->chip("liquor")->click();
    EXPECT_EQ(selector->selectedKey(), "liquor") << "choosing the chosen chip keeps it";
    EXPECT_TRUE(selector->chip("liquor")->isChecked());
    EXPECT_FALSE(selector->chip("general")->isChecked());
    EXPECT_EQ(find<QLabel>("businessProfileDescription")->text(),
              "Bottle, peg and loose ml stock deduction with billing and reports.");
}

// ---- Rules without widgets ----

struct EmailCase
{
    const char* text;
    bool valid;
};

TEST(StoreSetupRulesTest, EmailRule)
{
    const EmailCase cases[] = {
        {"owner@shop.in", true},     {"  owner@shop.in  ", true}, {"a@b.c", true},       {"a b@c.d", true},
        {"", false},                 {"owner", false},            {"@shop.in", false},   {"owner@", false},
        {"owner@shop", false},       {"owner@.in", false},        {"owner@shop.", false}, {"a@b@c.d", false},
        {"owner@shop..in", true},
    };
    for (const EmailCase& row : cases)
        EXPECT_EQ(store_setup_screen_detail::isValidEmail(row.text), row.valid) << '"' << row.text << '"';
}

TEST(StoreSetupRulesTest, UnknownProfileKeysReadAsGeneral)
{
    using namespace store_setup_screen_detail;
    EXPECT_EQ(businessProfileLabel("kirana"), "Kirana / Dairy");
    // Keys are matched with their case: "Restaurant" is not "restaurant" and gets the label of the
    // general profile.
    EXPECT_EQ(businessProfileLabel("Restaurant"), "General Retail");
    EXPECT_EQ(businessProfileDescription("unknown"), businessProfileDescription("general"));
    // Unknown keys turn into "general", while a known one comes back unchanged.
    EXPECT_EQ(normalizedBusinessProfile("bakery"), "general");
    EXPECT_EQ(normalizedBusinessProfile("services"), "services");
}

// Writes the two tabs in both appearances to PELMAR_SCREENSHOT_DIR for a
// look by eye; skipped when that is not set.
TEST_F(StoreSetupScreenTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PELMAR_SCREENSHOT_DIR not set";
    // The appearance is shared by the process; the value found here is put back at the end of the
    // test.
    const bool wasLight = AppearanceService::instance().isLightMode();
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        const QString mode = light ? "light" : "dark";
        // The first pass ends on the login tab, so the second has to return to this one before it
        // clicks and grabs.
        find<QTabBar>("storeSetupTabs")->setCurrentIndex(0);
        // Differing passwords stop the form at a local check, which puts an error into the picture
        // without any cloud answer.
        fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret2", false);
        click("createStoreButton");
        QTest::qWait(50);
        screen_->grab().save(QString::fromUtf8(folder) + "/store_setup_new_" + mode + ".png");
        auto* frame = find<QStackedWidget>("storeSetupPages")->currentWidget();
        // Each page is expected to be a scroll area itself; the cast gives null for any other
        // widget.
        auto* scroll = qobject_cast<QScrollArea*>(frame);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        screen_->grab().save(QString::fromUtf8(folder) + "/store_setup_new_bottom_" + mode + ".png");
        // Back to the top, so that the dark pass starts from the same view as the light one.
        scroll->verticalScrollBar()->setValue(0);
        fillLogin("owner@shop.in", "");
        click("loginButton");
        QTest::qWait(50);
        screen_->grab().save(QString::fromUtf8(folder) + "/store_setup_login_" + mode + ".png");
    }
    // The busy form: a creation whose sign-up never answers.
    cloud_->route(kSignUpPath).neverAnswer = true;
    find<QTabBar>("storeSetupTabs")->setCurrentIndex(0);
    fillNewStore("Sharma Store", "owner@shop.in", "secret1", "secret1", true);
    click("createStoreButton");
    // A fixed wait, because this busy state has no end to wait for. The form is still busy when
    // the test finishes, and TearDown then destroys the screen before the server.
    QTest::qWait(300);
    auto* scroll = qobject_cast<QScrollArea*>(find<QStackedWidget>("storeSetupPages")->currentWidget());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    screen_->grab().save(QString::fromUtf8(folder) + "/store_setup_new_busy.png");
    AppearanceService::instance().setLightMode(wasLight);
}

} // namespace

} // namespace store_setup_screen_test
