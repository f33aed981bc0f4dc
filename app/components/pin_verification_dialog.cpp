/*
 * Asks for the PIN and accepts on a correct entry or a completed recovery. A check runs in one go:
 * the entry is trimmed and tested, PinAttemptLimit is asked whether a wait runs, and only then is
 * the PIN tried and the outcome recorded. A miss leaves the dialog open unless it starts a wait,
 * which closes it. busy_ bars a second start meanwhile, and finished_ marks a dialog that has
 * closed.
 */
#include "components/pin_verification_dialog.h"

#include "components/busy_button.h"
#include "components/pin_dialog_parts.h"
#include "components/pin_recovery_dialog.h"
#include "components/snack_bar.h"
#include "services/pin_attempt_limit.h"
#include "services/shell/security_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace parts = pin_dialog_parts;

PinVerificationDialog::Calls PinVerificationDialog::appPinCalls()
{
    // The lambda is needed because PinRecoveryDialog::show has a second, defaulted parameter,
    // which a plain function pointer could not fill in.
    return {&SecurityService::verifyPin, [](QWidget* parent) { return PinRecoveryDialog::show(parent); }};
}

bool PinVerificationDialog::show(QWidget* context, Calls calls)
{
    // The dialog goes with its parent if the screen closes first.
    QPointer<PinVerificationDialog> dialog = new PinVerificationDialog(context, std::move(calls));
    const bool verified = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return verified;
}

PinVerificationDialog::PinVerificationDialog(QWidget* parent, Calls calls)
    : ModalDialog(parent), calls_(std::move(calls))
{
    setObjectName("pinVerificationDialog");
    setWindowTitle(QStringLiteral("Enter PIN"));
    setMinimumWidth(380);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(parts::makeHeading(this, "pinVerificationTitle", QStringLiteral("Enter PIN")));
    auto* subtitle = new QLabel(QStringLiteral("Please verify your PIN to proceed"), this);
    subtitle->setObjectName("pinVerificationSubtitle");
    subtitle->setStyleSheet("color: #757575;");
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    pinField_ = parts::makePinField(this, "pinField", QStringLiteral("PIN"));
    layout->addWidget(parts::captioned(this, QStringLiteral("PIN"), pinField_));

    forgotButton_ = new QPushButton(parts::fieldIcon(parts::FieldIcon::Reset),
                                    QStringLiteral("Forgot PIN? Reset with owner password"), this);
    forgotButton_->setObjectName("forgotPinButton");
    forgotButton_->setAutoDefault(false);
    forgotButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(forgotButton_);

    error_ = parts::makeErrorLabel(this, "pinVerificationError");
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("pinVerificationCancelButton");
    cancelButton_->setAutoDefault(false);
    verifyButton_ = new BusyButton(QStringLiteral("Verify"), this);
    verifyButton_->setObjectName("pinVerifyButton");
    // Enter in the PIN field presses the default button, which is disabled
    // while a check runs.
    verifyButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(verifyButton_);
    layout->addLayout(buttons);

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(verifyButton_, &QPushButton::clicked, this, &PinVerificationDialog::verifyPin);
    connect(forgotButton_, &QPushButton::clicked, this, &PinVerificationDialog::recoverPin);
    pinField_->setFocus();
}

void PinVerificationDialog::done(int result)
{
    finished_ = true;
    ModalDialog::done(result);
}

void PinVerificationDialog::verifyPin()
{
    if (busy_)
        return;
    setError({});
    const QString pin = pinField_->text().trimmed();
    // Entries that cannot be a PIN are no attempt.
    if (pin.isEmpty()) {
        setError(QStringLiteral("PIN cannot be empty"));
        return;
    }
    if (!SecurityService::isValidPinFormat(pin.toStdString())) {
        setError(QStringLiteral("PIN must be exactly 4 digits"));
        return;
    }
    // Misses count across openings and restarts; while a wait runs no PIN
    // is tried at all.
    const PinAttemptLimit limit = PinAttemptLimit::appPin();
    if (const std::string waiting = limit.runningWaitMessage(); !waiting.empty()) {
        setError(QString::fromStdString(waiting));
        return;
    }
    setBusy(true);
    try {
        if (calls_.verifyPin(pin.toStdString())) {
            // A correct PIN wipes the record, so earlier misses do not count towards a later wait.
            limit.clear();
            accept();
            return;
        }
        ++failedAttempts_;
        // Zero means that this miss started no wait: the dialog stays open and the field is
        // emptied for another try. Otherwise the dialog closes and the message goes to the window
        // beneath it.
        const std::chrono::seconds wait = limit.recordMiss();
        if (wait.count() == 0) {
            // With a limit of 5, say, and 2 misses recorded this shows 3. The floor of 1 keeps it
            // from saying that none are left while another try is still open.
            setError(QStringLiteral("Incorrect PIN (%1 attempts remaining)")
                         .arg(std::max(kMaxFailedAttempts - limit.misses(), 1)));
            pinField_->clear();
        } else {
            QWidget* screen = parts::screenBelow(this);
            reject();
            showSnackBar(screen, QString::fromStdString(PinAttemptLimit::lockedMessage(wait)), 3000);
            return;
        }
    } catch (const std::exception& error) {
        // An exception from the check itself skips recordMiss, so it costs no attempt, and the
        // entry stays in the field.
        setError(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    // The branches that close the dialog have returned by now, so this unlocks it after a miss or
    // an error; a dialog that finished meanwhile is left as it is.
    if (!finished_)
        setBusy(false);
}

// The recovery runs while this dialog is still open, and this one may finish meanwhile, hence the
// look at finished_ afterwards. A completed reset counts as verification, so the new PIN is not
// asked for again; a cancelled one leaves this dialog open for another entry.
void PinVerificationDialog::recoverPin()
{
    if (busy_ || !calls_.recoverPin)
        return;
    const bool reset = calls_.recoverPin(this);
    if (!reset || finished_)
        return;
    showSnackBar(parts::screenBelow(this), QStringLiteral("PIN reset successful. Access granted."), 4000);
    accept();
}

void PinVerificationDialog::setBusy(bool busy)
{
    busy_ = busy;
    verifyButton_->setBusy(busy);
    setControlsEnabled({pinField_, forgotButton_, cancelButton_}, !busy);
}

void PinVerificationDialog::setError(const QString& text)
{
    parts::setErrorText(error_, text);
}
