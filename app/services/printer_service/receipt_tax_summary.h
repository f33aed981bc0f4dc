#pragma once

#include <string>
#include <vector>

// The tax figures of one bill as its receipt prints them: the tax summary of
// that single bill (category and HSN rows in the summary's order, and its
// totals). The receipt builders make it from the tax service's summary.
struct ReceiptTaxSummary
{
    struct HsnRow
    {
        // "Unmapped" for lines without an HSN code.
        std::string hsnCode;
        double taxableValue = 0;
        double taxAmount = 0;
        double cessAmount = 0;
    };

    struct RateRow
    {
        std::string category;
        double taxRate = 0;
        double cessRate = 0;
        double taxAmount = 0;
        double cessAmount = 0;
    };

    std::vector<HsnRow> hsnRows;
    std::vector<RateRow> rateRows;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
    double totalTaxAmount = 0;
};
