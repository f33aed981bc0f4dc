#pragma once

#include "utils/money_rounding.h"

namespace billing_tax_service {

// The tax data of a share of a stored line (a returned part of it): the
// line's codes and rates as they were, and its tax snapshot in proportion to
// the share, each amount rounded to paise.
template <class To, class From>
void copyLineTaxShare(To& to, const From& from, double share)
{
    to.hsnCode = from.hsnCode;
    to.taxCategory = from.taxCategory;
    to.taxRate = from.taxRate;
    to.cessRate = from.cessRate;
    to.taxIncluded = from.taxIncluded;
    to.taxableValue = money_rounding::roundMoney(from.taxableValue * share);
    to.taxAmount = money_rounding::roundMoney(from.taxAmount * share);
    to.cessAmount = money_rounding::roundMoney(from.cessAmount * share);
}

} // namespace billing_tax_service
