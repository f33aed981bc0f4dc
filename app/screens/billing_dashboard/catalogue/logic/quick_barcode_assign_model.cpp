/*
 * Keeps two lists: `remaining_` shrinks with each assignment, while `known_` stays whole and takes
 * in the updated records, so later barcode checks see them. What is shown is worked out afresh
 * from `remaining_`, the category and the search text on each call. The stored highlight can
 * therefore lie outside the current rows and is clamped before it picks one.
 */
#include "screens/billing_dashboard/catalogue/logic/quick_barcode_assign_model.h"

#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// Trimmed and in lower case, so a trailing space or a change of case does not count as a new
// search and move the highlight.
std::string searchKey(std::string_view text)
{
    return text_utils::toLowerAscii(text_utils::trim(text));
}

} // namespace

QuickBarcodeAssignModel::QuickBarcodeAssignModel(Products missingProducts, Products allProducts)
    : remaining_(std::move(missingProducts)), known_(std::move(allProducts))
{
}

std::vector<std::string> QuickBarcodeAssignModel::categoryOptions() const
{
    return productCategoryOptions(remaining_);
}

// Not const, because it repairs the selection: when the last product of a category has been
// assigned, `category_` itself goes back to the "All" label.
const std::string& QuickBarcodeAssignModel::category()
{
    const std::vector<std::string> options = categoryOptions();
    if (std::find(options.begin(), options.end(), category_) == options.end())
        category_ = std::string(kAllCategoriesLabel);
    return category_;
}

QuickBarcodeAssignModel::Products QuickBarcodeAssignModel::visible(std::string_view searchText)
{
    const std::string& selectedCategory = category();
    Products inCategory;
    for (const BillingRecordPtr<BillingProduct>& product : remaining_)
        if (productMatchesCategory(*product, selectedCategory))
            inCategory.push_back(product);
    if (text_utils::trim(searchText).empty())
        return inCategory;
    // A text that is not blank but holds nothing to search for shows no rows; a blank one shows
    // the whole category.
    if (fuzzy_search::readsAsNothing(searchText))
        return {};
    fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> options;
    options.extraTerms = [](const BillingRecordPtr<BillingProduct>& product) {
        return std::vector<std::string>{product->category, product->unit,
                                        stock_quantity::formatStockQty(product->packSize)};
    };
    return fuzzy_search::fuzzySearch(
        inCategory, searchText,
        [](const BillingRecordPtr<BillingProduct>& product) -> const std::string& { return product->name; },
        options);
}

int QuickBarcodeAssignModel::clampedHighlight(int count) const
{
    return count <= 0 ? 0 : std::clamp(highlight_, 0, count - 1);
}

BillingRecordPtr<BillingProduct> QuickBarcodeAssignModel::selected(std::string_view searchText)
{
    const Products shown = visible(searchText);
    if (shown.empty())
        return nullptr;
    return shown[std::size_t(clampedHighlight(int(shown.size())))];
}

void QuickBarcodeAssignModel::moveHighlight(int step, int count)
{
    if (count <= 0)
        return;
    // The remainder keeps the sign in C++, so `count` is added before the second one. From row 0
    // of 5, a step of -1 gives -1, then 4, the last row.
    highlight_ = ((clampedHighlight(count) + step) % count + count) % count;
}

void QuickBarcodeAssignModel::searchChanged(std::string_view searchText)
{
    const std::string key = searchKey(searchText);
    const int count = int(visible(searchText).size());
    // With the same key the highlight stays where it is, unless the list has become shorter.
    if (key != lastSearch_) {
        highlight_ = 0;
        lastSearch_ = key;
    }
    highlight_ = count > 0 ? std::min(highlight_, count - 1) : 0;
}

void QuickBarcodeAssignModel::categoryChanged(std::string_view newCategory, std::string_view searchText)
{
    category_ = std::string(newCategory);
    highlight_ = 0;
    // Remembers the current search, so that the next searchChanged() with the same text does not
    // count as a new one.
    lastSearch_ = searchKey(searchText);
}

bool QuickBarcodeAssignModel::barcodeInUse(std::string_view barcode, const BillingProduct& product) const
{
    // Normalised once for all comparisons; the product's own id is skipped, so keeping its present
    // barcode is no clash.
    const std::string code = stock_quantity::normalizeBarcode(barcode);
    for (const BillingRecordPtr<BillingProduct>& other : known_)
        if (other->id != product.id && stock_quantity::barcodeMatches(*other, code))
            return true;
    return false;
}

bool QuickBarcodeAssignModel::assigned(const BillingProduct& updated, std::string_view searchText)
{
    ++assignedCount_;
    // Records are shared and const, so the entry is replaced by a new record rather than changed
    // in place.
    for (BillingRecordPtr<BillingProduct>& product : known_)
        if (product->id == updated.id)
            product = std::make_shared<const BillingProduct>(updated);
    std::erase_if(remaining_, [&](const auto& product) { return product->id == updated.id; });
    if (remaining_.empty()) {
        highlight_ = 0;
        return false;
    }
    const int count = int(visible(searchText).size());
    if (count > 0) {
        highlight_ = std::min(highlight_, count - 1);
        return false;
    }
    // Products remain but the search hides them all. The remembered search is emptied to match the
    // field the caller is about to clear.
    lastSearch_.clear();
    highlight_ = 0;
    return true;
}

} // namespace billing_dashboard_screen
