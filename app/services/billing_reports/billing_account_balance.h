#pragma once

// The summed debits and credits of one account.
struct BillingAccountBalance
{
    double debit = 0;
    double credit = 0;

    // Debit less credit, rounded.
    double signedBalance() const;
    double debitBalance() const;
    double creditBalance() const;
};
