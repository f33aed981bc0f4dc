#pragma once

#include "services/billing_store/billing_payment_records.h"

#include <functional>
#include <optional>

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

} // namespace billing_reports
