#pragma once

#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/logs/log_entry_box.h"
#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include <functional>
#include <string>

namespace billing_logs {

// What the sales return log borrows from the bills page: how a return was
// settled ("Even exchange", "Cash refund", ...) and its details dialog.
// Without them the tiles leave out the label and do not open.
struct SalesReturnLogHooks
{
    std::function<std::string(const BillingSalesReturn&)> settlementLabel;
    std::function<void(QWidget* context, const BillingRecordPtr<BillingSalesReturn>&)> openDetails;
};

// "Sales Return Log ({count})": returns and exchanges of a range with their
// quantities, refunds and money received.
// Object names: salesReturnSummary, salesReturnTotals, salesReturnLogEmpty.
class SalesReturnLogScreen : public billing_dashboard_screen::CatalogueLogScreen
{
    Q_OBJECT
public:
    SalesReturnLogScreen(const RecordPtrs<BillingSalesReturn>& returns, const QString& rangeText,
                         SalesReturnLogHooks hooks, QWidget* parent = nullptr);
};

// One return or exchange; a click opens its details.
// Object names: salesReturnLogTile, salesReturnTitle, salesReturnAmount,
// salesReturnDetail, salesReturnPreview, salesReturnNote.
class SalesReturnLogTile : public LogEntryBox
{
    Q_OBJECT
public:
    SalesReturnLogTile(const BillingSalesReturn& salesReturn, const std::string& settlementLabel,
                       std::function<void()> onTap, QWidget* parent = nullptr);
};

} // namespace billing_logs
