/*
 * Changes how a saved bill was paid, in two stages. The user's choice becomes a PaymentSwapTarget,
 * which hasSamePayment compares with the bill and swappedBill applies to a copy of it, adding a
 * log entry. snapshotWithSwappedBill then puts that copy into the latest snapshot and brings in
 * swap logs stored since the copy was made. Inputs are left unchanged, and saving the returned
 * snapshot is up to the caller.
 */
#include "screens/billing_dashboard/bills/logic/payment_swap.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "utils/money_rounding.h"

#include <set>
#include <string>
#include <vector>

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

// The status stays at the target's default, "paid". The parts are taken as given and not compared
// with the payable, so the caller must pass parts that add up to it.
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

// Rounding keeps tiny differences in a double from passing as a new payment: 100.001 and 100 count
// as the same.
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
    // The new entry goes in before the older ones are appended, which keeps the list newest first.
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

namespace {

// A change built from an older copy of the bill (a second swap confirmed
// before the first one's save reached the page) would drop the log entries
// stored since: they are kept after the change's own new entries.
BillingRecordPtr<BillingBill> withStoredSwapLogs(const BillingRecordPtr<BillingBill>& bill,
                                                 const BillingBill& stored)
{
    // Two entries are the same when their whole JSON text is equal, so a difference in any written
    // field makes them separate entries.
    const auto dumped = [](const BillingPaymentSwapLog& log) { return log.toJson().dump(); };
    std::set<std::string> inChange;
    for (const BillingPaymentSwapLog& log : bill->paymentSwapLogs)
        inChange.insert(dumped(log));
    std::set<std::string> inStore;
    std::vector<BillingPaymentSwapLog> missing;
    for (const BillingPaymentSwapLog& log : stored.paymentSwapLogs) {
        inStore.insert(dumped(log));
        if (!inChange.contains(dumped(log)))
            missing.push_back(log);
    }
    // The change already holds every stored entry, so the given pointer is passed on without a
    // copy.
    if (missing.empty())
        return bill;
    BillingBill merged = *bill;
    // Entries new in the change come first, then the stored list in its own order. With B and A
    // stored and a change holding C and A, B is missing from the change, and the result is C, B,
    // A. Apart from the logs, all fields are the change's.
    merged.paymentSwapLogs.clear();
    for (const BillingPaymentSwapLog& log : bill->paymentSwapLogs)
        if (!inStore.contains(dumped(log)))
            merged.paymentSwapLogs.push_back(log);
    merged.paymentSwapLogs.insert(merged.paymentSwapLogs.end(), stored.paymentSwapLogs.begin(),
                                  stored.paymentSwapLogs.end());
    return std::make_shared<const BillingBill>(std::move(merged));
}

} // namespace

// The vector copies pointers, so the list inside `latest` is not touched. When no stored bill has
// the id, the bill is not added and the list keeps its content.
BillingStoreSnapshot snapshotWithReplacedBill(const BillingStoreSnapshot& latest,
                                              const BillingRecordPtr<BillingBill>& bill)
{
    std::vector<BillingRecordPtr<BillingBill>> bills(latest.bills->begin(), latest.bills->end());
    for (BillingRecordPtr<BillingBill>& stored : bills)
        if (stored->id == bill->id)
            stored = withStoredSwapLogs(bill, *stored);
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList(std::move(bills));
    return latest.copyWith(changes);
}

BillingStoreSnapshot snapshotWithSwappedBill(const BillingStoreSnapshot& latest, const BillingRecordPtr<BillingBill>& bill,
                                             const std::optional<BillingParty>& newBorrower)
{
    if (!newBorrower)
        return snapshotWithReplacedBill(latest, bill);
    // The borrower goes in first and the bill is replaced in that result. Starting both steps from
    // `latest` would lose one of the two changes.
    return snapshotWithReplacedBill(billing_parties::snapshotWithParty(latest, *newBorrower), bill);
}

} // namespace billing_bills
