#pragma once

// The product lists of the products page: what it shows under its search
// field, category chips and "Missing" toggle, and the stock products that
// quick barcode assignment still has to work through.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <vector>

namespace billing_dashboard_screen {

// The page's filters as the user left them.
struct ProductsPageFilters
{
    std::string searchText{};
    // Only stock products without a barcode.
    bool missingBarcodeOnly = false;
    std::string category = "All";
};

// A stock-managed product whose barcode is empty once blanks are removed.
// Loose and kitchen products never count: they are not scanned.
bool productMissingBarcode(const BillingProduct& product);

// The products the page lists: narrowed by the missing-barcode toggle and the
// category, then, with search text, ranked by the fuzzy search on the name and
// the product search terms, best first; without search text in store order
// (the last added or edited first).
std::vector<BillingRecordPtr<BillingProduct>> visibleProducts(
    BillingRecordSpan<BillingProduct> products, const ProductsPageFilters& filters);

// Every product missing its barcode, whatever the filters, by lower-cased
// category label ("General" for none) and then lower-cased name.
std::vector<BillingRecordPtr<BillingProduct>> missingBarcodeProducts(
    BillingRecordSpan<BillingProduct> products);

} // namespace billing_dashboard_screen
