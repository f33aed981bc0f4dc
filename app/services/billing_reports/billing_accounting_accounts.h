#pragma once

#include "services/billing_reports/billing_account.h"

#include <string_view>
#include <vector>

// The fixed chart of accounts, in the order the boards show it.
class BillingAccountingAccounts
{
public:
    BillingAccountingAccounts() = delete;

    static const std::vector<BillingAccount>& all();
    // An id outside the chart gives an asset account named by the id.
    static BillingAccount byId(std::string_view id);
};
