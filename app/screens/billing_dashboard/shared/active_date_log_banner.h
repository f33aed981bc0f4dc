#pragma once

#include <QFrame>

class QLabel;

namespace billing_logs {

// The line that heads every audit log screen: a calendar icon and
// "Date range: {range}" in bold accent colour.
// Object names: activeDateLogBanner (the text), activeDateLogBannerIcon.
class ActiveDateLogBanner : public QFrame
{
    Q_OBJECT
public:
    explicit ActiveDateLogBanner(const QString& rangeText, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* text_;
};

} // namespace billing_logs
