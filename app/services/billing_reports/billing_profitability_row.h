#pragma once

#include <string>

// What one sold product brought in over a range and what it cost at its
// purchase price.
struct BillingProfitabilityRow
{
    // From the catalogue product, or from the line when no product matched.
    std::string productName;
    std::string category;
    std::string unit;
    // Rounded to 4 decimals.
    double quantity = 0;
    // After each line's share of its bill discount.
    double revenue = 0;
    // The cost of the lines whose cost is known.
    double knownCost = 0;
    // Every line of the product had a known cost.
    bool costKnown = true;

    // Profit over revenue in percent, unrounded; 0 without revenue.
    double marginPercent() const;
    // Revenue less known cost, rounded.
    double profit() const;
};
