#pragma once

#include <string>

// The billing store: loads and saves the whole store snapshot in the SQLite
// database and gives every new record its identifier.
class BillingStoreService
{
public:
    // The present time in microseconds since the Unix epoch, as decimal text.
    // Strictly increasing within the process, so records made in the same
    // microsecond never share an id.
    static std::string newId();
};
