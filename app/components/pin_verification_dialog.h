#pragma once

#include "components/modal_dialog.h"

#include <functional>
#include <string>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the app PIN before a guarded mode opens. Wrong PINs count across
// openings and restarts (PinAttemptLimit): the fifth, and every one after,
// closes it and refuses tries for a growing wait. A forgotten PIN may be
// replaced through the owner account, which counts as verified. It cannot be
// dismissed from outside.
class PinVerificationDialog : public ModalDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxFailedAttempts = 5;

    // What the dialog asks of the outside world. The text of an exception
    // thrown by verifyPin is shown in the dialog. recoverPin runs the
    // forgotten-PIN dialog over `parent` and answers whether a new PIN was
    // stored.
    struct Calls
    {
        std::function<bool(const std::string& pin)> verifyPin;
        std::function<bool(QWidget* parent)> recoverPin;
    };

    // The app PIN service and the PIN recovery dialog.
    static Calls appPinCalls();

    // True when the PIN was verified or reset through the owner account;
    // false after Cancel or a wrong PIN that starts a wait.
    static bool show(QWidget* context, Calls calls = appPinCalls());
    using ModalDialog::show;

    PinVerificationDialog(QWidget* parent, Calls calls);

    int failedAttempts() const { return failedAttempts_; }
    bool isBusy() const { return busy_; }

protected:
    void done(int result) override;

private:
    void verifyPin();
    void recoverPin();
    void setBusy(bool busy);
    void setError(const QString& text);

    Calls calls_;
    // Wrong PINs of this opening; the count that limits tries is stored.
    int failedAttempts_ = 0;
    bool busy_ = false;
    bool finished_ = false;

    QLineEdit* pinField_;
    QPushButton* forgotButton_;
    QLabel* error_;
    QPushButton* cancelButton_;
    BusyButton* verifyButton_;
};
