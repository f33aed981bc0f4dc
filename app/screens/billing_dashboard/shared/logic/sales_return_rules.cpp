/*
 * Works out what a sales return does to a bill, its due amount and the stock. Returned lines are
 * tied to bill lines through a shared text key, which gives the quantity still returnable; amounts
 * are summed per original bill to lower what is outstanding; and ProductLineLookup turns lines
 * into stock movements. Callers first narrow the returns with salesReturnsForBill, then pass that
 * list to the quantity functions. Inputs are never changed: a new product list shares the records
 * that stay the same.
 */
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"

#include "screens/billing_dashboard/shared/logic/product_line_lookup.h"
#include "services/billing_store/billing_store_service.h"
#include "utils/decimal_text.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_returns {

namespace {

std::string lowerTrimmedText(const std::string& text)
{
    return text_utils::toLowerAscii(text_utils::trim(text));
}

// One template serves bill lines and return lines, so both build their keys alike. With a product
// id the name is left out, and a renamed product still matches: id "p1", no stock source, rate 45
// and unit " Pcs" give "p1||45.0000|pcs". Without an id, name and category take its place.
template <class Line>
std::string lineKey(const Line& line)
{
    std::string productId = text_utils::trim(line.productId);
    if (!productId.empty()) {
        return productId + '|' + text_utils::trim(line.stockSourceProductId) + '|' + lineKeyRate(line.rate) + '|'
             + lowerTrimmedText(line.unit);
    }
    return lowerTrimmedText(line.productName) + '|' + lowerTrimmedText(line.category) + '|' + lowerTrimmedText(line.unit) + '|'
         + lineKeyRate(line.rate) + '|' + text_utils::trim(line.stockSourceProductId);
}

template <class Line>
stock_quantity::StockDeduction lineDeduction(const billing_dashboard::ProductLineLookup& lookup, const Line& line)
{
    return lookup.lineDeduction(line.productId, line.productName, line.unit, line.stockSourceProductId,
                                line.quantity);
}

// Each return's amount added up under its trimmed original bill id; returns
// naming no bill, or whose amount is 0 or less, are left out.
template <class Amount>
ReturnedTotalByBillId amountsByOriginalBillId(BillingRecordSpan<BillingSalesReturn> salesReturns, Amount amountOf)
{
    ReturnedTotalByBillId totals;
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : salesReturns) {
        if (!salesReturn)
            continue;
        std::string billId = text_utils::trim(salesReturn->originalBillId);
        const double amount = amountOf(*salesReturn);
        // The negated comparison also leaves out a NaN amount, which would otherwise spoil the
        // whole sum of its bill.
        if (billId.empty() || !(amount > 0))
            continue;
        totals[std::move(billId)] += amount;
    }
    return totals;
}

} // namespace

std::string lineKeyRate(double rate)
{
    return decimal_text::fixed(rate, 4);
}

std::string salesReturnBillItemKey(const BillingBillItem& line)
{
    return lineKey(line);
}

std::string salesReturnBillItemKey(const BillingSalesReturnItem& line)
{
    return lineKey(line);
}

SalesReturnList salesReturnsForBill(const BillingBill& bill, BillingRecordSpan<BillingSalesReturn> salesReturns)
{
    SalesReturnList ofBill;
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : salesReturns)
        if (salesReturn && salesReturn->originalBillId == bill.id)
            ofBill.push_back(salesReturn);
    return ofBill;
}

// Compares by key and not by position, so a line returned in several parts, over one or more
// returns, is added up in full. The list must hold this bill's returns only, because the key does
// not name the bill.
double returnedQuantityForBillItem(const BillingBillItem& line, const SalesReturnList& returnsOfBill)
{
    const std::string key = salesReturnBillItemKey(line);
    double returned = 0;
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : returnsOfBill) {
        if (!salesReturn)
            continue;
        for (const BillingSalesReturnItem& item : salesReturn->items)
            if (salesReturnBillItemKey(item) == key)
                returned += item.quantity;
    }
    return returned;
}

double remainingQuantityForBillItem(const BillingBillItem& line, const SalesReturnList& returnsOfBill)
{
    // Sold 5 and returned 2 leaves 3; if 7 were returned, the -2 becomes 0.
    const double remaining = line.quantity - returnedQuantityForBillItem(line, returnsOfBill);
    // A line stored with a negative quantity has nothing to give back.
    return std::clamp(remaining, 0.0, std::max(0.0, line.quantity));
}

double remainingQuantityForBill(const std::vector<BillingBillItem>& returnableLines,
                                const SalesReturnList& returnsOfBill)
{
    double remaining = 0;
    for (const BillingBillItem& line : returnableLines)
        remaining += remainingQuantityForBillItem(line, returnsOfBill);
    return remaining;
}

ReturnedTotalByBillId salesReturnTotalByOriginalBillId(BillingRecordSpan<BillingSalesReturn> salesReturns)
{
    return amountsByOriginalBillId(salesReturns, [](const BillingSalesReturn& salesReturn) { return salesReturn.total; });
}

// Only a credit adjustment lowers what the customer owes; with another refund mode the due amount
// stays as it was.
double salesReturnDueReduction(const BillingSalesReturn& salesReturn)
{
    return salesReturn.refundMode == BillingRefundMode::creditAdjustment ? salesReturn.total : 0.0;
}

DueAdjustedByBillId salesReturnDueAdjustedByOriginalBillId(BillingRecordSpan<BillingSalesReturn> salesReturns)
{
    // Returns with other refund modes yield 0 here, and the helper skips those, so bills without a
    // credit adjustment have no entry.
    return {amountsByOriginalBillId(salesReturns, salesReturnDueReduction)};
}

double billOutstandingAfterReturns(const BillingBill& bill, const DueAdjustedByBillId& dueAdjusted)
{
    const auto found = dueAdjusted.amounts.find(bill.id);
    const double adjusted = found == dueAdjusted.amounts.end() ? 0.0 : found->second;
    // With a total of 1000, 600 received and 250 adjusted, 150 is outstanding; with 500 adjusted
    // it is 0, not -100.
    return std::max(0.0, bill.total - billing_store_service::billingBillReceivedAmount(bill) - adjusted);
}

// Keeps the lines whose stock target can be found among the products given. A line whose product
// is gone, or whose quantity is not above 0, is dropped.
std::vector<BillingBillItem> returnableStockItemsForBill(const BillingBill& bill, const ProductList& products)
{
    const billing_dashboard::ProductLineLookup lookup(products);
    std::vector<BillingBillItem> returnable;
    for (const BillingBillItem& line : bill.items)
        if (!lineDeduction(lookup, line).targetProductId.empty())
            returnable.push_back(line);
    return returnable;
}

BillingRecordList<BillingProduct> productsAfterSalesReturn(const BillingRecordList<BillingProduct>& products,
                                                           const BillingSalesReturn& salesReturn)
{
    // The list pointer must not be null. The lookup borrows its records, which stay alive because
    // the caller's list is only read.
    const billing_dashboard::ProductLineLookup lookup(*products);
    // Summed per stock product, not per line, since several lines can draw on the same stock.
    std::unordered_map<std::string, double> returned;
    std::unordered_map<std::string, double> exchanged;
    for (const BillingSalesReturnItem& line : salesReturn.items) {
        const stock_quantity::StockDeduction deduction = lineDeduction(lookup, line);
        if (!deduction.targetProductId.empty())
            returned[deduction.targetProductId] += deduction.quantity;
    }
    for (const BillingBillItem& line : salesReturn.exchangeItems) {
        const stock_quantity::StockDeduction deduction = lineDeduction(lookup, line);
        if (!deduction.targetProductId.empty())
            exchanged[deduction.targetProductId] += deduction.quantity;
    }
    // With no stock touched the very same list goes back, not a copy.
    if (returned.empty() && exchanged.empty())
        return products;

    const auto sumOf = [](const std::unordered_map<std::string, double>& sums, const std::string& id) {
        const auto found = sums.find(id);
        return found == sums.end() ? 0.0 : found->second;
    };
    std::vector<BillingRecordPtr<BillingProduct>> result;
    result.reserve(products->size());
    for (const BillingRecordPtr<BillingProduct>& product : *products) {
        const double back = sumOf(returned, product->id);
        const double out = sumOf(exchanged, product->id);
        if (back > 0 || out > 0) {
            BillingProduct::CopyWith changes;
            // Returned goods come in and exchanged goods go out in one step: 10 with 2 back and 3
            // out gives 9. The result is not held at 0, so it can turn negative.
            changes.counterStock = product->counterStock + back - out;
            // Records are shared as const, so a changed product becomes a new record at the same
            // place in the list, and holders of the old one see no change.
            result.push_back(std::make_shared<const BillingProduct>(product->copyWith(changes)));
        } else {
            result.push_back(product);
        }
    }
    return makeRecordList(std::move(result));
}

} // namespace billing_returns
