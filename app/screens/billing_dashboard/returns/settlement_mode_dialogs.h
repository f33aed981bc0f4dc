#pragma once

#include "screens/billing_dashboard/shared/payment_dialogs.h"

#include <optional>
#include <string>

class QWidget;

// The small dialogs that ask how the money of a return or an exchange moves.
// Each answers a mode text, or none on Cancel or closing.
namespace billing_returns {

// "Refund mode": "credit_adjustment" (offered for an unpaid bill only),
// "cash", "upi" or "split".
std::optional<std::string> showSalesReturnRefundModeDialog(QWidget* parent, double amount, bool unpaid);

// "Extra payment received by": "cash", "upi" or "split".
std::optional<std::string> showExchangeReceiveModeDialog(QWidget* parent, double extraAmount);

// The split dialog's texts for a refund and for an exchange's extra payment.
billing_home::UpiSplitDialogInput refundSplitInput(double amount);
billing_home::UpiSplitDialogInput exchangeExtraSplitInput(double amount);

} // namespace billing_returns
