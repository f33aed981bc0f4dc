#pragma once

#include "models/billing_catalogue_records.h"
#include "models/billing_purchase_records.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

#include <optional>
#include <vector>

class QWidget;

namespace billing_parties {

// "Return to <supplier>": one of the supplier's purchases (newest first), a
// quantity per line never above what is still returnable after `returns`,
// the refund mode and a note. Answers the new return dated `date`, or none
// on Cancel; a refused entry keeps it open with a message. With `saveRecord` it
// answers once the return is saved, and a refused save keeps it open with
// everything typed, saying why.
std::optional<BillingPurchaseReturn> showPurchaseReturnDialog(
    QWidget* parent, const BillingParty& supplier, const std::vector<BillingPurchase>& purchases,
    const std::vector<BillingPurchaseReturn>& returns, const BillingDateTime& date,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingPurchaseReturn>& saveRecord = {});

} // namespace billing_parties
