#include "screens/billing_dashboard/bills/logic/payment_swap.h"

#include "screens/billing_dashboard/bills/logic/bill_history_texts.h"
#include "screens/billing_dashboard/home/logic/checkout.h"
#include "utils/money_rounding.h"

namespace billing_bills {

namespace {

using money_rounding::roundMoney;

std::string targetLabel(const PaymentSwapTarget& target)
{
    return billing_home::paymentLabelFor(target.status, target.cashPaid, target.upiPaid);
}

std::string billTitle(const BillingBill& bill)
{
    return "Bill #" + std::to_string(bill.billNumber);
}

} // namespace

double paymentSwapPayable(const BillingBill& bill)
{
    return bill.total + bill.waiterTip;
}

PaymentSwapTarget cashSwapTarget(const BillingBill& bill)
{
    return splitSwapTarget(paymentSwapPayable(bill), 0);
}

PaymentSwapTarget upiSwapTarget(const BillingBill& bill)
{
    return splitSwapTarget(0, paymentSwapPayable(bill));
}

PaymentSwapTarget splitSwapTarget(double cashPart, double upiPart)
{
    PaymentSwapTarget target;
    target.cashPaid = cashPart;
    target.upiPaid = upiPart;
    return target;
}

PaymentSwapTarget creditSwapTarget(const BillingParty& borrower)
{
    PaymentSwapTarget target;
    target.status = std::string(BillingBillStatus::unpaid);
    target.borrower = borrower;
    return target;
}

bool hasSamePayment(const BillingBill& bill, const PaymentSwapTarget& target)
{
    return target.status == bill.status && roundMoney(target.cashPaid) == roundMoney(bill.cashPaid)
        && roundMoney(target.upiPaid) == roundMoney(bill.upiPaid);
}

BillingBill swappedBill(const BillingBill& bill, const PaymentSwapTarget& target, const BillingDateTime& now)
{
    BillingPaymentSwapLog log;
    log.time = now;
    log.oldStatus = bill.status;
    log.oldCashPaid = bill.cashPaid;
    log.oldUpiPaid = bill.upiPaid;
    log.newStatus = target.status;
    log.newCashPaid = target.cashPaid;
    log.newUpiPaid = target.upiPaid;

    BillingBill::CopyWith changes;
    changes.status = target.status;
    changes.cashPaid = target.cashPaid;
    changes.upiPaid = target.upiPaid;
    changes.paymentSwapLogs.reserve(bill.paymentSwapLogs.size() + 1);
    changes.paymentSwapLogs.push_back(log);
    changes.paymentSwapLogs.insert(changes.paymentSwapLogs.end(), bill.paymentSwapLogs.begin(),
                                   bill.paymentSwapLogs.end());
    if (target.status == BillingBillStatus::unpaid) {
        // A credit bill carries no tip, as at checkout.
        changes.waiterTip = 0;
        changes.clearPaidAt = true;
        if (target.borrower) {
            changes.partyId = target.borrower->id;
            changes.partyName = target.borrower->name;
        }
    } else {
        changes.waiterTip = bill.waiterTip;
        changes.paidAt = bill.paidAt.value_or(now);
        changes.clearParty = true;
    }
    return bill.copyWith(changes);
}

std::string paymentSwapTitle(const BillingBill& bill)
{
    return "Swap " + billTitle(bill);
}

std::string paymentSwapCurrentLine(const BillingBill& bill)
{
    return "Current: " + billPaymentLabel(bill);
}

std::string paymentSwapConfirmationText(const BillingBill& bill, const PaymentSwapTarget& target)
{
    return "Change " + billTitle(bill) + " from "
         + billPaymentLabel(bill) + " to " + targetLabel(target)
         + "?\n\nA swap log will be saved on this bill.";
}

std::string paymentSwappedMessage(const BillingBill& bill)
{
    return billTitle(bill) + " payment swapped.";
}

BillingStoreSnapshot snapshotWithReplacedBill(const BillingStoreSnapshot& latest,
                                              const BillingRecordPtr<BillingBill>& bill)
{
    std::vector<BillingRecordPtr<BillingBill>> bills(latest.bills->begin(), latest.bills->end());
    for (BillingRecordPtr<BillingBill>& stored : bills)
        if (stored->id == bill->id)
            stored = bill;
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList(std::move(bills));
    return latest.copyWith(changes);
}

} // namespace billing_bills
