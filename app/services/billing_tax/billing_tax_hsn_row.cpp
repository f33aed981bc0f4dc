/*
 * Adds a row's tax and cess, rounding again because the sum of two rounded doubles can carry a
 * binary residue.
 */
#include "services/billing_tax/billing_tax_hsn_row.h"

#include "utils/money_rounding.h"

double BillingTaxHsnRow::totalTaxAmount() const
{
    return money_rounding::roundMoney(taxAmount + cessAmount);
}
