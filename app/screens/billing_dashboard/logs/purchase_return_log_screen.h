#pragma once

#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/logs/log_entry_box.h"
#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include <QDialog>

#include <functional>

namespace billing_logs {

// "Purchase Return Log ({count})": goods sent back to suppliers in a range,
// with their refunds and due adjustments. A tile opens the return's details.
// Object names: purchaseReturnTotals, purchaseReturnLogEmpty.
class PurchaseReturnLogScreen : public billing_dashboard_screen::CatalogueLogScreen
{
    Q_OBJECT
public:
    PurchaseReturnLogScreen(const RecordPtrs<BillingPurchaseReturn>& returns, const QString& rangeText,
                            QWidget* parent = nullptr);
};

// One supplier return. Object names: purchaseReturnLogTile,
// purchaseReturnTitle, purchaseReturnAmount, purchaseReturnDetail,
// purchaseReturnPreview, purchaseReturnNote.
class PurchaseReturnLogTile : public LogEntryBox
{
    Q_OBJECT
public:
    PurchaseReturnLogTile(const BillingPurchaseReturn& purchaseReturn, std::function<void()> onTap,
                          QWidget* parent = nullptr);
};

// "Purchase Return": every figure of one supplier return, read-only; Close,
// Escape or a click beside it end it.
// Object names: purchaseReturnDetailsDialog, purchaseReturnId,
// purchaseReturnDetailLine (one per heading line), purchaseReturnItemRow,
// purchaseReturnAmountRow, purchaseReturnTotal, purchaseReturnSettlement,
// purchaseReturnDetailsNote, purchaseReturnCloseButton.
class PurchaseReturnDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PurchaseReturnDetailsDialog(const BillingPurchaseReturn& purchaseReturn, QWidget* parent = nullptr);
};

} // namespace billing_logs
