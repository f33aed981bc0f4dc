#pragma once

#include <string>

// One party of a printed party list, its texts ready to print.
struct BillingPartyPrintRow
{
    std::string name;
    // May be blank.
    std::string phone;
    // The balance text the list shows.
    std::string metricText;
};
