#pragma once

// Correcting the payment of a saved bill that was saved with the wrong
// payment type. Only the payment fields change (and the tip of a bill that
// becomes credit); a swap log at the head of the bill's own list keeps the
// change auditable.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace billing_bills {

inline constexpr std::string_view kSwapBillsPermissionKey = "swapBills";
inline constexpr std::string_view kSwapBillsActionText = "swap bill payment";
// The closed-day unlock of a change to a saved bill.
inline constexpr std::string_view kUpdateBillActionText = "update bill";
inline constexpr std::string_view kSamePaymentMessage = "Bill already has this payment type.";

// The four choices of the swap dialog.
enum class PaymentSwapChoice
{
    cash,
    upi,
    split,
    credit,
};

// What the bill becomes.
struct PaymentSwapTarget
{
    std::string status = "paid";
    double cashPaid = 0;
    double upiPaid = 0;
    // The borrower of a swap to credit.
    std::optional<BillingParty> borrower;
};

// What a paid choice settles: the total with the bill's tip (0 on a bill
// that was made credit once).
double paymentSwapPayable(const BillingBill& bill);

// The whole payable in cash, or in UPI.
PaymentSwapTarget cashSwapTarget(const BillingBill& bill);
PaymentSwapTarget upiSwapTarget(const BillingBill& bill);
// The parts the split dialog gave.
PaymentSwapTarget splitSwapTarget(double cashPart, double upiPart);
// Unpaid, nothing received, owed by the borrower.
PaymentSwapTarget creditSwapTarget(const BillingParty& borrower);

// Whether the target is what the bill has already: status, cash and UPI, the
// amounts compared at two decimals. The borrower takes no part.
bool hasSamePayment(const BillingBill& bill, const PaymentSwapTarget& target);

// The bill after the swap, with a log stamped `now` at the head of its swap
// logs. A paid choice keeps the bill's paid time (`now` when it had none)
// and drops its borrower; credit clears the paid time and the tip and names
// the borrower. Lines, discount and total never change.
BillingBill swappedBill(const BillingBill& bill, const PaymentSwapTarget& target, const BillingDateTime& now);

// "Swap Bill #12", "Current: Cash".
std::string paymentSwapTitle(const BillingBill& bill);
std::string paymentSwapCurrentLine(const BillingBill& bill);
// "Change Bill #12 from Cash to UPI?\n\nA swap log will be saved on this bill."
std::string paymentSwapConfirmationText(const BillingBill& bill, const PaymentSwapTarget& target);
// "Bill #12 payment swapped."
std::string paymentSwappedMessage(const BillingBill& bill);

// The snapshot with every bill of the given bill's id replaced by it, in
// place; all other lists stay shared.
BillingStoreSnapshot snapshotWithReplacedBill(const BillingStoreSnapshot& latest,
                                              const BillingRecordPtr<BillingBill>& bill);
// The same with a borrower added in the swap's picker stored beside it, so
// the bill and the borrower it names are saved together or not at all.
BillingStoreSnapshot snapshotWithSwappedBill(const BillingStoreSnapshot& latest, const BillingRecordPtr<BillingBill>& bill,
                                             const std::optional<BillingParty>& newBorrower);

} // namespace billing_bills
