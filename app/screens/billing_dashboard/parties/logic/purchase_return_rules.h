#pragma once

// The rules of the supplier return dialog with no widgets: which purchase
// line a return line belongs to, how much of a line or a bill is still
// returnable, the return lines made from the typed quantities and the
// return the dialog answers.

#include "services/billing_store/billing_store_snapshot.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_parties {

inline constexpr std::string_view kSelectPurchaseBillMessage = "Select a purchase bill.";
inline constexpr std::string_view kEnterReturnQuantityMessage = "Enter quantity for at least one item.";
inline constexpr double kReturnQuantityTolerance = 0.0001;

// "42|12.5000|gst|5.0000|0.0000|0": product, rate, tax category, tax rate,
// cess rate (4 decimals each) and whether the rate includes the tax.
template <class Line>
std::string purchaseItemKey(const Line& line);

double returnedQuantityForItem(const BillingPurchase& purchase, const BillingPurchaseItem& line,
                               const std::vector<BillingPurchaseReturn>& returns);
double returnableQuantityForItem(const BillingPurchase& purchase, const BillingPurchaseItem& line,
                                 const std::vector<BillingPurchaseReturn>& returns);
double returnableQuantityForPurchase(const BillingPurchase& purchase,
                                     const std::vector<BillingPurchaseReturn>& returns);

// The first purchase that still has something returnable, else the first.
std::optional<std::size_t> initialReturnPurchase(const std::vector<BillingPurchase>& purchases,
                                                 const std::vector<BillingPurchaseReturn>& returns);

// The line's share of `quantity`: the quantity rounded to 2 decimals and the
// tax snapshot in proportion to the purchase line's quantity.
BillingPurchaseReturnItem returnItemFromPurchaseItem(const BillingPurchaseItem& line, double quantity);

// Typed quantities by line key.
using ReturnQuantityTexts = std::map<std::string, std::string>;

// The value of the typed quantities, each limited to what is returnable.
double selectedReturnTotal(const BillingPurchase& purchase, const std::vector<BillingPurchaseReturn>& returns,
                           const ReturnQuantityTexts& quantities);

// The return lines to save, or the message refusing a quantity above what
// is returnable.
struct ReturnLinesOutcome
{
    std::optional<std::vector<BillingPurchaseReturnItem>> items;
    std::string message;
};
ReturnLinesOutcome selectedReturnItems(const BillingPurchase& purchase,
                                       const std::vector<BillingPurchaseReturn>& returns,
                                       const ReturnQuantityTexts& quantities);

// The texts "All" fills in: each returnable quantity, empty when none.
ReturnQuantityTexts fillAllReturnQuantities(const BillingPurchase& purchase,
                                            const std::vector<BillingPurchaseReturn>& returns);

// The dialog's answer, or the message that keeps it open.
struct PurchaseReturnEntry
{
    BillingParty supplier;
    const BillingPurchase* purchase = nullptr;
    ReturnQuantityTexts quantities;
    std::string refundMode = "credit_adjustment";
    std::string noteText;
    BillingDateTime date;
};
struct PurchaseReturnOutcome
{
    std::optional<BillingPurchaseReturn> purchaseReturn;
    std::string message;
};
PurchaseReturnOutcome purchaseReturnFromEntry(const PurchaseReturnEntry& entry,
                                              const std::vector<BillingPurchaseReturn>& returns);

// "{date} | Inv {invoice} | Rs {total}" or "... | No invoice | ...".
std::string purchaseChoiceLabel(const BillingPurchase& purchase);

} // namespace billing_parties
