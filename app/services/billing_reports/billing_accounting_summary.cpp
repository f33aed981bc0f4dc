/*
 * Turns a flat list of ledger lines into a sorted ledger with one balance per account. fromLines
 * fills the lines and the balances together; the totals are then summed from the lines on each
 * call, while balanceFor reads the balances already built. Sums are rounded to paise so that
 * binary fractions do not pile up.
 */
#include "services/billing_reports/billing_accounting_summary.h"

#include "utils/money_rounding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

using money_rounding::roundMoney;

double BillingAccountBalance::signedBalance() const
{
    // Positive when debits outweigh credits. The two methods below each show one side: debit 100
    // and credit 130 give -30, so debitBalance is 0 and creditBalance 30.
    return roundMoney(debit - credit);
}

double BillingAccountBalance::debitBalance() const
{
    const double balance = signedBalance();
    return balance > 0 ? balance : 0;
}

double BillingAccountBalance::creditBalance() const
{
    const double balance = -signedBalance();
    return balance > 0 ? balance : 0;
}

BillingAccountingSummary BillingAccountingSummary::fromLines(std::vector<BillingLedgerLine> lines)
{
    // Stable, so the lines of one document keep the order they were booked in.
    std::stable_sort(lines.begin(), lines.end(), [](const BillingLedgerLine& a, const BillingLedgerLine& b) {
        if (a.time != b.time)
            return a.time < b.time;
        // References compare as text, so at equal times "Bill #10" comes before "Bill #9".
        return a.reference < b.reference;
    });
    BillingAccountingSummary summary;
    std::unordered_map<std::string, std::size_t> balanceIndex;
    for (const BillingLedgerLine& line : lines) {
        // The map holds positions, not pointers, because balances_ may reallocate as it grows. The
        // size taken here is the position the new entry gets just below.
        const auto [slot, inserted] = balanceIndex.try_emplace(line.accountId, summary.balances_.size());
        if (inserted)
            summary.balances_.emplace_back(line.accountId, BillingAccountBalance{});
        BillingAccountBalance& balance = summary.balances_[slot->second].second;
        balance.debit = roundMoney(balance.debit + line.debit);
        balance.credit = roundMoney(balance.credit + line.credit);
    }
    // Moved only after the loop, which still reads the lines.
    summary.lines_ = std::move(lines);
    return summary;
}

double BillingAccountingSummary::totalDebit() const
{
    double sum = 0;
    for (const BillingLedgerLine& line : lines_)
        sum += line.debit;
    return roundMoney(sum);
}

double BillingAccountingSummary::totalCredit() const
{
    double sum = 0;
    for (const BillingLedgerLine& line : lines_)
        sum += line.credit;
    return roundMoney(sum);
}

bool BillingAccountingSummary::isBalanced() const
{
    // Both totals are whole paise; their difference as doubles can fall just
    // short of 0.01 (0.29 − 0.28), which must not pass for a match.
    return std::fabs(roundMoney(totalDebit() - totalCredit())) < 0.01;
}

BillingAccountBalance BillingAccountingSummary::balanceFor(std::string_view accountId) const
{
    for (const auto& [id, balance] : balances_)
        if (id == accountId)
            return balance;
    return {};
}
