#pragma once

#include "services/billing_reports/billing_profitability_row.h"

#include <cstdint>
#include <utility>
#include <vector>

// Revenue, known cost and profit of the products sold in a range, less the
// range's expenses. Totals are worked out from the rows on every call.
class BillingProfitabilitySummary
{
public:
    BillingProfitabilitySummary() = default;
    BillingProfitabilitySummary(std::vector<BillingProfitabilityRow> rows, double expenses)
        : rows_(std::move(rows)), expenses_(expenses)
    {
    }

    // By category, then by name ignoring case.
    const std::vector<BillingProfitabilityRow>& rows() const { return rows_; }
    double expenses() const { return expenses_; }

    double revenue() const;
    // Only rows whose every line had a known cost count; a partly known row
    // would make the profit look larger than it is.
    double knownCost() const;
    double grossProfit() const;
    double netProfit() const;
    double marginPercent() const;
    double netMarginPercent() const;
    // The rows by profit, then revenue, both largest first.
    std::vector<BillingProfitabilityRow> topProfitRows() const;
    std::int64_t unknownCostItemCount() const;

private:
    std::vector<BillingProfitabilityRow> rows_;
    double expenses_ = 0;
};
