#pragma once

#include <functional>

namespace billing_home {

// The print and transfer actions of the billing home, as the page calls them.
// One seam: the dashboard hands the page its own print operations
// (homePrintActions in dashboard_pages.cpp), and a print service that
// replaced them would change nothing else.
struct BillingHomePrintActions
{
    std::function<void()> printEstimate;
    std::function<void()> printToken;
    std::function<void()> printKot;
    std::function<void()> printTransfer;
    std::function<void()> saveTransfer;
    std::function<void()> saveAndPrintTransfer;
};

} // namespace billing_home
