#pragma once

// Turning the two sides of an exchange (the goods that come back and the
// goods handed out) and the settlement of their difference into one stored
// sales return that carries exchange lines. Plain values, no widgets; the
// dashboard controller runs the dialogs and the save.

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_returns {

inline constexpr std::string_view kExchangePaidBillsOnlyMessage =
    "Exchange is available only for paid bills. Use Return for unpaid bills.";
inline constexpr std::string_view kNoExchangeableItemsMessage = "This bill has no stock items that can be exchanged.";
inline constexpr std::string_view kSelectExchangeItemsMessage = "Select at least one exchange item.";
inline constexpr std::string_view kSalesExchangeActionText = "create sales exchange";

// The goods handed out, as the exchange item dialog closes with them.
struct ExchangeSelectionDraft
{
    std::vector<billing_home::BillItem> lines;
    // Rate × quantity over the lines, 2 decimals; no discount applies, so
    // the total is the same value.
    double subtotal = 0;
    double total = 0;
    // Trimmed.
    std::string note;
};

// How the difference of an exchange was settled: money received when the
// new goods are worth more, refunded when less, nothing when even.
struct ExchangeSettlementChoice
{
    // "none", "cash", "upi" or "split".
    std::string mode = "none";
    double cashRefund = 0;
    double upiRefund = 0;
    double cashReceived = 0;
    double upiReceived = 0;

    bool operator==(const ExchangeSettlementChoice&) const = default;
};

// Exchange total less return total, 2 decimals.
double exchangeDifference(double exchangeTotal, double returnTotal);
// The settlement of an even exchange: no dialog, nothing moves.
ExchangeSettlementChoice evenExchangeSettlement();
// An extra payment received whole in cash or UPI; none for a split.
std::optional<ExchangeSettlementChoice> receivedSettlementForMode(std::string_view mode, double difference);
ExchangeSettlementChoice splitReceivedSettlement(double cashPart, double upiPart);
// A refund of the difference as the refund step chose it.
ExchangeSettlementChoice refundSettlement(std::string_view mode, double cashRefund, double upiRefund);

// The handed-out lines as stored bill lines, each with its tax snapshot
// (no bill discount), in order.
std::vector<BillingBillItem> storedExchangeLines(const std::vector<billing_home::BillItem>& lines);

// "Return: {note} | Exchange: {note}", leaving out an empty side.
std::string exchangeNote(std::string_view returnNote, std::string_view exchangeNote);

// The exchange of `bill`, dated `date`, under a new id.
BillingSalesReturn salesExchangeRecord(const BillingBill& bill, const SalesReturnDraft& returned,
                                       const ExchangeSelectionDraft& handedOut,
                                       const ExchangeSettlementChoice& settlement, const BillingDateTime& date);

// "Exchange saved for Bill #12. Received extra Rs 50.00." and the even and
// refunded forms.
std::string salesExchangeSavedMessage(const BillingBill& bill, const BillingSalesReturn& record);

} // namespace billing_returns
