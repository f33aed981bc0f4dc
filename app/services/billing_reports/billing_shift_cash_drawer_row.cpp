/*
 * Works out the drawer figures from the amounts stored in the row: cashIn() and cashOut() feed
 * expectedClosingCash(), which difference() sets against the shift's closing cash. Each result is
 * rounded again.
 */
#include "services/billing_reports/billing_shift_cash_drawer_row.h"

#include "services/billing_reports/billing_report_rules.h"
#include "utils/money_rounding.h"

namespace {

double rounded(double value)
{
    return billing_report_rules::withoutNegativeZero(money_rounding::roundMoney(value));
}

} // namespace

double BillingShiftCashDrawerRow::cashIn() const
{
    return rounded(cashSales + cashCollections);
}

double BillingShiftCashDrawerRow::cashOut() const
{
    return rounded(cashRefunds + cashPurchasePayments + cashSupplierPayments + cashExpenses);
}

double BillingShiftCashDrawerRow::expectedClosingCash() const
{
    return rounded(shift.openingCash + cashIn() - cashOut());
}

double BillingShiftCashDrawerRow::netUpiMovement() const
{
    return rounded(upiSales + upiCollections - upiRefunds);
}

std::optional<double> BillingShiftCashDrawerRow::difference() const
{
    if (!shift.closingCash)
        return std::nullopt;
    // Below 0 when less cash is there than expected: opening 500, in 300 and out 120 expect 680,
    // so a closing of 670 gives -10.
    return rounded(*shift.closingCash - expectedClosingCash());
}
