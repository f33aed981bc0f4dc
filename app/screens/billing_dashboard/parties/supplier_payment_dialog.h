#pragma once

#include "models/billing_catalogue_records.h"
#include "models/billing_payment_records.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

#include <optional>

class QWidget;

namespace billing_parties {

// "Pay <name>": the amount (at most the payable, offered at the start), the
// payment mode and a note. Answers the new payment dated `date`, or none on
// Cancel; a wrong amount keeps it open with a message. With `saveRecord` it
// answers once the payment is saved, and a refused save keeps it open with
// everything typed, saying why.
std::optional<BillingSupplierPayment> showSupplierPaymentDialog(
    QWidget* parent, const BillingParty& supplier, double payable, const BillingDateTime& date,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingSupplierPayment>& saveRecord = {});

} // namespace billing_parties
