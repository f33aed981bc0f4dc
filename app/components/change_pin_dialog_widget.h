#pragma once

#include "components/modal_dialog.h"
#include "services/shell/security_service.h"

#include <functional>
#include <string>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;

// Changes the app PIN: the current PIN, the new one and its confirmation.
// Wrong current PINs count with the verification dialog's misses and wait
// the same way (PinAttemptLimit); a forgotten one can be replaced through
// the owner account. It gives nothing back and reports a
// change by a notice on the screen below. A new PIN that could not be stored
// is said so in the dialog, which stays open; the old PIN stays valid.
class ChangePinDialogWidget : public ModalDialog
{
    Q_OBJECT
public:
    // What the dialog asks of the outside world. The text of an exception
    // thrown by changePin is shown in the dialog. recoverPin runs the
    // forgotten-PIN dialog over `parent` and answers whether a new PIN was
    // stored.
    struct Calls
    {
        std::function<SecurityService::PinChange(const std::string& currentPin, const std::string& newPin)> changePin;
        std::function<bool(QWidget* parent)> recoverPin;
    };

    // The app PIN service and the PIN recovery dialog.
    static Calls appPinCalls();

    static void show(QWidget* context, Calls calls = appPinCalls());
    using ModalDialog::show;

    ChangePinDialogWidget(QWidget* parent, Calls calls);

    bool isBusy() const { return busy_; }

protected:
    void done(int result) override;

private:
    void changePin();
    void recoverPin();
    void setBusy(bool busy);
    void setError(const QString& text);

    Calls calls_;
    bool busy_ = false;
    bool finished_ = false;

    QLineEdit* currentPinField_;
    QPushButton* forgotButton_;
    QLineEdit* newPinField_;
    QLineEdit* confirmPinField_;
    QLabel* error_;
    QPushButton* cancelButton_;
    BusyButton* saveButton_;
};
