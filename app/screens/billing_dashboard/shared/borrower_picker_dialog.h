#pragma once

#include "models/billing_catalogue_records.h"

#include <optional>
#include <vector>

class QWidget;

namespace billing_parties {

// "Credit bill borrower": an existing borrower chosen from the searchable
// list (it must have a mobile number), or a new one typed in with name and
// mobile number, which wins over the selection. Stores nothing; none on
// Cancel. An existing borrower is answered exactly as given.
std::optional<BillingParty> showBorrowerPickerDialog(QWidget* parent, const std::vector<BillingParty>& borrowers);

} // namespace billing_parties
