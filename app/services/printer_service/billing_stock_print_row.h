#pragma once

#include <string>

// One product of a printed stock report, its figures written with the product's unit.
struct BillingStockPrintRow
{
    std::string name;
    std::string opening;
    std::string received;
    std::string sold;
    std::string closing;
};
