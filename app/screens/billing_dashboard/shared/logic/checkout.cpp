/*
 * Carries a slot's draft through checkout: a bill is built from it, numbered and put into a new
 * snapshot together with the reduced counter stock, and the sold lines are then taken out of the
 * open draft. Snapshots and product lists are not edited in place; changed records are copies in
 * new lists, while settleSavedDraft does edit the map it is given. Two process-wide caches, each
 * behind its own mutex, remember product positions and low-stock answers between sales. They
 * recognise a list by its identity or by the list it was directly made from, and otherwise start
 * over. The remaining functions word the confirmation, labels and messages.
 */
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/logic/settle_saved_draft.h"

#include "services/billing_store/billing_store_service.h"
#include "services/billing_tax/billing_tax_service.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace billing_home {

namespace {

using billing_formatters::formatTwoDecimals;
using money_rounding::roundMoney;

// The name is trimmed and lower-cased but the unit goes in unchanged: " Cola " with "ml" gives
// "cola|ml", while "ML" gives a different key. Both sides of a lookup must build their key here.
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
    double subtotal = 0;
    for (const BillItem& line : draft.items) {
        items.push_back(line.toStoredItem());
        subtotal += items.back().quantity * items.back().rate;
    }
    // The discount needs the full subtotal and the tax needs the discount, so neither can be
    // worked out inside the loop. Lines of 2 x 50 and 1 x 100 are discounted on 200.
    const double discount = calculateDraftDiscount(draft.discountType, draft.discountValue, subtotal);
    return BillingTaxService::applyTaxSnapshots(items, discount, subtotal);
}

} // namespace

BillingBill buildBillFromDraft(const BillDraft& draft, std::string_view status, const BillBuildOptions& options)
{
    const bool paid = status == BillingBillStatus::paid;
    BillingBill bill;
    bill.id = BillingStoreService::newId();
    // For a checkout this number is provisional: checkoutSnapshot overwrites it with the next
    // number of the snapshot being saved.
    bill.billNumber = options.billNumber;
    bill.slotNumber = options.slotNumber;
    bill.createdAt = options.createdAt;
    bill.items = billLines(draft);
    bill.subtotal = draft.subtotal();
    bill.discountType = draft.discountType;
    bill.discountValue = draft.discountValue;
    bill.discountAmount = draft.discountAmount();
    bill.total = draft.total();
    // A tip in the options wins even when it is 0; the draft's tip is used only when none is
    // given. Clamping turns -5 into 0, and rounding turns 12.346 into 12.35.
    bill.waiterTip = status == BillingBillStatus::unpaid
                         ? 0
                         : roundMoney(std::clamp(options.tip.value_or(draft.waiterTip), 0.0, kMaxBillTip));
    bill.status = std::string(status);
    // Without a split both amounts stay 0, even on a paid bill; paymentLabelFor reads such a bill
    // as "Cash".
    bill.cashPaid = options.paymentSplit ? options.paymentSplit->cashAmount : 0;
    bill.upiPaid = options.paymentSplit ? options.paymentSplit->upiAmount : 0;
    if (paid)
        bill.paidAt = options.createdAt;
    // The name is stored beside the id so that messages about the bill can name the party without
    // looking it up.
    if (options.creditParty) {
        bill.partyId = options.creditParty->id;
        bill.partyName = options.creditParty->name;
    }
    // The shift is borrowed, so it must outlive this call; the bill takes its id and name and
    // keeps no pointer to it.
    if (options.staffShift) {
        bill.staffShiftId = options.staffShift->id;
        bill.staffName = options.staffShift->staffName;
    }
    return bill;
}

// The pointer returned belongs to a record of the snapshot and is valid only while that record is
// kept alive.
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

namespace {

using ProductRecords = BillingRecords<BillingProduct>;

// Where each product id stands in a catalogue list. The ids are its own
// copies, so it holds for any list with the same ids in the same places.
class CataloguePlaces
{
public:
    // The largest std::size_t, which no position in a list can reach.
    static constexpr std::size_t kNowhere = std::size_t(-1);

    // The index views the ids it holds: a copy would view the original's.
    CataloguePlaces(const CataloguePlaces&) = delete;
    CataloguePlaces& operator=(const CataloguePlaces&) = delete;

    explicit CataloguePlaces(const ProductRecords& products)
    {
        ids_.reserve(products.size());
        previous_.reserve(products.size());
        last_.reserve(products.size());
        for (std::size_t i = 0; i < products.size(); ++i) {
            // A null record still takes a slot, so an index here means the same position as in the
            // catalogue.
            ids_.push_back(products[i] ? std::optional<std::string>(products[i]->id) : std::nullopt);
            previous_.push_back(kNowhere);
        }
        // Indexing waits until ids_ is complete, because the keys of last_ are views into its
        // strings. Moving those strings afterwards would leave the views dangling.
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (!ids_[i])
                continue;
            // Products sharing an id form a chain from last to first. For ids A, B, A, last_ holds
            // 2 for A, previous_[2] is 0 and previous_[0] is kNowhere.
            auto [entry, added] = last_.try_emplace(*ids_[i], i);
            if (!added) {
                previous_[i] = entry->second;
                entry->second = i;
            }
        }
    }

    // The last position of a product with this id, or kNowhere.
    std::size_t lastOf(std::string_view id) const
    {
        const auto found = last_.find(id);
        return found == last_.end() ? kNowhere : found->second;
    }
    // The position before `position` of a product with the same id, or kNowhere.
    std::size_t previousOf(std::size_t position) const { return previous_[position]; }

    // Whether the product at `position` of `products` has the id this
    // list's product there had.
    bool holdsAt(const ProductRecords& products, std::size_t position) const
    {
        // A null on either side, or a list of another length, counts as not held, which makes the
        // caller build the places afresh.
        return position < ids_.size() && products.size() == ids_.size() && products[position] && ids_[position] &&
               *ids_[position] == products[position]->id;
    }

private:
    std::vector<std::optional<std::string>> ids_;
    std::vector<std::size_t> previous_;
    std::unordered_map<std::string_view, std::size_t> last_;
};

// The places of the catalogue list the last checkout read or made. A sale
// changes counter stock only, so the list it makes keeps them: the next
// sale finds its products without walking or hashing the catalogue. The
// list is held weakly, and its places are looked up afresh for any other.
class KnownCatalogue
{
public:
    std::shared_ptr<const CataloguePlaces> placesOf(const BillingRecordList<BillingProduct>& products)
    {
        const std::lock_guard lock(mutex_);
        // places_ must be tested first: it is null until the first call, and keepsPlaces
        // dereferences it.
        if (places_ && (sameListObject(list_, products) || keepsPlaces(products))) {
            // The known list moves on to this one, so that a list made from it next is recognised
            // in turn. The shared pointer handed out keeps the places alive for the caller even if
            // another thread replaces them here.
            list_ = products;
            return places_;
        }
        places_ = std::make_shared<const CataloguePlaces>(*products);
        list_ = products;
        return places_;
    }

    // `products`, made from a list with `places`, holds the same ids in the
    // same places.
    void remember(const BillingRecordList<BillingProduct>& products, std::shared_ptr<const CataloguePlaces> places)
    {
        // The ids are not compared here; the caller answers for the places fitting the list.
        const std::lock_guard lock(mutex_);
        list_ = products;
        places_ = std::move(places);
    }

private:
    // A list made from the known one by putting products with the same ids
    // in place of some of its own.
    bool keepsPlaces(const BillingRecordList<BillingProduct>& products) const
    {
        // std::get_deleter gives null unless the list was created with this deleter type, which
        // carries the base list and the replaced positions. Just one step back is checked, so a
        // list two replacements away from the known one is indexed again.
        const auto* origin = std::get_deleter<BillingRecordListReplacement>(products);
        if (!origin || !sameListObject(origin->base, list_))
            return false;
        // Checking the replaced positions is enough, since the others still hold the base list's
        // records.
        return std::all_of(origin->positions.begin(), origin->positions.end(),
                           [&](std::size_t position) { return places_->holdsAt(*products, position); });
    }

    std::mutex mutex_;
    std::weak_ptr<const void> list_;
    std::shared_ptr<const CataloguePlaces> places_;
};

KnownCatalogue& knownCatalogue()
{
    // A function-local static is initialised once even when threads race to it, and is then shared
    // by all callers.
    static KnownCatalogue shared;
    return shared;
}

bool belowCounterMinimum(const BillingRecordPtr<BillingProduct>& p)
{
    // The comparison is strict: with a minimum of 5, a stock of 5 is not low and 4 is. A minimum
    // of 0 means there is none, and a null record is never low.
    return p && p->counterMinimumStock > 0 && p->counterStock < p->counterMinimumStock;
}

// The count of products below their counter minimum in the last list asked
// about, with each product's answer: the list a sale makes from it is
// counted at the replaced places only.
class KnownLowStock
{
public:
    int countOf(const BillingRecordList<BillingProduct>& products)
    {
        const std::lock_guard lock(mutex_);
        if (!sameListObject(list_, products)) {
            const auto* origin = std::get_deleter<BillingRecordListReplacement>(products);
            // below_ is indexed by position, so it can be carried over only from the direct base
            // list and at equal length. In other cases the whole list is counted.
            if (origin && sameListObject(origin->base, list_) && below_.size() == products->size()) {
                for (const std::size_t position : origin->positions) {
                    const bool now = belowCounterMinimum((*products)[position]);
                    // Adds 1, 0 or -1. With a minimum of 5, a fall from 6 to 4 adds 1 and a refill
                    // from 4 to 6 takes it off again. Storing the new answer at once keeps count_
                    // equal to the number of true entries in below_.
                    count_ += int(now) - int(below_[position]);
                    below_[position] = now;
                }
            } else {
                below_.assign(products->size(), false);
                count_ = 0;
                for (std::size_t i = 0; i < products->size(); ++i) {
                    below_[i] = belowCounterMinimum((*products)[i]);
                    count_ += int(below_[i]);
                }
            }
            list_ = products;
        }
        return count_;
    }

private:
    std::mutex mutex_;
    std::weak_ptr<const void> list_;
    std::vector<bool> below_;
    int count_ = 0;
};

KnownLowStock& knownLowStock()
{
    static KnownLowStock shared;
    return shared;
}

} // namespace

// Works in three steps: find the products the lines name and the packs they draw on, sum the
// deductions per target id, then replace the products hit. The list passed in stays as it was.
BillingRecordList<BillingProduct> productsAfterCounterSale(const BillingRecordList<BillingProduct>& products,
                                                           const std::vector<BillItem>& lines)
{
    // Products are found by id through the places of the catalogue, kept
    // from sale to sale; only a line whose id is not in the catalogue walks
    // it, by name and unit. A later product with the same id or key
    // replaces an earlier one.
    const std::shared_ptr<const CataloguePlaces> places = knownCatalogue().placesOf(products);
    const ProductRecords& catalogue = *products;
    stock_quantity::StockProductsById byId;
    // An id missing from the catalogue gets no entry, and that absence is what sends a line to the
    // search by name and unit. The pointers stored belong to the catalogue records, so products
    // must stay alive while byId is used.
    const auto indexId = [&](const std::string& id) {
        if (byId.contains(id))
            return;
        if (const std::size_t at = places->lastOf(id); at != CataloguePlaces::kNowhere)
            byId.emplace(id, catalogue[at].get());
    };
    for (const BillItem& line : lines) {
        indexId(line.productId());
        if (!line.stockSourceProductId().empty())
            indexId(line.stockSourceProductId());
    }

    // Keys are entered with null first, just for lines not found by id. The walk below then fills
    // these and ignores other products, and it is skipped when there are none.
    std::unordered_map<std::string, const BillingProduct*> byKey;
    for (const BillItem& line : lines)
        if (!byId.count(line.productId()))
            byKey.emplace(productKey(line.productName(), line.unit()), nullptr);
    if (!byKey.empty())
        for (const BillingRecordPtr<BillingProduct>& product : catalogue)
            if (product)
                if (const auto key = byKey.find(productKey(product->name, product->unit)); key != byKey.end())
                    key->second = product.get();

    // The packs the sold products draw from.
    std::vector<std::string> sources;
    // The ids are copied out before being indexed, because indexId inserts into byId and an
    // insertion during this loop could rehash the map and invalidate its iterators.
    for (const auto& [id, product] : byId)
        if (product && !product->stockSourceProductId.empty())
            sources.push_back(product->stockSourceProductId);
    for (const auto& [key, product] : byKey)
        if (product && !product->stockSourceProductId.empty())
            sources.push_back(product->stockSourceProductId);
    for (const std::string& id : sources)
        indexId(id);

    std::unordered_map<std::string, double> deductions;
    for (const BillItem& line : lines) {
        const BillingProduct* product = nullptr;
        if (const auto found = byId.find(line.productId()); found != byId.end())
            product = found->second;
        else if (const auto named = byKey.find(productKey(line.productName(), line.unit())); named != byKey.end())
            product = named->second;
        // A line that matches no product is still sold; it just moves no stock.
        if (!product)
            continue;
        const stock_quantity::StockDeduction deduction = stock_quantity::stockDeductionForSoldProduct(
            line.stockSourceProductId(), byId, *product, double(line.quantity()));
        // Written as !(x > 0) so that a NaN is dropped along with zero and negative quantities.
        if (deduction.targetProductId.empty() || !(deduction.quantity > 0))
            continue;
        // Lines with the same target add up: deductions of 2 and 3 from one pack leave a single
        // entry of 5, so its record is replaced once.
        deductions[deduction.targetProductId] += deduction.quantity;
    }

    // Every product under a deducted id takes the deduction.
    std::vector<std::size_t> positions;
    for (const auto& [id, quantity] : deductions) {
        if (!(quantity > 0))
            continue;
        // Follows the chain of equal ids backwards. A target that is not in the catalogue yields
        // kNowhere at once and adds no position.
        for (std::size_t at = places->lastOf(id); at != CataloguePlaces::kNowhere; at = places->previousOf(at))
            positions.push_back(at);
    }
    // Handing back the same list object, not a copy, lets the caches still recognise it by
    // identity.
    if (positions.empty())
        return products;
    // The map yields its ids in no set order, so the positions are sorted first; replaced is then
    // filled in that same order and the two stay matched index by index.
    std::sort(positions.begin(), positions.end());
    std::vector<BillingRecordPtr<BillingProduct>> replaced;
    replaced.reserve(positions.size());
    for (const std::size_t at : positions) {
        const BillingProduct& product = *catalogue[at];
        // at() finds its key because each position came from a deducted id. The result is not
        // clamped: 10 less 12 is stored as -2. Where several products share the id, each one loses
        // the full quantity.
        replaced.push_back(std::make_shared<const BillingProduct>(
            product.copyWith({.counterStock = product.counterStock - deductions.at(product.id)})));
    }
    BillingRecordList<BillingProduct> after = replaceRecords(products, std::move(positions), std::move(replaced));
    // The copies keep their ids, so the old places fit the new list. If the snapshot is never
    // saved, the cost is at most a fresh index at the next sale.
    knownCatalogue().remember(after, places);
    return after;
}

int productsBelowCounterMinimum(const BillingRecordList<BillingProduct>& products)
{
    return knownLowStock().countOf(products);
}

CheckoutChange checkoutSnapshot(const BillingStoreSnapshot& latest, const BillingBill& bill,
                                const std::vector<BillItem>& lines, const std::optional<BillingParty>& creditParty,
                                BillingRecordList<BillingDraft> remainingDrafts)
{
    // Tested before anything is built: adding 1 to the largest value further down would overflow a
    // signed integer.
    if (latest.nextBillNumber == std::numeric_limits<std::int64_t>::max())
        throw std::runtime_error(std::string(kBillNumbersUsedUpReason));
    // The bill may have been built before another checkout was saved, so a copy takes its number
    // from the latest snapshot.
    BillingBill numbered = bill;
    numbered.billNumber = latest.nextBillNumber;
    auto saved = std::make_shared<const BillingBill>(std::move(numbered));

    BillingStoreSnapshot::Changes changes;
    changes.bills = prependRecords<BillingBill>({saved}, latest.bills);
    changes.products = productsAfterCounterSale(latest.products, lines);
    if (creditParty) {
        // A party already stored is left as it is, even if the one passed in differs; matching is
        // by id alone.
        const bool known = std::any_of(latest.parties->begin(), latest.parties->end(),
                                       [&](const BillingRecordPtr<BillingParty>& p) { return p && p->id == creditParty->id; });
        if (!known) {
            changes.parties =
                prependRecords<BillingParty>({std::make_shared<const BillingParty>(*creditParty)}, latest.parties);
        }
    }
    changes.drafts = std::move(remainingDrafts);
    // The counter advances in the same snapshot that holds the bill, so the number and its use are
    // saved together.
    changes.nextBillNumber = latest.nextBillNumber + 1;
    return {latest.copyWith(changes), saved};
}

std::optional<BillDraft> draftLeftAfterSale(const BillDraft& current, const BillDraft& sold)
{
    // Counts the units of each sold line not yet matched, so that a sold unit is taken off once
    // even when several open lines are the same. With 3 sold and open lines of 2 and 3, the first
    // line disappears and the second keeps 2.
    std::vector<int> soldLeft;
    soldLeft.reserve(sold.items.size());
    for (const BillItem& line : sold.items)
        soldLeft.push_back(line.quantity());

    // Starting from a copy keeps the draft's other fields, such as discount and tip, for whatever
    // stays open.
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
        // An untouched line is kept with its history of quantity changes. A partly sold one keeps
        // the rest with that history emptied, so 5 open against 2 sold leaves 3. A fully sold line
        // is dropped.
        if (quantity == line.quantity())
            left.items.push_back(line);
        else if (quantity > 0)
            left.items.push_back(line.copyWith({.quantity = quantity, .quantityChanges = std::vector<BillingQuantityChange>{}}));
    }
    // Lines alone decide: a draft without lines is gone, even if a discount or tip was still set
    // on it.
    if (left.items.empty())
        return std::nullopt;
    return left;
}

void settleSavedDraft(BillDraftMap& drafts, int slot, const BillDraft& saved)
{
    // The slot may have been emptied in the meantime, in which case there is nothing to settle.
    // Otherwise its draft is replaced by the rest, or the slot is erased so that no empty draft
    // stays behind.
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
    // Statuses other than paid take the credit wording, and money already received decides whether
    // the amount due is spelled out.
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

std::string paymentLabelFor(std::string_view status, double cashPaid, double upiPaid)
{
    // Rounding comes first, so an amount below half a paisa, such as 0.004, does not count as a
    // payment.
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
        // A paid bill without a UPI amount reads "Cash", also when neither amount was recorded.
        return upi ? "UPI" : "Cash";
    }
    return billStatusLabel(status);
}

bool isValidUpiId(std::string_view id)
{
    // At least 2 characters are needed before the @, and after it a letter followed by at least 2
    // more: "ab@upi" passes, "a@upi" and "ab@ok" do not. The pattern is static because compiling a
    // regex on each call is costly.
    static const std::regex pattern(R"(^[A-Za-z0-9.\-_]{2,256}@[A-Za-z][A-Za-z0-9.\-_]{2,64}$)");
    const std::string trimmed = text_utils::trim(id);
    return std::regex_match(trimmed, pattern);
}

SaveBillConfirmation saveBillConfirmation(const BillingBill& bill, std::string_view slotLabel, bool numberKnown)
{
    // Any status other than paid is worded as a credit bill in the title, the button and the lines
    // below.
    const bool paid = bill.status == BillingBillStatus::paid;
    SaveBillConfirmation confirmation;
    confirmation.title = paid ? "Save paid bill?" : "Save credit bill?";
    confirmation.confirmLabel = paid ? "Save Paid" : "Save Credit";
    auto& lines = confirmation.lines;
    const std::string name = numberKnown ? "Bill #" + std::to_string(bill.billNumber) : std::string("New bill");
    lines.push_back({name + " for " + std::string(slotLabel), true});
    lines.push_back({"Items: " + std::to_string(bill.items.size())});
    // Items counts lines and Qty adds up their units: lines of 3 and 4 show "Items: 2" and a
    // quantity of 7.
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
    // The borrower line is left out when the name is missing or blank.
    if (!paid) {
        const std::string name = text_utils::trim(bill.partyName.value_or(std::string()));
        if (!name.empty())
            lines.push_back({"Borrower: " + name});
    }
    return confirmation;
}

} // namespace billing_home
