#pragma once

#include "services/billing_reports/billing_shift_cash_drawer_row.h"
#include "services/billing_reports/billing_staff_sales_row.h"
#include "models/billing_payment_records.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace billing_reports {

// The cash drawer of the open shift as the staff report counts it.
struct ShiftDrawerFigures
{
    double cashIn = 0;
    double cashOut = 0;
    double expectedClosingCash = 0;
};

// The cash the open shift's drawer should hold: the drawer's expected cash,
// the opening cash without a drawer row, 0 without a shift.
double expectedShiftCash(const BillingStaffShift* shift, const std::optional<ShiftDrawerFigures>& drawer);

// The open shift with Start or Close and its three tiles. Object names:
// staffShiftControlBoard, staffShiftTitle, staffShiftLine,
// startStaffShiftButton or closeStaffShiftButton.
QWidget* staffShiftControlBoard(QWidget* parent, const BillingStaffShift* activeShift,
                                const std::optional<ShiftDrawerFigures>& drawer, std::function<void()> onStart,
                                std::function<void()> onClose);

// "Staff-wise Sales": one tile per row in the given order, or "No staff
// sales in this range.". Object names: staffSalesReportBoard, staffSalesTile.
QWidget* staffSalesReportBoard(QWidget* parent, const std::vector<BillingStaffSalesRow>& rows,
                               const QString& rangeLabel);
// "Cash Drawer By Shift": one tile per shift opened in the range, newest
// first, or "No staff shifts started in this range.". Object names:
// shiftCashDrawerReportBoard, shiftDrawerTile, shiftDrawerStatus.
QWidget* shiftCashDrawerReportBoard(QWidget* parent, const std::vector<BillingShiftCashDrawerRow>& rows,
                                    const QString& rangeLabel);

} // namespace billing_reports
