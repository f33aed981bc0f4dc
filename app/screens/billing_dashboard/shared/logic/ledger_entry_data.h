#pragma once

#include "models/billing_date_time.h"

#include <string>
#include <vector>

namespace billing_dashboard {

// One line of a ledger before it is shown, printed or shared: the party
// ledgers and the product stock ledger are built from these. Every ledger
// names its own kinds; the kind orders lines of the same time.
struct LedgerEntryData
{
    BillingDateTime date;
    int kind = 0;
    std::string title;
    std::string detail;
    double debit = 0;
    double credit = 0;
};

// Oldest first; the same time by kind, smaller first; otherwise as given.
void sortLedgerEntries(std::vector<LedgerEntryData>& entries);

} // namespace billing_dashboard
