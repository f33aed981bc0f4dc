#pragma once

// The rules of the purchase bill entry screen with no widgets: which
// suppliers and products a search offers, what Enter picks, how a line is
// read, checked and merged, the bill's amounts, and the purchase the screen
// answers.

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_parties {

using ProductPtr = BillingRecordPtr<BillingProduct>;

inline constexpr std::size_t kPurchaseMatchLimit = 6;

inline constexpr std::string_view kSelectSavedProductMessage = "Select a saved stock product.";
inline constexpr std::string_view kEnterQuantityAndRateMessage = "Enter valid quantity and rate.";
inline constexpr std::string_view kEnterTaxRatesMessage = "Enter valid purchase tax and cess rates.";
inline constexpr std::string_view kSelectSupplierMessage = "Select a supplier.";
inline constexpr std::string_view kAddPurchaseItemMessage = "Add at least one purchase item.";
inline constexpr std::string_view kPaidAboveTotalMessage = "Paid amount cannot exceed total.";

// Up to six suppliers: the first six for a blank search, else the best
// matches of the name with the phone as an extra term.
std::vector<BillingParty> matchingSuppliers(const std::vector<BillingParty>& suppliers, std::string_view text);
// Up to six products of the category: the first six for a blank search, else
// the best matches of the name with the product's search terms.
std::vector<ProductPtr> matchingProducts(const std::vector<ProductPtr>& products, std::string_view category,
                                         std::string_view text);

// The highlight moved by one step over `count` matches, wrapping at both
// ends; unchanged when there are none.
int moveHighlight(int highlight, int delta, int count);
// The highlight clamped into the matches (0 when there are none).
int clampHighlight(int highlight, int count);

// The first stock product whose barcode is the text, ignoring blanks and case.
ProductPtr productForExactBarcode(const std::vector<ProductPtr>& products, std::string_view text);

// What Enter in the supplier field picks: a supplier named (or, failing
// that, with the phone) exactly as typed, else the highlighted match.
std::optional<BillingParty> supplierForSubmit(const std::vector<BillingParty>& suppliers, std::string_view text,
                                              const std::vector<BillingParty>& matches, int highlight);
// What Enter in the product field picks: the exact barcode, the product
// named exactly as typed (whatever the category filter), the selected one,
// else the highlighted match.
ProductPtr productForSubmit(const std::vector<ProductPtr>& products, std::string_view text, const ProductPtr& selected,
                            const std::vector<ProductPtr>& matches, int highlight);

// The rate a product offers: its purchase price when it has one, else its
// sale price, with exactly 2 decimals; empty without a product.
std::string rateTextFromProduct(const BillingProduct* product);

// The tax fields a product fills in.
struct PurchaseTaxFields
{
    std::string category = "none";
    bool taxIncluded = true;
    std::string taxRateText;
    std::string cessRateText;
};
PurchaseTaxFields taxFieldsFromProduct(const BillingProduct* product);

// The line being typed.
struct PurchaseLineEntry
{
    std::string quantityText;
    std::string rateText;
    std::string taxRateText;
    std::string cessRateText;
    std::string taxCategory = "none";
    bool taxIncluded = true;
};

// The lines after adding the entry, or the message that refuses it. A line
// equal in product, rate (at 2 decimals), tax category, rates and inclusion
// takes the quantity instead of a new line being added.
struct PurchaseLineOutcome
{
    std::optional<std::vector<BillingPurchaseItem>> items;
    std::string message;
};
PurchaseLineOutcome addPurchaseLine(const std::vector<BillingPurchaseItem>& items, const BillingProduct* product,
                                    const PurchaseLineEntry& entry);

// Whether submitting the quantity field adds the line at once.
bool quantitySubmitAddsLine(const BillingProduct* product, std::string_view rateText);

// The figures of the bill. Unrounded.
struct PurchaseAmounts
{
    double total = 0;
    double inventoryCost = 0;
    double inputTax = 0;
    double paid = 0;
    double due = 0;
};
// Cash and UPI pay the whole total; credit pays the paid field, clamped to
// 0 .. total (unreadable text counts as 0).
PurchaseAmounts purchaseAmounts(const std::vector<BillingPurchaseItem>& items, std::string_view paymentMode,
                                std::string_view paidText);

// The finished bill.
struct PurchaseEntry
{
    std::optional<BillingParty> supplier;
    std::vector<BillingPurchaseItem> items;
    std::string stockLocation = "godown";
    std::string paymentMode = "cash";
    std::string invoiceText;
    std::string paidText;
    std::string noteText;
    // The business date; the purchase carries its day with the present time.
    BillingDateTime date;
};
struct PurchaseOutcome
{
    std::optional<BillingPurchase> purchase;
    std::string message;
};
PurchaseOutcome purchaseFromEntry(const PurchaseEntry& entry);

// How a purchase was paid, in purchase lists and searches: "Credit paid",
// "Part credit", "Credit", "UPI" or "Cash".
std::string purchasePaymentLabel(const BillingPurchase& purchase);

// The figures of a list of saved purchases.
struct PurchaseListFigures
{
    std::size_t count = 0;
    double quantity = 0;
    double total = 0;
    double inputTax = 0;
    double due = 0;
};
PurchaseListFigures purchaseListFigures(BillingRecordSpan<BillingPurchase> purchases);
// "{n} bills | Qty {quantity} | Rs {total} | Input tax Rs {tax} | Due Rs {due}".
std::string purchaseHistoryLine(const PurchaseListFigures& figures);

// "Rs 1250": an amount rounded to whole rupees.
std::string formatWholeRupees(double amount);

} // namespace billing_parties
