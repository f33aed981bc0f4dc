#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include "screens/billing_dashboard/shared/tappable_frame.h"

namespace billing_bills {

// A sales return or exchange in the bills history: dark red for a return,
// dark teal for an exchange, white text in either appearance. A click opens
// its details. Object names: salesReturnHistoryTile, salesReturnTitle,
// historyTypePill, salesReturnLine, salesReturnSummary, salesReturnAmount.
class SalesReturnHistoryTile : public billing_parties::TappableFrame
{
    Q_OBJECT
public:
    explicit SalesReturnHistoryTile(BillingRecordPtr<BillingSalesReturn> salesReturn, QWidget* parent = nullptr);

    void openDetails();

private:
    BillingRecordPtr<BillingSalesReturn> salesReturn_;
};

} // namespace billing_bills
