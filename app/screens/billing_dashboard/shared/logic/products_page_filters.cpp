/*
 * Builds the product lists of the products page. One path narrows the store's products by toggle
 * and category and only then ranks what is left against the search text; the other collects the
 * products without a barcode and sorts them by label and name. Both return shared record pointers
 * and leave the store's list as it is.
 */
#include "screens/billing_dashboard/shared/logic/products_page_filters.h"

#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_dashboard_screen {

using ProductPtr = BillingRecordPtr<BillingProduct>;

bool productMissingBarcode(const BillingProduct& product)
{
    return stock_quantity::isStockManagedProduct(product) && stock_quantity::normalizeBarcode(product.barcode).empty();
}

std::vector<ProductPtr> visibleProducts(BillingRecordSpan<BillingProduct> products, const ProductsPageFilters& filters)
{
    const std::string query = text_utils::trim(filters.searchText);
    // A text the fuzzy search reads as no words lists nothing, whatever the other filters say.
    if (fuzzy_search::readsAsNothing(query))
        return {};
    std::vector<ProductPtr> narrowed;
    for (const ProductPtr& product : products) {
        if (filters.missingBarcodeOnly && !productMissingBarcode(*product))
            continue;
        if (productMatchesCategory(*product, filters.category))
            narrowed.push_back(product);
    }
    if (query.empty())
        return narrowed;
    fuzzy_search::FuzzySearchOptions<ProductPtr> options;
    options.extraTerms = [](const ProductPtr& product) { return productSearchTerms(*product); };
    return fuzzy_search::fuzzySearch(
        narrowed, query, [](const ProductPtr& product) -> const std::string& { return product->name; }, options);
}

std::vector<ProductPtr> missingBarcodeProducts(BillingRecordSpan<BillingProduct> products)
{
    // Keeps the label beside its product, so it is worked out once per product and not in every
    // comparison of the sort.
    struct Entry
    {
        ProductPtr product;
        std::string label;
        std::string name;
    };
    std::vector<Entry> missing;
    for (const ProductPtr& product : products)
        if (productMissingBarcode(*product))
            missing.push_back({product, productCategoryLabel(*product), product->name});
    // The sort is stable: products whose label and name differ at most in case keep their store
    // order.
    std::stable_sort(missing.begin(), missing.end(), [](const Entry& a, const Entry& b) {
        if (const int order = fuzzy_search::detail::compareLowerCased(a.label, b.label); order != 0)
            return order < 0;
        return fuzzy_search::detail::compareLowerCased(a.name, b.name) < 0;
    });
    std::vector<ProductPtr> result;
    result.reserve(missing.size());
    for (Entry& entry : missing)
        result.push_back(std::move(entry.product));
    return result;
}

} // namespace billing_dashboard_screen
