/*
 * Shows the form that sets the 4-digit PIN and stores it through SecurityService. setupPin()
 * checks the two entries on the UI thread, then hands the slow part to a worker pool; the answer
 * comes back to finishSetup() or to one of the failure handlers. busy_ blocks a second run while
 * one is under way, and done_ blocks it for good after success. Icons are drawn separately in
 * applyAppearance(), because their colours depend on the theme.
 */
#include "screens/pin_setup_screen.h"

#include "components/busy_button.h"
#include "components/layout_frames.h"
#include "components/progress_ring.h"
#include "components/snack_bar.h"
#include "screens/setup_screen_style.h"
#include "services/shell/long_work_pool.h"
#include "services/shell/security_service.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <string>

namespace style = setup_screen_style;
using style::Glyph;
using style::makeLabel;
using style::setRole;

namespace {

constexpr int kMaxWidth = 460;
constexpr int kPageMargin = 24;
constexpr int kShieldSize = 64;
constexpr int kFieldIconSize = 18;
// In milliseconds.
constexpr int kSuccessNoticeMs = 4000;

const QString kEmptyPinMessage = QStringLiteral("PIN cannot be empty");
const QString kPinFormatMessage = QStringLiteral("PIN must be exactly 4 digits");
const QString kMismatchMessage = QStringLiteral("New PINs do not match");
const QString kSetupFailedMessage = QStringLiteral("Failed to set PIN");
const QString kSuccessMessage = QStringLiteral("PIN set successfully!");

// The length limit stops a fifth character but lets through letters and short entries, as the
// digit hint only guides on-screen keyboards; the real check is in setupPin(). The leading action
// starts with an empty icon that applyAppearance() fills in. Its name is the field's with "Icon"
// added, such as "pinFieldIcon".
QLineEdit* makePinField(QWidget* parent, const char* objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setPlaceholderText(QStringLiteral("0000"));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(4);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    field->addAction(QIcon(), QLineEdit::LeadingPosition)->setObjectName(QString::fromLatin1(objectName) + "Icon");
    setRole(field, "pin");
    return field;
}

// Puts a caption above the field and returns the box that holds both. The field moves from its
// first parent into the box, so its lifetime follows the box from then on. The buddy link ties the
// caption to its field.
QWidget* captioned(QWidget* parent, const QString& caption, QLineEdit* field)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(caption, box);
    label->setObjectName(field->objectName() + QStringLiteral("Caption"));
    setRole(label, "caption");
    label->setBuddy(field);
    layout->addWidget(label);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

} // namespace

PinSetupScreen::PinSetupScreen(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), onDone_(std::move(onDone))
{
    setObjectName("pinSetupScreen");
    // A plain QWidget subclass does not paint a style sheet background unless this is set.
    setAttribute(Qt::WA_StyledBackground);

    auto* card = new QFrame;
    card->setObjectName("pinSetupCard");
    setRole(card, "card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 32, 32, 28);
    layout->setSpacing(14);

    shieldIcon_ = new QLabel(card);
    shieldIcon_->setObjectName("pinSetupIcon");
    shieldIcon_->setAlignment(Qt::AlignCenter);
    // Keeps the icon's place, 68 pixels, from the start, since the pixmap itself is set in
    // applyAppearance().
    shieldIcon_->setFixedHeight(kShieldSize + 4);
    layout->addWidget(shieldIcon_);
    layout->addWidget(makeLabel(card, "pinSetupTitle", QStringLiteral("Welcome to PELMAR"), "title", Qt::AlignHCenter));
    layout->addWidget(makeLabel(card, "pinSetupSubtitle", QStringLiteral("Set up a 4-digit PIN to secure your app"),
                                "subtitle", Qt::AlignHCenter));
    layout->addSpacing(8);

    pinField_ = makePinField(card, "pinField", QStringLiteral("Enter 4-digit PIN"));
    layout->addWidget(captioned(card, QStringLiteral("Enter 4-digit PIN"), pinField_));
    confirmField_ = makePinField(card, "confirmPinField", QStringLiteral("Confirm PIN"));
    layout->addWidget(captioned(card, QStringLiteral("Confirm PIN"), confirmField_));

    error_ = makeLabel(card, "pinSetupError", QString(), "error", Qt::AlignHCenter);
    error_->hide();
    layout->addWidget(error_);

    layout->addSpacing(4);
    setPinButton_ = new BusyButton(QStringLiteral("Set PIN"), card);
    setPinButton_->setObjectName("setPinButton");
    setPinButton_->setCursor(Qt::PointingHandCursor);
    setRole(setPinButton_, "primary");
    layout->addWidget(setPinButton_);

    // Points at the recovery that the PIN dialog offers; not a button here.
    layout->addWidget(makeLabel(card, "pinSetupForgotNote",
                                QStringLiteral("Forgot PIN? Use \"Forgot PIN?\" and verify your store account."),
                                "warningNote", Qt::AlignHCenter));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(
        new ResponsiveScrollFrame(card, kMaxWidth, QMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin), true));

    // Enter in the first field does nothing on purpose: the PIN is only
    // submitted once it has been typed twice.
    connect(confirmField_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            setupPin();
    });
    connect(setPinButton_, &QPushButton::clicked, this, &PinSetupScreen::setupPin);

    // Comes last because the callback touches the shield, both fields and the button, which must
    // all exist by then.
    style::followAppearance(this, [this] { applyAppearance(); });
}

// Stops at the first rule that fails, in the order empty, format, mismatch: "12" typed twice
// reports the format, while "1234" and "1243" report the mismatch. Nothing is stored until all
// three pass.
void PinSetupScreen::setupPin()
{
    // Enter in the second field and the button both lead here, so the guard sits in the method
    // itself.
    if (busy_ || done_)
        return;
    setError({});
    // Spaces at either end do not count: "123 " is checked as "123".
    const QString pin = pinField_->text().trimmed();
    const QString confirmation = confirmField_->text().trimmed();
    if (pin.isEmpty())
        return setError(kEmptyPinMessage);
    if (!SecurityService::isValidPinFormat(pin.toStdString()))
        return setError(kPinFormatMessage);
    if (confirmation != pin)
        return setError(kMismatchMessage);

    // Locks the form before the work is queued. The worker gets its own copy of the entry, so it
    // reads no widget off the UI thread.
    setBusy(true);
    // The digest is a deliberately slow password hash: it runs off the UI
    // thread so the spinner keeps turning.
    QtConcurrent::run(longWorkPool(), [entry = pin.toStdString()] { return SecurityService::setupPin(entry); })
        .then(this, [this](bool stored) { finishSetup(stored); })
        .onFailed(this, [this](const std::exception& error) {
            // Catches whatever derives from std::exception, thrown by the worker or by
            // finishSetup() after it. Passing `this` as context brings the handler back to the UI
            // thread and drops it if the screen is gone by then.
            setError(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
            setBusy(false);
        })
        .onFailed(this, [this] {
            // Takes what the handler above did not match. Without it such an error would leave the
            // form locked.
            setError(QStringLiteral("Error: unknown error"));
            setBusy(false);
        });
}

// Runs on the UI thread with the worker's answer. On false the message shows and the form is open
// again for another try.
void PinSetupScreen::finishSetup(bool stored)
{
    setBusy(false);
    if (!stored) {
        setError(kSetupFailedMessage);
        return;
    }
    // The button is enabled again by now, so this flag is what keeps a further click from storing
    // the PIN a second time.
    done_ = true;
    showSnackBar(this, kSuccessMessage, kSuccessNoticeMs);
    // The root may replace this screen from here on.
    if (onDone_)
        onDone_();
}

// Keeps the flag that setupPin() tests and the look of the controls in step; set one without the
// other and the form would seem open but ignore clicks, or the reverse.
void PinSetupScreen::setBusy(bool busy)
{
    busy_ = busy;
    setControlsEnabled({pinField_, confirmField_}, !busy);
    setPinButton_->setBusy(busy);
}

// An empty message hides the label, which then takes no room in the card.
void PinSetupScreen::setError(const QString& message)
{
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

// Pixmaps keep the colour they were drawn with, so a change of theme needs them drawn anew.
void PinSetupScreen::applyAppearance()
{
    const style::Colors colors = style::currentColors();
    style::applyTheme(this, colors);
    shieldIcon_->setPixmap(style::glyphPixmap(Glyph::Shield, colors.primary, kShieldSize));
    for (QLineEdit* field : {pinField_, confirmField_})
        for (QAction* action : field->actions())
            action->setIcon(style::glyphIcon(Glyph::Lock, colors.muted, kFieldIconSize));
    // The ring is looked up among the button's children and skipped when there is none.
    if (auto* ring = setPinButton_->findChild<ProgressRing*>())
        ring->setColor(colors.onPrimary);
}
