#pragma once

#include "models/billing_purchase_records.h"

#include <QDialog>

namespace billing_bills {

// "Return Bill #7" / "Exchange Bill #7": the returned and exchanged lines,
// the amounts and how the money was settled. Read-only; the sales return
// log opens it too.
//
// Object names: salesReturnDetailsDialog, salesReturnDetailsCode,
// salesReturnDetailsDate, salesReturnDetailsSettlement,
// salesReturnDetailsBorrower, salesReturnDetailsLine (per line, with
// salesReturnDetailsLineName and salesReturnDetailsLineAmount),
// salesReturnDetailsValue, salesReturnDetailsMoney (per line),
// salesReturnDetailsDifference, salesReturnDetailsNote,
// salesReturnDetailsCloseButton.
class SalesReturnDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SalesReturnDetailsDialog(const BillingSalesReturn& salesReturn, QWidget* parent = nullptr);
};

} // namespace billing_bills
