#pragma once

// The category and search rules every product list of the dashboard shares:
// the billing home's entry card, suggestions and grid, the pack source
// picker, the products and stock pages, purchase entry, exchanges and the
// reports. One set of rules keeps a chip or a search term behaving alike on
// every page.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

// The chip that stands for no category filter.
inline constexpr std::string_view kAllCategoriesLabel = "All";
// How a product without a category is shown and matched.
inline constexpr std::string_view kDefaultProductCategory = "General";

// Trimmed; "General" when nothing is left. Letter case stays as written.
std::string normalizeProductCategory(std::string_view category);
std::string productCategoryLabel(const BillingProduct& product);

// True for the chip "All" (exactly); otherwise when the normalised label and
// the trimmed chip are equal ignoring case.
bool productCategoryLabelMatches(std::string_view label, std::string_view selected);
bool productMatchesCategory(const BillingProduct& product, std::string_view selected);

// "All" first, then each category once (normalised; texts that differ only in
// case both stay), ordered by their lower-cased text. A category that reads
// "all" is never offered, so "All" is never listed twice.
std::vector<std::string> categoryOptionsFromLabels(const std::vector<std::string>& labels);
std::vector<std::string> productCategoryOptions(BillingRecordSpan<BillingProduct> products);

// What a product is found by besides its name, in this order: category, unit,
// barcode (empty for products that carry no stock), KOT type, HSN code and
// the sale price with two decimals, so 45 is found by "45.00".
std::vector<std::string> productSearchTerms(const BillingProduct& product);

// A stock quantity of the product in its pack unit: whole packs and the
// measured remainder for measured stock, the plain quantity otherwise.
std::string formatProductStockQty(const BillingProduct& product, double quantity);

} // namespace billing_dashboard_screen
