/*
 * Turns what is typed on the purchase bill screen into matches, bill lines, amounts and finally a
 * purchase. The search functions offer a short list, the submit functions pick one entry from it,
 * and addPurchaseLine reads the typed texts into a line or merges it into an equal one.
 * purchaseFromEntry checks the whole bill and takes the paid amount from purchaseAmounts. The
 * functions keep no state: each takes its input as arguments and returns a new value, and a
 * refusal comes back as a message with no result.
 */
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "services/billing_store/billing_store_service.h"
#include "services/billing_tax/billing_tax_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace billing_parties {

namespace {

// A purchase rate compared as it is shown: with two decimals.
std::string rateKey(double rate)
{
    // Rates of 10.001 and 10.004 both read "10.00" and so count as the same rate.
    return billing_formatters::formatTwoDecimals(rate);
}

// Decides whether two lines may be merged. Tax and cess rates are compared exactly, unlike the
// purchase rate; name, unit and HSN code play no part, since the product id stands for them.
bool sameLine(const BillingPurchaseItem& a, const BillingPurchaseItem& b)
{
    return a.productId == b.productId && rateKey(a.rate) == rateKey(b.rate) && a.taxCategory == b.taxCategory
        && a.taxRate == b.taxRate && a.cessRate == b.cessRate && a.taxIncluded == b.taxIncluded;
}

// What a text the search reads as no words (a name in Devanagari) still
// finds: the items of exactly that name, as a chosen one shows it in its
// field; never the first items of the list.
template <class T, class NameOf>
std::vector<T> sameNamed(const std::vector<T>& items, std::string_view text, NameOf nameOf)
{
    const std::string wanted = text_utils::trim(text);
    std::vector<T> named;
    for (const T& item : items)
        if (named.size() < kPurchaseMatchLimit && text_utils::equalsIgnoringAsciiCase(text_utils::trim(nameOf(item)), wanted))
            named.push_back(item);
    return named;
}

} // namespace

std::vector<BillingParty> matchingSuppliers(const std::vector<BillingParty>& suppliers, std::string_view text)
{
    if (fuzzy_search::readsAsNothing(text))
        return sameNamed(suppliers, text, [](const BillingParty& supplier) { return supplier.name; });
    // The ranked search cut to six gives the six best, as a limited search does.
    std::vector<BillingParty> matches = filterBorrowers(suppliers, text);
    // The minimum matters: resize with a larger number would append blank suppliers to a short
    // list.
    matches.resize(std::min(matches.size(), kPurchaseMatchLimit));
    return matches;
}

std::vector<ProductPtr> matchingProducts(const std::vector<ProductPtr>& products, std::string_view category,
                                         std::string_view text)
{
    std::vector<ProductPtr> inCategory;
    for (const ProductPtr& product : products)
        if (billing_dashboard_screen::productMatchesCategory(*product, category))
            inCategory.push_back(product);
    const std::string query = text_utils::trim(text);
    if (query.empty()) {
        // Cut only, never grown, because growing the list would add null products that callers
        // dereference.
        inCategory.resize(std::min(inCategory.size(), kPurchaseMatchLimit));
        return inCategory;
    }
    // Comes after the category filter, so an exact name in another category is not found here;
    // productForSubmit searches the full list for that.
    if (fuzzy_search::readsAsNothing(query))
        return sameNamed(inCategory, query, [](const ProductPtr& product) { return product->name; });
    fuzzy_search::FuzzySearchOptions<ProductPtr> options;
    options.extraTerms = [](const ProductPtr& product) {
        return billing_dashboard_screen::productSearchTerms(*product);
    };
    options.limit = int(kPurchaseMatchLimit);
    return fuzzy_search::fuzzySearch(
        inCategory, query, [](const ProductPtr& product) -> const std::string& { return product->name; }, options);
}

int moveHighlight(int highlight, int delta, int count)
{
    if (count <= 0)
        return highlight;
    // A highlight left over from a longer list is first pulled back into range, so the step starts
    // from an entry that exists.
    const int start = clampHighlight(highlight, count);
    // The remainder of a negative number is negative in C++, hence the added count. With 6
    // matches, stepping -1 from 0 gives -1, then 5; stepping +1 from 5 gives 6, then 0.
    return ((start + delta) % count + count) % count;
}

int clampHighlight(int highlight, int count)
{
    // Must come before the clamp: with no matches the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (count <= 0)
        return 0;
    return std::clamp(highlight, 0, count - 1);
}

ProductPtr productForExactBarcode(const std::vector<ProductPtr>& products, std::string_view text)
{
    const std::string code = stock_quantity::normalizeBarcode(text);
    // Blank text is no barcode, so an empty field never picks a product here.
    if (code.empty())
        return nullptr;
    for (const ProductPtr& product : products)
        if (stock_quantity::barcodeMatches(*product, code))
            return product;
    return nullptr;
}

std::optional<BillingParty> supplierForSubmit(const std::vector<BillingParty>& suppliers, std::string_view text,
                                              const std::vector<BillingParty>& matches, int highlight)
{
    const std::string typed = text_utils::trim(text);
    // Without this check an empty field would pick the first supplier stored with a blank name or
    // phone instead of the highlighted one.
    if (!typed.empty()) {
        // All names are tried before any phone, so a supplier named like another one's phone
        // number wins, wherever it stands in the list.
        for (const BillingParty& supplier : suppliers)
            if (text_utils::equalsIgnoringAsciiCase(text_utils::trim(supplier.name), typed))
                return supplier;
        for (const BillingParty& supplier : suppliers)
            if (text_utils::equalsIgnoringAsciiCase(text_utils::trim(supplier.phone), typed))
                return supplier;
    }
    // The highlight may be older than the matches, so it is clamped before it is used as an index.
    if (!matches.empty())
        return matches[std::size_t(clampHighlight(highlight, int(matches.size())))];
    return std::nullopt;
}

ProductPtr productForSubmit(const std::vector<ProductPtr>& products, std::string_view text, const ProductPtr& selected,
                            const std::vector<ProductPtr>& matches, int highlight)
{
    const std::string typed = text_utils::trim(text);
    // The barcode comes first: a scanned code picks its product even when another one is selected
    // or bears the code as its name.
    if (ProductPtr byBarcode = productForExactBarcode(products, typed))
        return byBarcode;
    if (!typed.empty())
        for (const ProductPtr& product : products)
            if (text_utils::equalsIgnoringAsciiCase(text_utils::trim(product->name), typed))
                return product;
    // Reached only when the text is neither a barcode nor a full product name, so typing another
    // product's exact name overrides the earlier selection.
    if (selected)
        return selected;
    if (!matches.empty())
        return matches[std::size_t(clampHighlight(highlight, int(matches.size())))];
    return nullptr;
}

std::string rateTextFromProduct(const BillingProduct* product)
{
    if (!product)
        return {};
    return billing_formatters::formatTwoDecimals(product->purchasePrice.value_or(product->salePrice));
}

PurchaseTaxFields taxFieldsFromProduct(const BillingProduct* product)
{
    PurchaseTaxFields fields;
    if (!product)
        return fields;
    fields.category = BillingTaxCategory::normalize(product->taxCategory);
    fields.taxIncluded = product->taxIncluded;
    // A rate of 0 leaves its field empty, which addPurchaseLine reads back as 0.
    if (product->taxRate > 0)
        fields.taxRateText = billing_formatters::formatMoneyInput(product->taxRate);
    if (product->cessRate > 0)
        fields.cessRateText = billing_formatters::formatMoneyInput(product->cessRate);
    return fields;
}

// Reads all the texts first, then checks product, quantity with rate, and tax rates in that order,
// so only the first problem is reported. The given list is never changed; the answer holds a
// changed copy, or no list and a message.
PurchaseLineOutcome addPurchaseLine(const std::vector<BillingPurchaseItem>& items, const BillingProduct* product,
                                    const PurchaseLineEntry& entry)
{
    const std::optional<double> quantity = amount_text::parseDecimal(entry.quantityText);
    const std::optional<double> rate = amount_text::parseDecimal(entry.rateText);
    // A blank tax field means 0, while text that is no number stays empty and is refused below.
    // Quantity and rate have no such default.
    const auto rateOrZero = [](std::string_view text) -> std::optional<double> {
        return text_utils::trim(text).empty() ? std::optional<double>(0.0) : amount_text::parseDecimal(text);
    };
    const std::optional<double> taxRate = rateOrZero(entry.taxRateText);
    const std::optional<double> cessRate = rateOrZero(entry.cessRateText);
    const std::string category = BillingTaxCategory::normalize(entry.taxCategory);

    if (!product)
        return {std::nullopt, std::string(kSelectSavedProductMessage)};
    if (!quantity || *quantity <= 0 || !rate || *rate <= 0)
        return {std::nullopt, std::string(kEnterQuantityAndRateMessage)};
    // Both ends count: 0 and 100 are accepted. The check runs for untaxed lines as well, so
    // unreadable tax text is refused even though its value would be dropped.
    const auto validRate = [](const std::optional<double>& value) { return value && *value >= 0 && *value <= 100; };
    if (!validRate(taxRate) || !validRate(cessRate))
        return {std::nullopt, std::string(kEnterTaxRatesMessage)};

    // An untaxed line gets fixed tax values whatever was typed, so two untaxed entries of one
    // product and rate are not kept apart by leftover rates.
    const bool untaxed = category == BillingTaxCategory::none;
    BillingPurchaseItem line;
    line.productId = product->id;
    line.productName = product->name;
    line.unit = product->unit;
    line.quantity = *quantity;
    line.rate = *rate;
    line.hsnCode = product->hsnCode;
    line.taxCategory = category;
    line.taxRate = untaxed ? 0 : *taxRate;
    line.cessRate = untaxed ? 0 : *cessRate;
    line.taxIncluded = untaxed ? true : entry.taxIncluded;
    // Applied before the comparison below, so the new line is compared in the same form as the
    // lines this function added earlier.
    line = BillingTaxService::applyPurchaseTaxSnapshot(line);

    std::vector<BillingPurchaseItem> next = items;
    for (BillingPurchaseItem& existing : next) {
        if (!sameLine(existing, line))
            continue;
        // Only the quantity is raised; the rate already on the line stays. Adding 3 at 10.004 to 2
        // at 10.001 gives 5 at 10.001. The tax snapshot is taken again because the quantity has
        // changed.
        BillingPurchaseItem::CopyWith raised;
        raised.quantity = existing.quantity + line.quantity;
        existing = BillingTaxService::applyPurchaseTaxSnapshot(existing.copyWith(raised));
        return {std::move(next), {}};
    }
    next.push_back(line);
    return {std::move(next), {}};
}

// The quantity itself is not looked at here; addPurchaseLine can still refuse it.
bool quantitySubmitAddsLine(const BillingProduct* product, std::string_view rateText)
{
    const std::optional<double> rate = amount_text::parseDecimal(rateText);
    return product && rate && *rate > 0;
}

PurchaseAmounts purchaseAmounts(const std::vector<BillingPurchaseItem>& items, std::string_view paymentMode,
                                std::string_view paidText)
{
    PurchaseAmounts amounts;
    for (const BillingPurchaseItem& item : items) {
        amounts.total += item.total();
        // Lines without a taxable value above 0 count at quantity times rate, so they still add to
        // the cost.
        amounts.inventoryCost += item.taxableValue > 0 ? item.taxableValue : item.quantity * item.rate;
        amounts.inputTax += item.taxAmount + item.cessAmount;
    }
    // The upper bound is kept at 0 or more so that a negative total cannot put it below the lower
    // one. On a total of 500, a typed 200 leaves 300 due, and a typed 700 counts as 500 with
    // nothing due.
    if (paymentMode == BillingPurchasePaymentMode::credit)
        amounts.paid = std::clamp(amount_text::parseDecimal(paidText).value_or(0.0), 0.0, std::max(0.0, amounts.total));
    else
        amounts.paid = amounts.total;
    amounts.due = std::max(0.0, amounts.total - amounts.paid);
    return amounts;
}

PurchaseOutcome purchaseFromEntry(const PurchaseEntry& entry)
{
    if (!entry.supplier)
        return {std::nullopt, std::string(kSelectSupplierMessage)};
    if (entry.items.empty())
        return {std::nullopt, std::string(kAddPurchaseItemMessage)};
    const PurchaseAmounts amounts = purchaseAmounts(entry.items, entry.paymentMode, entry.paidText);
    if (entry.paymentMode == BillingPurchasePaymentMode::credit) {
        // Against the total as the screen shows it: line sums such as
        // 3 x 0.70 come to 2.0999..., and paying the 2.10 shown is not too much.
        const double typed = amount_text::parseDecimal(entry.paidText).value_or(0.0);
        // Reads the typed amount again because purchaseAmounts has already clamped its own and
        // would hide an overpayment. If the total is 2.0999... and 2.10 is typed, the bill passes
        // here and is stored as paid at the unrounded total, so nothing stays due.
        if (typed < 0 || typed > money_rounding::roundMoney(amounts.total))
            return {std::nullopt, std::string(kPaidAboveTotalMessage)};
    }
    BillingPurchase purchase;
    purchase.id = BillingStoreService::newId();
    purchase.date = billing_dashboard_screen::dateWithCurrentTime(entry.date);
    purchase.supplierId = entry.supplier->id;
    purchase.supplierName = entry.supplier->name;
    purchase.stockLocation = entry.stockLocation;
    purchase.items = entry.items;
    purchase.invoiceNumber = text_utils::trim(entry.invoiceText);
    purchase.paymentMode = entry.paymentMode;
    purchase.paidAmount = amounts.paid;
    purchase.note = text_utils::trim(entry.noteText);
    return {std::move(purchase), {}};
}

// For credit the due amount decides first: nothing due reads "Credit paid" even when the paid
// amount is 0. A mode that is neither credit nor UPI reads "Cash".
std::string purchasePaymentLabel(const BillingPurchase& purchase)
{
    if (purchase.paymentMode == BillingPurchasePaymentMode::credit) {
        if (purchase.dueAmount() <= 0)
            return "Credit paid";
        return purchase.paidAmount > 0 ? "Part credit" : "Credit";
    }
    if (purchase.paymentMode == BillingPurchasePaymentMode::upi)
        return "UPI";
    return "Cash";
}

// Adds quantities across all lines whatever their unit, and takes the money figures from each
// purchase's own methods.
PurchaseListFigures purchaseListFigures(BillingRecordSpan<BillingPurchase> purchases)
{
    PurchaseListFigures figures;
    for (const BillingRecordPtr<BillingPurchase>& purchase : purchases) {
        ++figures.count;
        for (const BillingPurchaseItem& item : purchase->items)
            figures.quantity += item.quantity;
        figures.total += purchase->total();
        figures.inputTax += purchase->inputTaxAmount();
        figures.due += purchase->dueAmount();
    }
    return figures;
}

std::string purchaseHistoryLine(const PurchaseListFigures& figures)
{
    return std::to_string(figures.count) + " bills | Qty " + stock_quantity::formatStockQty(figures.quantity) + " | "
         + formatWholeRupees(figures.total) + " | Input tax " + formatWholeRupees(figures.inputTax) + " | Due "
         + formatWholeRupees(figures.due);
}

// Halves round away from zero, so 1249.5 gives "Rs 1250". Infinite and NaN amounts read "Rs 0".
std::string formatWholeRupees(double amount)
{
    double whole = std::isfinite(amount) ? std::round(amount) : 0.0;
    // Looks idle but drops a minus sign: -0.4 rounds to negative zero, which equals 0.0 yet would
    // print as "Rs -0".
    if (whole == 0.0)
        whole = 0.0;
    char text[64];
    // The size limit makes snprintf cut an extremely large amount short instead of writing past
    // the buffer.
    std::snprintf(text, sizeof text, "Rs %.0f", whole);
    return text;
}

} // namespace billing_parties
