/*
 * Turns one purchase record, or one of its lines, into the short texts of the purchase history.
 * Each function only reads the record it is given; amounts go through formatWholeRupees and
 * quantities through formatStockQty, so they are written alike throughout.
 */
#include "screens/billing_dashboard/stock/logic/purchase_history_texts.h"

#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/shared/logic/stock_report.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

namespace billing_stock {

namespace {

using billing_parties::formatWholeRupees;
using stock_quantity::formatStockQty;

constexpr std::string_view kStockSuffix = " Stock";

} // namespace

std::string purchaseTileTitle(const BillingPurchase& purchase)
{
    // Trimming serves the test alone: a name of spaces gives "Purchase", any other name is
    // returned as stored, outer spaces included.
    return text_utils::trim(purchase.supplierName).empty() ? std::string("Purchase") : purchase.supplierName;
}

std::string purchaseLocationBadge(const BillingPurchase& purchase)
{
    std::string label = stockLocationLabel(purchase.stockLocation);
    // The test also guards the subtraction below: "Counter Stock" has 13 characters and loses 6,
    // leaving "Counter".
    if (label.ends_with(kStockSuffix))
        label.erase(label.size() - kStockSuffix.size());
    return label;
}

bool isCounterPurchase(const BillingPurchase& purchase)
{
    return purchase.stockLocation == kCounterLocation;
}

std::string purchaseTileSubtitle(const BillingPurchase& purchase)
{
    // Adds the line quantities as they stand, without regard to their units.
    double quantity = 0;
    for (const BillingPurchaseItem& item : purchase.items)
        quantity += item.quantity;
    const std::string invoice =
        purchase.invoiceNumber.empty() ? std::string("No invoice") : "Inv " + purchase.invoiceNumber;
    return billing_formatters::formatDateOnly(purchase.date) + " | " + invoice + " | "
           + billing_parties::purchasePaymentLabel(purchase) + " | " + std::to_string(purchase.items.size())
           + " items | Qty " + formatStockQty(quantity);
}

std::string purchaseTileAmounts(const BillingPurchase& purchase)
{
    return "Goods " + formatWholeRupees(purchase.inventoryCost()) + " | Input tax "
           + formatWholeRupees(purchase.inputTaxAmount()) + " | Paid " + formatWholeRupees(purchase.paidAmount);
}

std::string purchaseTileDue(const BillingPurchase& purchase)
{
    return "Due " + formatWholeRupees(purchase.dueAmount());
}

std::string purchaseLineDetail(const BillingPurchaseItem& item)
{
    std::string text = formatStockQty(item.quantity) + " " + item.unit + " x " + formatWholeRupees(item.rate);
    // Tax and cess are shown as one figure: 18 and 2 give "Tax Rs 20".
    const double tax = item.taxAmount + item.cessAmount;
    if (tax > 0)
        text += " | Tax " + formatWholeRupees(tax);
    return text;
}

} // namespace billing_stock
