#pragma once

#include "services/billing_tax/billing_tax_summary.h"

// Output tax of sales against input tax of purchases less purchase returns.
class BillingNetTaxSummary
{
public:
    BillingNetTaxSummary() = default;
    BillingNetTaxSummary(BillingTaxSummary outputSummary, BillingTaxSummary inputSummary);

    const BillingTaxSummary& outputSummary() const { return outputSummary_; }
    const BillingTaxSummary& inputSummary() const { return inputSummary_; }

    double outputTaxAmount() const;
    // Negative when purchase returns outweigh purchases.
    double inputTaxCredit() const;
    // Output less input tax, never below 0.
    double netTaxPayable() const;
    // Input less output tax, never below 0.
    double inputCreditBalance() const;

private:
    BillingTaxSummary outputSummary_;
    BillingTaxSummary inputSummary_;
};
