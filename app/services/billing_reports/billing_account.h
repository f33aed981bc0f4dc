#pragma once

#include <string>

// One account of the fixed chart the ledger books to.
struct BillingAccount
{
    std::string id;
    std::string name;
    // "asset", "expense", "liability", "income" or "contraIncome".
    std::string type;
};
