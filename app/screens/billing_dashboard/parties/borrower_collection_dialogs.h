#pragma once

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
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
// With `saveRecord` it answers once the collection is saved, and a refused save
// keeps it open with everything typed, saying why.
std::optional<BillingCollection> showBorrowerCollectionDialog(
    QWidget* parent, const BillingParty& borrower, double outstanding, const BillingDateTime& date,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingCollection>& saveRecord = {});

} // namespace billing_parties
