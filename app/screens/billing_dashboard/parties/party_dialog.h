#pragma once

#include "models/billing_catalogue_records.h"

#include <optional>
#include <string_view>

class QWidget;

namespace billing_parties {

// "Add Supplier" / "Edit Borrower": the name and the phone (a borrower's
// mobile number is required) of a new party of `partyType`, or of `party`
// when one is given, whose id and type stay. None on Cancel; a bad entry
// keeps the dialog open with a message.
std::optional<BillingParty> showPartyDialog(QWidget* parent, const BillingParty* party, std::string_view partyType);

} // namespace billing_parties
