#pragma once

#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"
#include "screens/billing_dashboard/bills/saved_bill_history_tile.h"

class QWidget;

namespace billing_bills {

// The row of one history entry: the transfer, collection or return row, or
// the saved bill row with its slot label (the general preset's, with the
// custom names), its due and its actions.
QWidget* makeBillingHistoryTile(const BillingHistoryEntry& entry, const billing_dashboard_screen::SlotNames& slotNames,
                                double due, SavedBillActions actions, QWidget* parent);

} // namespace billing_bills
