#pragma once

#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/logs/log_entry_box.h"
#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include <functional>
#include <vector>

namespace billing_logs {

// Opens the details of a bill; none leaves the swap tiles inert.
using OpenBillDetails = std::function<void(QWidget* context, const BillingRecordPtr<BillingBill>& bill)>;

// "Bill Swap Log ({count})": the payment swaps of a range, newest first, each
// with the bill as it is now and the payments before and after.
// Object names: billSwapLogCount, billSwapLogEmpty.
class BillSwapLogScreen : public billing_dashboard_screen::CatalogueLogScreen
{
    Q_OBJECT
public:
    BillSwapLogScreen(const std::vector<BillSwapLogEntry>& entries, const QString& rangeText,
                      OpenBillDetails openBill, QWidget* parent = nullptr);
};

// One swap; a click opens the bill's details.
// Object names: billSwapLogTile, billSwapTitle, billSwapAmount, billSwapDetail,
// billSwapChange.
class BillSwapLogTile : public LogEntryBox
{
    Q_OBJECT
public:
    BillSwapLogTile(const BillSwapLogEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);
};

} // namespace billing_logs
