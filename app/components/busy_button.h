#pragma once

#include <QPushButton>

class ProgressRing;

// The main button of a form that waits for a service call: while busy it is
// disabled and shows a small progress ring in place of its text and icon.
class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProgressRing* ring_;
    QString text_;
    QIcon icon_;
    bool busy_ = false;
};

// Enables or disables every given control at once: the one busy flag of a
// form that waits for a service call.
void setControlsEnabled(std::initializer_list<QWidget*> controls, bool enabled);
