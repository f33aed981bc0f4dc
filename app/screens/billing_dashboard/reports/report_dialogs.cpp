/*
 * Runs the modal dialogs that add or edit an expense and that start or close a staff shift. Each
 * one fills its fields, blocks in exec(), and on Save hands the raw texts to an entry function
 * that turns them into a record. That record goes with the caller's saveRecord to
 * kit::acceptWhenSaved. The caller gets the record only when the dialog ends as accepted, and an
 * empty optional otherwise. The handlers capture locals by reference, which works because exec()
 * returns before those locals go.
 */
#include "screens/billing_dashboard/reports/report_dialogs.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/reports/expense_board.h"
#include "screens/billing_dashboard/reports/logic/report_entries.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "services/billing_store/billing_store_service.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_reports {

namespace kit = billing_dashboard_screen::dialog_kit;
using billing_dashboard_screen::dashboardIconSet;
using billing_dashboard_screen::pcAccentColor;
using kit::qText;

namespace {

// The input hint only steers on-screen keyboards and rejects nothing that is typed, so whatever
// reads the field must cope with other text.
QLineEdit* cashField(QDialog& dialog, QVBoxLayout* column, const char* objectName, const QString& label)
{
    QLineEdit* field = kit::field(&dialog, column, objectName, label, QStringLiteral("Rs "));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

} // namespace

// Tab moves on to the next field and is not typed into the note. The height is measured once from
// the font, between two and three lines: a line spacing of 18 gives 52 to 70 pixels.
QPlainTextEdit* noteField(QDialog& dialog, QVBoxLayout* column, const char* objectName, const QString& text)
{
    column->addWidget(kit::label(&dialog, "noteLabel", QStringLiteral("Note optional"), "caption"));
    auto* note = new QPlainTextEdit(text, &dialog);
    note->setObjectName(QString::fromLatin1(objectName));
    note->setTabChangesFocus(true);
    const int line = note->fontMetrics().lineSpacing();
    note->setMinimumHeight(line * 2 + 16);
    note->setMaximumHeight(line * 3 + 16);
    column->addWidget(note);
    return note;
}

// `difference` is counted less expected cash, so 480 counted against 500 expected is -20. The
// colour is chosen on the rounded value, which keeps tiny floating-point remainders from showing
// as a mismatch; the text function receives the unrounded one. Surplus and shortage share the
// amber style.
void showReconciliation(QLabel* box, double difference)
{
    const bool matched = money_rounding::roundMoney(difference) == 0;
    box->setText(qs(cashReconciliationText(difference)));
    box->setStyleSheet(matched ? QStringLiteral("background-color: #E3F4EC; color: #0F7B5F; border: 1px solid #CFE7DB;"
                                                " border-radius: 10px; padding: 10px; font-weight: bold;")
                               : QStringLiteral("background-color: #FFF4D6; color: #8A5A00; border: 1px solid #E5A443;"
                                                " border-radius: 10px; padding: 10px; font-weight: bold;"));
}

// A null `editing` means a new expense dated `activeDate`; otherwise the fields start from that
// record and `activeDate` is ignored. `editing` must stay valid until the dialog closes, because
// Save reads it again.
std::optional<BillingExpense> showExpenseDialog(QWidget* parent, const BillingDateTime& activeDate,
                                                const BillingExpense* editing, const DatePicker& pickDate,
                                                const kit::SaveRecord<BillingExpense>& saveRecord)
{
    using billing_dashboard_screen::dateOnly;
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(
        dialog, "expenseDialog", editing ? QStringLiteral("Edit Expense") : QStringLiteral("Add Expense"), 420);

    BillingDateTime expenseDate = dateOnly(editing ? editing->date : activeDate);
    QPushButton* dateButton = kit::outlinedButton(&dialog, "expenseDateButton", QString());
    const auto showDate = [&] { dateButton->setText(qText(billing_formatters::formatDateOnly(expenseDate))); };
    showDate();
    QObject::connect(dateButton, &QPushButton::clicked, &dialog, [&] {
        // An empty answer from the picker leaves the date and the button text as they were.
        if (const std::optional<BillingDateTime> picked =
                pickDate(&dialog, QStringLiteral("Select expense date"), expenseDate)) {
            expenseDate = dateOnly(*picked);
            showDate();
        }
    });
    column->addWidget(dateButton);

    column->addWidget(kit::label(&dialog, "expenseCategoryLabel", QStringLiteral("Category"), "caption"));
    auto* category = new QComboBox(&dialog);
    category->setObjectName("expenseCategoryCombo");
    for (std::string_view name : kExpenseCategories)
        category->addItem(dashboardIconSet(expenseCategoryIcon(name), pcAccentColor(), 18), qText(name), qText(name));
    // The combo is not editable, so setCurrentText selects a matching item and changes nothing
    // without one. That is why a stored category is normalized first.
    category->setCurrentText(qs(normalizedExpenseCategory(editing ? editing->category : kOtherExpenseCategory)));
    column->addWidget(category);

    QLineEdit* name = kit::field(&dialog, column, "expenseNameField", QStringLiteral("Expense name"));
    name->setPlaceholderText(QStringLiteral("Rent, staff salary, packaging"));
    QLineEdit* amount = cashField(dialog, column, "expenseAmountField", QStringLiteral("Amount"));
    QObject::connect(name, &QLineEdit::returnPressed, amount, [amount] { amount->setFocus(); });

    column->addWidget(kit::label(&dialog, "expensePaymentModeLabel", QStringLiteral("Payment mode"), "caption"));
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName("expensePaymentModeCombo");
    // Save reads the second argument, not the visible text, so a label can be reworded freely. The
    // order counts too: an edited UPI expense is selected below by index 1.
    mode->addItem(QStringLiteral("Cash"), QStringLiteral("cash"));
    mode->addItem(QStringLiteral("UPI"), QStringLiteral("upi"));
    column->addWidget(mode);
    QPlainTextEdit* note = noteField(dialog, column, "expenseNoteField", editing ? qText(editing->note) : QString());
    if (editing) {
        name->setText(qText(editing->title));
        amount->setText(qText(billing_formatters::formatMoneyInput(editing->amount)));
        mode->setCurrentIndex(editing->paymentMode == BillingCollectionMode::upi ? 1 : 0);
    }
    QPushButton* save = kit::addCancelAndSave(dialog, column, "expenseCancelButton", "expenseSaveButton",
                                              QStringLiteral("Save Expense"));

    std::optional<BillingExpense> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        ExpenseEntry entry;
        entry.editing = editing;
        entry.expenseDate = expenseDate;
        entry.category = category->currentData().toString().toStdString();
        entry.paymentMode = mode->currentData().toString().toStdString();
        entry.titleText = name->text().toStdString();
        entry.amountText = amount->text().toStdString();
        entry.noteText = note->toPlainText().toStdString();
        // An id is drawn only for a new expense, and afresh on each press of Save; an edit passes
        // its record through entry.editing.
        entry.newId = editing ? std::string() : BillingStoreService::newId();
        ExpenseOutcome outcome = expenseFromEntry(entry);
        // A refused entry shows its message and leaves the dialog open with the typed values
        // intact.
        if (!outcome.expense) {
            showOverlayMessage(&dialog, qs(outcome.message));
            return;
        }
        answer = std::move(outcome.expense);
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    // The dialog result decides, not `answer`, which is filled before the saving step and so
    // proves nothing about it.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

// `openingTime` is fixed by the caller before the dialog opens. The same value is shown and
// stored, however long the user takes to press Save.
std::optional<BillingStaffShift> showStartStaffShiftDialog(QWidget* parent, const BillingDateTime& openingTime,
                                                           const kit::SaveRecord<BillingStaffShift>& saveRecord)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, "startShiftDialog", QStringLiteral("Start Staff Shift"), 400);
    QLabel* opening = kit::label(&dialog, "startShiftOpeningLabel",
                                 QStringLiteral("Opening: ") + qText(billing_formatters::formatDateTime(openingTime)),
                                 "", true);
    opening->setStyleSheet(QStringLiteral("border: 1px solid #CFE7DB; border-radius: 10px; padding: 10px;"));
    column->addWidget(opening);
    QLineEdit* name = kit::field(&dialog, column, "staffNameField", QStringLiteral("Staff name"));
    QLineEdit* cash = cashField(dialog, column, "openingCashField", QStringLiteral("Opening cash"));
    QPushButton* save = kit::addCancelAndSave(dialog, column, "startShiftCancelButton", "startShiftSaveButton",
                                              QStringLiteral("Start Shift"));
    std::optional<BillingStaffShift> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        answer = startedShiftFromEntry(name->text().toStdString(), cash->text().toStdString(), openingTime,
                                       BillingStoreService::newId());
        // An empty result has one message, the one asking for the staff name, so a new reason for
        // refusal would need its own text.
        if (!answer) {
            showOverlayMessage(&dialog, qText(kEnterStaffNameMessage));
            return;
        }
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

// `expectedCash` is fixed for the life of the dialog; it fills the counted field as a starting
// value, and the difference is measured against it.
std::optional<BillingStaffShift> showCloseStaffShiftDialog(QWidget* parent, const BillingStaffShift& shift,
                                                           const BillingDateTime& closeTime, double expectedCash,
                                                           const kit::SaveRecord<BillingStaffShift>& saveRecord)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(
        dialog, "closeShiftDialog", QStringLiteral("Close ") + qText(shift.staffName) + QStringLiteral(" Shift"), 400);
    QLabel* expected = kit::label(&dialog, "closeShiftExpectedLabel",
                                  QStringLiteral("Expected Rs ") + qText(billing_formatters::formatTwoDecimals(expectedCash)),
                                  "", true);
    expected->setStyleSheet(QStringLiteral("border: 1px solid #CFE7DB; border-radius: 10px; padding: 10px;"));
    column->addWidget(expected);
    QLineEdit* cash = cashField(dialog, column, "closingCashField", QStringLiteral("Counted closing cash"));
    cash->setText(qText(billing_formatters::formatMoneyInput(expectedCash)));
    auto* difference = new QLabel(&dialog);
    difference->setObjectName("closeShiftDifferenceLabel");
    column->addWidget(difference);
    // Runs on each change of the text, so shiftCashFromText is also given empty and half-typed
    // amounts.
    const auto update = [&] {
        showReconciliation(difference, shiftCashFromText(cash->text().toStdString()) - expectedCash);
    };
    // The field was filled before the signal is connected, so the box needs this first call to
    // show anything when the dialog opens.
    update();
    QObject::connect(cash, &QLineEdit::textChanged, &dialog, update);
    QPlainTextEdit* note = noteField(dialog, column, "closeShiftNoteField", qText(shift.note));
    QPushButton* save = kit::addCancelAndSave(dialog, column, "closeShiftCancelButton", "closeShiftSaveButton",
                                              QStringLiteral("Close Shift"));
    std::optional<BillingStaffShift> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // Closing has no message of its own: the record made from the shift, the counted cash, the
        // note and `closeTime` goes straight on to saving.
        answer = closedShiftFromEntry(shift, cash->text().toStdString(), note->toPlainText().toStdString(), closeTime);
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_reports
