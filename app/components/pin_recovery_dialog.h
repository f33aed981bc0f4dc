#pragma once

#include "components/modal_dialog.h"
#include "services/shell/security_service.h"

#include <QFuture>

#include <functional>
#include <optional>
#include <string>

class BusyButton;
class QAction;
class QLabel;
class QLineEdit;

// Sets a new app PIN without the old one, once the store owner has proved
// the store account's password; it also sends that account's password-reset
// mail. It cannot be dismissed from outside.
class PinRecoveryDialog : public ModalDialog
{
    Q_OBJECT
public:
    // What the dialog asks of the outside world, in the app PIN service's
    // terms: the signed-in owner's e-mail, the PIN reset by the owner's
    // e-mail, password and new PIN, and the reset mail (none when sent, else
    // a message).
    struct Calls
    {
        std::function<QFuture<std::optional<std::string>>()> signedInEmail;
        std::function<QFuture<PinRecoveryResult>(const std::string& email, const std::string& password,
                                                 const std::string& newPin)>
            resetPin;
        std::function<QFuture<std::optional<std::string>>(const std::string& email)> sendPasswordReset;
    };

    // The app PIN service.
    static Calls appPinCalls();

    // True when a new PIN was stored; false after Cancel.
    static bool show(QWidget* context, Calls calls = appPinCalls());
    using ModalDialog::show;

    PinRecoveryDialog(QWidget* parent, Calls calls);

    bool isBusy() const { return busy_; }
    bool isSending() const { return sending_; }

protected:
    void done(int result) override;

private:
    void loadSignedInEmail();
    void recoverPin();
    void sendPasswordResetEmail();
    void togglePasswordVisibility();
    void updateEnabled();
    void setError(const QString& text);

    Calls calls_;
    // A PIN reset runs.
    bool busy_ = false;
    // A reset mail is being sent.
    bool sending_ = false;
    bool passwordHidden_ = true;
    bool finished_ = false;
    QString signedInEmail_;

    QLabel* accountLine_;
    QLineEdit* emailField_;
    QLineEdit* passwordField_;
    QAction* passwordToggle_;
    QLineEdit* newPinField_;
    QLineEdit* confirmPinField_;
    QLabel* error_;
    BusyButton* resetPasswordButton_;
    QPushButton* cancelButton_;
    BusyButton* resetPinButton_;
};
