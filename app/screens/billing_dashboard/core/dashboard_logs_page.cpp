/*
 * Feeds the logs section with the dashboard's records, business date, guide mode and callbacks.
 * One helper gathers them into a single inputs value; the constructor creates the section from it
 * and refresh() builds it anew and hands it over, so both paths fill the same fields. Nothing here
 * listens for changes in the store, so new records reach the section through a call to refresh().
 */
#include "screens/billing_dashboard/core/dashboard_logs_page.h"

#include "screens/billing_dashboard/core/billing_dashboard_screen.h"
#include "screens/billing_dashboard/core/full_page.h"
#include "screens/billing_dashboard/logs/logs_section.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace billing_dashboard_screen;

namespace {

billing_logs::LogsSectionInputs logsSectionInputs(BillingDashboardScreen& dashboard)
{
    const BillingStoreSnapshot& store = dashboard.store();
    billing_logs::LogsSectionInputs inputs;
    inputs.records.bills = store.bills;
    inputs.records.salesReturns = store.salesReturns;
    inputs.records.purchaseReturns = store.purchaseReturns;
    inputs.records.gtcTransfers = store.gtcTransfers;
    inputs.records.kotCancelLogs = store.kotCancelLogs;
    inputs.records.productLogs = store.productLogs;
    inputs.activeDate = dashboard.activeBillingDate();
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
    QPointer<BillingDashboardScreen> self(&dashboard);
    // The guarded pointer is checked when the callback runs, not when it is made. If the dashboard
    // has gone by then, nothing is left to show the screen, so it is deleted here rather than
    // leaked.
    inputs.openScreen = [self](QWidget* screen) {
        if (self)
            showFullPage(self, screen);
        else
            delete screen;
    };
    // HOOK(bill and sales return details): the bills page's details dialogs
    // and settlement label are handed in here once they exist; until then
    // the swap and return tiles do not open.
    return inputs;
}

} // namespace

DashboardLogsPage::DashboardLogsPage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage5");
    section_ = new billing_logs::LogsSection(logsSectionInputs(dashboard_), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section_);
}

void DashboardLogsPage::refresh()
{
    section_->setInputs(logsSectionInputs(dashboard_));
}
