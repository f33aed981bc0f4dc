#pragma once

#include "models/billing_payment_records.h"

#include <optional>

// How the cash drawer of one staff shift should stand: the money that moved
// from its opening up to its closing (or the report's as-of time while open).
struct BillingShiftCashDrawerRow
{
    BillingStaffShift shift;
    double cashSales = 0;
    double upiSales = 0;
    double cashCollections = 0;
    double upiCollections = 0;
    double cashRefunds = 0;
    double upiRefunds = 0;
    double cashPurchasePayments = 0;
    double cashSupplierPayments = 0;
    double cashExpenses = 0;

    double cashIn() const;
    double cashOut() const;
    double expectedClosingCash() const;
    double netUpiMovement() const;
    // Closing less expected cash; none while the shift is open.
    std::optional<double> difference() const;
};
