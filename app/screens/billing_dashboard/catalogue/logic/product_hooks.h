#pragma once

// How the dashboard's three catalogue changes (add or edit one product,
// delete one, replace them all after an import) turn into a new store
// snapshot with one product log entry each. The controller applies them to the
// latest saved snapshot, so two quick changes never build on the same old one.

#include "models/billing_date_time.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

// The first product with exactly this id, or null.
BillingRecordPtr<BillingProduct> productById(const BillingStoreSnapshot& snapshot, std::string_view id);

// "added" without an earlier version; "price_changed" when the sale price or
// the purchase price reads differently with two decimals (setting or clearing
// a purchase price counts); "edited" otherwise.
std::string productLogAction(const BillingProduct* existing, const BillingProduct& product);

// "Created Tea | Category Drinks | Rate Rs 10.00 | Pack | Barcode 890".
std::string newProductLogDetails(const BillingProduct& product);

// The visible fields that changed, as "Rate: Rs 40.00 -> Rs 45.00 | Token:
// Off -> On", or "Saved product without visible field changes.".
std::string editedProductLogDetails(const BillingProduct& existing, const BillingProduct& product);

// "Deleted Tea | Category Drinks | Rate Rs 10.00 | Counter 4 | Godown 0".
std::string deletedProductLogDetails(const BillingProduct& product);

// The product at the head of the catalogue (any entry with its id dropped)
// and its "added", "edited" or "price_changed" entry at the head of the log.
BillingStoreSnapshot snapshotWithUpsertedProduct(const BillingStoreSnapshot& snapshot, const BillingProduct& product,
                                                 const BillingDateTime& time);

// Every product with the id taken out, the others in their order; a
// "deleted" entry only when such a product existed.
BillingStoreSnapshot snapshotWithoutProduct(const BillingStoreSnapshot& snapshot, std::string_view productId,
                                            const BillingDateTime& time);

// The catalogue replaced by `products` as given, with one "imported" entry.
// Nothing else changes: records naming replaced products keep their ids.
BillingStoreSnapshot snapshotWithReplacedProducts(const BillingStoreSnapshot& snapshot,
                                                  BillingRecordSpan<BillingProduct> products,
                                                  const BillingDateTime& time);

} // namespace billing_dashboard_screen
