/*
 * Keeps the finished category and HSN rows and adds up the category rows anew for each total. The
 * HSN rows stay out of the totals, as they show the same tax grouped another way.
 */
#include "services/billing_tax/billing_tax_summary.h"

#include "utils/money_rounding.h"

#include <utility>

using money_rounding::roundMoney;

BillingTaxSummary::BillingTaxSummary(std::vector<BillingTaxCategoryRow> categoryRows,
                                     std::vector<BillingTaxHsnRow> hsnRows)
    : categoryRows_(std::move(categoryRows)), hsnRows_(std::move(hsnRows))
{
}

namespace {

double sumOf(const std::vector<BillingTaxCategoryRow>& rows, double BillingTaxCategoryRow::*amount)
{
    double sum = 0;
    for (const BillingTaxCategoryRow& row : rows)
        sum += row.*amount;
    return roundMoney(sum);
}

} // namespace

double BillingTaxSummary::taxableValue() const
{
    return sumOf(categoryRows_, &BillingTaxCategoryRow::taxableValue);
}

double BillingTaxSummary::taxAmount() const
{
    return sumOf(categoryRows_, &BillingTaxCategoryRow::taxAmount);
}

double BillingTaxSummary::cessAmount() const
{
    return sumOf(categoryRows_, &BillingTaxCategoryRow::cessAmount);
}

double BillingTaxSummary::totalTaxAmount() const
{
    // Rounded again because adding two rounded doubles can leave a binary remainder: 0.1 + 0.2
    // gives 0.30000000000000004.
    return roundMoney(taxAmount() + cessAmount());
}

std::int64_t BillingTaxSummary::taxedItemCount() const
{
    std::int64_t count = 0;
    // A row whose tax and cess round to zero, or fall below it, adds none of its items.
    for (const BillingTaxCategoryRow& row : categoryRows_)
        if (roundMoney(row.taxAmount + row.cessAmount) > 0)
            count += row.itemCount;
    return count;
}
