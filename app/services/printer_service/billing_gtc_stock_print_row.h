#pragma once

#include <string>

// One product of a printed godown-to-counter transfer slip, its figures
// already written with the product's unit; "-" where the godown stock is
// not known.
struct BillingGtcStockPrintRow
{
    std::string name;
    std::string godown;
    std::string outgoing;
    std::string godownAfter;
};
