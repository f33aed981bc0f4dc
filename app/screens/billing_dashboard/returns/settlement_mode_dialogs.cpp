#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"

#include "screens/billing_dashboard/core/dashboard_dialog_kit.h"
#include "utils/billing_formatters.h"

#include <QDialog>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace billing_returns {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;

namespace {

struct ModeButton
{
    const char* objectName;
    QString text;
    std::string mode;
    bool filled = false;
};

// A title, one bold amount line and one full-width button per mode, one
// under the other, then Cancel.
std::optional<std::string> chooseMode(QWidget* parent, const char* objectName, const QString& title,
                                      const QString& amountLine, const std::vector<ModeButton>& buttons)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, objectName, title, 380);
    column->addWidget(kit::label(&dialog, "settlementAmountLabel", amountLine, "", true));
    std::optional<std::string> answer;
    for (const ModeButton& button : buttons) {
        QPushButton* widget = button.filled ? kit::filledButton(&dialog, button.objectName, button.text)
                                            : kit::outlinedButton(&dialog, button.objectName, button.text);
        column->addWidget(widget);
        QObject::connect(widget, &QPushButton::clicked, &dialog, [&dialog, &answer, mode = button.mode] {
            answer = mode;
            dialog.accept();
        });
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = kit::textButton(&dialog, "settlementCancelButton", QStringLiteral("Cancel"));
    actions->addWidget(cancel);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace

std::optional<std::string> showSalesReturnRefundModeDialog(QWidget* parent, double amount, bool unpaid)
{
    std::vector<ModeButton> buttons;
    // Money owed on a credit bill can simply be written off; a paid bill
    // always hands money back.
    if (unpaid)
        buttons.push_back({"refundCreditAdjustmentButton", QStringLiteral("Credit adjustment"), "credit_adjustment",
                           true});
    buttons.push_back({"refundCashButton", QStringLiteral("Cash refund"), "cash"});
    buttons.push_back({"refundUpiButton", QStringLiteral("UPI refund"), "upi"});
    buttons.push_back({"refundSplitButton", QStringLiteral("Split refund"), "split"});
    return chooseMode(parent, "salesReturnRefundModeDialog", QStringLiteral("Refund mode"),
                      QStringLiteral("Refund: ") + qText(billing_formatters::formatRupees(amount)), buttons);
}

std::optional<std::string> showExchangeReceiveModeDialog(QWidget* parent, double extraAmount)
{
    return chooseMode(parent, "exchangeReceiveModeDialog", QStringLiteral("Extra payment received by"),
                      QStringLiteral("Extra amount: ") + qText(billing_formatters::formatRupees(extraAmount)),
                      {{"exchangeReceiveCashButton", QStringLiteral("Cash"), "cash", true},
                       {"exchangeReceiveUpiButton", QStringLiteral("UPI"), "upi"},
                       {"exchangeReceiveSplitButton", QStringLiteral("Split Cash / UPI"), "split"}});
}

billing_home::UpiSplitDialogInput refundSplitInput(double amount)
{
    return {amount,
            0,
            QStringLiteral("Split refund"),
            QStringLiteral("Refund"),
            QStringLiteral("Cash refund"),
            QStringLiteral("UPI / Online refund"),
            QStringLiteral("Enter cash refund, if any. The remaining amount is counted as UPI/online refund.")};
}

billing_home::UpiSplitDialogInput exchangeExtraSplitInput(double amount)
{
    return {amount,
            0,
            QStringLiteral("Exchange extra payment"),
            QStringLiteral("Extra amount"),
            QStringLiteral("Cash received"),
            QStringLiteral("UPI / Online received"),
            QStringLiteral("Enter cash received, if any. The remaining amount is counted as UPI/online received.")};
}

} // namespace billing_returns
