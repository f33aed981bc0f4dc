/*
 * Builds the stored record of a sales return and the store snapshot that contains it. The refund
 * choice and the dialog's draft go into salesReturnRecord, which only fills in a value;
 * snapshotWithSalesReturn then checks that value against the returns in the snapshot it is given
 * and yields a changed copy. Neither step saves anything itself, so the caller has to store the
 * snapshot it gets back.
 */
#include "screens/billing_dashboard/returns/logic/sales_return_saving.h"

#include "services/billing_store/billing_store_service.h"
#include "models/stock_quantity.h"

#include <stdexcept>

namespace billing_returns {

namespace {

// Quantities read back from text-typed amounts may sit a hair above what is
// left; the dashboard's stock comparisons allow the same.
constexpr double kQuantityTolerance = 0.0001;

} // namespace

std::optional<RefundChoice> refundChoiceForMode(std::string_view mode, double amount)
{
    if (mode == BillingRefundMode::cash)
        return RefundChoice{std::string(BillingRefundMode::cash), amount, 0};
    if (mode == BillingRefundMode::upi)
        return RefundChoice{std::string(BillingRefundMode::upi), 0, amount};
    if (mode == BillingRefundMode::creditAdjustment)
        return RefundChoice{std::string(BillingRefundMode::creditAdjustment), 0, 0};
    // A split ends here like an unknown mode: one amount can't tell how much went back in cash and
    // how much by UPI.
    return std::nullopt;
}

RefundChoice splitRefundChoice(double cashPart, double upiPart)
{
    return {std::string(BillingRefundMode::split), cashPart, upiPart};
}

BillingSalesReturn salesReturnRecord(const BillingBill& bill, const SalesReturnDraft& draft,
                                     const RefundChoice& refund, const BillingDateTime& date)
{
    BillingSalesReturn record;
    // Each call asks for a new id, so two calls with the same draft give two separate returns.
    record.id = BillingStoreService::newId();
    record.date = date;
    record.originalBillId = bill.id;
    record.originalBillNumber = bill.billNumber;
    record.partyId = bill.partyId;
    record.partyName = bill.partyName;
    record.items = draft.items;
    record.subtotal = draft.subtotal;
    record.discountAmount = draft.discountAmount;
    record.total = draft.total;
    record.refundMode = refund.mode;
    record.cashRefund = refund.cashRefund;
    record.upiRefund = refund.upiRefund;
    // A plain return has no exchange difference to settle; its money is in the refund fields
    // alone.
    record.settlementMode = std::string(BillingRefundMode::none);
    record.note = draft.note;
    return record;
}

std::optional<std::string> salesReturnExceedsRemaining(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                                       const BillingSalesReturn& record)
{
    const SalesReturnList earlier = salesReturnsForBill(bill, *latest.salesReturns);
    // Asked quantities are summed by key first, so record lines of one key are judged together: 1
    // and 2 asked with 2 left is 3 against 2, and is refused.
    std::unordered_map<std::string, double> asked;
    for (const BillingSalesReturnItem& item : record.items)
        asked[salesReturnBillItemKey(item)] += item.quantity;
    for (const BillingSalesReturnItem& item : record.items) {
        const std::string key = salesReturnBillItemKey(item);
        // Lines of one key each offer what is left of them, so together
        // they offer the sum.
        double left = 0;
        for (const BillingBillItem& line : bill.items)
            if (salesReturnBillItemKey(line) == key)
                left += remainingQuantityForBillItem(line, earlier);
        if (asked[key] > left + kQuantityTolerance) {
            return "Bill #" + std::to_string(bill.billNumber) + " has only " + stock_quantity::formatStockQty(left)
                 + " " + item.unit + " of " + item.productName + " left to return.";
        }
    }
    return std::nullopt;
}

BillingStoreSnapshot snapshotWithSalesReturn(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                             const BillingSalesReturn& record)
{
    // The check comes before any change is prepared and uses the same snapshot that is then
    // extended, so a refused return throws before stock is worked out.
    if (const std::optional<std::string> refusal = salesReturnExceedsRemaining(latest, bill, record))
        throw std::runtime_error(*refusal);
    BillingStoreSnapshot::Changes changes;
    // Stock and return list go into one set of changes, so the caller gets both in the same
    // snapshot.
    changes.products = productsAfterSalesReturn(latest.products, record);
    changes.salesReturns = prependRecords<BillingSalesReturn>({std::make_shared<const BillingSalesReturn>(record)},
                                                              latest.salesReturns);
    return latest.copyWith(changes);
}

std::string salesReturnSavedMessage(const BillingBill& bill)
{
    return "Sales return saved for Bill #" + std::to_string(bill.billNumber) + ".";
}

} // namespace billing_returns
