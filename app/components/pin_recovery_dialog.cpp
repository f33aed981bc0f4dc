/*
 * Runs the dialog that replaces a forgotten PIN. Opening it starts a lookup of the signed-in
 * e-mail, which fills the account line and an empty e-mail field. Two buttons start a PIN reset or
 * a password-reset mail, and these exclude each other through busy_ and sending_. Their answers
 * come back as continuations on the dialog, which first check finished_, then drop their flag and
 * call updateEnabled before reading the result. Only a successful PIN reset accepts the dialog.
 */
#include "components/pin_recovery_dialog.h"

#include "components/busy_button.h"
#include "components/pin_dialog_parts.h"
#include "components/snack_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace parts = pin_dialog_parts;

PinRecoveryDialog::Calls PinRecoveryDialog::appPinCalls()
{
    return {&SecurityService::getSignedInEmailAsync, &SecurityService::resetPinWithStoreCredentials,
            &SecurityService::sendPasswordResetForStoreEmail};
}

bool PinRecoveryDialog::show(QWidget* context, Calls calls)
{
    // exec runs its own event loop, in which the parent may be destroyed and take the dialog with
    // it. The QPointer is then null, exec has returned Rejected and the delete does nothing.
    QPointer<PinRecoveryDialog> dialog = new PinRecoveryDialog(context, std::move(calls));
    const bool reset = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return reset;
}

PinRecoveryDialog::PinRecoveryDialog(QWidget* parent, Calls calls)
    : ModalDialog(parent), calls_(std::move(calls))
{
    setObjectName("pinRecoveryDialog");
    setWindowTitle(QStringLiteral("Forgot PIN?"));
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(parts::makeHeading(this, "pinRecoveryTitle", QStringLiteral("Forgot PIN?")));
    auto* intro = new QLabel(QStringLiteral("Verify your store account password to set a new PIN."), this);
    intro->setObjectName("pinRecoveryIntro");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    accountLine_ = new QLabel(QStringLiteral("Account: Not available"), this);
    accountLine_->setObjectName("pinRecoveryAccount");
    QFont small = accountLine_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    accountLine_->setFont(small);
    accountLine_->setStyleSheet("color: #757575;");
    layout->addWidget(accountLine_);

    emailField_ = parts::makeOwnerEmailField(this, "ownerEmailField");
    layout->addWidget(parts::captioned(this, QStringLiteral("Store owner email"), emailField_));

    passwordField_ = parts::makeOwnerPasswordField(this, "ownerPasswordField", QStringLiteral("Store Password"),
                                                  "passwordVisibilityToggle", &passwordToggle_);
    layout->addWidget(parts::captioned(this, QStringLiteral("Store Password"), passwordField_));

    newPinField_ = parts::makePinField(this, "newPinField", QStringLiteral("New PIN"));
    layout->addWidget(parts::captioned(this, QStringLiteral("New PIN"), newPinField_));
    confirmPinField_ = parts::makePinField(this, "confirmPinField", QStringLiteral("Confirm New PIN"));
    layout->addWidget(parts::captioned(this, QStringLiteral("Confirm New PIN"), confirmPinField_));

    error_ = parts::makeErrorLabel(this, "pinRecoveryError");
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    resetPasswordButton_ = new BusyButton(QStringLiteral("Reset Password"), this);
    resetPasswordButton_->setObjectName("resetPasswordButton");
    resetPasswordButton_->setFlat(true);
    // Without this a focused button would become the default one, and Enter would press it instead
    // of Reset PIN.
    resetPasswordButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("pinRecoveryCancelButton");
    cancelButton_->setAutoDefault(false);
    resetPinButton_ = new BusyButton(QStringLiteral("Reset PIN"), this);
    resetPinButton_->setObjectName("resetPinButton");
    resetPinButton_->setDefault(true);
    buttons->addWidget(resetPasswordButton_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(resetPinButton_);
    layout->addLayout(buttons);

    connect(passwordToggle_, &QAction::triggered, this, &PinRecoveryDialog::togglePasswordVisibility);
    connect(resetPasswordButton_, &QPushButton::clicked, this, &PinRecoveryDialog::sendPasswordResetEmail);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetPinButton_, &QPushButton::clicked, this, &PinRecoveryDialog::recoverPin);

    loadSignedInEmail();
}

// Accepting and rejecting both end here. The flag is set before the base class closes the dialog,
// so an answer that arrives later changes nothing.
void PinRecoveryDialog::done(int result)
{
    finished_ = true;
    ModalDialog::done(result);
}

// Leaves busy_ alone, so the dialog can be used while the lookup runs.
void PinRecoveryDialog::loadSignedInEmail()
{
    if (!calls_.signedInEmail)
        return;
    QFuture<std::optional<std::string>> lookup;
    try {
        lookup = calls_.signedInEmail();
    } catch (const std::exception&) {
        // Without a known account the line says so; the owner types the e-mail.
        return;
    }
    // With the dialog as context the continuation runs in its thread and is dropped once the
    // dialog is destroyed. Taking the future, not its value, lets it run after a failure too;
    // result() then throws.
    lookup.then(this, [this](QFuture<std::optional<std::string>> answer) {
        if (finished_)
            return;
        std::optional<std::string> email;
        try {
            email = answer.result();
        } catch (const std::exception&) {
        }
        // No account, a blank address and a failed lookup all end as an empty string, shown as Not
        // available.
        signedInEmail_ = email ? QString::fromStdString(*email).trimmed() : QString();
        accountLine_->setText(QStringLiteral("Account: ")
                              + (signedInEmail_.isEmpty() ? QStringLiteral("Not available") : signedInEmail_));
        // What the owner typed meanwhile is kept.
        if (emailField_->text().trimmed().isEmpty() && !signedInEmail_.isEmpty())
            emailField_->setText(signedInEmail_);
    });
}

void PinRecoveryDialog::recoverPin()
{
    if (busy_ || sending_)
        return;
    setError({});
    const QString email = emailField_->text().trimmed();
    // The service trims the password itself and words an empty one.
    const QString password = passwordField_->text();
    const QString newPin = newPinField_->text().trimmed();
    const QString confirm = confirmPinField_->text().trimmed();
    QString problem;
    // The first failing test is the one reported: a PIN of 12 confirmed as 34 is told about its
    // length, not about the mismatch.
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        problem = QStringLiteral("Enter the store owner email address.");
    else if (!SecurityService::isValidPinFormat(newPin.toStdString()))
        problem = QStringLiteral("PIN must be exactly 4 digits");
    else if (newPin != confirm)
        problem = QStringLiteral("New PINs do not match");
    if (!problem.isEmpty()) {
        setError(problem);
        return;
    }

    busy_ = true;
    updateEnabled();
    QFuture<PinRecoveryResult> reset;
    try {
        reset = calls_.resetPin(email.toStdString(), password.toStdString(), newPin.toStdString());
    } catch (...) {
        // A call that throws before giving a future is turned into a failed one, so the
        // continuation still runs and clears busy_; otherwise the dialog would stay locked.
        reset = QtFuture::makeExceptionalFuture<PinRecoveryResult>(std::current_exception());
    }
    reset.then(this, [this](QFuture<PinRecoveryResult> answer) {
        if (finished_)
            return;
        busy_ = false;
        updateEnabled();
        std::optional<std::string> message;
        try {
            const PinRecoveryResult result = answer.result();
            if (result.success) {
                accept();
                return;
            }
            message = result.message;
        } catch (const std::exception&) {
        }
        // The message stays unset when the reset threw, so a failure without words of its own gets
        // the fixed text.
        setError(message && !message->empty() ? QString::fromStdString(*message)
                                              : QStringLiteral("Unable to reset PIN."));
    });
}

// A value in the answer is the problem to show; an empty optional means the mail went out. The
// dialog stays open either way, so the owner can still enter the new password here and reset the
// PIN.
void PinRecoveryDialog::sendPasswordResetEmail()
{
    if (busy_ || sending_)
        return;
    setError({});
    sending_ = true;
    updateEnabled();
    // The service trims and tests the e-mail and words the problem.
    QFuture<std::optional<std::string>> sent;
    try {
        sent = calls_.sendPasswordReset(emailField_->text().toStdString());
    } catch (...) {
        sent = QtFuture::makeExceptionalFuture<std::optional<std::string>>(std::current_exception());
    }
    sent.then(this, [this](QFuture<std::optional<std::string>> answer) {
        if (finished_)
            return;
        sending_ = false;
        updateEnabled();
        std::optional<std::string> message;
        try {
            message = answer.result();
        } catch (const std::exception&) {
            // Must be set here: an unset message would be taken as success and announce a mail
            // that was never confirmed.
            message = "Unable to send password reset email.";
        }
        if (message) {
            setError(QString::fromStdString(*message));
            return;
        }
        showSnackBar(parts::screenBelow(this),
                     QStringLiteral("Reset email sent. If you do not see it, check your spam/junk folder or add "
                                    "our email to your contacts."),
                     4000);
    });
}

void PinRecoveryDialog::togglePasswordVisibility()
{
    if (busy_)
        return;
    passwordHidden_ = !passwordHidden_;
    parts::setPasswordHidden(passwordField_, passwordToggle_, passwordHidden_);
}

// Derives the locks from the two flags, so it must be called after each change to either. While a
// mail is being sent, the fields and the password toggle stay usable but all three buttons are
// off; during a PIN reset the fields, the toggle and the buttons are off, Cancel included.
void PinRecoveryDialog::updateEnabled()
{
    resetPinButton_->setBusy(busy_);
    resetPasswordButton_->setBusy(sending_);
    setControlsEnabled({emailField_, passwordField_, newPinField_, confirmPinField_}, !busy_);
    passwordToggle_->setEnabled(!busy_);
    setControlsEnabled({resetPasswordButton_, cancelButton_, resetPinButton_}, !busy_ && !sending_);
}

void PinRecoveryDialog::setError(const QString& text)
{
    parts::setErrorText(error_, text);
}
