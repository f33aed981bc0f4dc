#pragma once

#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace billing_returns {

// The texts that differ when the dialog is the first step of an exchange;
// empty ones take the plain return's texts.
struct SalesReturnDialogTexts
{
    // "Return Bill #{billNumber}".
    QString title;
    // "Refund amount".
    QString valueLabel;
    // "Continue".
    QString actionLabel;
};

// Chooses how much of each returnable line of `bill` comes back, never more
// than `earlierReturns` leave, with a note. Answers the draft, or none on
// Cancel or closing; nothing of value chosen keeps it open with a message.
std::optional<SalesReturnDraft> showSalesReturnDialog(QWidget* parent, const BillingBill& bill,
                                                      const std::vector<BillingBillItem>& returnableLines,
                                                      const SalesReturnList& earlierReturns,
                                                      const SalesReturnDialogTexts& texts = {});

} // namespace billing_returns
