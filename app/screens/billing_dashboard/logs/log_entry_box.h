#pragma once

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace billing_logs {

// The box of one audit log entry or group, in the audit entry style, with
// its content in one column. With an action the whole box runs it when
// clicked, or on Enter or Space once the keys reached it.
class LogEntryBox : public QFrame
{
    Q_OBJECT
public:
    LogEntryBox(const char* objectName, std::function<void()> onTap, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace billing_logs
