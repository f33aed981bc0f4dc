/*
 * Holds the chart of accounts as one static list and looks accounts up by id through an index
 * built from it on first use.
 */
#include "services/billing_reports/billing_accounting_accounts.h"

#include <string>
#include <unordered_map>

const std::vector<BillingAccount>& BillingAccountingAccounts::all()
{
    // The list's order is the order all() hands out, so moving a row changes what callers show.
    // The ids must match those the ledger posts to.
    static const std::vector<BillingAccount> chart{
        {"cash", "Cash", "asset"},
        {"upi", "UPI / Bank", "asset"},
        {"accountsReceivable", "Borrower Receivable", "asset"},
        {"supplierAdvances", "Supplier Advance", "asset"},
        {"inventoryPurchases", "Inventory Purchases", "asset"},
        {"inputTaxCredit", "Input Tax Credit", "asset"},
        {"operatingExpenses", "Operating Expenses", "expense"},
        {"accountsPayable", "Supplier Payable", "liability"},
        {"waiterTipsPayable", "Waiter Tips Payable", "liability"},
        {"customerAdvances", "Customer Advance / Overpayment", "liability"},
        {"outputTaxPayable", "Output Tax Payable", "liability"},
        {"sales", "Sales", "income"},
        {"salesReturns", "Sales Returns", "contraIncome"},
        {"salesDiscounts", "Sales Discounts", "contraIncome"},
    };
    return chart;
}

BillingAccount BillingAccountingAccounts::byId(std::string_view id)
{
    static const std::unordered_map<std::string, const BillingAccount*> accountsById = [] {
        std::unordered_map<std::string, const BillingAccount*> map;
        // The pointers stay valid because the chart is static and const, so it never reallocates.
        for (const BillingAccount& account : all())
            map.emplace(account.id, &account);
        return map;
    }();
    const auto found = accountsById.find(std::string(id));
    if (found != accountsById.end())
        return *found->second;
    // An unknown id such as "loans" comes back with "loans" as both id and name, so a lookup has
    // no failure case to handle.
    return {std::string(id), std::string(id), "asset"};
}
