#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>

// How a day close, an expense or a staff shift enters the store: each gives
// the snapshot after the change, built on the snapshot handed in.
namespace billing_reports {

inline constexpr std::string_view kViewReportsPermissionKey = "viewReports";
inline constexpr std::string_view kPrintReportsPermissionKey = "printReports";
inline constexpr std::string_view kCloseDayPermissionKey = "closeDay";
inline constexpr std::string_view kManageStaffShiftsPermissionKey = "manageStaffShifts";
inline constexpr std::string_view kManageExpensesPermissionKey = "manageExpenses";

inline constexpr std::string_view kStartShiftActionText = "start staff shift";
inline constexpr std::string_view kCloseShiftActionText = "close staff shift";
inline constexpr std::string_view kSaveExpenseActionText = "save expense";
inline constexpr std::string_view kDeleteExpenseActionText = "delete expense";

// The close first, then every stored close of another day: a close of the
// same day is replaced whatever its id.
BillingStoreSnapshot snapshotWithDayClose(const BillingStoreSnapshot& store, const BillingDayClose& close);

// The expense first, then every stored expense with another id, so an edited
// one moves to the front.
BillingStoreSnapshot snapshotWithExpense(const BillingStoreSnapshot& store, const BillingExpense& expense);
// Every stored expense with another id, in stored order.
BillingStoreSnapshot snapshotWithoutExpense(const BillingStoreSnapshot& store, const std::string& expenseId);

// "Close Asha shift before starting another."
std::string closeShiftFirstMessage(const BillingStaffShift& activeShift);
// The new shift before all stored ones.
BillingStoreSnapshot snapshotWithStartedShift(const BillingStoreSnapshot& store, const BillingStaffShift& shift);
// The closed copy first, then every stored shift with another id.
BillingStoreSnapshot snapshotWithClosedShift(const BillingStoreSnapshot& store, const BillingStaffShift& shift);

} // namespace billing_reports
