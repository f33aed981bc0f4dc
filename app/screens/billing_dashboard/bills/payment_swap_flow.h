#pragma once

#include "screens/billing_dashboard/bills/logic/payment_swap.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QWidget;

namespace billing_bills {

// What the swap needs of the dashboard.
struct PaymentSwapCalls
{
    bool guideMode = false;
    std::function<void(const billing_dashboard_screen::GuideInfo&)> showGuide;
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    // The stored parties; the borrower picker lists the borrowers among them.
    std::vector<BillingParty> parties;
    // Replaces the stored bill of the same id and, in the same save, stores
    // a borrower the picker added; false when the closed-day lock or the
    // permission to add a party refused, and then nothing is stored.
    std::function<QFuture<bool>(const BillingBill&, const std::optional<BillingParty>& newBorrower)> updateBill;
};

// The payment swap of a saved bill: guide gate, the "swapBills" permission,
// the choice ("Cash", "UPI", "Split Cash / UPI", "Credit / Unpaid"), the split
// dialog or the borrower picker, the same-payment check, the confirmation,
// the bill saved (with a borrower the picker added, in one save) and "Bill
// #12 payment swapped.". Any
// dialog closed without an answer stops it with nothing changed; once
// `page` is gone it stops without a word.
void runPaymentSwap(QWidget* page, const BillingBill& bill, const PaymentSwapCalls& calls);

// The choice dialog ("paymentSwapChoiceDialog"): none on Cancel or close.
std::optional<PaymentSwapChoice> showPaymentSwapChoiceDialog(QWidget* parent, const BillingBill& bill);
// "Confirm payment swap" ("paymentSwapConfirmDialog"): true for "Swap".
bool confirmPaymentSwap(QWidget* parent, const BillingBill& bill, const PaymentSwapTarget& target);

} // namespace billing_bills
