/*
 * Gives product categories one common form for filtering and listing, and supplies the texts a
 * product search reads. Option lists and category matching both go through
 * normalizeProductCategory, so products with a blank category are listed and found under the same
 * default label. Comparison ignores case, while labels keep the case they were stored with.
 */
#include "screens/billing_dashboard/shared/logic/product_category_search.h"

#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <set>

namespace billing_dashboard_screen {

std::string normalizeProductCategory(std::string_view category)
{
    std::string trimmed = text_utils::trim(category);
    if (trimmed.empty())
        return std::string(kDefaultProductCategory);
    return trimmed;
}

std::string productCategoryLabel(const BillingProduct& product)
{
    return normalizeProductCategory(product.category);
}

bool productCategoryLabelMatches(std::string_view label, std::string_view selected)
{
    if (selected == kAllCategoriesLabel)
        return true;
    // Only the label falls back to the default; a blank selection stays blank and so matches no
    // product.
    return fuzzy_search::detail::compareLowerCased(normalizeProductCategory(label), text_utils::trim(selected)) == 0;
}

bool productMatchesCategory(const BillingProduct& product, std::string_view selected)
{
    return productCategoryLabelMatches(productCategoryLabel(product), selected);
}

std::vector<std::string> categoryOptionsFromLabels(const std::vector<std::string>& labels)
{
    std::vector<std::string> categories;
    std::set<std::string> seen;
    for (const std::string& label : labels) {
        std::string category = normalizeProductCategory(label);
        // A stored category spelled "all" in any case is left out, so it cannot stand beside the
        // entry for all categories added below.
        if (fuzzy_search::detail::compareLowerCased(category, "all") == 0)
            continue;
        // The set takes its own copy, so the text is still whole when it is moved into the list.
        if (seen.insert(category).second)
            categories.push_back(std::move(category));
    }
    // Spellings that differ only in case compare equal here and keep the order in which they were
    // first seen.
    std::stable_sort(categories.begin(), categories.end(), [](const std::string& a, const std::string& b) {
        return fuzzy_search::detail::compareLowerCased(a, b) < 0;
    });
    // Added after sorting so that it stays first; even an empty product list yields this one
    // option.
    categories.insert(categories.begin(), std::string(kAllCategoriesLabel));
    return categories;
}

std::vector<std::string> productCategoryOptions(BillingRecordSpan<BillingProduct> products)
{
    std::vector<std::string> labels;
    labels.reserve(products.size());
    for (const BillingRecordPtr<BillingProduct>& product : products)
        labels.push_back(product->category);
    return categoryOptionsFromLabels(labels);
}

// The sale price is included as text with two decimals, so a price of 12 is searched as "12.00". A
// product that is not stock managed gets an empty barcode term, which keeps the other terms at the
// same positions for every product.
std::vector<std::string> productSearchTerms(const BillingProduct& product)
{
    // Loose and kitchen items are never scanned, so their barcode would only
    // bring false hits.
    return {product.category,
            product.unit,
            stock_quantity::isStockManagedProduct(product) ? product.barcode : std::string(),
            product.kotType,
            product.hsnCode,
            billing_formatters::formatTwoDecimals(product.salePrice)};
}

std::string formatProductStockQty(const BillingProduct& product, double quantity)
{
    // The quantity comes from the caller and not from the product, so any stock figure can be
    // shown in the product's pack measure.
    return stock_quantity::formatMeasuredStockQty(product.packUnit, product.packSize, quantity);
}

} // namespace billing_dashboard_screen
