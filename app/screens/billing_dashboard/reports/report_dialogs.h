#pragma once

#include "models/billing_date_time.h"
#include "models/billing_payment_records.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

// The dialogs of the reports page that return a finished record: the
// expense entry and the staff shift start and close. They write nothing
// themselves; given a way to save their record, each saves it before it
// closes, and a refused save keeps it open with everything typed, saying
// why (dialog_kit::acceptOnceSaved).
namespace billing_reports {

using DatePicker =
    std::function<std::optional<BillingDateTime>(QWidget* context, const QString& helpText, const BillingDateTime& initial)>;

// "Add Expense" or "Edit Expense". Object names: expenseDialog,
// expenseDateButton, expenseCategoryCombo, expenseNameField,
// expenseAmountField, expensePaymentModeCombo, expenseNoteField,
// expenseCancelButton, expenseSaveButton.
std::optional<BillingExpense> showExpenseDialog(
    QWidget* parent, const BillingDateTime& activeDate, const BillingExpense* editing, const DatePicker& pickDate,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingExpense>& saveRecord = {});

// "Start Staff Shift". Object names: startShiftDialog, startShiftOpeningLabel,
// staffNameField, openingCashField, startShiftCancelButton,
// startShiftSaveButton.
std::optional<BillingStaffShift> showStartStaffShiftDialog(
    QWidget* parent, const BillingDateTime& openingTime,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingStaffShift>& saveRecord = {});

// "Close <name> Shift". Object names: closeShiftDialog, closeShiftExpectedLabel,
// closingCashField, closeShiftDifferenceLabel, closeShiftNoteField,
// closeShiftCancelButton, closeShiftSaveButton.
std::optional<BillingStaffShift> showCloseStaffShiftDialog(
    QWidget* parent, const BillingStaffShift& shift, const BillingDateTime& closeTime, double expectedCash,
    const billing_dashboard_screen::dialog_kit::SaveRecord<BillingStaffShift>& saveRecord = {});

// The "Note optional" caption and a field of two to three lines under it.
QPlainTextEdit* noteField(QDialog& dialog, QVBoxLayout* column, const char* objectName, const QString& text);

// The box under a counted cash field: green when matched, amber otherwise.
void showReconciliation(QLabel* box, double difference);

} // namespace billing_reports
