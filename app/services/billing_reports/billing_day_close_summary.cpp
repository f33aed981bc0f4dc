/*
 * Derives a day's cash and UPI totals from the stored amounts and fills the record that closes the
 * day. The in and out totals feed the expected closing cash, which toRecord sets against the
 * counted cash. Totals are worked out on each call, so a copy with another opening cash gives the
 * right figure at once.
 */
#include "services/billing_reports/billing_day_close_summary.h"

#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>

using money_rounding::roundMoney;

double BillingDayCloseSummary::cashIn() const
{
    // Credit sales stay out, as they have brought in no money.
    return roundMoney(cashSales + cashCollections);
}

double BillingDayCloseSummary::cashOut() const
{
    return roundMoney(cashPurchasePayments + cashSupplierPayments + cashExpenses);
}

double BillingDayCloseSummary::upiIn() const
{
    return roundMoney(upiSales + upiCollections);
}

double BillingDayCloseSummary::upiOut() const
{
    return roundMoney(upiPurchasePayments + upiSupplierPayments + upiExpenses);
}

double BillingDayCloseSummary::netUpiMovement() const
{
    return roundMoney(upiIn() - upiOut());
}

double BillingDayCloseSummary::expectedClosingCash() const
{
    // UPI amounts play no part here: opening 500, cash in 1200 and cash out 300 give 1400.
    return roundMoney(openingCash + cashIn() - cashOut());
}

BillingDayCloseSummary BillingDayCloseSummary::copyWithOpeningCash(double amount) const
{
    BillingDayCloseSummary copy = *this;
    copy.openingCash = roundMoney(std::max(amount, 0.0));
    return copy;
}

BillingDayClose BillingDayCloseSummary::toRecord(const RecordFields& fields) const
{
    BillingDayClose record;
    record.id = fields.id;
    record.businessDate = businessDate;
    record.closedAt = fields.closedAt;
    record.openingCash = openingCash;
    record.expectedClosingCash = expectedClosingCash();
    record.countedCash = roundMoney(std::max(fields.countedCash, 0.0));
    // Needs both fields set just above. A count of 1380 against 1400 expected gives -20, a
    // shortage; a surplus is positive.
    record.difference = roundMoney(record.countedCash - record.expectedClosingCash);
    // Copied as they stand, without rounding again. A new summary field must be added here to
    // reach the record.
    record.cashSales = cashSales;
    record.upiSales = upiSales;
    record.creditSales = creditSales;
    record.cashCollections = cashCollections;
    record.upiCollections = upiCollections;
    record.cashPurchasePayments = cashPurchasePayments;
    record.upiPurchasePayments = upiPurchasePayments;
    record.cashSupplierPayments = cashSupplierPayments;
    record.upiSupplierPayments = upiSupplierPayments;
    record.cashExpenses = cashExpenses;
    record.upiExpenses = upiExpenses;
    record.paidBillCount = paidBillCount;
    record.creditBillCount = creditBillCount;
    record.purchaseCount = purchaseCount;
    record.collectionCount = collectionCount;
    record.expenseCount = expenseCount;
    record.supplierPaymentCount = supplierPaymentCount;
    record.note = text_utils::trim(fields.note);
    return record;
}
