#pragma once

#include <string>

// One party of a printed party list.
struct BillingPartyPrintRow
{
    std::string name;
    // May be blank.
    std::string phone;
    // The balance text the list shows.
    std::string metric;
};
