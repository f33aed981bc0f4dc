#pragma once

class BillingDashboardScreen;
class QWidget;

namespace billing_reports {

// The reports page fed from the dashboard: its store, business date, print
// profile, guide mode and hooks, followed on every change of the
// dashboard's state. Object name: dashboardPage7 (the reportsSection inside).
QWidget* buildDashboardReportsPage(BillingDashboardScreen& dashboard, QWidget* parent);

} // namespace billing_reports
