#pragma once

#include "models/billing_bill_records.h"

#include <QDialog>

#include <optional>
#include <string>

namespace billing_bills {

// "Bill #12 - Table 3": the lines, the amounts, the payment, the swap log,
// and a "Share" button that hands the bill as text to the share sheet and
// keeps the dialog open. Read-only.
//
// Without a slot label the default label of the slot is shown; without an
// amount due, what the bill owes less the money received.
//
// Object names: billDetailsDialog, billDetailsDate, billDetailsSlot, one
// billDetailsLine (with billDetailsLineName, billDetailsLineExpression,
// billDetailsLineAmount) per line, billDetailsTotal, billDetailsPaymentLine,
// billDetailsSwapLogHeading, billDetailsSwapLogLine, billDetailsShareButton,
// billDetailsCloseButton.
class BillDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    BillDetailsDialog(const BillingBill& bill, std::optional<std::string> slotLabel = std::nullopt,
                      std::optional<double> due = std::nullopt, QWidget* parent = nullptr);
};

} // namespace billing_bills
