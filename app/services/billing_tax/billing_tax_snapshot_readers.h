#pragma once

// Internal to the tax, accounting and export services: the tax of a stored
// line. A line that carries a snapshot (any of its three values above 0) keeps
// the tax it was saved with; only a line without one is worked out again.

#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "services/billing_tax/billing_item_tax_breakdown.h"

namespace billing_tax_service {

// Recomputed with the bill's stored discount amount and subtotal.
BillingItemTaxBreakdown billItemSnapshotOrTaxBreakdown(const BillingBillItem& item, const BillingBill& bill);
// The same for a line of a document that is not a bill (a returned or
// exchanged line), recomputed with that document's discount and subtotal.
BillingItemTaxBreakdown billItemSnapshotOrTaxBreakdown(const BillingBillItem& item, double discountAmount,
                                                       double subtotal);
BillingItemTaxBreakdown purchaseSnapshotOrCalculatedBreakdown(const BillingPurchaseItem& item);
// Recomputed as a purchase line of the same goods.
BillingItemTaxBreakdown purchaseReturnSnapshotOrCalculatedBreakdown(const BillingPurchaseReturnItem& item);

} // namespace billing_tax_service
