#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QWidget;

namespace billing_reports {

// The icon of an expense category (after normalising it): a shop front for
// rent, people for salary, and so on; "Other" and unknown texts a receipt.
billing_dashboard_screen::DashboardIcon expenseCategoryIcon(std::string_view category);

struct ExpenseBoardActions
{
    std::function<void()> add;
    std::function<void(const BillingExpense&)> edit;
    std::function<void(const BillingExpense&)> remove;
};

// The operating expenses of the range: totals by payment mode, the five
// largest categories and the eight newest entries with their edit and delete
// buttons. Object names: expenseManagementBoard, addExpenseButton,
// expenseCategoryChips, one "expenseTile" per entry (with editExpenseButton
// and deleteExpenseButton), expenseMoreNote, expenseEmptyBox.
QWidget* expenseManagementBoard(QWidget* parent, BillingRecordSpan<BillingExpense> expenses,
                                double total, const QString& rangeLabel, const ExpenseBoardActions& actions);

} // namespace billing_reports
