/*
 * Works out what can still be returned of a bill and what the chosen part is worth. The
 * constructor fixes a key and the quantity returned before for each line; setQty then records
 * choices, and quantities, money and return lines are worked out afresh from these at each call,
 * so there is no stored total to keep in step. submit turns the state of that moment into the
 * draft without changing it.
 */
#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"

#include "utils/money_rounding.h"
#include "utils/text_utils.h"
#include "services/billing_tax/billing_line_tax_share.h"

#include <algorithm>

namespace billing_returns {

using money_rounding::roundMoney;

SalesReturnSelection::SalesReturnSelection(BillingBill bill, std::vector<BillingBillItem> returnableLines,
                                           SalesReturnList earlierReturns)
    : bill_(std::move(bill)), lines_(std::move(returnableLines))
{
    // keys_ and returned_ run parallel to lines_, by the same position. The loop below reads
    // lines_ because the parameter has already been moved from.
    keys_.reserve(lines_.size());
    returned_.reserve(lines_.size());
    for (const BillingBillItem& line : lines_) {
        keys_.push_back(salesReturnBillItemKey(line));
        returned_.push_back(returnedQuantityForBillItem(line, earlierReturns));
    }
}

double SalesReturnSelection::maxReturn(std::size_t line) const
{
    // A negative sold quantity counts as 0, which also keeps the clamp's upper bound from falling
    // below its lower one. With 5 sold, 2 returned leaves 3 and 6 returned leaves 0.
    const double sold = std::max(0.0, lines_[line].quantity);
    return std::clamp(sold - returned_[line], 0.0, sold);
}

double SalesReturnSelection::selectedFor(std::size_t line) const
{
    const auto found = selection_.find(keys_[line]);
    const double chosen = found == selection_.end() ? 0.0 : found->second;
    return std::clamp(chosen, 0.0, maxReturn(line));
}

void SalesReturnSelection::setQty(std::size_t line, double quantity)
{
    const double held = std::clamp(quantity, 0.0, maxReturn(line));
    if (held > 0)
        selection_[keys_[line]] = held;
    else
        selection_.erase(keys_[line]);
}

double SalesReturnSelection::availableQuantity() const
{
    double available = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        available += maxReturn(i);
    return available;
}

double SalesReturnSelection::subtotal() const
{
    double sum = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        sum += selectedFor(i) * lines_[i].rate;
    return sum;
}

double SalesReturnSelection::discountAmount() const
{
    const double value = subtotal();
    if (!(value > 0) || !(bill_.subtotal > 0))
        return 0;
    // A return worth 250 from a bill of 1000 with 100 off gives back 100 × 0.25 = 25, so total()
    // yields 225.
    return roundMoney(std::clamp(bill_.discountAmount * (value / bill_.subtotal), 0.0, value));
}

double SalesReturnSelection::total() const
{
    const double value = subtotal();
    if (!(value > 0))
        return 0;
    return roundMoney(std::clamp(value - discountAmount(), 0.0, value));
}

std::vector<BillingSalesReturnItem> SalesReturnSelection::selectedItems() const
{
    std::vector<BillingSalesReturnItem> items;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const double chosen = selectedFor(i);
        if (chosen > 0)
            items.push_back(returnItemFor(lines_[i], chosen));
    }
    return items;
}

BillingSalesReturnItem SalesReturnSelection::returnItemFor(const BillingBillItem& line, double quantity)
{
    // Taking back 2 of 5 sold gives 0.4, the share of the line's tax that goes with them.
    const double factor = line.quantity > 0 ? quantity / line.quantity : 0.0;
    BillingSalesReturnItem item;
    item.productId = line.productId;
    item.stockSourceProductId = line.stockSourceProductId;
    item.productName = line.productName;
    item.category = line.category;
    item.unit = line.unit;
    item.quantity = quantity;
    item.rate = line.rate;
    billing_tax_service::copyLineTaxShare(item, line, factor);
    return item;
}

SalesReturnSelection::Submission SalesReturnSelection::submit(std::string_view noteText) const
{
    std::vector<BillingSalesReturnItem> items = selectedItems();
    const double returnTotal = total();
    // The total is tested as well as the list: lines with rate 0, or a discount that eats the
    // whole value, are refused although items were chosen.
    if (items.empty() || !(returnTotal > 0))
        return {std::nullopt, std::string(kSelectReturnItemsMessage)};
    SalesReturnDraft draft;
    draft.items = std::move(items);
    draft.subtotal = roundMoney(subtotal());
    draft.discountAmount = discountAmount();
    draft.total = returnTotal;
    draft.note = text_utils::trim(noteText);
    return {std::move(draft), {}};
}

} // namespace billing_returns
