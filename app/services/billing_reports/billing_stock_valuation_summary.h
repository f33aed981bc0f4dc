#pragma once

#include "services/billing_reports/billing_stock_valuation_row.h"

#include <cstdint>
#include <utility>
#include <vector>

// The worth of counter and godown stock at purchase price.
class BillingStockValuationSummary
{
public:
    BillingStockValuationSummary() = default;
    explicit BillingStockValuationSummary(std::vector<BillingStockValuationRow> rows) : rows_(std::move(rows)) {}

    // By total value from high to low, then by name ignoring case.
    const std::vector<BillingStockValuationRow>& rows() const { return rows_; }

    double counterValue() const;
    double godownValue() const;
    double totalValue() const;
    std::int64_t unknownCostProductCount() const;

private:
    std::vector<BillingStockValuationRow> rows_;
};
