#pragma once

#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"

#include <QWidget>

#include <functional>

namespace billing_bills {

// What the bills page shows while nothing was ever saved: "No saved bills
// yet", then the open bills that hold lines ("Active drafts are saved" with
// "Finish Bill") or, with none, "Start a bill" with "Open Billing".
//
// Object names: billsEmptyState, billsActiveDraftsCard, billsActiveDraftsLine,
// billsActiveDraftRow (per draft), billsFinishBillButton,
// billsNextStepCard, billsOpenBillingButton.
class BillsEmptyState : public QWidget
{
    Q_OBJECT
public:
    BillsEmptyState(const ActiveDraftsSummary& drafts, std::function<void()> openBilling, QWidget* parent = nullptr);
};

} // namespace billing_bills
