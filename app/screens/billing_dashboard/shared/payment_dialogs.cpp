/*
 * Asks for tips, payment splits and a final confirmation in modal dialogs and hands the results
 * back as plain values. Each show function builds its dialog on the stack, blocks in exec() and
 * reads the outcome once the dialog has closed. Where a value is entered, the confirming button
 * checks it, stores it in a local answer and only then accepts; a check that fails returns early
 * and leaves the dialog running. paidBillSplitInput() fills in the texts with which
 * showUpiPaymentSplitDialog() can be opened for a paid bill.
 */
#include "screens/billing_dashboard/shared/payment_dialogs.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/logic/payment_entry.h"
#include "screens/billing_dashboard/shared/tip_widgets.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_home {

namespace dialog_kit = billing_dashboard_screen::dialog_kit;

using dialog_kit::qText;

namespace {

// Dialogs hang on the top-level window rather than on the widget that asked, so they belong to the
// whole window. A null parent gives a dialog without an owner.
QWidget* dialogParent(QWidget* parent)
{
    return parent ? parent->window() : nullptr;
}

// A tip below zero keeps the dialog open.
bool acceptTip(QDialog& dialog, const TipEntry& entry)
{
    // Zero passes, since giving no tip is a valid answer; a tip of -5 shows the message and
    // returns false.
    if (entry.tipAmount() >= 0)
        return true;
    showOverlayMessage(&dialog, qText(std::string(kNegativeTipMessage)));
    return false;
}

} // namespace

std::optional<PaidPaymentChoice> showPaidPaymentModeDialog(QWidget* parent, double total, double initialTip)
{
    // The widgets below are children of this stack object and go with it on return. The handlers
    // may capture locals by reference because exec() does not return before the dialog is done.
    QDialog dialog(dialogParent(parent));
    QVBoxLayout* column =
        dialog_kit::prepareDialog(dialog, "paidPaymentModeDialog", QStringLiteral("Payment received by?"));
    auto* entry = new TipEntry(total, initialTip, &dialog);
    column->addWidget(entry);
    auto* cash = dialog_kit::filledButton(&dialog, "paidPaymentCashButton", QStringLiteral("Cash"));
    auto* upi = dialog_kit::outlinedButton(&dialog, "paidPaymentUpiButton", QStringLiteral("UPI / Split"));
    column->addWidget(cash);
    column->addWidget(upi);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = dialog_kit::textButton(&dialog, "paidPaymentCancelButton", QStringLiteral("Cancel"));
    actions->addWidget(cancel);
    column->addLayout(actions);

    std::optional<PaidPaymentChoice> answer;
    // Both payment buttons go through here, so the tip is checked the same way for either mode.
    // The tip is read at the click, not when the dialog opens.
    const auto submit = [&](const char* mode) {
        if (!acceptTip(dialog, *entry))
            return;
        // The answer must be set before accept(), which ends exec(). With a tip of 20, the Cash
        // button yields {"cash", 20}.
        answer = PaidPaymentChoice{mode, entry->tipAmount()};
        dialog.accept();
    };
    QObject::connect(cash, &QPushButton::clicked, &dialog, [&] { submit("cash"); });
    QObject::connect(upi, &QPushButton::clicked, &dialog, [&] { submit("upi"); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

// A confirmed tip of 0 comes back as an optional holding 0, while Cancel gives nullopt. Callers
// must therefore test whether there is a value, not whether it is zero.
std::optional<double> showWaiterTipDialog(QWidget* parent, double total, double initialTip, const QString& title,
                                          const QString& confirmLabel)
{
    QDialog dialog(dialogParent(parent));
    QVBoxLayout* column = dialog_kit::prepareDialog(dialog, "waiterTipDialog", title);
    auto* entry = new TipEntry(total, initialTip, &dialog);
    column->addWidget(entry);
    column->addWidget(dialog_kit::label(&dialog, "waiterTipNote",
                                        QStringLiteral("Tip is kept separate from sales and stock reports."),
                                        "caption"));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = dialog_kit::textButton(&dialog, "waiterTipCancelButton", QStringLiteral("Cancel"));
    auto* confirm = dialog_kit::filledButton(&dialog, "waiterTipConfirmButton", confirmLabel);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);

    std::optional<double> answer;
    QObject::connect(confirm, &QPushButton::clicked, &dialog, [&] {
        if (!acceptTip(dialog, *entry))
            return;
        answer = entry->tipAmount();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

UpiSplitDialogInput paidBillSplitInput(double payableTotal, double waiterTip)
{
    // The values are matched to the fields of UpiSplitDialogInput by position. The two amounts
    // share a type and so do the five texts, so a changed field order would still compile and put
    // them in the wrong places.
    return {payableTotal,
            waiterTip,
            QStringLiteral("UPI / Split Payment"),
            QStringLiteral("Payable"),
            QStringLiteral("Cash paid"),
            QStringLiteral("UPI / Online paid"),
            QStringLiteral("Enter cash received, if any. The remaining amount is counted as UPI/online.")};
}

// Only the cash part is typed; the UPI part is derived from it and shown live. For a payable total
// of 500 and 200 in cash, the rest of 300 is UPI.
std::optional<PaymentSplit> showUpiPaymentSplitDialog(QWidget* parent, const UpiSplitDialogInput& input)
{
    QDialog dialog(dialogParent(parent));
    QVBoxLayout* column = dialog_kit::prepareDialog(dialog, "upiPaymentSplitDialog", input.title);
    column->addWidget(dialog_kit::label(
        &dialog, "upiSplitPayableLabel",
        input.payableLabel + QStringLiteral(": ") + qText(billing_formatters::formatRupees(input.payableTotal)), "",
        true));
    QLineEdit* cashField =
        dialog_kit::field(&dialog, column, "upiSplitCashField", input.cashLabel, QStringLiteral("Rs "));
    // Starting at zero cash means that Continue without typing counts the whole amount as UPI.
    cashField->setText(QStringLiteral("0"));
    // The hint only guides on-screen keyboards and does not filter what is typed, so the text
    // still has to be parsed as free input.
    cashField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* upiBox = dialog_kit::label(&dialog, "upiSplitUpiLabel", QString(), "", true);
    upiBox->setStyleSheet(QStringLiteral("padding: 8px; border: 1px solid %1; border-radius: 8px;")
                              .arg(billing_dashboard_screen::cssColor(billing_dashboard_screen::pcSectionBorderColor())));
    column->addWidget(upiBox);
    column->addWidget(dialog_kit::label(&dialog, "upiSplitNote", input.noteText, "caption"));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = dialog_kit::textButton(&dialog, "upiSplitCancelButton", QStringLiteral("Cancel"));
    auto* confirm = dialog_kit::filledButton(&dialog, "upiSplitContinueButton", QStringLiteral("Continue"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);

    // The live label and the Continue handler both read the field through this one function, so
    // the amount shown and the amount stored come from the same parsing.
    const auto cashPaid = [&] { return amount_text::readEnteredAmount(cashField->text().toStdString()); };
    const auto refresh = [&] {
        upiBox->setText(input.upiLabel + QStringLiteral(" ") +
                        qText(billing_formatters::formatRupees(splitUpiPart(input.payableTotal, cashPaid()))));
    };
    // The field got its text before the signal was connected, so the UPI label has to be filled
    // once by hand.
    refresh();
    QObject::connect(cashField, &QLineEdit::textChanged, &dialog, refresh);

    std::optional<PaymentSplit> answer;
    QObject::connect(confirm, &QPushButton::clicked, &dialog, [&] {
        const double cash = cashPaid();
        // Cash that does not fit the payable total is refused here, before a split is made from
        // it; the dialog then stays open with the typed text intact.
        if (!isValidSplitCash(input.payableTotal, cash)) {
            showOverlayMessage(&dialog, qText(std::string(kCashTooHighMessage)));
            return;
        }
        answer = PaymentSplit{cash, splitUpiPart(input.payableTotal, cash), input.waiterTip};
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

bool showSaveBillConfirmation(QWidget* parent, const SaveBillConfirmation& confirmation)
{
    QDialog dialog(dialogParent(parent));
    QVBoxLayout* column = dialog_kit::prepareDialog(dialog, "saveBillConfirmDialog", qText(confirmation.title), 380);
    int index = 0;
    for (const ConfirmationLine& line : confirmation.lines) {
        // The running number gives each line its own object name: saveBillConfirmLine0,
        // saveBillConfirmLine1 and so on. It follows the order of the lines, so inserting a line
        // renames those after it.
        const std::string name = "saveBillConfirmLine" + std::to_string(index++);
        column->addWidget(dialog_kit::label(&dialog, name.c_str(), qText(line.text), "", line.bold));
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = dialog_kit::textButton(&dialog, "saveBillConfirmCancelButton", QStringLiteral("Cancel"));
    auto* save = dialog_kit::filledButton(&dialog, "saveBillConfirmSaveButton", qText(confirmation.confirmLabel));
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Nothing is entered here, so the dialog code alone is the answer; closing by any way other
    // than the save button gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace billing_home
