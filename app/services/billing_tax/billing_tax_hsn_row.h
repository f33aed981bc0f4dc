#pragma once

#include <string>

// The tax of the lines that share one HSN code, category, tax rate and cess
// rate.
struct BillingTaxHsnRow
{
    // The lines' HSN code trimmed and in upper case, or "Unmapped".
    std::string hsnCode;
    std::string taxCategory;
    double taxRate = 0;
    double cessRate = 0;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;

    // Tax and cess, rounded.
    double totalTaxAmount() const;
};
