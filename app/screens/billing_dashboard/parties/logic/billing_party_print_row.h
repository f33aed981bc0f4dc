#pragma once

#include <string>

// One party of a printed party list, its texts ready to print.
struct BillingPartyPrintRow
{
    std::string name;
    std::string phone;
    std::string metricText;
};
