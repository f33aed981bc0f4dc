#pragma once

#include "services/billing_tax/billing_tax_category_row.h"
#include "services/billing_tax/billing_tax_hsn_row.h"

#include <cstdint>
#include <vector>

// The tax of a set of bills (output tax) or of purchases less purchase
// returns (input tax), by category and rates and by HSN code. The totals are
// worked out from the rows on every call.
class BillingTaxSummary
{
public:
    BillingTaxSummary() = default;
    BillingTaxSummary(std::vector<BillingTaxCategoryRow> categoryRows, std::vector<BillingTaxHsnRow> hsnRows);

    // Ordered by category ("gst", "vat", then the rest), tax rate, cess rate.
    const std::vector<BillingTaxCategoryRow>& categoryRows() const { return categoryRows_; }
    // Ordered by HSN code text, then as the category rows.
    const std::vector<BillingTaxHsnRow>& hsnRows() const { return hsnRows_; }

    double taxableValue() const;
    double taxAmount() const;
    double cessAmount() const;
    double totalTaxAmount() const;
    // Items of the category rows that bear tax or cess.
    std::int64_t taxedItemCount() const;

private:
    std::vector<BillingTaxCategoryRow> categoryRows_;
    std::vector<BillingTaxHsnRow> hsnRows_;
};
