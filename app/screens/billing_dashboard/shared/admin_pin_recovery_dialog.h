#pragma once

#include "components/modal_dialog.h"

#include <QFuture>

#include <functional>
#include <optional>
#include <string>

class BusyButton;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace billing_dashboard_screen {

// The form that resets a forgotten admin PIN once the store owner account's
// e-mail and password are verified. It cannot be dismissed from outside;
// while the check runs every field and button waits.
class AdminPinRecoveryDialog : public ModalDialog
{
    Q_OBJECT
public:
    // Verifies the owner with the trimmed e-mail and the password as typed,
    // and stores the trimmed new PIN. None or an empty text on success,
    // otherwise the message to show in the form.
    using VerifyAction = std::function<QFuture<std::optional<std::string>>(
        const std::string& email, const std::string& password, const std::string& newPin)>;

    // True when the PIN was reset; false after Cancel.
    static bool show(QWidget* context, const QString& initialEmail, VerifyAction onVerify);
    using ModalDialog::show;

    AdminPinRecoveryDialog(QWidget* parent, const QString& initialEmail, VerifyAction onVerify);

    bool isBusy() const { return busy_; }
    QString errorText() const { return errorText_; }

protected:
    void done(int result) override;

private:
    void submit();
    void togglePasswordVisibility();
    void setBusy(bool busy);
    void setError(const QString& text);

    VerifyAction onVerify_;
    bool passwordHidden_ = true;
    bool busy_ = false;
    bool finished_ = false;
    QString errorText_;

    QLineEdit* emailField_;
    QLineEdit* passwordField_;
    QAction* passwordToggle_;
    QLineEdit* newPinField_;
    QLineEdit* confirmPinField_;
    QLabel* error_;
    QPushButton* cancelButton_;
    BusyButton* resetButton_;
};

} // namespace billing_dashboard_screen
