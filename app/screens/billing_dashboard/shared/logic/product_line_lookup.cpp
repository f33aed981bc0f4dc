/*
 * Ties a sold, returned or draft line to a product and then to the stock it takes. The constructor
 * fills two maps; find reads the id map first and the name-and-unit map second, and lineDeduction
 * hands the product found, together with the id map, to the stock rule. The name map holds raw
 * pointers, so the caller's records must outlive the lookup.
 */
#include "screens/billing_dashboard/shared/logic/product_line_lookup.h"

#include "utils/text_utils.h"

namespace billing_dashboard {

ProductLineLookup::ProductLineLookup(BillingRecordSpan<BillingProduct> products)
    : byId_(stock_quantity::stockProductsById(products))
{
    byNameUnit_.reserve(products.size());
    for (const BillingRecordPtr<BillingProduct>& product : products)
        byNameUnit_.insert_or_assign(nameUnitKey(product->name, product->unit), product.get());
}

std::string ProductLineLookup::nameUnitKey(std::string_view name, std::string_view unit)
{
    // Only the name is folded: " Tea " with unit "Pcs" gives "tea|Pcs", which a line with unit
    // "pcs" does not match.
    std::string key = text_utils::toLowerAscii(text_utils::trim(name));
    key += '|';
    key += unit;
    return key;
}

const BillingProduct* ProductLineLookup::find(const std::string& productId, std::string_view productName,
                                              std::string_view unit) const
{
    if (const auto found = byId_.find(productId); found != byId_.end())
        return found->second;
    if (const auto found = byNameUnit_.find(nameUnitKey(productName, unit)); found != byNameUnit_.end())
        return found->second;
    return nullptr;
}

stock_quantity::StockDeduction ProductLineLookup::lineDeduction(const std::string& productId,
                                                                std::string_view productName, std::string_view unit,
                                                                std::string_view stockSourceProductId,
                                                                double quantity) const
{
    const BillingProduct* product = find(productId, productName, unit);
    if (!product)
        return {};
    stock_quantity::StockDeduction deduction =
        stock_quantity::stockDeductionForSoldProduct(stockSourceProductId, byId_, *product, quantity);
    // Written as a negated comparison so that a NaN quantity is refused too.
    if (deduction.targetProductId.empty() || !(deduction.quantity > 0))
        return {};
    return deduction;
}

} // namespace billing_dashboard
