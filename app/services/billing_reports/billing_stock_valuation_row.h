#pragma once

#include "services/billing_store/billing_store_snapshot.h"

// The present stock of one stock-carrying product at its purchase price.
struct BillingStockValuationRow
{
    BillingRecordPtr<BillingProduct> product;
    double counterValue = 0;
    double godownValue = 0;
    // The product has a purchase price above 0; both values are 0 otherwise.
    bool costKnown = false;
};
