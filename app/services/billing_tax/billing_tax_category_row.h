#pragma once

#include <cstdint>
#include <string>

// The tax of the lines that share one category, tax rate and cess rate.
struct BillingTaxCategoryRow
{
    // "gst", "vat" or "none".
    std::string taxCategory;
    // The rates of the first line met with this category and rates.
    double taxRate = 0;
    double cessRate = 0;
    // Sums over the lines, rounded once complete.
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
    // Distinct bills, purchases and purchase returns with a line here.
    std::int64_t documentCount = 0;
    // Each line's quantity as a whole number within 1..999999, summed.
    std::int64_t itemCount = 0;
};
