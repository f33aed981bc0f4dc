#pragma once

// Turning the return dialog's draft and the refund choice into a stored
// sales return: the refund amounts of each mode, the record, the check that
// nothing comes back twice, the snapshot saved and the messages of the
// return flow. Plain values, no widgets; the dashboard controller runs the
// dialogs and the save.

#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace billing_returns {

inline constexpr std::string_view kNoReturnableItemsMessage = "This bill has no stock items that can be returned.";
inline constexpr std::string_view kAllItemsReturnedMessage = "All stock items on this bill are already returned.";
inline constexpr std::string_view kSalesReturnActionText = "create sales return";
inline constexpr std::string_view kSalesReturnsPermissionKey = "salesReturns";

// How the money of a return went back.
struct RefundChoice
{
    std::string mode;
    double cashRefund = 0;
    double upiRefund = 0;

    bool operator==(const RefundChoice&) const = default;
};

// The whole amount in cash or UPI, or nothing for a credit adjustment; none
// for a split, whose parts the split dialog gives.
std::optional<RefundChoice> refundChoiceForMode(std::string_view mode, double amount);
RefundChoice splitRefundChoice(double cashPart, double upiPart);

// A plain return of `bill`, dated `date`, under a new id.
BillingSalesReturn salesReturnRecord(const BillingBill& bill, const SalesReturnDraft& draft,
                                     const RefundChoice& refund, const BillingDateTime& date);

// Refuses a record that takes back more of a bill line than the store's
// returns of that bill leave: another return of the same bill may have been
// saved while this one was being chosen. The message names the line.
std::optional<std::string> salesReturnExceedsRemaining(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                                       const BillingSalesReturn& record);

// The store with the record first among the returns and its goods moved on
// counter stock; throws the message above when it no longer fits.
BillingStoreSnapshot snapshotWithSalesReturn(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                             const BillingSalesReturn& record);

// "Sales return saved for Bill #12."
std::string salesReturnSavedMessage(const BillingBill& bill);

} // namespace billing_returns
