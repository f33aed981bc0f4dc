// The sales return and exchange of a saved bill: the guards, the dialogs,
// then one whole-store save through the store queue, applied to the
// snapshot current when the save runs.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "screens/billing_dashboard/returns/sales_exchange_dialog.h"
#include "screens/billing_dashboard/returns/sales_return_dialog.h"
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"

#include <QPointer>

using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::savedFlag;
using billing_dashboard_screen::dialog_kit::qText;
using namespace billing_returns;

namespace {

// Everything the two flows settle before their dialogs: the returnable
// lines, the stamp, both guards and the returns the bill already has.
// None when a step stopped the flow (it has said why, or the dashboard went).
struct ReturnStart
{
    std::vector<BillingBillItem> lines;
    // Taken once, before the guards. The closed-day check and the saved record therefore carry the
    // same time, however long the dialogs stay open.
    BillingDateTime stamp;
    SalesReturnList earlierReturns;
};

// The cheap check for returnable lines comes first, so nobody is asked to unlock a day or prove a
// permission for a bill with nothing to return.
std::optional<ReturnStart> startReturn(BillingDashboardScreen* dashboard, const BillingBill& bill,
                                       std::string_view noLinesMessage, std::string_view actionText)
{
    // The dashboard may be destroyed while a guard waits for an answer, so self is tested after
    // each one before the dashboard is used again.
    QPointer<BillingDashboardScreen> self(dashboard);
    ReturnStart start;
    start.lines = dashboard->returnableStockItemsForBill(bill);
    if (start.lines.empty()) {
        showSnackBar(dashboard, qText(noLinesMessage));
        return std::nullopt;
    }
    start.stamp = dashboard->activeDateTimeNow();
    if (!dashboard->requireClosedDayUnlock(start.stamp, qText(actionText)) || !self)
        return std::nullopt;
    if (!dashboard->requireStaffPermission(kSalesReturnsPermissionKey, qText(actionText)) || !self)
        return std::nullopt;
    // Read only after both guards have passed, so a return stored while they were waiting is
    // counted.
    start.earlierReturns = salesReturnsForBill(bill, *dashboard->store().salesReturns);
    // With 3 sold and 3 already returned, 0 is left and the flow stops. Written as a negated test
    // so that a quantity that is not a number stops it too.
    if (!(remainingQuantityForBill(start.lines, start.earlierReturns) > 0)) {
        showSnackBar(dashboard, qText(kAllItemsReturnedMessage));
        return std::nullopt;
    }
    return start;
}

} // namespace

std::vector<BillingBillItem> BillingDashboardScreen::returnableStockItemsForBill(const BillingBill& bill) const
{
    return billing_returns::returnableStockItemsForBill(bill, store().products->toVector());
}

// Only works out the product list as it would stand after the return; the store itself is not
// changed.
BillingRecordList<BillingProduct>
BillingDashboardScreen::productsAfterSalesReturn(const BillingSalesReturn& salesReturn) const
{
    return billing_returns::productsAfterSalesReturn(store().products, salesReturn);
}

// Asks for the mode first and for a split only if the mode needs one. An empty result means that a
// dialog was cancelled or the dashboard went away, and callers must then save nothing.
std::optional<RefundChoice> BillingDashboardScreen::collectSalesReturnRefund(bool unpaid, double amount)
{
    QPointer<BillingDashboardScreen> self(this);
    const std::optional<std::string> mode = showSalesReturnRefundModeDialog(this, amount, unpaid);
    if (!mode || !self)
        return std::nullopt;
    // A mode that covers the whole amount gives its choice at once. An empty answer here is not a
    // failure: it means the amount has to be divided between cash and UPI below.
    if (std::optional<RefundChoice> whole = refundChoiceForMode(*mode, amount))
        return whole;
    const std::optional<billing_home::PaymentSplit> split =
        billing_home::showUpiPaymentSplitDialog(this, refundSplitInput(amount));
    if (!split || !self)
        return std::nullopt;
    return splitRefundChoice(split->cashAmount, split->upiAmount);
}

// The sign decides who pays. Goods for 700 against a return of 500 leave 200 to receive; goods for
// 400 leave -100, so 100 is refunded; equal totals settle without a question.
std::optional<ExchangeSettlementChoice> BillingDashboardScreen::collectExchangeSettlement(double exchangeTotal,
                                                                                          double returnTotal)
{
    const double difference = exchangeDifference(exchangeTotal, returnTotal);
    if (difference == 0)
        return evenExchangeSettlement();
    if (difference < 0) {
        // The bill was paid, so the money goes back; nothing is owed to
        // write it off against.
        const std::optional<RefundChoice> refund = collectSalesReturnRefund(false, -difference);
        if (!refund)
            return std::nullopt;
        // The refund dialogs were given the positive amount, so the cash and UPI parts are
        // positive here as well; refundSettlement() marks the direction.
        return refundSettlement(refund->mode, refund->cashRefund, refund->upiRefund);
    }
    QPointer<BillingDashboardScreen> self(this);
    const std::optional<std::string> mode = showExchangeReceiveModeDialog(this, difference);
    if (!mode || !self)
        return std::nullopt;
    // Same pattern as in the refund: an empty answer leads on to the split dialog.
    if (std::optional<ExchangeSettlementChoice> whole = receivedSettlementForMode(*mode, difference))
        return whole;
    const std::optional<billing_home::PaymentSplit> split =
        billing_home::showUpiPaymentSplitDialog(this, exchangeExtraSplitInput(difference));
    if (!split || !self)
        return std::nullopt;
    return splitReceivedSettlement(split->cashAmount, split->upiAmount);
}

// The future returned is already finished on every path, because the dialog call blocks until the
// flow has ended. It holds true only after the dialog has handed back a draft.
QFuture<bool> BillingDashboardScreen::openSalesReturn(const BillingBill& bill)
{
    QPointer<BillingDashboardScreen> self(this);
    const std::optional<ReturnStart> start =
        startReturn(this, bill, kNoReturnableItemsMessage, kSalesReturnActionText);
    if (!start)
        return readyFuture(false);
    // The return dialog stays open over the refund question and the save:
    // a refused save leaves it open with the chosen lines; a cancelled
    // refund closes it with nothing.
    const auto save = [this, self, &bill, &start](const SalesReturnDraft& draft) {
        // Run by the dialog, possibly more than once if a save is refused. It uses the bill and
        // start by reference, so the dialog must be done with it before this function returns.
        if (!self)
            return readyFuture(false);
        const std::optional<RefundChoice> refund =
            collectSalesReturnRefund(bill.status == BillingBillStatus::unpaid, draft.total);
        if (!refund || !self)
            return readyFuture(false);
        const BillingSalesReturn record = salesReturnRecord(bill, draft, *refund, start->stamp);
        // The queued change owns copies of the bill and the record, since it may run after the
        // local values here are gone. It works on the snapshot it is handed, so changes queued
        // earlier are kept.
        QFuture<void> done = storeQueue_->save(
            [bill, record](const BillingStoreSnapshot& latest) {
                return snapshotWithSalesReturn(latest, bill, record);
            },
            QStringLiteral("Sales return"));
        return savedFlag(std::move(done), this, RefusedSave::failsWithWords);
    };
    const std::optional<SalesReturnDraft> saved =
        showSalesReturnDialog(this, bill, start->lines, start->earlierReturns, {}, save);
    if (!saved || !self)
        return readyFuture(false);
    showSnackBar(this, qText(salesReturnSavedMessage(bill)));
    return readyFuture(true);
}

// Unpaid bills are turned away before any guard runs, as the settlement below takes for granted
// that the customer has paid.
QFuture<bool> BillingDashboardScreen::openSalesExchange(const BillingBill& bill)
{
    if (bill.status != BillingBillStatus::paid) {
        showSnackBar(this, qText(kExchangePaidBillsOnlyMessage));
        return readyFuture(false);
    }
    QPointer<BillingDashboardScreen> self(this);
    const std::optional<ReturnStart> start =
        startReturn(this, bill, kNoExchangeableItemsMessage, kSalesExchangeActionText);
    if (!start)
        return readyFuture(false);
    // Without a save callback this dialog only picks the returned lines. Nothing is stored until
    // the exchange dialog's save, so cancelling in between leaves the store as it was.
    const std::optional<SalesReturnDraft> returned = showSalesReturnDialog(
        this, bill, start->lines, start->earlierReturns,
        {QStringLiteral("Exchange Bill #") + QString::number(bill.billNumber), QStringLiteral("Return value"),
         QStringLiteral("Select return items")});
    if (!returned || !self)
        return readyFuture(false);
    // The exchange item dialog stays open over the settlement and the save:
    // a refused save leaves it open with the chosen goods, the returned
    // lines kept here; anything else that ends the exchange closes it.
    std::optional<QString> message;
    const auto save = [this, self, &bill, &start, &returned, &message](const ExchangeSelectionDraft& handedOut) {
        if (!self)
            return readyFuture(false);
        // Checked before any question about money, so an empty selection never reaches the
        // settlement dialogs.
        if (handedOut.lines.empty() || !(handedOut.total > 0)) {
            showOverlayMessage(this, qText(kSelectExchangeItemsMessage));
            return readyFuture(false);
        }
        const std::optional<ExchangeSettlementChoice> settlement =
            collectExchangeSettlement(handedOut.total, returned->total);
        if (!settlement || !self)
            return readyFuture(false);
        const BillingSalesReturn record = salesExchangeRecord(bill, *returned, handedOut, *settlement, start->stamp);
        // Worded here because the record exists only inside this callback. It is shown after the
        // dialog hands back its draft, so a refused save never announces success, and another
        // attempt overwrites it.
        message = qText(salesExchangeSavedMessage(bill, record));
        QFuture<void> done = storeQueue_->save(
            [bill, record](const BillingStoreSnapshot& latest) {
                return snapshotWithSalesReturn(latest, bill, record);
            },
            QStringLiteral("Sales exchange"));
        return savedFlag(std::move(done), this, RefusedSave::failsWithWords);
    };
    const std::optional<ExchangeSelectionDraft> handedOut =
        showSalesExchangeDialog(this, store().products->toVector(), save);
    // The test of message also covers a draft handed back without the callback having built a
    // record; then no success is reported.
    if (!handedOut || !self || !message)
        return readyFuture(false);
    showSnackBar(this, *message);
    return readyFuture(true);
}
