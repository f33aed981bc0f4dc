#pragma once

#include <cstdint>
#include <string>

// What one member of staff sold in a report range, net of the sales returns
// of the range that go back to that member's bills.
struct BillingStaffSalesRow
{
    // The resolved name, or "Unassigned".
    std::string staffName;
    std::int64_t paidBillCount = 0;
    std::int64_t creditBillCount = 0;
    double returnTotal = 0;
    // Bill totals less returnTotal; negative for a name met through returns
    // alone.
    double netSales = 0;
    double cashPaid = 0;
    double upiPaid = 0;
};
