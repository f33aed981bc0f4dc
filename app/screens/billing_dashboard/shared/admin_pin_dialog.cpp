/*
 * Asks for the admin PIN before a protected action and reports whether it may proceed. The static
 * show runs the dialog in a nested event loop and returns a copy of result_, which stays ungranted
 * unless checkPin finds a match or recoverPin hears that the PIN was reset. checkPin decides at
 * once, while recoverPin waits for a future with the controls disabled. busy_ keeps the two from
 * overlapping, and finished_ makes the handlers ignore an answer that comes after closing.
 */
#include "screens/billing_dashboard/shared/admin_pin_dialog.h"

#include "components/busy_button.h"
#include "components/pin_dialog_parts.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/admin_dialog_parts.h"
#include "services/pin_attempt_limit.h"
#include "services/pin_digest.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace billing_dashboard_screen {

namespace admin_parts = admin_dialog_parts;

AdminPinPromptResult AdminPinDialog::show(QWidget* context, const QString& actionText, const std::string& storedPin,
                                          ForgotPinAction onForgotPin)
{
    // The prompt goes with its parent if the screen closes first.
    QPointer<AdminPinDialog> dialog = new AdminPinDialog(context, actionText, storedPin, std::move(onForgotPin));
    dialog->exec();
    // The pointer is null when the parent was destroyed during exec; the default result means not
    // granted.
    if (!dialog)
        return {};
    // A copy is taken because result_ dies with the dialog on the next line. This result() hides
    // the int one of QDialog.
    AdminPinPromptResult result = dialog->result();
    delete dialog;
    return result;
}

AdminPinDialog::AdminPinDialog(QWidget* parent, const QString& actionText, std::string storedPin,
                               ForgotPinAction onForgotPin)
    : QDialog(parent), storedPin_(std::move(storedPin)), onForgotPin_(std::move(onForgotPin))
{
    setObjectName("adminPinDialog");
    setWindowTitle(QStringLiteral("Admin PIN Required"));
    setModal(true);
    setMinimumWidth(400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(pin_dialog_parts::makeHeading(this, "adminPinTitle", QStringLiteral("Admin PIN Required")));

    auto* line = new QLabel(QString::fromStdString(adminPinPromptLine(actionText.toStdString())), this);
    line->setObjectName("adminPinActionLine");
    line->setWordWrap(true);
    layout->addWidget(line);

    pinField_ = admin_parts::makeAdminPinField(this, "adminPinField", QStringLiteral("Admin PIN"));
    layout->addWidget(pin_dialog_parts::captioned(this, QStringLiteral("Admin PIN"), pinField_));
    pinError_ = pin_dialog_parts::makeErrorLabel(this, "adminPinError");
    layout->addWidget(pinError_);

    forgotButton_ = new BusyButton(QStringLiteral("Forgot Admin PIN? Reset with owner password"), this);
    forgotButton_->setObjectName("adminForgotPinButton");
    forgotButton_->setIcon(pin_dialog_parts::fieldIcon(pin_dialog_parts::FieldIcon::Reset));
    forgotButton_->setAutoDefault(false);
    forgotButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(forgotButton_);
    layout->addSpacing(4);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("adminPinCancelButton");
    cancelButton_->setProperty("variant", "text");
    cancelButton_->setAutoDefault(false);
    unlockButton_ = new QPushButton(QStringLiteral("Unlock"), this);
    unlockButton_->setObjectName("adminPinUnlockButton");
    unlockButton_->setProperty("variant", "filled");
    // Enter in the field runs the check itself; a default button would run
    // it a second time.
    unlockButton_->setAutoDefault(false);
    actions->addWidget(cancelButton_);
    actions->addWidget(unlockButton_);
    layout->addLayout(actions);

    connect(pinField_, &QLineEdit::returnPressed, this, &AdminPinDialog::checkPin);
    connect(unlockButton_, &QPushButton::clicked, this, &AdminPinDialog::checkPin);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(forgotButton_, &QPushButton::clicked, this, &AdminPinDialog::recoverPin);
    pinField_->setFocus();
}

// accept and reject both end here, so finished_ covers Unlock, Cancel and Escape alike.
void AdminPinDialog::done(int result)
{
    finished_ = true;
    QDialog::done(result);
}

void AdminPinDialog::checkPin()
{
    if (busy_ || finished_)
        return;
    // One admin PIN unlocks every protected action, so guesses are limited
    // across prompts and restarts; while a wait runs no PIN is tried.
    const PinAttemptLimit limit = PinAttemptLimit::adminPin();
    if (const std::string waiting = limit.runningWaitMessage(); !waiting.empty()) {
        setWrongPin(true, QString::fromStdString(waiting));
        return;
    }
    const std::string entry = pinField_->text().trimmed().toStdString();
    const pin_digest::PinDigestCheck check = pin_digest::verifyPinDigest(storedPin_, entry);
    if (!check.matches) {
        // An empty field is no guess.
        const std::chrono::seconds wait = entry.empty() ? std::chrono::seconds(0) : limit.recordMiss();
        // A positive wait from this miss replaces "Wrong PIN" with the lock message at once; zero
        // keeps the plain text.
        setWrongPin(true, wait.count() > 0 ? QString::fromStdString(PinAttemptLimit::lockedMessage(wait))
                                           : QStringLiteral("Wrong PIN"));
        pinField_->setFocus();
        // Selected text is replaced by the next digit typed.
        pinField_->selectAll();
        return;
    }
    limit.clear();
    result_.granted = true;
    // The PIN itself goes into the result only when the caller has to replace the stored value;
    // otherwise matchedPin stays empty.
    result_.needsUpgrade = check.needsUpgrade;
    if (check.needsUpgrade)
        result_.matchedPin = entry;
    accept();
}

// Hands over to the caller's reset action and waits without blocking. When no action was given the
// button does nothing.
void AdminPinDialog::recoverPin()
{
    if (busy_ || finished_ || !onForgotPin_)
        return;
    setWrongPin(false);
    setBusy(true);
    QFuture<bool> reset;
    // An action that throws before returning a future becomes a failed future, so both kinds of
    // failure take the path below.
    try {
        reset = onForgotPin_(this);
    } catch (...) {
        reset = QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    // Passing this as context runs the handler in the dialog's thread. Taking the future rather
    // than a bool lets the handler also see a failed one, where result() can throw.
    reset.then(this, [this](QFuture<bool> answer) {
        if (finished_)
            return;
        bool wasReset = false;
        try {
            // A future without a result, or one that fails with a std::exception, counts as no
            // reset.
            wasReset = answer.isValid() && answer.resultCount() > 0 && answer.result();
        } catch (const std::exception&) {
        }
        if (wasReset) {
            // The reset counts as admin access to the action that asked.
            result_.granted = true;
            accept();
            return;
        }
        setBusy(false);
        pinField_->setFocus();
    }).onCanceled(this, [this] {
        // A reset that was called off leaves the prompt as it was.
        if (!finished_)
            setBusy(false);
    });
}

// Cancel is disabled too, yet Escape can still close the dialog, which is why the reset handlers
// test finished_.
void AdminPinDialog::setBusy(bool busy)
{
    busy_ = busy;
    forgotButton_->setBusy(busy);
    setControlsEnabled({pinField_, forgotButton_, cancelButton_, unlockButton_}, !busy);
}

// A running wait is shown through here as well, so wrongPin_ is also true when no PIN was tried.
void AdminPinDialog::setWrongPin(bool wrong, const QString& message)
{
    wrongPin_ = wrong;
    admin_parts::setFieldError(pinField_, wrong);
    pin_dialog_parts::setErrorText(pinError_, wrong ? message : QString());
}

} // namespace billing_dashboard_screen
