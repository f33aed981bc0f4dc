/*
 * Puts ledger lines in date order in place, and the stable sort keeps lines of equal date and kind
 * as gathered.
 */
#include "screens/billing_dashboard/shared/logic/ledger_entry_data.h"

#include <algorithm>

namespace billing_dashboard {

void sortLedgerEntries(std::vector<LedgerEntryData>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const LedgerEntryData& a, const LedgerEntryData& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.kind < b.kind;
    });
}

} // namespace billing_dashboard
