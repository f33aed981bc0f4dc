/*
 * Builds a two-tab form that creates a store or logs in to an existing one, and can also ask for a
 * password reset mail. Each action takes the same path: check the fields, mark the form busy,
 * probe for internet, call StoreService, then clear the busy state and show either an error under
 * the form or the outcome. Creation and login end in finish, which calls onDone_ at most once. The
 * flags busy_ and done_ are shared by both tabs and keep a second action from starting. Icons stay
 * empty while the tabs are built and get their pictures in applyAppearance, which therefore has to
 * come last in the constructor.
 */
#include "screens/store_setup_screen.h"

#include "components/busy_button.h"
#include "components/field_button.h"
#include "components/layout_frames.h"
#include "components/progress_ring.h"
#include "components/snack_bar.h"
#include "components/told_failure.h"
#include "core/legal_links.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/business_profile_selector.h"
#include "screens/setup_check_box.h"
#include "screens/setup_screen_style.h"
#include "screens/store_setup_screen_detail.h"
#include "services/preferences/preference_store.h"
#include "services/shell/connectivity_service.h"
#include "services/shell/store_service.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace style = setup_screen_style;
using style::Glyph;
using style::makeLabel;
using style::setRole;

namespace {

constexpr int kNewStoreMaxWidth = 560;
constexpr int kLoginMaxWidth = 520;
constexpr int kSetupPageMargin = 24;
constexpr int kGlyphSize = 64;
constexpr int kSetupFieldIconSize = 18;
constexpr int kResetNoticeMs = 4000;
// Long enough to read on the screen that follows.
constexpr int kBusinessProfileNoticeMs = 8000;

const QString kInvalidStoreNameMessage = QStringLiteral("Use English letters/numbers only (min 3 chars).");
const QString kInvalidEmailMessage = QStringLiteral("Enter a valid email address.");
const QString kShortPasswordMessage = QStringLiteral("Password must be at least 6 characters.");
const QString kPasswordMismatchMessage = QStringLiteral("Passwords do not match.");
const QString kAcceptTermsMessage = QStringLiteral("Please accept the Terms & Conditions and Privacy Policy.");
const QString kNoInternetMessage =
    QStringLiteral("No internet connection. Please connect to internet and try again.");
// A program started without cloud endpoints cannot reach any account
// service; saying "no internet" there sends the user after the wrong cause.
const QString kNoCloudEndpointsMessage = QStringLiteral(
    "This build has no cloud endpoints, so it cannot reach the store account service. Start it with ./run.sh "
    "(which starts the local cloud), or set PELMAR_IDENTITY_URL, PELMAR_TOKEN_URL, PELMAR_FUNCTIONS_URL and "
    "PELMAR_WEB_API_KEY before starting it.");
const QString kStoreEmptyPasswordMessage = QStringLiteral("Password cannot be empty.");
const QString kStoreCreateFailedMessage = QStringLiteral("Unable to create store.");
const QString kLoginFailedMessage = QStringLiteral("Unable to log in.");
const QString kBusinessProfileNotSavedMessage =
    QStringLiteral("Business profile not saved. Choose it again on the Products page in billing mode.");
const QString kResetSentMessage = QStringLiteral(
    "Password reset email sent. If you do not see it, check your spam/junk folder or add our email to your contacts.");

// Applies to new passwords only; login just refuses an empty one. Counted with QString::size, that
// is in UTF-16 units, so a character outside the basic plane counts as two.
constexpr int kMinPasswordLength = 6;

// Widgets that draw a glyph carry it here so a change of appearance can
// redraw them in the new colours.
constexpr const char* kGlyphProperty = "setupGlyph";

// An absent text becomes an empty string, which lets callers test one condition before falling
// back to their own message.
QString fromUtf8(const std::optional<std::string>& text)
{
    return text ? QString::fromStdString(*text) : QString();
}

// The label has no picture yet. It carries the glyph as a number, and applyAppearance turns that
// into a pixmap; the caller must add the label to glyphLabels_ or it stays blank.
QLabel* makeGlyphLabel(QWidget* parent, const char* objectName, Glyph glyph)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    // Reserves the picture's height plus 8, so 72 pixels, before there is a picture.
    label->setFixedHeight(kGlyphSize + 8);
    label->setProperty(kGlyphProperty, int(glyph));
    return label;
}

// A field with its caption above it, as the forms lay them out.
QWidget* captionedField(QWidget* parent, const QString& caption, QWidget* field)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(caption, box);
    // Built from the field's own name, for example storeNameFieldCaption, so the field must be
    // named before it is passed in.
    label->setObjectName(field->objectName() + QStringLiteral("Caption"));
    setRole(label, "caption");
    // Links the caption to its field, which assistive tools can use to name the field.
    label->setBuddy(field);
    layout->addWidget(label);
    // The field was created on the card; from here the box is its parent and owns it.
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

// A card holding one tab's form, in a column no wider than `maxWidth`.
QFrame* makeCard(const char* objectName)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    setRole(card, "card");
    // The tab builders cast card->layout() to QVBoxLayout without a check, so this has to remain a
    // QVBoxLayout.
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 28, 32, 32);
    layout->setSpacing(14);
    return card;
}

} // namespace

// The order of steps counts: buildAppBar creates tabs_, which the connection below needs, and the
// tab builders create the widgets that applyAppearance goes through.
StoreSetupScreen::StoreSetupScreen(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), onDone_(std::move(onDone))
{
    setObjectName("storeSetupScreen");
    // A QWidget subclass does not paint the background given by a style sheet unless this
    // attribute is set.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("storeSetupPages");
    // Pages are added in the order of the tabs, New Store at 0 and Login at 1, because the tab
    // index is used directly as the page index.
    pages_->addWidget(buildNewStoreTab());
    pages_->addWidget(buildLoginTab());
    layout->addWidget(pages_, 1);
    // Both sides already stand at index 0, so no first synchronisation is needed.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    // Runs applyAppearance at once, so it has to follow the building of both tabs: it uses the
    // buttons, password fields and icon lists without null checks.
    style::followAppearance(this, [this] { applyAppearance(); });
}

QWidget* StoreSetupScreen::buildAppBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName("storeSetupAppBar");
    setRole(bar, "appBar");
    auto* layout = new QVBoxLayout(bar);
    // No bottom margin, so the tabs rest directly on the bar's bottom border.
    layout->setContentsMargins(24, 12, 24, 0);
    layout->setSpacing(6);

    auto* title = new QLabel(QStringLiteral("Store Setup"), bar);
    title->setObjectName("storeSetupTitle");
    setRole(title, "appBarTitle");
    layout->addWidget(title);

    tabs_ = new QTabBar(bar);
    tabs_->setObjectName("storeSetupTabs");
    // Leaves out the style's own base line; the sheet draws the bar's border and the selected
    // tab's underline instead.
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setCursor(Qt::PointingHandCursor);
    tabs_->addTab(QStringLiteral("New Store"));
    tabs_->addTab(QStringLiteral("Login"));
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_, 0, Qt::AlignHCenter);
    return bar;
}

// Lays out the card from top to bottom and wires its keys and buttons. The widgets stay reachable
// through members because submitNewStore reads them and setBusy switches them off.
QWidget* StoreSetupScreen::buildNewStoreTab()
{
    QFrame* card = makeCard("newStoreCard");
    // makeCard gives the card a QVBoxLayout, which makes this cast valid.
    auto* layout = static_cast<QVBoxLayout*>(card->layout());

    auto* icon = makeGlyphLabel(card, "newStoreIcon", Glyph::Store);
    glyphLabels_.append(icon);
    layout->addWidget(icon);
    layout->addWidget(
        makeLabel(card, "newStoreHeading", QStringLiteral("New Store Setup"), "heading", Qt::AlignHCenter));
    layout->addWidget(makeLabel(card, "newStoreNameNotice", QStringLiteral("Store name cannot be changed after creation."),
                                "body", Qt::AlignHCenter));
    layout->addWidget(makeLabel(card, "newStoreNameHint",
                                QStringLiteral("* If you are unable to set your name, try something else because the "
                                               "name might already be used."),
                                "muted", Qt::AlignHCenter));
    layout->addSpacing(6);

    storeNameField_ = makeField(card, "storeNameField", QStringLiteral("Store Name (English only)"));
    // Added with an empty icon. The action goes into leadingIcons_ with its glyph number attached,
    // and applyAppearance draws the icon from that.
    leadingIcons_.append(storeNameField_->addAction(QIcon(), QLineEdit::LeadingPosition));
    leadingIcons_.last()->setProperty(kGlyphProperty, int(Glyph::Store));
    layout->addWidget(captionedField(card, QStringLiteral("Store Name (English only)"), storeNameField_));

    // The choice is read only after the store has been created, in saveBusinessProfile. Enter
    // skips this widget on its way from the name to the email field.
    profileSelector_ = new BusinessProfileSelector(card);
    layout->addWidget(profileSelector_);

    newStoreEmailField_ = makeField(card, "newStoreEmailField", QStringLiteral("Email"));
    // These hints only guide on-screen keyboards and other input methods; the address itself is
    // checked on submit.
    newStoreEmailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    leadingIcons_.append(newStoreEmailField_->addAction(QIcon(), QLineEdit::LeadingPosition));
    leadingIcons_.last()->setProperty(kGlyphProperty, int(Glyph::Mail));
    layout->addWidget(captionedField(card, QStringLiteral("Email"), newStoreEmailField_));

    newStorePassword_ =
        makePasswordField(card, "newStorePasswordField", "newStorePasswordToggle", QStringLiteral("Password"));
    layout->addWidget(captionedField(card, QStringLiteral("Password"), newStorePassword_.field));

    newStoreConfirm_ = makePasswordField(card, "newStoreConfirmPasswordField", "newStoreConfirmPasswordToggle",
                                         QStringLiteral("Confirm Password"));
    layout->addWidget(captionedField(card, QStringLiteral("Confirm Password"), newStoreConfirm_.field));

    newStoreError_ = makeLabel(card, "newStoreError", QString(), "error");
    // A hidden label takes no room in the layout; setNewStoreError shows it when there is
    // something to say.
    newStoreError_->hide();
    layout->addWidget(newStoreError_);

    layout->addWidget(buildAgreementRow(card));
    layout->addSpacing(4);

    createStoreButton_ = new BusyButton(QStringLiteral("Create Store"), card);
    createStoreButton_->setObjectName("createStoreButton");
    createStoreButton_->setCursor(Qt::PointingHandCursor);
    setRole(createStoreButton_, "primary");
    layout->addWidget(createStoreButton_);

    // Enter walks through the form and submits from its last field.
    connect(storeNameField_, &QLineEdit::returnPressed, newStoreEmailField_, qOverload<>(&QWidget::setFocus));
    // setFocus also has an overload that takes a focus reason, so qOverload<> picks the one
    // without arguments, which returnPressed can call.
    connect(newStoreEmailField_, &QLineEdit::returnPressed, newStorePassword_.field,
            qOverload<>(&QWidget::setFocus));
    connect(newStorePassword_.field, &QLineEdit::returnPressed, newStoreConfirm_.field,
            qOverload<>(&QWidget::setFocus));
    // Goes through the same method as the button, so Enter and a click pass the same checks.
    connect(newStoreConfirm_.field, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            submitNewStore();
    });
    connect(createStoreButton_, &QPushButton::clicked, this, &StoreSetupScreen::submitNewStore);

    return new ResponsiveScrollFrame(card, kNewStoreMaxWidth,
                                     QMargins(kSetupPageMargin, kSetupPageMargin, kSetupPageMargin, kSetupPageMargin), false);
}

// The check box holds only the words before the links. Its whole area toggles the tick, so the
// links are separate buttons that open a document without changing the consent.
QWidget* StoreSetupScreen::buildAgreementRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("agreementRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    agreementCheckBox_ = new SetupCheckBox(QStringLiteral("I agree to the"), row);
    agreementCheckBox_->setObjectName("agreementCheckBox");
    agreementCheckBox_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(agreementCheckBox_, 0, Qt::AlignVCenter);

    newStoreTermsLink_ = makeLink(row, "newStoreTermsLink", QStringLiteral("Terms && Conditions"));
    layout->addWidget(newStoreTermsLink_, 0, Qt::AlignVCenter);
    auto* conjunction = makeLabel(row, "agreementAnd", QStringLiteral("and"), "body");
    // makeLabel turns wrapping on, which a single short word in a horizontal row does not need.
    conjunction->setWordWrap(false);
    layout->addWidget(conjunction, 0, Qt::AlignVCenter);
    newStorePrivacyLink_ = makeLink(row, "newStorePrivacyLink", QStringLiteral("Privacy Policy"));
    layout->addWidget(newStorePrivacyLink_, 0, Qt::AlignVCenter);
    // Takes up the spare width so the parts stay together at the left.
    layout->addStretch(1);

    connect(newStoreTermsLink_, &QPushButton::clicked, this, &StoreSetupScreen::openTermsAndConditions);
    connect(newStorePrivacyLink_, &QPushButton::clicked, this, &StoreSetupScreen::openPrivacyPolicy);
    return row;
}

// Follows the pattern of the other tab with fewer fields. The error label here also serves
// forgotPassword, which takes its address from this tab's email field.
QWidget* StoreSetupScreen::buildLoginTab()
{
    QFrame* card = makeCard("loginCard");
    auto* layout = static_cast<QVBoxLayout*>(card->layout());

    auto* icon = makeGlyphLabel(card, "loginIcon", Glyph::Lock);
    glyphLabels_.append(icon);
    layout->addWidget(icon);
    layout->addWidget(
        makeLabel(card, "loginHeading", QStringLiteral("Login to Existing Store"), "heading", Qt::AlignHCenter));
    layout->addWidget(makeLabel(card, "loginSubtitle", QStringLiteral("Enter email and password to continue."), "body",
                                Qt::AlignHCenter));
    layout->addSpacing(6);

    loginEmailField_ = makeField(card, "loginEmailField", QStringLiteral("Email"));
    loginEmailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    leadingIcons_.append(loginEmailField_->addAction(QIcon(), QLineEdit::LeadingPosition));
    leadingIcons_.last()->setProperty(kGlyphProperty, int(Glyph::Mail));
    layout->addWidget(captionedField(card, QStringLiteral("Email"), loginEmailField_));

    loginPassword_ = makePasswordField(card, "loginPasswordField", "loginPasswordToggle", QStringLiteral("Password"));
    layout->addWidget(captionedField(card, QStringLiteral("Password"), loginPassword_.field));

    forgotPasswordButton_ = makeLink(card, "forgotPasswordButton", QStringLiteral("Forgot password?"));
    layout->addWidget(forgotPasswordButton_, 0, Qt::AlignRight);

    loginError_ = makeLabel(card, "loginError", QString(), "error");
    // Hidden until setLoginError gets a text that is not empty.
    loginError_->hide();
    layout->addWidget(loginError_);

    layout->addWidget(buildLoginLinksRow(card));
    layout->addSpacing(4);

    loginButton_ = new BusyButton(QStringLiteral("Login"), card);
    loginButton_->setObjectName("loginButton");
    loginButton_->setCursor(Qt::PointingHandCursor);
    setRole(loginButton_, "primary");
    layout->addWidget(loginButton_);

    // Enter moves from the email to the password and submits from there.
    connect(loginEmailField_, &QLineEdit::returnPressed, loginPassword_.field, qOverload<>(&QWidget::setFocus));
    connect(loginPassword_.field, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            submitLogin();
    });
    connect(loginButton_, &QPushButton::clicked, this, &StoreSetupScreen::submitLogin);
    connect(forgotPasswordButton_, &QPushButton::clicked, this, &StoreSetupScreen::forgotPassword);

    return new ResponsiveScrollFrame(card, kLoginMaxWidth, QMargins(kSetupPageMargin, kSetupPageMargin, kSetupPageMargin, kSetupPageMargin),
                                     false);
}

// The stretch at each end keeps the two links centred. They open the same documents as the links
// in the other tab's agreement row.
QWidget* StoreSetupScreen::buildLoginLinksRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("loginLinksRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addStretch(1);
    loginTermsLink_ = makeLink(row, "loginTermsLink", QStringLiteral("Terms && Conditions"));
    layout->addWidget(loginTermsLink_);
    loginPrivacyLink_ = makeLink(row, "loginPrivacyLink", QStringLiteral("Privacy Policy"));
    layout->addWidget(loginPrivacyLink_);
    layout->addStretch(1);

    connect(loginTermsLink_, &QPushButton::clicked, this, &StoreSetupScreen::openTermsAndConditions);
    connect(loginPrivacyLink_, &QPushButton::clicked, this, &StoreSetupScreen::openPrivacyPolicy);
    return row;
}

// The visible caption is a separate label, so its text is also given to the field as the
// accessible name.
QLineEdit* StoreSetupScreen::makeField(QWidget* parent, const char* objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    return field;
}

// Makes a hidden-text field with a leading lock icon and a trailing action that shows or hides the
// text. The returned pair is kept in a member so that setBusy and applyAppearance can reach both
// parts.
StoreSetupScreen::PasswordField StoreSetupScreen::makePasswordField(QWidget* parent, const char* objectName,
                                                                    const char* toggleName, const QString& label)
{
    PasswordField password;
    password.field = makeField(parent, objectName, label);
    password.field->setEchoMode(QLineEdit::Password);
    // Asks input methods not to predict or store what is typed.
    password.field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    leadingIcons_.append(password.field->addAction(QIcon(), QLineEdit::LeadingPosition));
    leadingIcons_.last()->setProperty(kGlyphProperty, int(Glyph::Lock));

    password.toggle = new QAction(password.field);
    password.toggle->setObjectName(toggleName);
    password.field->addAction(password.toggle, QLineEdit::TrailingPosition);
    letTabReachFieldButton(password.field, password.toggle);
    // Captures the pair by value because the local variable is gone by the time the action fires.
    // The copy is taken after the toggle has been filled in, so both parts are set in it.
    connect(password.toggle, &QAction::triggered, this, [this, password] { flipPasswordVisibility(password); });
    // Gives the action its first icon and tip, matching the echo mode set above.
    showPasswordState(password);
    return password;
}

// Builds a button that the sheet draws as a text link through the "link" role.
QPushButton* StoreSetupScreen::makeLink(QWidget* parent, const char* objectName, const QString& text)
{
    auto* link = new QPushButton(text, parent);
    link->setObjectName(objectName);
    link->setFlat(true);
    // "&&" is how a button shows one ampersand.
    link->setAccessibleName(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
    // Keeps Enter from pressing a link should the screen sit inside a dialog.
    link->setAutoDefault(false);
    link->setCursor(Qt::PointingHandCursor);
    setRole(link, "link");
    return link;
}

// Checks the form from top to bottom and stops at the first problem, so one message shows at a
// time. The checks that need no network come first; only then is the form marked busy and the
// probe started.
void StoreSetupScreen::submitNewStore()
{
    if (busy_ || done_)
        return;
    // Removes the message of the previous attempt before the new checks run.
    setNewStoreError({});
    const QString name = storeNameField_->text().trimmed();
    const QString email = newStoreEmailField_->text().trimmed();
    // Not trimmed, unlike the name and email: a space at either end is part of the password, and
    // submitLogin also passes it on unchanged.
    const QString password = newStorePassword_.field->text();
    const QString confirmation = newStoreConfirm_.field->text();

    if (!StoreService::isValidStoreName(name.toStdString()))
        return setNewStoreError(kInvalidStoreNameMessage);
    if (!store_setup_screen_detail::isValidEmail(email.toStdString()))
        return setNewStoreError(kInvalidEmailMessage);
    // With a minimum of 6, "abc12" stops here, while "abc123" goes on to be compared with the
    // confirmation.
    if (password.size() < kMinPasswordLength)
        return setNewStoreError(kShortPasswordMessage);
    if (password != confirmation)
        return setNewStoreError(kPasswordMismatchMessage);
    if (!agreementCheckBox_->isChecked())
        return setNewStoreError(kAcceptTermsMessage);
    // Tested before the probe, so a missing configuration is not reported as a lost connection.
    if (!StoreService::hasCloudEndpoints())
        return setNewStoreError(kNoCloudEndpointsMessage);

    // The probe is a network wait too, so the form is busy from here: a
    // second press cannot start a second creation.
    setBusy(true);
    // Passing this as context runs the continuation on the screen's thread and drops it if the
    // screen is destroyed first. The inputs are captured by value, so the request uses what was
    // checked rather than what the fields hold later.
    NetworkService::hasInternet().then(this, toldOnFailure(this, "Store creation", [this, name, email,
                                                                                  password](bool online) {
        if (!online) {
            // This path ends here, so it has to release the form itself.
            setBusy(false);
            setNewStoreError(kNoInternetMessage);
            return;
        }
        // The inner future is not returned to the outer chain, so it carries its own context and
        // failure handler.
        StoreService::createStore(email.toStdString(), password.toStdString(), name.toStdString())
            .then(this,
                  [this](const StoreAuthResult& result) {
                      // Comes before finish, because the screen may be replaced during that call.
                      setBusy(false);
                      if (result.success) {
                          // The store is made either way; a profile the
                          // file refused is said before the next screen.
                          const QPointer<QWidget> window = this->window();
                          // Saved before finish, while the selector that holds the choice is
                          // certain to exist.
                          const bool profileSaved = saveBusinessProfile();
                          // The store is bound: whatever stops the next
                          // screen is not a failed creation.
                          toldOnFailure(this, "Store setup", [this] { finish(); })();
                          // Shown on the window rather than on this screen, which may be gone
                          // after finish. The QPointer is null if the window has been destroyed as
                          // well.
                          if (!profileSaved && window)
                              showSnackBar(window, kBusinessProfileNotSavedMessage, kBusinessProfileNoticeMs);
                          return;
                      }
                      const QString error = fromUtf8(result.error);
                      // The service's own message wins; the general one fills in when it is absent
                      // or empty.
                      setNewStoreError(error.isEmpty() ? kStoreCreateFailedMessage : error);
                  })
            .onFailed(this, [this] {
                // The service reports every expected failure as a result;
                // anything else still must not leave the form stuck.
                setBusy(false);
                // Replaces whatever was thrown with the general message, since there is no result
                // to take a text from.
                setNewStoreError(kStoreCreateFailedMessage);
            });
    }));
}

// Takes the same path as submitNewStore with fewer checks. The password only has to be non-empty:
// the length rule is for choosing one, and whether this one is right is for the service to answer.
void StoreSetupScreen::submitLogin()
{
    if (busy_ || done_)
        return;
    setLoginError({});
    const QString email = loginEmailField_->text().trimmed();
    const QString password = loginPassword_.field->text();

    if (!store_setup_screen_detail::isValidEmail(email.toStdString()))
        return setLoginError(kInvalidEmailMessage);
    if (password.isEmpty())
        return setLoginError(kStoreEmptyPasswordMessage);
    if (!StoreService::hasCloudEndpoints())
        return setLoginError(kNoCloudEndpointsMessage);

    setBusy(true);
    // The probe and the login both run with the form busy; each way out below clears that state
    // before it shows a message or moves on.
    NetworkService::hasInternet().then(this, toldOnFailure(this, "Sign-in", [this, email, password](bool online) {
        if (!online) {
            setBusy(false);
            setLoginError(kNoInternetMessage);
            return;
        }
        StoreService::loginStore(email.toStdString(), password.toStdString())
            .then(this,
                  [this](const StoreAuthResult& result) {
                      // Released on success as well as on failure, and before finish can replace
                      // the screen.
                      setBusy(false);
                      if (result.success) {
                          // A login joins a store that already has its own
                          // business profile, so nothing is chosen here.
                          toldOnFailure(this, "Store setup", [this] { finish(); })();
                          return;
                      }
                      const QString error = fromUtf8(result.error);
                      // Falls back to the general text when the result carries no message.
                      setLoginError(error.isEmpty() ? kLoginFailedMessage : error);
                  })
            .onFailed(this, [this] {
                // Handles an exception that reaches the end of this chain; without it the form
                // would stay disabled.
                setBusy(false);
                setLoginError(kLoginFailedMessage);
            });
    }));
}

// Needs only the email of the login tab. It never calls finish: the screen stays so the user can
// log in with the new password.
void StoreSetupScreen::forgotPassword()
{
    if (busy_ || done_)
        return;
    setLoginError({});
    const QString email = loginEmailField_->text().trimmed();
    if (!store_setup_screen_detail::isValidEmail(email.toStdString()))
        return setLoginError(kInvalidEmailMessage);
    if (!StoreService::hasCloudEndpoints())
        return setLoginError(kNoCloudEndpointsMessage);

    // Uses the shared busy state, so neither a login nor a store creation can start while the mail
    // is being requested.
    setBusy(true);
    NetworkService::hasInternet().then(this, toldOnFailure(this, "Password reset mail", [this, email](bool online) {
        if (!online) {
            setBusy(false);
            setLoginError(kNoInternetMessage);
            return;
        }
        StoreService::sendPasswordReset(email.toStdString())
            .then(this,
                  [this](const std::optional<std::string>& failure) {
                      setBusy(false);
                      // The result is the reverse of the other two calls: a value is the failure
                      // message, and an empty optional means success.
                      if (failure) {
                          setLoginError(QString::fromStdString(*failure));
                          return;
                      }
                      // The screen is still in place here, so it can host the notice itself.
                      showSnackBar(this, kResetSentMessage, kResetNoticeMs);
                  })
            .onFailed(this, [this] {
                setBusy(false);
                // Goes to the error label and not to a notice, so it stays until the next attempt
                // clears it.
                setLoginError(QStringLiteral("Unable to send reset email."));
            });
    }));
}

// Writes the normalised key of the selected profile under the preference key declared with the
// billing dashboard. The result tells the caller whether to warn; the store exists by then, so
// false does not undo anything.
bool StoreSetupScreen::saveBusinessProfile()
{
    const std::string key = store_setup_screen_detail::normalizedBusinessProfile(profileSelector_->selectedKey());
    return PreferenceStore::instance()->setString(billing_dashboard_screen::kBusinessPresetPreferenceKey, key);
}

// Shared by the links of both tabs.
void StoreSetupScreen::openTermsAndConditions()
{
    LegalLinks::open(this, LegalLinks::termsAndConditions);
}

void StoreSetupScreen::openPrivacyPolicy()
{
    LegalLinks::open(this, LegalLinks::privacyPolicy);
}

// The single way out after a creation or a login.
void StoreSetupScreen::finish()
{
    if (done_)
        return;
    // Set before the callback, so a call that comes back in while onDone_ runs returns at once.
    // The submit methods and forgotPassword test the same flag and do nothing afterwards.
    done_ = true;
    // The root may replace this screen from here on; nothing after the call
    // touches it.
    if (onDone_)
        onDone_();
}

// Switches the controls of both tabs together, since an action on one tab must also block the
// other. A new input has to be added here, or it stays usable during a request. The tab bar is not
// in the list, so the user can still change tabs.
void StoreSetupScreen::setBusy(bool busy)
{
    busy_ = busy;
    setControlsEnabled({storeNameField_, newStoreEmailField_, newStorePassword_.field, newStoreConfirm_.field,
                        agreementCheckBox_, newStoreTermsLink_, newStorePrivacyLink_, loginEmailField_,
                        loginPassword_.field, forgotPasswordButton_, loginTermsLink_, loginPrivacyLink_},
                       !busy);
    // The toggles are actions rather than widgets, so they do not fit in the list above.
    for (QAction* toggle : {newStorePassword_.toggle, newStoreConfirm_.toggle, loginPassword_.toggle})
        toggle->setEnabled(!busy);
    profileSelector_->setChipsEnabled(!busy);
    // Both buttons are marked busy, whichever one was pressed.
    createStoreButton_->setBusy(busy);
    loginButton_->setBusy(busy);
}

// Sets text and visibility together: an empty message hides the label and gives its space back.
void StoreSetupScreen::setNewStoreError(const QString& message)
{
    newStoreError_->setText(message);
    newStoreError_->setVisible(!message.isEmpty());
}

// Does the same for the login tab, so a message appears on the tab whose action caused it.
void StoreSetupScreen::setLoginError(const QString& message)
{
    loginError_->setText(message);
    loginError_->setVisible(!message.isEmpty());
}

// The echo mode is the only record of whether the text is shown, so there is no second flag to
// keep in step with it.
void StoreSetupScreen::flipPasswordVisibility(const PasswordField& password)
{
    const bool hidden = password.field->echoMode() == QLineEdit::Password;
    password.field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    showPasswordState(password);
}

// Brings the toggle into line with the field. It runs when the pair is made, after each flip and
// on each appearance change, because the icon has its colour drawn in.
void StoreSetupScreen::showPasswordState(const PasswordField& password)
{
    const bool hidden = password.field->echoMode() == QLineEdit::Password;
    const style::Colors colors = style::currentColors();
    // The icon and the tip stand for what a click will do: an open eye while the text is hidden, a
    // struck-out one while it is shown.
    password.toggle->setIcon(style::glyphIcon(hidden ? Glyph::Eye : Glyph::EyeOff, colors.muted, kSetupFieldIconSize));
    const QString tip = hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    password.toggle->setToolTip(tip);
    password.toggle->setText(tip);
}

// Reapplies everything that depends on colour. The palette and sheet reach the child widgets by
// themselves, but pictures are painted in a fixed colour and have to be made again.
void StoreSetupScreen::applyAppearance()
{
    const style::Colors colors = style::currentColors();
    style::applyTheme(this, colors);
    // Each label tells which glyph it wants through the number stored at creation. std::as_const
    // keeps the loop from detaching the Qt container.
    for (QLabel* label : std::as_const(glyphLabels_))
        label->setPixmap(style::glyphPixmap(Glyph(label->property(kGlyphProperty).toInt()), colors.primary, kGlyphSize));
    for (QAction* action : std::as_const(leadingIcons_))
        action->setIcon(style::glyphIcon(Glyph(action->property(kGlyphProperty).toInt()), colors.muted, kSetupFieldIconSize));
    // Goes through pointers to the members, so no pair is copied. Only the icon and tip are
    // refreshed; a password being shown stays shown.
    for (const PasswordField* password : {&newStorePassword_, &newStoreConfirm_, &loginPassword_})
        showPasswordState(*password);
    // The ring's colour is set directly rather than through the sheet. It takes onPrimary, the
    // colour of the button's text, so it stands out against the primary background; a button
    // without a ring is skipped.
    for (BusyButton* button : {createStoreButton_, loginButton_})
        if (auto* ring = button->findChild<ProgressRing*>())
            ring->setColor(colors.onPrimary);
}
