#pragma once

#include "models/billing_date_time.h"
#include "models/billing_payment_records.h"

#include <cstdint>
#include <string>

// The money of one business day and the counts of its documents, as closing
// the day records them. Amounts are rounded to paise; every one but the
// opening cash may be negative, since a day's returns are taken off whatever
// day their bill was made.
struct BillingDayCloseSummary
{
    // Local midnight of the day.
    BillingDateTime businessDate;
    // Never below 0.
    double openingCash = 0;
    double cashSales = 0;
    double upiSales = 0;
    double creditSales = 0;
    double cashCollections = 0;
    double upiCollections = 0;
    double cashPurchasePayments = 0;
    double upiPurchasePayments = 0;
    double cashSupplierPayments = 0;
    double upiSupplierPayments = 0;
    double cashExpenses = 0;
    double upiExpenses = 0;
    std::int64_t paidBillCount = 0;
    std::int64_t creditBillCount = 0;
    std::int64_t purchaseCount = 0;
    std::int64_t collectionCount = 0;
    std::int64_t expenseCount = 0;
    std::int64_t supplierPaymentCount = 0;

    double cashIn() const;
    double cashOut() const;
    double upiIn() const;
    double upiOut() const;
    double netUpiMovement() const;
    double expectedClosingCash() const;

    // The same day with another opening cash, never below 0.
    BillingDayCloseSummary copyWithOpeningCash(double amount) const;

    struct RecordFields
    {
        BillingDateTime closedAt{};
        double countedCash = 0;
        std::string id{};
        std::string note{};
    };
    // The stored close of the day: counted cash never below 0, the difference
    // counted less expected, the note trimmed.
    BillingDayClose toRecord(const RecordFields& fields) const;
};
