#pragma once

#include "models/billing_catalogue_records.h"
#include "models/billing_payment_records.h"

#include <optional>

class QWidget;

namespace billing_parties {

// "Pay <name>": the amount (at most the payable, offered at the start), the
// payment mode and a note. Answers the new payment dated `date`, or none on
// Cancel; a wrong amount keeps it open with a message.
std::optional<BillingSupplierPayment> showSupplierPaymentDialog(QWidget* parent, const BillingParty& supplier,
                                                                double payable, const BillingDateTime& date);

} // namespace billing_parties
