#pragma once

// The rules of the payment, tip, split and credit dialogs: what their amount
// fields mean, when an entry is refused and what the dialogs answer. The
// dialogs only show these values and messages.

#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "models/billing_catalogue_records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_home {

inline constexpr std::string_view kNegativeTipMessage = "Tip amount cannot be negative.";
inline constexpr std::string_view kCashTooHighMessage = "Cash amount cannot be more than the payable total.";
inline constexpr std::string_view kEnterBorrowerMobileMessage = "Enter borrower mobile number.";
inline constexpr std::string_view kEnterBorrowerNameMessage = "Enter borrower name.";
inline constexpr std::string_view kSelectOrAddBorrowerMessage = "Select or add a borrower.";
inline constexpr std::string_view kNegativePaidNowMessage = "Paid now amount cannot be negative.";
inline constexpr std::string_view kUsePaidMessage = "Use Paid when the full bill amount is received.";
inline constexpr std::string_view kCashPartTooHighMessage = "Cash part cannot be more than paid now amount.";

// The quick tip chips, in order: "No tip", "+Rs 10", "+Rs 20", "+Rs 50".
inline constexpr double kQuickTips[] = {0, 10, 20, 50};
std::string quickTipLabel(double amount);

// The tip field's text: 0 when empty or unreadable, -1 (refused) when
// negative, else rounded to 2 decimals.
double tipAmount(std::string_view tipText);
// The total with the tip (a refused tip counts 0), rounded to 2 decimals.
double payableWithTip(double total, double tip);
// The tip field's starting text: the tip in input form when above 0.
std::string initialTipText(double initialTip);

// The UPI part of a split: what the cash (refused: nothing) leaves of the
// payable amount, within 0..payable, rounded to 2 decimals.
double splitUpiPart(double payable, double cash);
bool isValidSplitCash(double payable, double cash);

// The split of a paid bill paid wholly in cash.
PaymentSplit cashPayment(double total, double tip);

// An answer or the message that refuses it.
template <class T>
struct Checked
{
    std::optional<T> value;
    std::string message;
};

// The credit bill dialog's money paid now.
enum class CreditPaymentMode { cash, upi, split };

// What is left due on a credit bill after the money paid now (refused: the
// whole total).
double creditDueAmount(double total, double paidNow);
// The UPI part of a split paid-now amount.
double creditSplitUpiPart(double paidNow, double splitCash);
// The money paid now as a split (tip 0), a split of 0 and 0 when nothing is
// paid, or the refusal message.
Checked<PaymentSplit> creditPaymentSplit(double total, double paidNow, CreditPaymentMode mode, double splitCash);

// The borrower of a credit bill: typed name and mobile make a new borrower
// (new id, type "borrower"); with neither typed, the selected borrower.
Checked<BillingParty> resolveCreditParty(std::string_view name, std::string_view phone,
                                         const std::optional<std::string>& selectedBorrowerId,
                                         const std::vector<BillingParty>& borrowers);

// The whole answer of the credit bill dialog: borrower first, then money;
// a split with nothing in it becomes none.
Checked<CreditBillSelection> creditBillSelection(const Checked<BillingParty>& party,
                                                 const Checked<PaymentSplit>& split);

} // namespace billing_home
