#pragma once

// What the return dialog works on: the returnable lines of one bill, what
// came back of each before, the quantities chosen now, the bill discount
// given back in proportion, and the draft the dialog closes with. The first
// step of an exchange uses the same dialog. Plain values, no widgets.

#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace billing_returns {

inline constexpr std::string_view kSelectReturnItemsMessage = "Select at least one item to return.";

// The dialog's answer: the returned lines and their money, 2 decimals each.
struct SalesReturnDraft
{
    std::vector<BillingSalesReturnItem> items;
    double subtotal = 0;
    double discountAmount = 0;
    double total = 0;
    // Trimmed; may be empty.
    std::string note;
};

class SalesReturnSelection
{
public:
    SalesReturnSelection(BillingBill bill, std::vector<BillingBillItem> returnableLines, SalesReturnList earlierReturns);

    const BillingBill& bill() const { return bill_; }
    const std::vector<BillingBillItem>& lines() const { return lines_; }

    // Per returnable line, by its position in lines().
    double returnedQuantity(std::size_t line) const { return returned_[line]; }
    // What can still come back: sold less returned, within 0 and sold.
    double maxReturn(std::size_t line) const;
    // The chosen quantity, held within 0 and maxReturn.
    double selectedFor(std::size_t line) const;
    // Held within 0 and maxReturn; 0 forgets the line's choice.
    void setQty(std::size_t line, double quantity);

    // The most returnable quantities of every line added up.
    double availableQuantity() const;
    // Chosen quantity × rate over the lines, unrounded.
    double subtotal() const;
    // The bill discount in the proportion of value returned, within 0 and
    // the subtotal, 2 decimals.
    double discountAmount() const;
    // Subtotal less discount, within 0 and the subtotal, 2 decimals.
    double total() const;

    // A return line for each line with a chosen quantity, in bill order.
    std::vector<BillingSalesReturnItem> selectedItems() const;
    // The bill line's fields with the quantity, and its tax snapshot scaled
    // by quantity ÷ sold quantity (0 when nothing was sold), 2 decimals.
    static BillingSalesReturnItem returnItemFor(const BillingBillItem& line, double quantity);

    // The draft, or the message that keeps the dialog open when nothing of
    // value is chosen.
    struct Submission
    {
        std::optional<SalesReturnDraft> draft;
        std::string message;
    };
    Submission submit(std::string_view noteText) const;

private:
    BillingBill bill_;
    std::vector<BillingBillItem> lines_;
    std::vector<std::string> keys_;
    std::vector<double> returned_;
    // Chosen quantities by line key; only those above 0.
    std::unordered_map<std::string, double> selection_;
};

} // namespace billing_returns
