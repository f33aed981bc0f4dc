#pragma once

#include "services/billing_reports/billing_account_balance.h"
#include "services/billing_reports/billing_ledger_line.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A ledger: its lines in time order and the balance of every account that
// has a line. The totals show whether debits and credits agree.
class BillingAccountingSummary
{
public:
    using AccountBalances = std::vector<std::pair<std::string, BillingAccountBalance>>;

    BillingAccountingSummary() = default;

    // Sorts the lines by time, then reference, and sums them per account.
    static BillingAccountingSummary fromLines(std::vector<BillingLedgerLine> lines);

    const std::vector<BillingLedgerLine>& lines() const { return lines_; }
    // Each account with a line, in the order the accounts first occur.
    const AccountBalances& balances() const { return balances_; }

    double totalDebit() const;
    double totalCredit() const;
    // Debits and credits agree to within a paisa.
    bool isBalanced() const;
    // Zero for an account without lines.
    BillingAccountBalance balanceFor(std::string_view accountId) const;

private:
    std::vector<BillingLedgerLine> lines_;
    AccountBalances balances_;
};
