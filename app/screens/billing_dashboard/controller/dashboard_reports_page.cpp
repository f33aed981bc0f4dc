/*
 * Connects the reports section to the dashboard by packing current data and callbacks into one
 * inputs struct. The data is copied out at the time of the call, while the callbacks reach back
 * into the dashboard for guides, permissions, saves and printing. The page builder receives the
 * packing function itself, so it can ask for fresh inputs when the dashboard changes.
 */
#include "screens/billing_dashboard/controller/dashboard_reports_page.h"

#include "components/report_printing.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/dashboard_section_page.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "services/printer_service/printer_service.h"

#include <QPointer>

namespace billing_reports {

namespace {

ReportsSectionInputs reportsInputs(BillingDashboardScreen& dashboard)
{
    ReportsSectionInputs inputs;
    inputs.store = dashboard.store();
    inputs.activeDate = dashboard.activeBillingDate();
    inputs.printProfile = dashboard.printerSettings().printProfile();
    inputs.guideMode = dashboard.guideMode();
    // The guide and permission hooks tolerate a dashboard that has gone: no guide is shown, and
    // the permission counts as refused.
    QPointer<BillingDashboardScreen> self(&dashboard);
    inputs.showGuide = [self](const billing_dashboard_screen::GuideInfo& info) {
        if (self)
            self->showGuide(info);
    };
    inputs.requireStaffPermission = [self](std::string_view key, const QString& actionText) {
        return self && self->requireStaffPermission(key, actionText, false);
    };
    // This hook and the save and print hooks below hold a plain reference, so they must not be
    // called after the dashboard is destroyed.
    inputs.saveDayClose = [&dashboard](const BillingDayClose& close) { return dashboard.saveDayClose(close); };
    // The page's forms stay open over a refused save and say its words.
    inputs.saveExpense = [&dashboard](const BillingExpense& expense) {
        return dashboard.saveExpense(expense, BillingDashboardScreen::RefusedSave::failsWithWords);
    };
    inputs.deleteExpense = [&dashboard](const BillingExpense& expense) { return dashboard.deleteExpense(expense); };
    inputs.startStaffShift = [&dashboard](const BillingStaffShift& shift) {
        return dashboard.startStaffShift(shift, BillingDashboardScreen::RefusedSave::failsWithWords);
    };
    inputs.closeStaffShift = [&dashboard](const BillingStaffShift& shift) {
        return dashboard.closeStaffShift(shift, BillingDashboardScreen::RefusedSave::failsWithWords);
    };
    // Copied into the print hook, so a report prints with the profile these inputs were built
    // from.
    const BillingPrintProfile profile = inputs.printProfile;
    inputs.printSoldItems = [&dashboard, profile](const std::string& periodLabel,
                                                  const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                                  double totalQuantity) {
        return printBillingSoldItemsReport(PrinterService::instance(), &dashboard, profile, periodLabel, rows,
                                           totalAmount, totalQuantity);
    };
    return inputs;
}

} // namespace

QWidget* buildDashboardReportsPage(BillingDashboardScreen& dashboard, QWidget* parent)
{
    // The number 7 ties in with the object name dashboardPage7.
    return billing_dashboard_screen::buildSectionPage<ReportsSection>(dashboard, 7, reportsInputs, parent);
}

} // namespace billing_reports
