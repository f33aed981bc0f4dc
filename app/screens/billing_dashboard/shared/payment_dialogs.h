#pragma once

#include "screens/billing_dashboard/shared/logic/checkout.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

// The payment dialogs of the counter. Each is modal and answers its value,
// or nothing on Cancel, Escape or closing; a wrong entry keeps it open with
// an overlay message.
namespace billing_home {

// The answer of "Payment received by?": "cash" or "upi" and the tip.
struct PaidPaymentChoice
{
    std::string mode;
    double waiterTip = 0;
};

// "Payment received by?": the tip (quick chips or a custom amount, starting
// at `initialTip`) and Cash or UPI / Split.
std::optional<PaidPaymentChoice> showPaidPaymentModeDialog(QWidget* parent, double total, double initialTip);

// The tip asked before an estimate prints.
std::optional<double> showWaiterTipDialog(QWidget* parent, double total, double initialTip, const QString& title,
                                          const QString& confirmLabel);

struct UpiSplitDialogInput
{
    double payableTotal = 0;
    // Handed back unchanged in the answer.
    double waiterTip = 0;
    QString title;
    QString payableLabel;
    QString cashLabel;
    QString upiLabel;
    QString noteText;
};
// The texts of a paid bill's UPI or split payment.
UpiSplitDialogInput paidBillSplitInput(double payableTotal, double waiterTip);

// Divides a payable amount into the cash typed and the UPI rest.
std::optional<PaymentSplit> showUpiPaymentSplitDialog(QWidget* parent, const UpiSplitDialogInput& input);

// "Save paid bill?" / "Save credit bill?": true for the save button.
bool showSaveBillConfirmation(QWidget* parent, const SaveBillConfirmation& confirmation);

} // namespace billing_home
