#pragma once

// The tax split of one bill, purchase or purchase return line. Every amount is
// rounded to paise.
struct BillingItemTaxBreakdown
{
    // quantity × rate, 0 when that is negative.
    double grossAmount = 0;
    // What tax and cess are charged on: the gross less the line's share of
    // the bill discount, without tax when the rate includes it.
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
};
