#pragma once

#include <string>

// The rows of the report prints. The screens that own a report compute every
// figure and hand these preformatted values to the print service, which only
// lays them out.

// One product of the stock report; every field is ready to print in the
// product's own unit.
struct BillingStockPrintRow
{
    std::string name;
    std::string opening;
    std::string received;
    std::string sold;
    std::string closing;
};

// One entry of a printed ledger (product stock, supplier or borrower).
struct BillingLedgerPrintRow
{
    std::string dateText;
    std::string title;
    // May be blank.
    std::string detail;
    double debit = 0;
    double credit = 0;
    // The running balance after the entry.
    std::string balanceText;
};
