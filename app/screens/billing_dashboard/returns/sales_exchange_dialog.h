#pragma once

#include "screens/billing_dashboard/returns/logic/sales_exchange_saving.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <vector>

class QWidget;

namespace billing_returns {

// "Select exchange items": the stock products of the catalogue, found by
// typing, category and keys, each added in whole quantities the counter
// stock covers, into a small exchange bill with a note and a running total.
// Answers the chosen lines, or none on Cancel, Escape in an empty search or
// closing. Changes nothing itself. With `saveRecord` (the exchange as a
// whole) it answers once the chosen lines are saved, and a refused save
// keeps it open with everything chosen, saying why.
std::optional<ExchangeSelectionDraft> showSalesExchangeDialog(
    QWidget* parent, std::vector<BillingRecordPtr<BillingProduct>> products,
    billing_dashboard_screen::dialog_kit::SaveRecord<ExchangeSelectionDraft> saveRecord = {});

} // namespace billing_returns
