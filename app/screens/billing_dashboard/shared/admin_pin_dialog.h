#pragma once

#include <QDialog>
#include <QFuture>

#include <functional>
#include <string>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace billing_dashboard_screen {

// How the admin PIN prompt ended.
struct AdminPinPromptResult
{
    // The protected action may go ahead: the PIN matched, or the admin PIN
    // was reset with the owner password.
    bool granted = false;
    // The stored value was a plain PIN left by older data and the entry
    // matched it: the caller stores the digest of `matchedPin` in its place.
    bool needsUpgrade = false;
    // Set only together with needsUpgrade.
    std::string matchedPin;
};

// The admin PIN prompt before a protected action: "Required to <action>.",
// the PIN field, the way into a PIN reset by the owner, Cancel and Unlock. A
// wrong PIN marks the field "Wrong PIN"; misses count across prompts and
// restarts (PinAttemptLimit), and from the fifth on tries are refused for a
// growing wait that the field names. Escape and the close button end it like
// Cancel.
class AdminPinDialog : public QDialog
{
    Q_OBJECT
public:
    // Resets the admin PIN with the owner password over `prompt` and answers
    // whether it was reset. The answer is dropped when the prompt has closed
    // meanwhile.
    using ForgotPinAction = std::function<QFuture<bool>(QWidget* prompt)>;

    // `storedPin` is the stored admin PIN value: a digest, or a plain PIN of
    // older data.
    static AdminPinPromptResult show(QWidget* context, const QString& actionText, const std::string& storedPin,
                                     ForgotPinAction onForgotPin);
    using QDialog::show;

    AdminPinDialog(QWidget* parent, const QString& actionText, std::string storedPin, ForgotPinAction onForgotPin);

    const AdminPinPromptResult& result() const { return result_; }
    bool isBusy() const { return busy_; }
    bool isWrongPin() const { return wrongPin_; }

protected:
    void done(int result) override;

private:
    void checkPin();
    void recoverPin();
    void setBusy(bool busy);
    // Marks the field with `message` ("Wrong PIN" or the wait), or clears it.
    void setWrongPin(bool wrong, const QString& message = QStringLiteral("Wrong PIN"));

    std::string storedPin_;
    ForgotPinAction onForgotPin_;
    AdminPinPromptResult result_;
    bool wrongPin_ = false;
    bool busy_ = false;
    bool finished_ = false;

    QLineEdit* pinField_;
    QLabel* pinError_;
    BusyButton* forgotButton_;
    QPushButton* cancelButton_;
    QPushButton* unlockButton_;
};

} // namespace billing_dashboard_screen
