/*
 * Holds the arithmetic and rules of an open bill: its lines, their quantity histories, the
 * discount and what has been printed. Lines are values, so BillDraft changes one by building a
 * replacement and assigning it over the old one. Each replacement passes through the BillItem
 * constructor, which brings quantity, history and printed counts back into agreement. Stored
 * drafts enter through the same constructor, so loaded lines obey the same limits as entered ones.
 * Money amounts are not kept but computed from the lines on each call.
 */
#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace billing_home {

namespace {

// Saturates instead of wrapping: a value beyond the range of int becomes the nearest int limit.
int clampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

// A printed quantity within 0..limit; nothing can be printed of a quantity
// below 0.
int clampPrinted(int printed, int limit)
{
    return std::clamp(printed, 0, std::max(0, limit));
}

// A stored real quantity as a line quantity: rounded, halves away from zero,
// and held within 1..999. Unreadable values take the low end.
int lineQuantityOfStored(double quantity)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it. Infinities are caught by those comparisons.
    if (std::isnan(quantity))
        return kMinLineQuantity;
    // 2.5 becomes 3, while 0.4 rounds to 0 and is then raised to 1.
    const double rounded = std::round(quantity);
    if (rounded <= kMinLineQuantity)
        return kMinLineQuantity;
    if (rounded >= kMaxLineQuantity)
        return kMaxLineQuantity;
    return static_cast<int>(rounded);
}

// Zero has no sign here, so a zero on either side gives false.
bool sameSign(std::int64_t a, std::int64_t b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Free functions

std::string normalizeDiscountType(std::string_view type)
{
    return std::string(type == BillingDiscountType::percent ? BillingDiscountType::percent
                                                              : BillingDiscountType::amount);
}

// Filters the history while summing it, then keeps it only if the sum equals the held quantity.
// Changes of 2, 0 and 1 with quantity 3 give 2 and 1; with quantity 5 they give a single "manual"
// change of 5.
std::vector<BillingQuantityChange> normalizeItemQuantityChanges(
    const std::optional<std::vector<BillingQuantityChange>>& changes, int quantity)
{
    std::vector<BillingQuantityChange> kept;
    std::int64_t sum = 0;
    // Amounts so large that their sum overflows cannot describe a line of at
    // most 999 units; such a history is replaced like any other that does not
    // add up.
    bool overflowed = false;
    if (changes) {
        kept.reserve(changes->size());
        for (const BillingQuantityChange& change : *changes) {
            if (change.amount == 0)
                continue;
            kept.push_back({change.amount,
                            change.source.empty() ? BillingSharedText(kManualQuantitySource) : change.source});
            // The builtin stores the wrapped result in sum, which could land on the target by
            // chance, so the flag stays set once any addition has overflowed.
            if (__builtin_add_overflow(sum, change.amount, &sum))
                overflowed = true;
        }
    }
    // Compared with the held quantity, not the given one: a history adding up to 1003 for quantity
    // 1003 does not match 999 and is replaced by one change of 999.
    const int target = std::clamp(quantity, kMinLineQuantity, kMaxLineQuantity);
    if (!kept.empty() && !overflowed && sum == target)
        return kept;
    return {BillingQuantityChange{target, std::string(kManualQuantitySource)}};
}

double calculateDraftDiscount(std::string_view type, double value, double subtotal)
{
    // Written as negated comparisons so that NaN also ends here. It also guarantees a positive
    // subtotal, which the final clamp needs for its bounds to be in order.
    if (!(subtotal > 0) || !(value > 0))
        return 0;
    // On a subtotal of 250, 10 percent gives 25 and 150 percent is taken as 100, giving 250; a
    // fixed amount of 300 is cut to 250 by the clamp below.
    const double discount = normalizeDiscountType(type) == BillingDiscountType::percent
                                ? std::clamp(value, 0.0, 100.0) / 100.0 * subtotal
                                : value;
    return std::clamp(discount, 0.0, subtotal);
}

std::string formatQuantityExpression(std::span<const BillingQuantityChange> changes, std::int64_t quantity)
{
    if (changes.empty())
        return std::to_string(quantity);
    std::string text;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::int64_t amount = changes[i].amount;
        // A negative amount brings its own minus sign from to_string, and the first amount needs
        // no plus, so 2, 1, -1 reads "2+1-1".
        if (i > 0 && amount > 0)
            text += '+';
        text += std::to_string(amount);
    }
    // The quantity is printed as passed in, not summed from the changes; agreement between the two
    // is up to the caller.
    return text + "=" + std::to_string(quantity);
}

// ---------------------------------------------------------------------------
// BillItem

BillItem::BillItem(BillItemFields fields)
    : productId_(std::move(fields.productId)),
      stockSourceProductId_(std::move(fields.stockSourceProductId)),
      productName_(std::move(fields.productName)),
      category_(std::move(fields.category)),
      unit_(std::move(fields.unit)),
      rate_(fields.rate),
      kotEnabled_(fields.kotEnabled),
      kotType_(std::move(fields.kotType)),
      // Clamped against the quantity as given, before it is held within
      // 1..999, so a merge past 999 keeps its summed printed quantities.
      kotPrintedQuantity_(clampPrinted(fields.kotPrintedQuantity, fields.quantity)),
      tokenEnabled_(fields.tokenEnabled),
      tokenPrintedQuantity_(clampPrinted(fields.tokenPrintedQuantity, fields.quantity)),
      quantityChanges_(normalizeItemQuantityChanges(fields.quantityChanges, fields.quantity)),
      hsnCode_(std::move(fields.hsnCode)),
      taxCategory_(std::move(fields.taxCategory)),
      taxRate_(fields.taxRate),
      cessRate_(fields.cessRate),
      taxIncluded_(fields.taxIncluded),
      quantity_(std::clamp(fields.quantity, kMinLineQuantity, kMaxLineQuantity))
{
}

double BillItem::total() const
{
    return quantity_ * rate_;
}

// The printed count can exceed the quantity after a merge past 999: 1100 printed against a held
// 999 would give -101, which the clamp turns into 0.
int BillItem::kotPendingQuantity() const
{
    return kotEnabled_ ? std::clamp(quantity_ - kotPrintedQuantity_, 0, quantity_) : 0;
}

int BillItem::tokenPendingQuantity() const
{
    return tokenEnabled_ ? std::clamp(quantity_ - tokenPrintedQuantity_, 0, quantity_) : 0;
}

std::string BillItem::quantityExpression() const
{
    return formatQuantityExpression(quantityChanges_, quantity_);
}

// Carries every field over, printed counts and history included. A new BillItem field has to be
// added here too, or each copy would silently reset it to its default.
BillItemFields BillItem::fieldsForCopy() const
{
    return BillItemFields{
        .productId = productId_,
        .stockSourceProductId = stockSourceProductId_,
        .productName = productName_,
        .category = category_,
        .unit = unit_,
        .quantity = quantity_,
        .rate = rate_,
        .kotEnabled = kotEnabled_,
        .kotType = kotType_,
        .tokenEnabled = tokenEnabled_,
        .hsnCode = hsnCode_,
        .taxCategory = taxCategory_,
        .taxRate = taxRate_,
        .cessRate = cessRate_,
        .taxIncluded = taxIncluded_,
        .kotPrintedQuantity = kotPrintedQuantity_,
        .tokenPrintedQuantity = tokenPrintedQuantity_,
        .quantityChanges = quantityChanges_,
    };
}

// Overwrites only the values that are present. Changing the quantity alone leaves the old history
// in place, which then no longer adds up and is replaced by one "manual" change; pass both
// together to keep the detail.
BillItem BillItem::copyWith(const CopyWith& changes) const
{
    BillItemFields fields = fieldsForCopy();
    if (changes.quantity)
        fields.quantity = *changes.quantity;
    if (changes.quantityChanges)
        fields.quantityChanges = *changes.quantityChanges;
    if (changes.kotPrintedQuantity)
        fields.kotPrintedQuantity = *changes.kotPrintedQuantity;
    if (changes.tokenPrintedQuantity)
        fields.tokenPrintedQuantity = *changes.tokenPrintedQuantity;
    return BillItem(std::move(fields));
}

// Works out the new quantity, extends the history by the same delta, and builds the line from both
// so they still agree. A zero delta returns an unchanged copy.
std::optional<BillItem> BillItem::applyQuantityChange(int delta, std::string_view source) const
{
    if (delta == 0)
        return *this;
    // Added in 64 bits, since a large delta could overflow int.
    const std::int64_t newQuantity = static_cast<std::int64_t>(quantity_) + delta;
    if (newQuantity < kMinLineQuantity)
        return std::nullopt;

    std::vector<BillingQuantityChange> history = quantityChanges_;
    std::int64_t amount = delta;
    // After changes of 2 "manual" and 1 "step", another +1 "step" gives 2 and 2, shown as "2+2=4";
    // a -1 "step" would instead be a separate entry, shown as "2+1-1=2". Manual entries stay
    // separate.
    if (!history.empty() && source != kManualQuantitySource && history.back().source == source
        && sameSign(history.back().amount, delta)) {
        amount += history.back().amount;
        history.pop_back();
    }
    history.push_back({amount, std::string(source)});

    // Anything past 999 ends at 999 anyway, so the quantity handed on only
    // has to stay above it.
    const int quantity = clampToInt(newQuantity);
    // Lowering the quantity lowers the printed counts with it: 5 units all printed, reduced by 2,
    // become 3 printed of 3, so adding one later leaves exactly 1 pending. Going from 998 by +5
    // ends at 999 with the history collapsed to one "manual" change.
    return copyWith({
        .quantity = quantity,
        .quantityChanges = std::move(history),
        .kotPrintedQuantity = clampPrinted(kotPrintedQuantity_, quantity),
        .tokenPrintedQuantity = clampPrinted(tokenPrintedQuantity_, quantity),
    });
}

BillItem BillItem::withInitialSource(std::string_view source) const
{
    return copyWith({.quantityChanges = std::vector<BillingQuantityChange>{{quantity_, std::string(source)}}});
}

bool BillItem::isSameLine(const BillItem& other) const
{
    return productId_ == other.productId_ && stockSourceProductId_ == other.stockSourceProductId_
        && text_utils::toLowerAscii(text_utils::trim(productName_))
               == text_utils::toLowerAscii(text_utils::trim(other.productName_))
        && category_ == other.category_ && unit_ == other.unit_ && rate_ == other.rate_
        && kotEnabled_ == other.kotEnabled_ && kotType_ == other.kotType_ && tokenEnabled_ == other.tokenEnabled_
        && hsnCode_ == other.hsnCode_ && taxCategory_ == other.taxCategory_ && taxRate_ == other.taxRate_
        && cessRate_ == other.cessRate_ && taxIncluded_ == other.taxIncluded_;
}

BillingBillItem BillItem::toStoredItem() const
{
    BillingBillItem stored;
    stored.productId = productId_;
    stored.stockSourceProductId = stockSourceProductId_;
    stored.productName = productName_;
    stored.category = category_;
    stored.unit = unit_;
    stored.quantity = quantity_;
    stored.rate = rate_;
    stored.kotEnabled = kotEnabled_;
    stored.kotType = kotType_;
    stored.kotPrintedQuantity = kotPrintedQuantity_;
    stored.tokenEnabled = tokenEnabled_;
    stored.tokenPrintedQuantity = tokenPrintedQuantity_;
    stored.quantityChanges = quantityChanges_;
    stored.hsnCode = hsnCode_;
    stored.taxCategory = taxCategory_;
    stored.taxRate = taxRate_;
    stored.cessRate = cessRate_;
    stored.taxIncluded = taxIncluded_;
    // A draft line carries no computed tax, so these are written as zero, and fromStoredItem()
    // does not read them back.
    stored.taxableValue = 0;
    stored.taxAmount = 0;
    stored.cessAmount = 0;
    return stored;
}

// Narrows the stored numbers to int by saturation first; the constructor then limits the printed
// counts to the rounded quantity, so 2.5 stored with 7 printed loads as 3 with 3 printed.
BillItem BillItem::fromStoredItem(const BillingBillItem& stored)
{
    return BillItem({
        .productId = stored.productId,
        .stockSourceProductId = stored.stockSourceProductId,
        .productName = stored.productName,
        .category = stored.category,
        .unit = stored.unit,
        .quantity = lineQuantityOfStored(stored.quantity),
        .rate = stored.rate,
        .kotEnabled = stored.kotEnabled,
        .kotType = stored.kotType,
        .tokenEnabled = stored.tokenEnabled,
        .hsnCode = stored.hsnCode,
        .taxCategory = stored.taxCategory,
        .taxRate = stored.taxRate,
        .cessRate = stored.cessRate,
        .taxIncluded = stored.taxIncluded,
        .kotPrintedQuantity = clampToInt(stored.kotPrintedQuantity),
        .tokenPrintedQuantity = clampToInt(stored.tokenPrintedQuantity),
        .quantityChanges = stored.quantityChanges,
    });
}

// ---------------------------------------------------------------------------
// BillDraft

BillDraft BillDraft::fromStoredDraft(const BillingDraft& stored)
{
    BillDraft draft(clampToInt(stored.slotNumber));
    draft.discountType = normalizeDiscountType(stored.discountType);
    draft.discountValue = stored.discountValue < 0 ? 0 : stored.discountValue;
    draft.waiterTip = stored.waiterTip < 0 ? 0 : stored.waiterTip;
    draft.estimatePrinted = stored.estimatePrinted;
    draft.items.reserve(stored.items.size());
    for (const BillingBillItem& item : stored.items)
        draft.items.push_back(BillItem::fromStoredItem(item));
    return draft;
}

// The timestamp is taken at the moment of the call, so two conversions of the same draft can
// differ in updatedAt.
BillingDraft BillDraft::toStoredDraft() const
{
    BillingDraft stored;
    stored.slotNumber = slotNumber;
    stored.updatedAt = BillingDateTime::now();
    stored.items.reserve(items.size());
    for (const BillItem& item : items)
        stored.items.push_back(item.toStoredItem());
    stored.discountType = discountType;
    stored.discountValue = discountValue;
    stored.waiterTip = waiterTip;
    stored.estimatePrinted = estimatePrinted;
    return stored;
}

// Lines of 2 and 3 units count as 5.
int BillDraft::itemCount() const
{
    int count = 0;
    for (const BillItem& item : items)
        count += item.quantity();
    return count;
}

double BillDraft::subtotal() const
{
    double sum = 0.0;
    for (const BillItem& item : items)
        sum += item.quantity() * item.rate();
    return sum;
}

double BillDraft::discountAmount() const
{
    return calculateDraftDiscount(discountType, discountValue, subtotal());
}

// The subtotal is computed once and used for both the discount and the result. Lines of 2 at 15
// and 1 at 40 give 70; with 10 percent off, the total is 63. The tip is not part of it.
double BillDraft::total() const
{
    const double sub = subtotal();
    // The lower bound wins when lines carry negative rates, so a total is
    // never negative.
    return std::max(0.0, std::min(sub - calculateDraftDiscount(discountType, discountValue, sub), sub));
}

// Only the quantity of the entered item is used when it joins a line; its own history and printed
// counts are dropped. New units therefore count as unprinted on a line that is already there.
void BillDraft::addItem(const BillItem& item, std::string_view source)
{
    estimatePrinted = false;
    for (BillItem& line : items) {
        if (!line.isSameLine(item))
            continue;
        // An entered line has at least one unit, so this always gives a line.
        if (std::optional<BillItem> changed = line.applyQuantityChange(item.quantity(), source))
            line = std::move(*changed);
        // Stops at the first match, so the quantity is added once even if several lines are the
        // same.
        return;
    }
    items.push_back(item.withInitialSource(source));
}

void BillDraft::changeQuantity(int index, int delta)
{
    // The negative check comes first, because the cast would turn a negative index into a huge
    // unsigned one. The return also precedes the flag change below, so a bad index leaves
    // estimatePrinted as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return;
    estimatePrinted = false;
    std::optional<BillItem> changed = items[index].applyQuantityChange(delta, kStepQuantitySource);
    // An empty result means fewer than 1 unit would remain: a line of 2 stepped by -2 is erased,
    // and later lines move down one index.
    if (changed)
        items[index] = std::move(*changed);
    else
        items.erase(items.begin() + index);
}

void BillDraft::setDiscount(std::string_view type, double value)
{
    estimatePrinted = false;
    discountType = normalizeDiscountType(type);
    discountValue = value < 0 ? 0 : value;
}

// Unlike addItem(), this keeps what has already happened to the incoming line. Merging 3 units
// with 3 printed into 2 units with none printed gives 5 with 3 printed, so 2 remain pending.
void BillDraft::mergeItem(const BillItem& item)
{
    estimatePrinted = false;
    for (BillItem& line : items) {
        if (!line.isSameLine(item))
            continue;
        // Copied before being extended, as the line only exposes its history read-only. The
        // incoming changes go after the existing ones: "2+1=3" and "3=3" merge to "2+1+3=6".
        std::vector<BillingQuantityChange> history = line.quantityChanges();
        history.insert(history.end(), item.quantityChanges().begin(), item.quantityChanges().end());
        // Each side is at most 999, so the sum is at most 1998 and cannot overflow. It is passed
        // on uncut, and the constructor holds it at 999.
        const int quantity = line.quantity() + item.quantity();
        line = line.copyWith({
            .quantity = quantity,
            .quantityChanges = std::move(history),
            .kotPrintedQuantity = clampPrinted(line.kotPrintedQuantity() + item.kotPrintedQuantity(), quantity),
            .tokenPrintedQuantity =
                clampPrinted(line.tokenPrintedQuantity() + item.tokenPrintedQuantity(), quantity),
        });
        return;
    }
    items.push_back(item);
}

BillDraft BillDraft::copyForSlot(int newSlotNumber) const
{
    BillDraft copy = *this;
    copy.slotNumber = newSlotNumber;
    return copy;
}

// Returns copies of whole lines, in entry order, with their full quantity; the part still to print
// is kotPendingQuantity(). Collect them before calling markKotPrinted(), which leaves nothing
// pending.
std::vector<BillItem> BillDraft::pendingKotItems() const
{
    std::vector<BillItem> pending;
    for (const BillItem& item : items) {
        if (item.kotPendingQuantity() > 0)
            pending.push_back(item);
    }
    return pending;
}

void BillDraft::markKotPrinted()
{
    for (BillItem& item : items) {
        // Raises the printed count to the whole quantity: 3 printed of 5 becomes 5, and only units
        // added later are pending again. Lines that do not go on a KOT keep their count.
        if (item.kotEnabled() && item.kotPendingQuantity() > 0)
            item = item.copyWith({.kotPrintedQuantity = item.quantity()});
    }
}

// The token counterpart of pendingKotItems(), based on its own printed count, so a line can be
// pending for one and finished for the other.
std::vector<BillItem> BillDraft::pendingTokenItems() const
{
    std::vector<BillItem> pending;
    for (const BillItem& item : items) {
        if (item.tokenPendingQuantity() > 0)
            pending.push_back(item);
    }
    return pending;
}

// Touches only the token count; what is pending for a KOT stays as it was.
void BillDraft::markTokenPrinted()
{
    for (BillItem& item : items) {
        if (item.tokenEnabled() && item.tokenPendingQuantity() > 0)
            item = item.copyWith({.tokenPrintedQuantity = item.quantity()});
    }
}

} // namespace billing_home
