/*
 * Sets the tax total of one summary against that of another; the two differences are floored at 0,
 * so at most one is positive. Output 180 against credit 200 gives 0 payable and a balance of 20.
 */
#include "services/billing_tax/billing_net_tax_summary.h"

#include "utils/money_rounding.h"

#include <algorithm>
#include <utility>

using money_rounding::roundMoney;

BillingNetTaxSummary::BillingNetTaxSummary(BillingTaxSummary outputSummary, BillingTaxSummary inputSummary)
    : outputSummary_(std::move(outputSummary)), inputSummary_(std::move(inputSummary))
{
}

double BillingNetTaxSummary::outputTaxAmount() const
{
    return outputSummary_.totalTaxAmount();
}

double BillingNetTaxSummary::inputTaxCredit() const
{
    return inputSummary_.totalTaxAmount();
}

double BillingNetTaxSummary::netTaxPayable() const
{
    // A negative credit raises the amount: output 100 and credit -20 give 120.
    return roundMoney(std::max(0.0, outputTaxAmount() - inputTaxCredit()));
}

double BillingNetTaxSummary::inputCreditBalance() const
{
    return roundMoney(std::max(0.0, inputTaxCredit() - outputTaxAmount()));
}
