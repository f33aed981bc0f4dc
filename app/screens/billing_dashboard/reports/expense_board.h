#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace billing_reports {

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
QWidget* expenseManagementBoard(QWidget* parent, const std::vector<BillingRecordPtr<BillingExpense>>& expenses,
                                double total, const QString& rangeLabel, const ExpenseBoardActions& actions);

} // namespace billing_reports
