#pragma once

#include "models/billing_date_time.h"

#include <string>

// One debit or credit of a document on one account; exactly one of the two
// amounts is above 0.
struct BillingLedgerLine
{
    BillingDateTime time;
    // Names the document ("Bill #12", "Purchase INV-7").
    std::string reference;
    std::string accountId;
    double debit = 0;
    double credit = 0;
};
