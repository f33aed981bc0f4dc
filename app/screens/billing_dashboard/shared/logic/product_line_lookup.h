#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "models/stock_quantity.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace billing_dashboard {

// Finds the product of a sold, returned or draft line: by id, else by the
// trimmed lower-case name with the unit exactly as stored, since a line typed
// by hand or kept from a deleted product carries no id that still exists. A
// later product with the same id or key replaces an earlier one. Built once
// per computation; the pointers borrow from the caller's product list.
class ProductLineLookup
{
public:
    explicit ProductLineLookup(BillingRecordSpan<BillingProduct> products);

    const stock_quantity::StockProductsById& byId() const { return byId_; }

    // None when neither the id nor the name and unit match a product.
    const BillingProduct* find(const std::string& productId, std::string_view productName,
                               std::string_view unit) const;

    // The stock a sold, returned or draft line takes: its product found as
    // above, then the deduction rule. An empty target when the product is not
    // found, the rule names none or the quantity is not above 0.
    stock_quantity::StockDeduction lineDeduction(const std::string& productId, std::string_view productName,
                                                 std::string_view unit, std::string_view stockSourceProductId,
                                                 double quantity) const;

    // "name|unit" with the name trimmed and lower-cased.
    static std::string nameUnitKey(std::string_view name, std::string_view unit);

private:
    stock_quantity::StockProductsById byId_;
    std::unordered_map<std::string, const BillingProduct*> byNameUnit_;
};

} // namespace billing_dashboard
