/*
 * Turns a draft into a bill and works out what the store looks like once that bill is saved, along
 * with the texts shown around it. buildBillFromDraft makes the bill, saveBillConfirmation lists it
 * for the user, and checkoutSnapshot gives it its final number, lowers counter stock and returns a
 * new snapshot. settleSavedDraft then takes the sold lines out of a slot's open draft, keeping
 * whatever the sale did not cover. The snapshots passed in are not changed: altered products are
 * copied and the rest are shared. Only settleSavedDraft changes its argument, the draft map.
 */
#include "screens/billing_dashboard/home/logic/checkout.h"
#include "screens/billing_dashboard/home/logic/settle_saved_draft.h"

#include "services/billing_store/billing_store_service.h"
#include "services/billing_tax/billing_tax_service.h"
#include "utils/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <regex>
#include <unordered_map>
#include <unordered_set>

namespace billing_home {

namespace {

using billing_formatters::formatTwoDecimals;
using money_rounding::roundMoney;

// Fallback identity for a line whose product id is not found. The name is trimmed and lowercased
// but the unit is taken as it stands: " Milk " with "L" gives "milk|L", which does not match
// "milk|l".
std::string productKey(std::string_view name, std::string_view unit)
{
    return text_utils::toLowerAscii(text_utils::trim(name)) + "|" + std::string(unit);
}

// Draft lines as bill lines with their tax snapshot, given the bill
// discount; the discount is reckoned on the subtotal of the lines themselves.
std::vector<BillingBillItem> billLines(const BillDraft& draft)
{
    std::vector<BillingBillItem> items;
    items.reserve(draft.items.size());
    // Summed from the stored items, so it is in step with what the tax is reckoned on: 2 at 50 and
    // 1 at 30 give 130. The loop must finish before the discount is worked out, as the discount
    // may depend on the whole subtotal.
    double subtotal = 0;
    for (const BillItem& line : draft.items) {
        items.push_back(line.toStoredItem());
        subtotal += items.back().quantity * items.back().rate;
    }
    const double discount = calculateDraftDiscount(draft.discountType, draft.discountValue, subtotal);
    return BillingTaxService::applyTaxSnapshots(items, discount, subtotal);
}

} // namespace

// The subtotal, discount and total come from the draft's own methods, and the items from
// billLines. A number given in the options is provisional, since checkoutSnapshot replaces it.
BillingBill buildBillFromDraft(const BillDraft& draft, std::string_view status, const BillBuildOptions& options)
{
    const bool paid = status == BillingBillStatus::paid;
    BillingBill bill;
    bill.id = BillingStoreService::newId();
    bill.billNumber = options.billNumber;
    bill.slotNumber = options.slotNumber;
    bill.createdAt = options.createdAt;
    bill.items = billLines(draft);
    bill.subtotal = draft.subtotal();
    bill.discountType = draft.discountType;
    bill.discountValue = draft.discountValue;
    bill.discountAmount = draft.discountAmount();
    bill.total = draft.total();
    // An unpaid bill carries no tip, whatever the options or draft say. Otherwise a tip in the
    // options wins over the draft's, even when it is 0, and the result is held between 0 and
    // kMaxBillTip before rounding: -5 becomes 0.
    bill.waiterTip = status == BillingBillStatus::unpaid
                         ? 0
                         : roundMoney(std::clamp(options.tip.value_or(draft.waiterTip), 0.0, kMaxBillTip));
    bill.status = std::string(status);
    // Without a split both amounts stay 0, also on a paid bill; paymentLabelFor then calls that
    // bill "Cash".
    bill.cashPaid = options.paymentSplit ? options.paymentSplit->cashAmount : 0;
    bill.upiPaid = options.paymentSplit ? options.paymentSplit->upiAmount : 0;
    // Only the paid status sets paidAt, and it equals createdAt.
    if (paid)
        bill.paidAt = options.createdAt;
    if (options.creditParty) {
        bill.partyId = options.creditParty->id;
        bill.partyName = options.creditParty->name;
    }
    if (options.staffShift) {
        bill.staffShiftId = options.staffShift->id;
        bill.staffName = options.staffShift->staffName;
    }
    return bill;
}

// Finds the open shift with the latest opening time, or null when none is open. The pointer is
// borrowed from the snapshot's list and must not outlive the record held there.
const BillingStaffShift* activeStaffShift(const BillingStoreSnapshot& snapshot)
{
    const BillingStaffShift* latest = nullptr;
    for (const BillingRecordPtr<BillingStaffShift>& shift : *snapshot.staffShifts) {
        if (!shift || shift->closedAt)
            continue;
        // The later of two opened at the same moment is the one listed first
        // (the store keeps shifts newest first).
        if (!latest || shift->openedAt > latest->openedAt)
            latest = shift.get();
    }
    return latest;
}

// Lowers counter stock in five steps: index products by id, find the rest by name and unit, add
// the stock sources, sum the deductions per product, then copy the changed records. A line whose
// product is found neither way is passed over and the sale still goes through.
BillingRecordList<BillingProduct> productsAfterCounterSale(const BillingRecordList<BillingProduct>& products,
                                                           const std::vector<BillItem>& lines)
{
    // Only the products the lines can reach are indexed: a catalogue of many
    // thousands is walked once or twice, never hashed whole at a checkout.
    // A later product with the same id or key replaces an earlier one.
    std::unordered_set<std::string> wantedIds;
    for (const BillItem& line : lines) {
        wantedIds.insert(line.productId());
        if (!line.stockSourceProductId().empty())
            wantedIds.insert(line.stockSourceProductId());
    }
    // Points into records owned by the products list, so it is good only while that list is alive.
    stock_quantity::StockProductsById byId;
    const auto indexWanted = [&] {
        for (const BillingRecordPtr<BillingProduct>& product : *products)
            if (product && wantedIds.count(product->id))
                byId[product->id] = product.get();
    };
    indexWanted();

    // Seeded with a null entry for each line not found by id. The walk below fills only keys
    // already here, so the catalogue adds none, and a key that finds no product stays null.
    std::unordered_map<std::string, const BillingProduct*> byKey;
    for (const BillItem& line : lines)
        if (!byId.count(line.productId()))
            byKey.emplace(productKey(line.productName(), line.unit()), nullptr);
    if (!byKey.empty())
        for (const BillingRecordPtr<BillingProduct>& product : *products)
            if (product)
                if (const auto key = byKey.find(productKey(product->name, product->unit)); key != byKey.end())
                    key->second = product.get();

    // The packs the sold products draw from.
    const std::size_t known = wantedIds.size();
    // Reads from byId and byKey but inserts only into wantedIds, so the maps are not changed while
    // they are walked. It follows one step, from sold product to source, not on to the source's
    // own source.
    const auto wantSource = [&](const BillingProduct* product) {
        if (product && !product->stockSourceProductId.empty())
            wantedIds.insert(product->stockSourceProductId);
    };
    for (const auto& [id, product] : byId)
        wantSource(product);
    for (const auto& [key, product] : byKey)
        wantSource(product);
    // The set grows only if a source was not wanted before. When it has not grown, everything
    // needed is already indexed and another walk is spared.
    if (wantedIds.size() != known)
        indexWanted();

    // Summed by the product the stock is taken from, not by line. Two lines drawing 2 and 3 from
    // the same product make one deduction of 5, so the record is copied once with the full amount.
    std::unordered_map<std::string, double> deductions;
    for (const BillItem& line : lines) {
        const BillingProduct* product = nullptr;
        // The id is tried first; name and unit count only when the id is unknown. The entry found
        // by key may be null, which the check below catches.
        if (const auto found = byId.find(line.productId()); found != byId.end())
            product = found->second;
        else if (const auto named = byKey.find(productKey(line.productName(), line.unit())); named != byKey.end())
            product = named->second;
        if (!product)
            continue;
        const stock_quantity::StockDeduction deduction = stock_quantity::stockDeductionForSoldProduct(
            line.stockSourceProductId(), byId, *product, double(line.quantity()));
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // amounts.
        if (deduction.targetProductId.empty() || !(deduction.quantity > 0))
            continue;
        deductions[deduction.targetProductId] += deduction.quantity;
    }
    // Hands back the very list that came in, with no records copied.
    if (deductions.empty())
        return products;

    std::vector<BillingRecordPtr<BillingProduct>> result;
    result.reserve(products->size());
    for (const BillingRecordPtr<BillingProduct>& product : *products) {
        // A null entry is treated as having no deduction and keeps its place, so the new list has
        // the same length and order as the old.
        const auto deduction = product ? deductions.find(product->id) : deductions.end();
        if (deduction == deductions.end() || !(deduction->second > 0)) {
            result.push_back(product);
            continue;
        }
        // The stock is not held at zero: selling 5 with 3 on the counter leaves -2.
        result.push_back(std::make_shared<const BillingProduct>(
            product->copyWith({.counterStock = product->counterStock - deduction->second})));
    }
    return makeRecordList(std::move(result));
}

// A minimum of 0 means the product is not watched. The test is strict: stock of 5 with a minimum
// of 5 is not counted, 4 is.
int productsBelowCounterMinimum(const BillingRecordList<BillingProduct>& products)
{
    return int(std::count_if(products->begin(), products->end(), [](const BillingRecordPtr<BillingProduct>& p) {
        return p && p->counterMinimumStock > 0 && p->counterStock < p->counterMinimumStock;
    }));
}

// Builds on the latest snapshot rather than the one the bill was prepared from, so the number and
// stock are current. Returns the new snapshot together with the bill as numbered.
CheckoutChange checkoutSnapshot(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                const std::vector<BillItem>& lines, const std::optional<BillingParty>& creditParty,
                                BillingRecordList<BillingDraft> remainingDrafts)
{
    BillingBill numbered = bill;
    // The number is used and moved on in the same change: if nextBillNumber is 41, the bill
    // becomes 41 and the new snapshot says 42.
    numbered.billNumber = latest.nextBillNumber;
    auto saved = std::make_shared<const BillingBill>(std::move(numbered));

    BillingStoreSnapshot::Changes changes;
    changes.bills = prependRecords<BillingBill>({saved}, latest.bills);
    changes.products = productsAfterCounterSale(latest.products, lines);
    // The party is added only when no record has its id. A known party's record is not overwritten
    // with the copy passed in.
    if (creditParty) {
        const bool known = std::any_of(latest.parties->begin(), latest.parties->end(),
                                       [&](const BillingRecordPtr<BillingParty>& p) { return p && p->id == creditParty->id; });
        if (!known) {
            changes.parties =
                prependRecords<BillingParty>({std::make_shared<const BillingParty>(*creditParty)}, latest.parties);
        }
    }
    changes.drafts = std::move(remainingDrafts);
    changes.nextBillNumber = latest.nextBillNumber + 1;
    return {latest.copyWith(changes), saved};
}

// Subtracts the sold lines from the draft as it is now, which may have changed since the sale was
// prepared. With 2 sold and 5 now in the draft, 3 remain. Everything but the items is kept from
// the current draft.
std::optional<BillDraft> draftLeftAfterSale(const BillDraft& current, const BillDraft& sold)
{
    // What each sold line still has to give. It is used up as lines match, so a sold quantity is
    // taken off only once: 3 sold against two matching lines of 2 removes the first and leaves 1
    // on the second.
    std::vector<int> soldLeft;
    soldLeft.reserve(sold.items.size());
    for (const BillItem& line : sold.items)
        soldLeft.push_back(line.quantity());

    BillDraft left = current;
    left.items.clear();
    for (const BillItem& line : current.items) {
        int quantity = line.quantity();
        for (std::size_t i = 0; i < sold.items.size() && quantity > 0; ++i) {
            if (soldLeft[i] == 0 || !sold.items[i].isSameLine(line))
                continue;
            const int taken = std::min(quantity, soldLeft[i]);
            soldLeft[i] -= taken;
            quantity -= taken;
        }
        // An untouched line is kept whole, with its quantity history. A line partly sold continues
        // with the remainder and an empty history, and one fully sold is dropped. A line of zero
        // or less skips the loop above and so counts as untouched.
        if (quantity == line.quantity())
            left.items.push_back(line);
        else if (quantity > 0)
            left.items.push_back(line.copyWith({.quantity = quantity, .quantityChanges = std::vector<BillingQuantityChange>{}}));
    }
    // No value means nothing is left to sell, which settleSavedDraft takes as the sign to remove
    // the slot's draft.
    if (left.items.empty())
        return std::nullopt;
    return left;
}

// A slot without a draft is left as it is, so calling this for a draft already gone does no harm.
void settleSavedDraft(BillDraftMap& drafts, int slot, const BillDraft& saved)
{
    const auto current = drafts.find(slot);
    if (current == drafts.end())
        return;
    if (std::optional<BillDraft> left = draftLeftAfterSale(current->second, saved))
        current->second = std::move(*left);
    else
        drafts.erase(current);
}

std::string checkoutSavedMessage(const BillingBill& bill, int productsBelowMinimum)
{
    using billing_store_service::billingBillDueAmount;
    using billing_store_service::billingBillReceivedAmount;
    const std::string number = "Bill #" + std::to_string(bill.billNumber);
    const std::string party = bill.partyName.value_or(std::string());
    std::string message;
    // Any status other than paid gets the credit wording; the amount received then decides whether
    // a part payment is mentioned.
    if (bill.status == BillingBillStatus::paid)
        message = number + " saved as paid.";
    else if (const double received = billingBillReceivedAmount(bill); received > 0)
        message = number + " saved for " + party + ". Received Rs " + formatTwoDecimals(received) + " now, due Rs " +
                  formatTwoDecimals(billingBillDueAmount(bill)) + ".";
    else
        message = number + " saved as credit for " + party + ".";
    if (productsBelowMinimum > 0)
        message += " " + std::to_string(productsBelowMinimum) + " product stock below minimum counter stock.";
    return message;
}

// An unknown status is shown as "Saved" rather than failing.
std::string billStatusLabel(std::string_view status)
{
    if (status == BillingBillStatus::paid)
        return "Paid";
    if (status == BillingBillStatus::unpaid)
        return "Credit / Unpaid";
    if (status == BillingBillStatus::printed)
        return "Printed";
    return "Saved";
}

// The amounts are rounded before the test, so a remainder that rounds to zero does not count as a
// payment method.
std::string paymentLabelFor(std::string_view status, double cashPaid, double upiPaid)
{
    const bool cash = roundMoney(cashPaid) > 0;
    const bool upi = roundMoney(upiPaid) > 0;
    if (status == BillingBillStatus::unpaid) {
        if (cash && upi)
            return "Part Paid Split";
        if (upi)
            return "Part Paid UPI";
        if (cash)
            return "Part Paid Cash";
        return "Credit / Unpaid";
    }
    if (status == BillingBillStatus::paid) {
        if (cash && upi)
            return "Split";
        // A paid bill with neither amount recorded is taken as cash.
        return upi ? "UPI" : "Cash";
    }
    return billStatusLabel(status);
}

// Checks the form only, not whether the id exists. At least two characters must stand before the
// "@" and three after it, the first of these a letter: "ab@xyz" passes, "a@xyz" and "ab@xy" do
// not. Spaces around the id are ignored here but stay in the caller's string.
bool isValidUpiId(std::string_view id)
{
    // Static, so the pattern is compiled on the first call only.
    static const std::regex pattern(R"(^[A-Za-z0-9.\-_]{2,256}@[A-Za-z][A-Za-z0-9.\-_]{2,64}$)");
    const std::string trimmed = text_utils::trim(id);
    return std::regex_match(trimmed, pattern);
}

// Any status but paid is worded as credit. Lines for the tip, cash and UPI appear only when their
// amount is above zero.
SaveBillConfirmation saveBillConfirmation(const BillingBill& bill, std::string_view slotLabel)
{
    const bool paid = bill.status == BillingBillStatus::paid;
    SaveBillConfirmation confirmation;
    confirmation.title = paid ? "Save paid bill?" : "Save credit bill?";
    confirmation.confirmLabel = paid ? "Save Paid" : "Save Credit";
    auto& lines = confirmation.lines;
    lines.push_back({"Bill #" + std::to_string(bill.billNumber) + " for " + std::string(slotLabel), true});
    lines.push_back({"Items: " + std::to_string(bill.items.size())});
    // Items counts the bill's lines and Qty adds up their quantities: lines of 2 and 3 show
    // "Items: 2" and a quantity of 5.
    double quantity = 0;
    for (const BillingBillItem& item : bill.items)
        quantity += item.quantity;
    lines.push_back({"Qty: " + stock_quantity::formatStockQty(quantity)});
    lines.push_back({"Total: Rs " + formatTwoDecimals(bill.total)});
    if (bill.waiterTip > 0)
        lines.push_back({"Tip: Rs " + formatTwoDecimals(bill.waiterTip)});
    lines.push_back({"Type: " + paymentLabelFor(bill.status, bill.cashPaid, bill.upiPaid)});
    if (bill.cashPaid > 0)
        lines.push_back({"Cash received: Rs " + formatTwoDecimals(bill.cashPaid)});
    if (bill.upiPaid > 0)
        lines.push_back({"UPI received: Rs " + formatTwoDecimals(bill.upiPaid)});
    if (!paid)
        lines.push_back({"Due: Rs " + formatTwoDecimals(billing_store_service::billingBillDueAmount(bill))});
    if (paid)
        lines.push_back({"Receipt: Save only"});
    if (!paid) {
        // Trimmed first, so a missing name and one made of spaces both leave the borrower line
        // out.
        const std::string name = text_utils::trim(bill.partyName.value_or(std::string()));
        if (!name.empty())
            lines.push_back({"Borrower: " + name});
    }
    return confirmation;
}

} // namespace billing_home
