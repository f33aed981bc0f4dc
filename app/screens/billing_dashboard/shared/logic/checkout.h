#pragma once

// Turning the open bill of a slot into a saved paid or credit bill: the bill
// built from the draft, counter stock after the sale, the snapshot the
// checkout saves, the confirmation lines and the messages. Plain values, no
// widgets; the dashboard controller runs the dialogs and the save.

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_home {

inline constexpr double kMaxBillTip = 999999;

inline constexpr std::string_view kAddItemBeforeSavingMessage = "Add at least one item before saving.";
// Why a checkout is refused when the store's next bill number is the largest
// integer: the number after it would wrap round to a negative one.
inline constexpr std::string_view kBillNumbersUsedUpReason =
    "bill numbers have reached the largest number a bill can have.";

// A payment divided into a cash part and a UPI part, together the whole
// payable amount, tip included; `waiterTip` is the tip inside them.
struct PaymentSplit
{
    double cashAmount = 0;
    double upiAmount = 0;
    double waiterTip = 0;

    bool operator==(const PaymentSplit&) const = default;
};

// The borrower of a credit bill (an existing one or a new record not yet
// stored) and the money paid at once, none when nothing is paid now.
struct CreditBillSelection
{
    BillingParty party;
    std::optional<PaymentSplit> paymentSplit;
};

// What a bill is built from besides the draft.
struct BillBuildOptions
{
    std::int64_t billNumber = 1;
    int slotNumber = 1;
    BillingDateTime createdAt;
    // None: the draft's own tip.
    std::optional<double> tip;
    std::optional<PaymentSplit> paymentSplit;
    std::optional<BillingParty> creditParty;
    // The open staff shift, none outside a shift.
    const BillingStaffShift* staffShift = nullptr;
};

// The bill of a draft, lines taxed given the bill discount. Subtotal,
// discount and total are the draft's own, unrounded; the tip is 0 on a
// credit bill, else clamped into 0..999999 and rounded to 2 decimals; a paid
// bill is paid at its creation time.
BillingBill buildBillFromDraft(const BillDraft& draft, std::string_view status, const BillBuildOptions& options);

// The store's open staff shift: the one opened last among those without a
// closing time, or none.
const BillingStaffShift* activeStaffShift(const BillingStoreSnapshot& snapshot);

// The catalogue after the draft's lines were sold at the counter: each line
// finds its product by id, else by trimmed lower-case name and unit; the
// deduction (the product's own stock or its source pack) is summed per
// target and taken off counter stock, which may go below zero.
BillingRecordList<BillingProduct> productsAfterCounterSale(const BillingRecordList<BillingProduct>& products,
                                                           const std::vector<BillItem>& lines);

// Products whose counter stock is below their positive counter minimum.
int productsBelowCounterMinimum(const BillingRecordList<BillingProduct>& products);

// What a checkout saves, built on the latest saved snapshot when the save
// runs. The bill takes that snapshot's next bill number (so two checkouts in
// quick succession never share a number), goes first in the bill list, the
// stock goes down, a new borrower goes first among the parties, and the
// stored drafts become `remainingDrafts`. Raises std::runtime_error
// (kBillNumbersUsedUpReason) when that number has no next.
struct CheckoutChange
{
    BillingStoreSnapshot snapshot;
    BillingRecordPtr<BillingBill> bill;
};
CheckoutChange checkoutSnapshot(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                const std::vector<BillItem>& lines, const std::optional<BillingParty>& creditParty,
                                BillingRecordList<BillingDraft> remainingDrafts);

// What stays open on a slot once its bill is saved: nothing when the draft
// is still the one that was sold; otherwise only what was added to it while
// the save ran (new lines whole, grown lines by the units added), so a line
// entered at that moment is neither lost nor sold twice.
std::optional<BillDraft> draftLeftAfterSale(const BillDraft& current, const BillDraft& sold);

// The snack bar after a saved bill, with the low-stock note when any product
// is below its counter minimum.
std::string checkoutSavedMessage(const BillingBill& bill, int productsBelowMinimum);

// "Cash", "UPI", "Split", "Part Paid ..." or "Credit / Unpaid" of a bill's
// status and money; other statuses give their status label.
std::string paymentLabelFor(std::string_view status, double cashPaid, double upiPaid);
// "Paid", "Credit / Unpaid", "Printed", else "Saved".
std::string billStatusLabel(std::string_view status);
// A UPI id such as "shop.name@bank", surrounding blanks ignored.
bool isValidUpiId(std::string_view id);

// One line of the save confirmation.
struct ConfirmationLine
{
    std::string text;
    bool bold = false;
};
struct SaveBillConfirmation
{
    std::string title;
    std::vector<ConfirmationLine> lines;
    std::string confirmLabel;
};
// Its first line names the bill's number, "Bill #<number> for <slot>", only
// when `numberKnown`: the number is the one the save will give it. Otherwise
// the line reads "New bill for <slot>" and the saved message names the number.
SaveBillConfirmation saveBillConfirmation(const BillingBill& bill, std::string_view slotLabel,
                                          bool numberKnown = true);

} // namespace billing_home
