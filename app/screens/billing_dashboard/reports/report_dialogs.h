#pragma once

#include "models/billing_date_time.h"
#include "models/billing_payment_records.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

// The dialogs of the reports page that return a finished record and write
// nothing: the expense entry and the staff shift start and close.
namespace billing_reports {

using DatePicker =
    std::function<std::optional<BillingDateTime>(QWidget* context, const QString& helpText, const BillingDateTime& initial)>;

// "Add Expense" or "Edit Expense". Object names: expenseDialog,
// expenseDateButton, expenseCategoryCombo, expenseNameField,
// expenseAmountField, expensePaymentModeCombo, expenseNoteField,
// expenseCancelButton, expenseSaveButton.
std::optional<BillingExpense> showExpenseDialog(QWidget* parent, const BillingDateTime& activeDate,
                                                const BillingExpense* editing, const DatePicker& pickDate);

// "Start Staff Shift". Object names: startShiftDialog, startShiftOpeningLabel,
// staffNameField, openingCashField, startShiftCancelButton,
// startShiftSaveButton.
std::optional<BillingStaffShift> showStartStaffShiftDialog(QWidget* parent, const BillingDateTime& openingTime);

// "Close <name> Shift". Object names: closeShiftDialog, closeShiftExpectedLabel,
// closingCashField, closeShiftDifferenceLabel, closeShiftNoteField,
// closeShiftCancelButton, closeShiftSaveButton.
std::optional<BillingStaffShift> showCloseStaffShiftDialog(QWidget* parent, const BillingStaffShift& shift,
                                                           const BillingDateTime& closeTime, double expectedCash);

// The "Note optional" caption and a field of two to three lines under it.
QPlainTextEdit* noteField(QDialog& dialog, QVBoxLayout* column, const char* objectName, const QString& text);

// The box under a counted cash field: green when matched, amber otherwise.
void showReconciliation(QLabel* box, double difference);

} // namespace billing_reports
