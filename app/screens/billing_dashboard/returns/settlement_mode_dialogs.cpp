/*
 * Asks how a refund or an exchange's extra payment is settled and answers with a fixed mode text.
 * Both dialogs list their buttons together with the modes they stand for and hand them to
 * chooseMode, which shows them through the shared chooser and turns the chosen position back into
 * a mode. The two split functions open nothing; they only prepare the amount and wording for the
 * split dialog.
 */
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "models/billing_formatters.h"

#include <QString>

#include <vector>

namespace billing_returns {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;

namespace {

// Ties a button to the answer it gives, so the visible text can change without changing the mode
// that callers compare. The object name is a bare pointer and needs text that outlives the dialog,
// such as the literals used here.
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
    // Filled in the same order as buttons, since the chooser answers with a position and that
    // position is used to look up the mode.
    std::vector<kit::ChoiceButton> choices;
    for (const ModeButton& button : buttons)
        choices.push_back({button.objectName, button.text, button.filled});
    const std::optional<std::size_t> chosen = kit::chooseOne(parent, objectName, title, "settlementAmountLabel",
                                                             amountLine, choices, "settlementCancelButton");
    // Tests for the presence of an answer, not its value: position 0 is a real choice, the first
    // button.
    if (!chosen)
        return std::nullopt;
    return buttons[*chosen].mode;
}

} // namespace

std::optional<std::string> showSalesReturnRefundModeDialog(QWidget* parent, double amount, bool unpaid)
{
    // The positions depend on the bill: unpaid, 0 is "credit_adjustment" and 1 is "cash"; paid, 0
    // is "cash". This does no harm because the same list is used to show the buttons and to look
    // up the mode.
    std::vector<ModeButton> buttons;
    // Money owed on a credit bill can simply be written off; a paid bill
    // always hands money back.
    if (unpaid)
        buttons.push_back({"refundCreditAdjustmentButton", QStringLiteral("Credit adjustment"), "credit_adjustment",
                           true});
    // These three leave filled at its default of false, so a paid bill's dialog has no highlighted
    // button and suggests no mode.
    buttons.push_back({"refundCashButton", QStringLiteral("Cash refund"), "cash"});
    buttons.push_back({"refundUpiButton", QStringLiteral("UPI refund"), "upi"});
    buttons.push_back({"refundSplitButton", QStringLiteral("Split refund"), "split"});
    return chooseMode(parent, "salesReturnRefundModeDialog", QStringLiteral("Refund mode"),
                      QStringLiteral("Refund: ") + qText(billing_formatters::formatRupees(amount)), buttons);
}

std::optional<std::string> showExchangeReceiveModeDialog(QWidget* parent, double extraAmount)
{
    // Unlike the refund dialog, the list here is fixed, and "Cash" is the highlighted choice.
    return chooseMode(parent, "exchangeReceiveModeDialog", QStringLiteral("Extra payment received by"),
                      QStringLiteral("Extra amount: ") + qText(billing_formatters::formatRupees(extraAmount)),
                      {{"exchangeReceiveCashButton", QStringLiteral("Cash"), "cash", true},
                       {"exchangeReceiveUpiButton", QStringLiteral("UPI"), "upi"},
                       {"exchangeReceiveSplitButton", QStringLiteral("Split Cash / UPI"), "split"}});
}

// The values go to the struct's fields by position, so their order must follow its declaration.
// Several neighbouring fields are texts, and two swapped ones would still compile but show under
// the wrong heading.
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

// Filled by position in the same order as refundSplitInput, with wording for money received
// instead of money handed back; a change to the struct's fields affects both.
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
