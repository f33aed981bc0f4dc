/*
 * Adds up profitability and stock valuation rows on demand, with no cached totals. Each sum runs
 * over unrounded row values and is rounded once at the end. Derived figures such as gross and net
 * profit start from those rounded totals and are rounded again, because subtracting or adding
 * doubles can leave a tiny binary remainder.
 */
#include "services/billing_reports/billing_profitability_summary.h"

#include "services/billing_reports/billing_stock_valuation_summary.h"
#include "utils/money_rounding.h"

#include <algorithm>

using money_rounding::roundMoney;

namespace {

// A zero or negative whole gives 0, so a range without sales never divides by zero. For example,
// 25 of 200 gives 12.5.
double percentOf(double part, double whole)
{
    return whole > 0 ? part / whole * 100 : 0;
}

} // namespace

double BillingProfitabilityRow::profit() const
{
    return roundMoney(revenue - knownCost);
}

double BillingProfitabilityRow::marginPercent() const
{
    return percentOf(profit(), revenue);
}

double BillingProfitabilitySummary::revenue() const
{
    double sum = 0;
    for (const BillingProfitabilityRow& row : rows_)
        sum += row.revenue;
    return roundMoney(sum);
}

double BillingProfitabilitySummary::knownCost() const
{
    double sum = 0;
    for (const BillingProfitabilityRow& row : rows_)
        if (row.costKnown)
            sum += row.knownCost;
    return roundMoney(sum);
}

double BillingProfitabilitySummary::grossProfit() const
{
    return roundMoney(revenue() - knownCost());
}

// May be negative: revenue 100, known cost 60 and expenses 50 give -10, which netMarginPercent()
// reports as -10.
double BillingProfitabilitySummary::netProfit() const
{
    return roundMoney(grossProfit() - expenses_);
}

double BillingProfitabilitySummary::marginPercent() const
{
    return percentOf(grossProfit(), revenue());
}

double BillingProfitabilitySummary::netMarginPercent() const
{
    return percentOf(netProfit(), revenue());
}

std::vector<BillingProfitabilityRow> BillingProfitabilitySummary::topProfitRows() const
{
    std::vector<BillingProfitabilityRow> rows = rows_;
    // Sorts a copy, so rows() keeps its own order. Rows equal in both profit and revenue stay in
    // that order, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const BillingProfitabilityRow& a, const BillingProfitabilityRow& b) {
        const double profitA = a.profit();
        const double profitB = b.profit();
        // Both profits are already rounded, so differences below the rounding step fall through to
        // revenue.
        if (profitA != profitB)
            return profitA > profitB;
        return a.revenue > b.revenue;
    });
    return rows;
}

std::int64_t BillingProfitabilitySummary::unknownCostItemCount() const
{
    return std::count_if(rows_.begin(), rows_.end(), [](const BillingProfitabilityRow& row) { return !row.costKnown; });
}

double BillingStockValuationSummary::counterValue() const
{
    double sum = 0;
    for (const BillingStockValuationRow& row : rows_)
        sum += row.counterValue;
    return roundMoney(sum);
}

double BillingStockValuationSummary::godownValue() const
{
    double sum = 0;
    for (const BillingStockValuationRow& row : rows_)
        sum += row.godownValue;
    return roundMoney(sum);
}

double BillingStockValuationSummary::totalValue() const
{
    return roundMoney(counterValue() + godownValue());
}

std::int64_t BillingStockValuationSummary::unknownCostProductCount() const
{
    return std::count_if(rows_.begin(), rows_.end(),
                         [](const BillingStockValuationRow& row) { return !row.costKnown; });
}
