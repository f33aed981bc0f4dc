/*
 * Picks the row widget for a history entry by testing its records in a fixed order, the first one
 * present deciding the type.
 */
#include "screens/billing_dashboard/bills/billing_history_tile.h"

#include "screens/billing_dashboard/bills/collection_history_bill_tile.h"
#include "screens/billing_dashboard/bills/sales_return_history_tile.h"
#include "screens/billing_dashboard/shared/catalogue_log_views.h"

namespace billing_bills {

QWidget* makeBillingHistoryTile(const BillingHistoryEntry& entry, const billing_dashboard_screen::SlotNames& slotNames,
                                double due, SavedBillActions actions, QWidget* parent)
{
    if (entry.gtcTransfer)
        return new billing_dashboard_screen::GtcHistoryBillTile(entry.gtcTransfer, parent);
    if (entry.collection)
        return new CollectionHistoryBillTile(entry.collection, parent);
    if (entry.salesReturn)
        return new SalesReturnHistoryTile(entry.salesReturn, parent);
    // Reached only when the other three records are absent, so such an entry must hold a bill: it
    // is dereferenced here without a test.
    return new SavedBillHistoryTile(
        entry.bill, due, billing_dashboard_screen::slotLabelFor(static_cast<int>(entry.bill->slotNumber), slotNames),
        std::move(actions), parent);
}

} // namespace billing_bills
