#include "services/billing_tax/billing_tax_summary.h"

#include "utils/money_rounding.h"

#include <utility>

using money_rounding::roundMoney;

BillingTaxSummary::BillingTaxSummary(std::vector<BillingTaxCategoryRow> categoryRows,
                                     std::vector<BillingTaxHsnRow> hsnRows)
    : categoryRows_(std::move(categoryRows)), hsnRows_(std::move(hsnRows))
{
}

double BillingTaxSummary::taxableValue() const
{
    double sum = 0;
    for (const BillingTaxCategoryRow& row : categoryRows_)
        sum += row.taxableValue;
    return roundMoney(sum);
}

double BillingTaxSummary::taxAmount() const
{
    double sum = 0;
    for (const BillingTaxCategoryRow& row : categoryRows_)
        sum += row.taxAmount;
    return roundMoney(sum);
}

double BillingTaxSummary::cessAmount() const
{
    double sum = 0;
    for (const BillingTaxCategoryRow& row : categoryRows_)
        sum += row.cessAmount;
    return roundMoney(sum);
}

double BillingTaxSummary::totalTaxAmount() const
{
    return roundMoney(taxAmount() + cessAmount());
}

std::int64_t BillingTaxSummary::taxedItemCount() const
{
    std::int64_t count = 0;
    for (const BillingTaxCategoryRow& row : categoryRows_)
        if (roundMoney(row.taxAmount + row.cessAmount) > 0)
            count += row.itemCount;
    return count;
}
