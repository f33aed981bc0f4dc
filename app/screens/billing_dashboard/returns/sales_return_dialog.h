#pragma once

#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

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
// With `saveRecord` (the return as a whole, its questions included) it answers
// once the draft is saved, and a refused save keeps it open with everything
// chosen, saying why.
std::optional<SalesReturnDraft> showSalesReturnDialog(
    QWidget* parent, const BillingBill& bill, const std::vector<BillingBillItem>& returnableLines,
    const SalesReturnList& earlierReturns, const SalesReturnDialogTexts& texts = {},
    const billing_dashboard_screen::dialog_kit::SaveRecord<SalesReturnDraft>& saveRecord = {});

} // namespace billing_returns
