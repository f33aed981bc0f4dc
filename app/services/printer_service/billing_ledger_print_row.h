#pragma once

#include <string>

// One entry of a printed ledger (a stock ledger line or a party statement
// line), its texts already written by the screen.
struct BillingLedgerPrintRow
{
    std::string dateText;
    std::string title;
    // May be blank.
    std::string detail;
    double debit = 0;
    double credit = 0;
    std::string balanceText;
};
