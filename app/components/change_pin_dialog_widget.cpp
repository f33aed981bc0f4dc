/*
 * Checks the three entries, then passes the current and new PIN to calls_.changePin and turns its
 * answer into an error line or a closed dialog with a notice. The forgotten-PIN button takes the
 * other path, through calls_.recoverPin, and ends the same way. Both run inside the click that
 * started them, and two flags guard them: busy_ refuses a second start, and finished_, set by
 * done(), keeps a dialog that has closed from being released or accepted again.
 */
#include "components/change_pin_dialog_widget.h"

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

#include <chrono>
#include <stdexcept>

namespace parts = pin_dialog_parts;

ChangePinDialogWidget::Calls ChangePinDialogWidget::appPinCalls()
{
    return {&SecurityService::changePin, [](QWidget* parent) { return PinRecoveryDialog::show(parent); }};
}

void ChangePinDialogWidget::show(QWidget* context, Calls calls)
{
    // exec() runs its own event loop, in which the parent may be destroyed and take the dialog
    // with it. The QPointer then turns null and the delete does nothing, where a plain pointer
    // would be deleted twice.
    QPointer<ChangePinDialogWidget> dialog = new ChangePinDialogWidget(context, std::move(calls));
    dialog->exec();
    delete dialog;
}

ChangePinDialogWidget::ChangePinDialogWidget(QWidget* parent, Calls calls)
    : ModalDialog(parent), calls_(std::move(calls))
{
    setObjectName("changePinDialog");
    setWindowTitle(QStringLiteral("Change PIN"));
    setMinimumWidth(380);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(parts::makeHeading(this, "changePinTitle", QStringLiteral("Change PIN")));

    currentPinField_ = parts::makePinField(this, "currentPinField", QStringLiteral("Current PIN"));
    forgotButton_ = new QPushButton(QStringLiteral("Forgot current PIN?"), this);
    forgotButton_->setObjectName("forgotCurrentPinButton");
    // A focused auto-default button takes over as the dialog's default; with that off here and on
    // Cancel, Save stays the default.
    forgotButton_->setAutoDefault(false);
    forgotButton_->setFlat(true);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(parts::captioned(this, QStringLiteral("Current PIN"), currentPinField_), 1);
    currentRow->addWidget(forgotButton_, 0, Qt::AlignBottom);
    layout->addLayout(currentRow);

    newPinField_ = parts::makePinField(this, "newPinField", QStringLiteral("New PIN"));
    layout->addWidget(parts::captioned(this, QStringLiteral("New PIN"), newPinField_));
    confirmPinField_ = parts::makePinField(this, "confirmPinField", QStringLiteral("Confirm New PIN"));
    layout->addWidget(parts::captioned(this, QStringLiteral("Confirm New PIN"), confirmPinField_));

    error_ = parts::makeErrorLabel(this, "changePinError");
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("changePinCancelButton");
    cancelButton_->setAutoDefault(false);
    saveButton_ = new BusyButton(QStringLiteral("Save"), this);
    saveButton_->setObjectName("changePinSaveButton");
    saveButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, &ChangePinDialogWidget::changePin);
    connect(forgotButton_, &QPushButton::clicked, this, &ChangePinDialogWidget::recoverPin);
    currentPinField_->setFocus();
}

void ChangePinDialogWidget::done(int result)
{
    // QDialog's accept and reject both end in done(), so the flag is set whichever way the dialog
    // closes, and before the base class acts on it.
    finished_ = true;
    ModalDialog::done(result);
}

void ChangePinDialogWidget::changePin()
{
    if (busy_)
        return;
    setError({});
    const QString current = currentPinField_->text().trimmed();
    const QString next = newPinField_->text().trimmed();
    const QString confirm = confirmPinField_->text().trimmed();
    // The current PIN's form is left to the service: a malformed one is
    // simply not the stored PIN.
    QString problem;
    // The first failing check wins, so one message shows at a time. New PIN 5678 with confirmation
    // 5679 passes the format check and stops at the mismatch. None of these failures reaches the
    // service or the count of misses.
    if (current.isEmpty())
        problem = QStringLiteral("Current PIN cannot be empty");
    else if (next.isEmpty())
        problem = QStringLiteral("PIN cannot be empty");
    else if (!SecurityService::isValidPinFormat(next.toStdString()))
        problem = QStringLiteral("PIN must be exactly 4 digits");
    else if (next != confirm)
        problem = QStringLiteral("New PINs do not match");
    if (!problem.isEmpty()) {
        setError(problem);
        return;
    }

    // The current PIN is a guess like any other: it shares the app PIN's
    // count of misses and its waits.
    const PinAttemptLimit limit = PinAttemptLimit::appPin();
    // Asked before the service is, so during a wait even the right PIN is not tried.
    if (const std::string waiting = limit.runningWaitMessage(); !waiting.empty()) {
        setError(QString::fromStdString(waiting));
        return;
    }
    // Set before the call, so that a click handled while it runs finds busy_ true and returns.
    setBusy(true);
    try {
        const SecurityService::PinChange change = calls_.changePin(current.toStdString(), next.toStdString());
        if (change == SecurityService::PinChange::changed) {
            // A right PIN wipes the earlier misses. The screen below is looked up while the dialog
            // is still open, and the notice goes there because this dialog is closing. Busy is not
            // released on this path.
            limit.clear();
            QWidget* screen = parts::screenBelow(this);
            accept();
            showSnackBar(screen, QStringLiteral("PIN changed successfully"), 4000);
            return;
        }
        if (change == SecurityService::PinChange::notSaved) {
            // The current PIN was right: no miss, and the fields stay for
            // another try.
            limit.clear();
            setError(QString::fromUtf8(SecurityService::kPinNotSavedMessage));
            if (!finished_)
                setBusy(false);
            return;
        }
        // The fields stay filled for another try. An entry that cannot be a
        // PIN cannot match and is no guess.
        const std::chrono::seconds wait = SecurityService::isValidPinFormat(current.toStdString())
                                              ? limit.recordMiss()
                                              : std::chrono::seconds(0);
        // A miss that starts a wait shows the locked message, one that does not shows "Incorrect
        // PIN". A current PIN of the wrong form has zero seconds here, so it also reads "Incorrect
        // PIN".
        setError(wait.count() > 0 ? QString::fromStdString(PinAttemptLimit::lockedMessage(wait))
                                  : QStringLiteral("Incorrect PIN"));
    } catch (const std::exception& error) {
        // When the service call throws, it counts neither as a miss nor as a success; control goes
        // on to the release below, so the user can try again.
        setError(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    if (!finished_)
        setBusy(false);
}

void ChangePinDialogWidget::recoverPin()
{
    // An empty recoverPin is allowed and makes the button do nothing; calling an empty
    // std::function would throw.
    if (busy_ || !calls_.recoverPin)
        return;
    const bool reset = calls_.recoverPin(this);
    // Without a reset the dialog stays open with its entries. If it was closed while the recovery
    // ran, it must not be accepted a second time.
    if (!reset || finished_)
        return;
    QWidget* screen = parts::screenBelow(this);
    accept();
    showSnackBar(screen, QStringLiteral("PIN reset successful."), 4000);
}

void ChangePinDialogWidget::setBusy(bool busy)
{
    busy_ = busy;
    saveButton_->setBusy(busy);
    // The save button is missing from this list because its own setBusy disables it.
    setControlsEnabled({currentPinField_, newPinField_, confirmPinField_, forgotButton_, cancelButton_}, !busy);
}

void ChangePinDialogWidget::setError(const QString& text)
{
    parts::setErrorText(error_, text);
}
