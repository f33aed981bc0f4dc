#pragma once

#include <QWidget>

#include <functional>

class BusyButton;
class QLabel;
class QLineEdit;

// Shown once a store is bound but no app PIN has been set: the user chooses
// a 4-digit PIN and types it twice. SecurityService stores its digest and
// records that the set-up is complete; then `onDone` lets the root decide
// the next screen.
class PinSetupScreen : public QWidget
{
    Q_OBJECT
public:
    // `onDone` runs once, after the PIN has been stored, while the screen is
    // still shown.
    explicit PinSetupScreen(std::function<void()> onDone, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }

private:
    void setupPin();
    void finishSetup(bool stored);
    void setBusy(bool busy);
    void setError(const QString& message);
    void applyAppearance();

    std::function<void()> onDone_;
    bool busy_ = false;
    bool done_ = false;

    QLabel* shieldIcon_ = nullptr;
    QLineEdit* pinField_ = nullptr;
    QLineEdit* confirmField_ = nullptr;
    QLabel* error_ = nullptr;
    BusyButton* setPinButton_ = nullptr;
};
