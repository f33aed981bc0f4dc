/*
 * Builds the dashboard's audit log page. One function gathers the store's record lists, the
 * business date, the guide mode and a set of callbacks into one inputs object. The constructor
 * hands that object to a new LogsSection, and refresh() gathers a fresh one for the same section,
 * so refresh() has to follow a change of store, date or guide mode.
 */
#include "screens/billing_dashboard/controller/dashboard_logs_page.h"

#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/logic/sales_return_texts.h"
#include "screens/billing_dashboard/bills/sales_return_details_dialog.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/full_page.h"
#include "screens/billing_dashboard/logs/logs_section.h"

#include <QPointer>
#include <QVBoxLayout>

#include <optional>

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
    // Opening a screen or a bill goes through this guard, which turns null once the dashboard is
    // destroyed.
    QPointer<BillingDashboardScreen> self(&dashboard);
    // The screen arrives as a raw pointer and must not leak: showFullPage gets it while the
    // dashboard lives, otherwise it is deleted here.
    inputs.openScreen = [self](QWidget* screen) {
        if (self)
            showFullPage(self, screen);
        else
            delete screen;
    };
    inputs.openBillDetails = [self](QWidget* context, const BillingRecordPtr<BillingBill>& bill) {
        if (!self)
            return;
        // An audit trail shows the bill as it is stored: its slot under the
        // default label (a slot's name is a setting of the counter, not part
        // of the bill) and what it owes before any return is set against it.
        billing_bills::BillDetailsDialog dialog(*bill, std::nullopt, std::nullopt, context);
        // exec() returns only when the dialog is closed, so the dialog can live on the stack.
        dialog.exec();
    };
    // The two sales return hooks capture nothing and work from the record alone, so they need no
    // guard.
    inputs.salesReturnHooks.settlementLabel = [](const BillingSalesReturn& salesReturn) {
        return billing_bills::salesReturnSettlementLabel(salesReturn);
    };
    inputs.salesReturnHooks.openDetails = [](QWidget* context, const BillingRecordPtr<BillingSalesReturn>& salesReturn) {
        billing_bills::SalesReturnDetailsDialog dialog(*salesReturn, context);
        dialog.exec();
    };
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
