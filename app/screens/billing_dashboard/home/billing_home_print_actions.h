#pragma once

#include <functional>

class BillingDashboardScreen;

namespace billing_home {

// The print and transfer actions of the billing home, as the page calls them.
// One seam: the print service replaces the body of makeBillingHomePrintActions
// and nothing else changes.
struct BillingHomePrintActions
{
    std::function<void()> printEstimate;
    std::function<void()> printToken;
    std::function<void()> printKot;
    std::function<void()> printTransfer;
    std::function<void()> saveTransfer;
    std::function<void()> saveAndPrintTransfer;
};

BillingHomePrintActions makeBillingHomePrintActions(BillingDashboardScreen& dashboard);

} // namespace billing_home
