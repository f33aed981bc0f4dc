/*
 * Computes how a bill's money divides into cash, UPI, tip and credit due, and checks the credit
 * entry. A refused amount travels as a negative marker inside an ordinary double, so the functions
 * test for it or raise it to 0 before calculating. For a credit bill, resolveCreditParty and
 * creditPaymentSplit each give a value or a message, and creditBillSelection joins the two.
 */
#include "screens/billing_dashboard/shared/logic/payment_entry.h"

#include "services/billing_store/billing_store_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_home {

using amount_text::kRefusedAmount;
using money_rounding::roundMoney;

std::string quickTipLabel(double amount)
{
    // Written as a negated comparison so that NaN also reads as no tip and never reaches the
    // integer cast below.
    if (!(amount > 0))
        return "No tip";
    // The cast drops any paise: 12.5 would show as "+Rs 12".
    return "+Rs " + std::to_string(static_cast<long long>(amount));
}

double tipAmount(std::string_view tipText)
{
    return amount_text::readEnteredAmount(tipText);
}

double payableWithTip(double total, double tip)
{
    return roundMoney(total + std::max(tip, 0.0));
}

std::string initialTipText(double initialTip)
{
    const double tip = roundMoney(initialTip);
    // Rounding comes first, so a tip below half a paisa leaves the field empty.
    return tip > 0 ? billing_formatters::formatMoneyInput(tip) : std::string();
}

double splitUpiPart(double payable, double cash)
{
    if (cash == kRefusedAmount)
        return payable;
    // The upper bound is raised to at least 0 because std::clamp needs its bounds in order, which
    // a negative payable would break. With 120 payable, cash of 50 leaves 70 and cash of 150
    // leaves 0.
    return roundMoney(std::clamp(payable - cash, 0.0, std::max(payable, 0.0)));
}

bool isValidSplitCash(double payable, double cash)
{
    // The refused marker is negative and fails the first test. Cash equal to the payable is valid
    // and leaves nothing for UPI.
    return cash >= 0 && cash <= payable;
}

PaymentSplit cashPayment(double total, double tip)
{
    return {payableWithTip(total, tip), 0, tip};
}

double creditDueAmount(double total, double paidNow)
{
    if (paidNow == kRefusedAmount)
        return total;
    return roundMoney(std::clamp(total - paidNow, 0.0, std::max(total, 0.0)));
}

double creditSplitUpiPart(double paidNow, double splitCash)
{
    // Raising both to 0 makes a refused entry count as nothing and keeps the clamp bounds in
    // order. Paid 50 with cash 80 gives 0.
    const double paid = std::max(paidNow, 0.0);
    const double cash = std::max(splitCash, 0.0);
    return roundMoney(std::clamp(paid - cash, 0.0, paid));
}

Checked<PaymentSplit> creditPaymentSplit(double total, double paidNow, CreditPaymentMode mode, double splitCash)
{
    if (paidNow == kRefusedAmount)
        return {std::nullopt, std::string(kNegativePaidNowMessage)};
    // Must precede the comparison with the total: on a bill of 0, nothing paid would otherwise be
    // refused as a full payment.
    if (paidNow == 0)
        return {PaymentSplit{}, {}};
    // Paying exactly the total is refused too, so an accepted split always leaves something due.
    if (paidNow >= total)
        return {std::nullopt, std::string(kUsePaidMessage)};
    switch (mode) {
    case CreditPaymentMode::split:
        // Needed because creditSplitUpiPart only clamps for display, while this split must add up
        // to the money paid: 100 paid with 60 cash gives 40 UPI.
        if (splitCash == kRefusedAmount || splitCash > paidNow)
            return {std::nullopt, std::string(kCashPartTooHighMessage)};
        return {PaymentSplit{splitCash, roundMoney(paidNow - splitCash), 0}, {}};
    case CreditPaymentMode::upi:
        return {PaymentSplit{0, paidNow, 0}, {}};
    case CreditPaymentMode::cash:
        break;
    }
    return {PaymentSplit{paidNow, 0, 0}, {}};
}

Checked<BillingParty> resolveCreditParty(std::string_view name, std::string_view phone,
                                         const std::optional<std::string>& selectedBorrowerId,
                                         const std::vector<BillingParty>& borrowers)
{
    const std::string trimmedName = text_utils::trim(name);
    const std::string trimmedPhone = text_utils::trim(phone);
    // Typed details win over a selection, and typing only one of the two is refused below even
    // when a borrower is selected.
    if (!trimmedName.empty() && !trimmedPhone.empty()) {
        BillingParty party;
        party.id = BillingStoreService::newId();
        party.name = trimmedName;
        party.phone = trimmedPhone;
        party.type = std::string(BillingPartyType::borrower);
        return {party, {}};
    }
    if (!trimmedName.empty())
        return {std::nullopt, std::string(kEnterBorrowerMobileMessage)};
    if (!trimmedPhone.empty())
        return {std::nullopt, std::string(kEnterBorrowerNameMessage)};
    if (selectedBorrowerId) {
        const auto found = std::find_if(borrowers.begin(), borrowers.end(),
                                        [&](const BillingParty& p) { return p.id == *selectedBorrowerId; });
        if (found != borrowers.end())
            return {*found, {}};
    }
    return {std::nullopt, std::string(kSelectOrAddBorrowerMessage)};
}

Checked<CreditBillSelection> creditBillSelection(const Checked<BillingParty>& party,
                                                 const Checked<PaymentSplit>& split)
{
    // With both answers refused, only the borrower's message is returned.
    if (!party.value)
        return {std::nullopt, party.message};
    if (!split.value)
        return {std::nullopt, split.message};
    std::optional<PaymentSplit> paidNow = split.value;
    // The tip is not looked at, so a split holding neither cash nor UPI is dropped whatever its
    // tip.
    if (!(paidNow->cashAmount > 0) && !(paidNow->upiAmount > 0))
        paidNow.reset();
    return {CreditBillSelection{*party.value, paidNow}, {}};
}

} // namespace billing_home
