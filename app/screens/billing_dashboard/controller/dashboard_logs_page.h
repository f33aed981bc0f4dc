#pragma once

#include <QWidget>

class BillingDashboardScreen;
namespace billing_logs {
class LogsSection;
}

// The logs page: the audit trails of the dashboard's store for a date range,
// each opening its log screen above the dashboard. Object names:
// dashboardPage5, logsSection.
class DashboardLogsPage : public QWidget
{
    Q_OBJECT
public:
    DashboardLogsPage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    billing_logs::LogsSection* section() const { return section_; }

    // Follows the dashboard's store, business date and guide mode.
    void refresh();

private:
    BillingDashboardScreen& dashboard_;
    billing_logs::LogsSection* section_;
};
