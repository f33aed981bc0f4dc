/*
 * Works out what can still go back to a supplier from a purchase and turns typed quantities into a
 * purchase return. Purchase lines, earlier return lines and typed texts are matched through the
 * same text key, so purchaseItemKey ties all the steps together. What is returnable is recomputed
 * from the earlier returns on each call rather than stored. selectedReturnTotal gives a figure for
 * quantities as typed and limits them, while purchaseReturnFromEntry goes through
 * selectedReturnItems, which refuses a quantity that is too high.
 */
#include "screens/billing_dashboard/parties/logic/purchase_return_rules.h"

#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "services/billing_store/billing_store_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/decimal_text.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"
#include "services/billing_tax/billing_line_tax_share.h"

#include <algorithm>

namespace billing_parties {

namespace {

// A fixed number of decimals lets rates that differ only by floating-point noise produce the same
// key: 12.5 and 12.500001 both read "12.5000".
std::string fourDecimals(double value)
{
    return decimal_text::fixed(value, 4);
}

// The typed quantity of a line: none when the field is empty, unreadable
// or not above 0.
std::optional<double> typedQuantity(const ReturnQuantityTexts& quantities, const std::string& key)
{
    const auto found = quantities.find(key);
    if (found == quantities.end())
        return std::nullopt;
    const std::optional<double> value = amount_text::parseDecimal(found->second);
    // A line keeps its quantity to two decimals; what rounds to nothing would
    // save a line that returns nothing.
    if (!value || !(money_rounding::roundMoney(*value) > 0))
        return std::nullopt;
    // The value goes back unrounded, so the limit checks see what was typed;
    // returnItemFromPurchaseItem rounds it. A typed 0.004 never gets this far, since it rounds to
    // 0.
    return value;
}

} // namespace

// Works for purchase and return lines alike because both have the fields used here. Rates and tax
// are part of the key, so one product bought at two rates is tracked as two separate lines.
template <class Line>
std::string purchaseItemKey(const Line& line)
{
    return line.productId + '|' + fourDecimals(line.rate) + '|' + line.taxCategory + '|' + fourDecimals(line.taxRate)
         + '|' + fourDecimals(line.cessRate) + '|' + (line.taxIncluded ? "1" : "0");
}
// The template body lives in this source file, so these two instantiations are what other files
// link against. A further line type needs its own here.
template std::string purchaseItemKey<BillingPurchaseItem>(const BillingPurchaseItem&);
template std::string purchaseItemKey<BillingPurchaseReturnItem>(const BillingPurchaseReturnItem&);

double returnedQuantityForItem(const BillingPurchase& purchase, const BillingPurchaseItem& line,
                               const std::vector<BillingPurchaseReturn>& returns)
{
    const std::string key = purchaseItemKey(line);
    double returned = 0;
    for (const BillingPurchaseReturn& earlier : returns) {
        // The same product at the same rate may occur in other purchases, so the purchase id is
        // matched before the line key.
        if (earlier.originalPurchaseId != purchase.id)
            continue;
        for (const BillingPurchaseReturnItem& item : earlier.items)
            if (purchaseItemKey(item) == key)
                returned += item.quantity;
    }
    return returned;
}

double returnableQuantityForItem(const BillingPurchase& purchase, const BillingPurchaseItem& line,
                                 const std::vector<BillingPurchaseReturn>& returns)
{
    // With 10 bought and 4 returned, 6 remain. The floor at 0 also keeps the bounds valid for the
    // clamp in selectedReturnTotal.
    return std::max(0.0, line.quantity - returnedQuantityForItem(purchase, line, returns));
}

double returnableQuantityForPurchase(const BillingPurchase& purchase,
                                     const std::vector<BillingPurchaseReturn>& returns)
{
    // Adds quantities across lines whatever their units, so the sum serves to tell whether
    // anything is left, which is how initialReturnPurchase uses it.
    double returnable = 0;
    for (const BillingPurchaseItem& line : purchase.items)
        returnable += returnableQuantityForItem(purchase, line, returns);
    return returnable;
}

std::optional<std::size_t> initialReturnPurchase(const std::vector<BillingPurchase>& purchases,
                                                 const std::vector<BillingPurchaseReturn>& returns)
{
    for (std::size_t i = 0; i < purchases.size(); ++i)
        if (returnableQuantityForPurchase(purchases[i], returns) > 0)
            return i;
    if (purchases.empty())
        return std::nullopt;
    // Nothing is returnable on any purchase, yet the first is still chosen; no value comes back
    // only for an empty list.
    return 0;
}

BillingPurchaseReturnItem returnItemFromPurchaseItem(const BillingPurchaseItem& line, double quantity)
{
    // Returning 3 of 12 gives a share of 0.25 for the tax amounts. A purchase line with quantity 0
    // gets a share of 0 instead of a division by zero.
    const double share = line.quantity > 0 ? quantity / line.quantity : 0.0;
    BillingPurchaseReturnItem item;
    item.productId = line.productId;
    item.productName = line.productName;
    item.unit = line.unit;
    item.quantity = money_rounding::roundMoney(quantity);
    item.rate = line.rate;
    billing_tax_service::copyLineTaxShare(item, line, share);
    return item;
}

double selectedReturnTotal(const BillingPurchase& purchase, const std::vector<BillingPurchaseReturn>& returns,
                           const ReturnQuantityTexts& quantities)
{
    double total = 0;
    for (const BillingPurchaseItem& line : purchase.items) {
        const std::optional<double> typed = typedQuantity(quantities, purchaseItemKey(line));
        if (!typed)
            continue;
        // Typing 8 where 5 are returnable is valued as 5 here, while selectedReturnItems rejects
        // the same entry with a message.
        const double limited = std::clamp(*typed, 0.0, returnableQuantityForItem(purchase, line, returns));
        if (limited > 0)
            total += returnItemFromPurchaseItem(line, limited).total();
    }
    return money_rounding::roundMoney(total);
}

ReturnLinesOutcome selectedReturnItems(const BillingPurchase& purchase,
                                       const std::vector<BillingPurchaseReturn>& returns,
                                       const ReturnQuantityTexts& quantities)
{
    std::vector<BillingPurchaseReturnItem> items;
    for (const BillingPurchaseItem& line : purchase.items) {
        const std::optional<double> typed = typedQuantity(quantities, purchaseItemKey(line));
        if (!typed)
            continue;
        const double returnable = returnableQuantityForItem(purchase, line, returns);
        // The tolerance absorbs subtraction noise: 0.3 - 0.1 comes out slightly under 0.2, and a
        // typed 0.2 must still pass. The first line over the limit ends the whole selection, and
        // no items are returned.
        if (*typed > returnable + kReturnQuantityTolerance)
            return {std::nullopt, line.productName + " can return only " + stock_quantity::formatStockQty(returnable)
                                      + " " + line.unit + "."};
        items.push_back(returnItemFromPurchaseItem(line, *typed));
    }
    // The list can be present but empty when nothing usable was typed. That differs from having no
    // list, which means a refusal, and purchaseReturnFromEntry tests for both.
    return {std::move(items), {}};
}

ReturnQuantityTexts fillAllReturnQuantities(const BillingPurchase& purchase,
                                            const std::vector<BillingPurchaseReturn>& returns)
{
    ReturnQuantityTexts texts;
    for (const BillingPurchaseItem& line : purchase.items) {
        const double returnable = returnableQuantityForItem(purchase, line, returns);
        // 5 reads "5", 2.5 reads "2.50".
        texts[purchaseItemKey(line)] = returnable > 0 ? billing_formatters::formatMoneyInput(returnable) : "";
    }
    return texts;
}

PurchaseReturnOutcome purchaseReturnFromEntry(const PurchaseReturnEntry& entry,
                                              const std::vector<BillingPurchaseReturn>& returns)
{
    // This check must come first, since the purchase pointer is dereferenced from here on.
    if (!entry.purchase)
        return {std::nullopt, std::string(kSelectPurchaseBillMessage)};
    ReturnLinesOutcome lines = selectedReturnItems(*entry.purchase, returns, entry.quantities);
    if (!lines.items)
        return {std::nullopt, lines.message};
    if (lines.items->empty())
        return {std::nullopt, std::string(kEnterReturnQuantityMessage)};

    // Summed before the items are moved into the return below; afterwards the list can no longer
    // be relied on.
    double total = 0;
    for (const BillingPurchaseReturnItem& item : *lines.items)
        total += item.total();
    total = money_rounding::roundMoney(total);

    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.id = BillingStoreService::newId();
    purchaseReturn.date = entry.date;
    purchaseReturn.originalPurchaseId = entry.purchase->id;
    purchaseReturn.originalInvoiceNumber = entry.purchase->invoiceNumber;
    purchaseReturn.supplierId = entry.supplier.id;
    purchaseReturn.supplierName = entry.supplier.name;
    purchaseReturn.stockLocation = entry.purchase->stockLocation;
    purchaseReturn.items = std::move(*lines.items);
    purchaseReturn.refundMode = entry.refundMode;
    // The whole total goes to a single refund field. With any mode other than cash or UPI, such as
    // the default credit adjustment, both stay 0.
    purchaseReturn.cashRefund = entry.refundMode == BillingRefundMode::cash ? total : 0.0;
    purchaseReturn.upiRefund = entry.refundMode == BillingRefundMode::upi ? total : 0.0;
    purchaseReturn.note = text_utils::trim(entry.noteText);
    return {std::move(purchaseReturn), {}};
}

std::string purchaseChoiceLabel(const BillingPurchase& purchase)
{
    // An empty invoice number gets its own wording, so the label keeps its three parts.
    const std::string invoice = purchase.invoiceNumber.empty() ? "No invoice" : "Inv " + purchase.invoiceNumber;
    return billing_formatters::formatDateOnly(purchase.date) + " | " + invoice + " | "
         + formatWholeRupees(purchase.total());
}

} // namespace billing_parties
