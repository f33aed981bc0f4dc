/*
 * Runs a modal form that records money paid to a supplier. The amount starts from the payable, and
 * Save passes the raw texts to the party rules, which return either a payment or a message. A
 * payment is kept in a local and handed to the save step, which decides when the dialog closes;
 * the caller gets that local only if the dialog ended as accepted.
 */
#include "screens/billing_dashboard/parties/supplier_payment_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "models/billing_formatters.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;

// `payable` is used three times: for the panel text, for the amount offered at the start and as an
// input to the check on Save. It is not refreshed while the dialog is open, so the check works
// with the figure the user was shown.
std::optional<BillingSupplierPayment>
showSupplierPaymentDialog(QWidget* parent, const BillingParty& supplier, double payable, const BillingDateTime& date,
                          const kit::SaveRecord<BillingSupplierPayment>& saveRecord)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column =
        kit::prepareDialog(dialog, "supplierPaymentDialog", QStringLiteral("Pay ") + qText(supplier.name), 400);
    // The supplier's amber on dark brown, the same in both appearances.
    auto* panel = kit::label(&dialog, "supplierPayableLabel",
                             QStringLiteral("Payable Rs ") + qText(billing_formatters::formatTwoDecimals(payable)), "",
                             true);
    panel->setStyleSheet(QStringLiteral("background-color: #241B0A; border: 1px solid #E5A443; border-radius: 10px;"
                                        " padding: 10px; color: #FFD27A; font-weight: bold;"));
    column->addWidget(panel);
    QLineEdit* amount = kit::field(&dialog, column, "supplierPaymentAmountField", QStringLiteral("Payment amount"));
    // Only a starting value. The user may overwrite it, and Save reads the field again.
    amount->setText(qText(initialPaymentAmountText(payable)));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(kit::label(&dialog, "supplierPaymentModeLabel", QStringLiteral("Payment mode"), "caption"));
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName("supplierPaymentModeCombo");
    // The second string is the code stored with the payment and the first is only the label. Save
    // reads currentData(), so rewording a label doesn't change the records.
    mode->addItem(QStringLiteral("Cash"), QStringLiteral("cash"));
    mode->addItem(QStringLiteral("UPI"), QStringLiteral("upi"));
    column->addWidget(mode);
    QLineEdit* note = kit::field(&dialog, column, "supplierPaymentNoteField", QStringLiteral("Note optional"));
    QPushButton* save = kit::addCancelAndSave(dialog, column, "supplierPaymentCancelButton", "supplierPaymentSaveButton", QStringLiteral("Save Payment"));

    std::optional<BillingSupplierPayment> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        SupplierPaymentOutcome outcome =
            supplierPaymentFromEntry(supplier, payable, date, amount->text().toStdString(),
                                     mode->currentData().toString().toStdString(), note->text().toStdString());
        // Without a payment the dialog stays open under the message and the fields keep their
        // contents, so the user can correct the entry and press Save again.
        if (!outcome.payment) {
            showOverlayMessage(&dialog, qText(outcome.message));
            return;
        }
        // The record moves into `answer` first because the save step works on it there, and
        // `answer` outlives this handler. Another press of Save after a refused save replaces it
        // with a newly built payment.
        answer = std::move(outcome.payment);
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    // This test matters even when `answer` is filled: after a refused save followed by Cancel it
    // still holds the unsaved payment, which must not reach the caller.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
