#pragma once

#include "screens/billing_dashboard/shared/logic/borrower_collections.h"

#include <optional>
#include <vector>

class QWidget;

namespace billing_parties {

// "Collect borrower payment": the borrowers who owe money, searchable by
// name and mobile; a tapped row is the answer, Cancel or closing none.
std::optional<BorrowerCollectionOption> showBorrowerCollectionPickerDialog(
    QWidget* parent, const std::vector<BorrowerCollectionOption>& options);

// "Collect from <name>": the amount (at most the outstanding, offered at the
// start), the payment mode and a note. Answers the new collection dated
// `date`, or none on Cancel; a wrong amount keeps it open with a message.
std::optional<BillingCollection> showBorrowerCollectionDialog(QWidget* parent, const BillingParty& borrower,
                                                              double outstanding, const BillingDateTime& date);

} // namespace billing_parties
