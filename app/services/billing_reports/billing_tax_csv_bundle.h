#pragma once

#include <string>

// The three tax CSV texts for an accountant.
struct BillingTaxCsvBundle
{
    std::string summaryCsv;
    std::string salesCsv;
    std::string purchasesCsv;
};
