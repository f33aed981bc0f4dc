#pragma once

#include "services/billing_reports/billing_shift_cash_drawer_row.h"
#include "services/billing_reports/billing_staff_sales_row.h"

#include <optional>
#include <utility>
#include <vector>

// Sales by member of staff and the cash drawers of the shifts of a range.
class BillingStaffShiftReportSummary
{
public:
    BillingStaffShiftReportSummary() = default;
    BillingStaffShiftReportSummary(std::vector<BillingStaffSalesRow> staffRows,
                                   std::vector<BillingShiftCashDrawerRow> shiftRows,
                                   std::optional<BillingStaffShift> activeShift)
        : staffRows_(std::move(staffRows)), shiftRows_(std::move(shiftRows)), activeShift_(std::move(activeShift))
    {
    }

    // Net sales from high to low, then by name ignoring case.
    const std::vector<BillingStaffSalesRow>& staffRows() const { return staffRows_; }
    // Latest opened first.
    const std::vector<BillingShiftCashDrawerRow>& shiftRows() const { return shiftRows_; }
    // The open shift opened last, whatever the range.
    const std::optional<BillingStaffShift>& activeShift() const { return activeShift_; }

private:
    std::vector<BillingStaffSalesRow> staffRows_;
    std::vector<BillingShiftCashDrawerRow> shiftRows_;
    std::optional<BillingStaffShift> activeShift_;
};
