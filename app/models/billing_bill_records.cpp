/*
 * Converts bill lines, bills, drafts, swap logs and KOT cancel logs to JSON and back, and holds
 * the amount rules they share. The readers are templates over the JSON type, so fromJson() and
 * readRecord() apply the same fallbacks and repairs. A bill's amounts are read in order, because
 * each fallback builds on the ones before it. A line's quantity history lives in
 * BillingQuantityChanges, which has room for one change inside itself and uses the heap for more.
 * normalizedInPlace() makes that history add up to the quantity whenever a line is read or
 * written.
 */
#include "models/billing_bill_records.h"

#include "models/billing_fast_json.h"
#include "models/billing_value_readers.h"
#include "utils/money_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

using namespace billing_store_service;

namespace {

constexpr std::string_view kDefaultCategory = "General";
constexpr std::string_view kDefaultUnit = "pcs";
constexpr std::string_view kDefaultKotType = "Kitchen";
constexpr std::string_view kManualSource = "manual";

// The upper bound for printed counts, which may also be 0. The history of a line is held to the
// narrower range of 1 to 999.
constexpr std::int64_t kMaxPrintedQuantity = 999999;
constexpr std::int64_t kMinLineQuantity = 1;
constexpr std::int64_t kMaxLineQuantity = 999;

// The quantity rounded to a whole number (halves away from zero) and held
// within low..high. A quantity that is not a number takes the low end.
std::int64_t wholeQuantityWithin(double quantity, std::int64_t low, std::int64_t high)
{
    // Taken out first, because both comparisons below are false for NaN and casting it to an
    // integer is undefined.
    if (std::isnan(quantity))
        return low;
    const double rounded = std::round(quantity);
    // The bounds are tested as doubles before the cast, so an infinite or huge quantity does not
    // reach it. Within 1 to 999, 2.5 gives 3, 0.4 rounds to 0 and gives 1, and 1500 gives 999.
    if (rounded <= static_cast<double>(low))
        return low;
    if (rounded >= static_cast<double>(high))
        return high;
    return static_cast<std::int64_t>(rounded);
}

// Drops zero amounts, fills in missing sources and sums what is left. If the sum is not the whole
// quantity, or nothing is left, one manual change takes the place of the history. Amounts 2, 0 and
// 1 become 2 and 1 for a quantity of 3, but a single change of 5 for a quantity of 5.
BillingQuantityChanges normalizedInPlace(BillingQuantityChanges&& changes, double quantity)
{
    // In place: a load reads millions of lines, nearly all of them consistent
    // already, and a second list for each was as many allocations again.
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [](const BillingQuantityChange& change) { return change.amount == 0; }),
                  changes.end());
    std::int64_t keptSum = 0;
    // Stored amounts so large that their sum overflows cannot describe a line
    // of at most 999; such a history is replaced.
    bool overflowed = false;
    for (BillingQuantityChange& change : changes) {
        if (change.source.empty())
            change.source = kManualSource;
        const std::int64_t amount = change.amount;
        // Tested before adding, since signed overflow is undefined. Subtracting a positive amount
        // from the maximum, or a negative one from the minimum, cannot overflow itself.
        if ((amount > 0 && keptSum > std::numeric_limits<std::int64_t>::max() - amount)
            || (amount < 0 && keptSum < std::numeric_limits<std::int64_t>::min() - amount))
            overflowed = true;
        else
            keptSum += amount;
    }
    // The history counts whole units even when the quantity is a fraction: a line of 0.25 needs a
    // sum of 1, and a line of 2.5 a sum of 3.
    const std::int64_t target = wholeQuantityWithin(quantity, kMinLineQuantity, kMaxLineQuantity);
    if (changes.empty() || overflowed || keptSum != target)
        changes = {BillingQuantityChange{target, kManualSource}};
    // The parameter is a named reference to the caller's list; the move hands its storage to the
    // result instead of copying it.
    return std::move(changes);
}

} // namespace

// ---------------------------------------------------------------------------
// BillingQuantityChanges

// Changes are trivially copyable, so they move as bytes; the bytes copied
// into fresh memory are the changes themselves.

BillingQuantityChanges& BillingQuantityChanges::operator=(const BillingQuantityChanges& other)
{
    // Assigning a list to itself would clear the changes before they are copied.
    if (this != &other) {
        clear();
        append(other.begin(), other.end());
    }
    return *this;
}

// Grows the storage to exactly count changes and never shrinks it. Pointers and iterators into the
// list are invalid after it has grown.
void BillingQuantityChanges::reserve(size_type count)
{
    if (count <= capacity_)
        return;
    // The capacity is stored through a 32-bit cast, which would silently cut off a larger count.
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("quantity history too long");
    // Allocated before the old storage is touched, so a failed allocation leaves the list as it
    // was.
    auto* grown = static_cast<BillingQuantityChange*>(::operator new(count * sizeof(BillingQuantityChange)));
    if (size_ > 0)
        std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data()), size_ * sizeof(BillingQuantityChange));
    // release() sets size_ to 0, so the count is carried across it. The changes have to be copied
    // out before that call, because it frees the old block.
    const std::uint32_t kept = size_;
    release();
    storage_.heap = grown;
    size_ = kept;
    capacity_ = static_cast<std::uint32_t>(count);
}

void BillingQuantityChanges::push_back(const BillingQuantityChange& change)
{
    // `change` may be one of these changes: copied before any growth.
    const BillingQuantityChange copy = change;
    // A full list doubles: the capacity goes from 1 to 2, 4 and 8, so a run of appends seldom has
    // to copy the whole list.
    if (size_ == capacity_)
        reserve(std::max<size_type>(2, size_type(capacity_) * 2));
    std::memcpy(static_cast<void*>(data() + size_), static_cast<const void*>(&copy), sizeof copy);
    ++size_;
}

BillingQuantityChanges::iterator BillingQuantityChanges::insert(const_iterator position,
                                                                const BillingQuantityChange* first,
                                                                const BillingQuantityChange* last)
{
    // Kept as an index, because reserve() can move the storage and leave position pointing into
    // the freed block.
    const size_type at = static_cast<size_type>(position - begin());
    const size_type count = static_cast<size_type>(last - first);
    if (count == 0)
        return begin() + at;
    if (first >= begin() && first < end()) {
        // Inserting some of these very changes: from a copy of them.
        const std::vector<BillingQuantityChange> copy(first, last);
        // Nothing has grown yet, so position is still valid. The copy lies outside this list, so
        // the call goes only one level deeper.
        return insert(position, copy.data(), copy.data() + copy.size());
    }
    // Takes the larger of the exact need and double the capacity: a full list of 4 that gets 6
    // more grows to 10, not 8.
    if (size_ + count > capacity_)
        reserve(std::max<size_type>(size_ + count, size_type(capacity_) * 2));
    BillingQuantityChange* where = data() + at;
    // The tail's old and new places can overlap, hence memmove. Inserting two changes at index 1
    // of four moves the last three to indexes 3 to 5, and the new ones fill 1 and 2.
    std::memmove(static_cast<void*>(where + count), static_cast<const void*>(where),
                 (size_ - at) * sizeof(BillingQuantityChange));
    std::memcpy(static_cast<void*>(where), static_cast<const void*>(first), count * sizeof(BillingQuantityChange));
    size_ += static_cast<std::uint32_t>(count);
    return where;
}

// Slides the tail down over the removed range and keeps the capacity. Nothing is allocated, so
// iterators before the range stay valid; an empty range changes nothing.
BillingQuantityChanges::iterator BillingQuantityChanges::erase(const_iterator first, const_iterator last) noexcept
{
    BillingQuantityChange* from = begin() + (first - begin());
    const size_type count = static_cast<size_type>(last - first);
    const size_type after = static_cast<size_type>(end() - last);
    std::memmove(static_cast<void*>(from), static_cast<const void*>(from + count), after * sizeof(BillingQuantityChange));
    size_ -= static_cast<std::uint32_t>(count);
    return from;
}

// Compares lengths and changes in order. Where the changes are stored and how much room is
// reserved play no part.
bool operator==(const BillingQuantityChanges& a, const BillingQuantityChanges& b) noexcept
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.amount == y.amount && x.source == y.source;
    });
}

void BillingQuantityChanges::append(const BillingQuantityChange* first, const BillingQuantityChange* last)
{
    insert(end(), first, last);
}

// Expects this list to own no heap block, because storage_ is overwritten here without freeing
// anything. A caller that may hold one has to call release() first.
void BillingQuantityChanges::takeFrom(BillingQuantityChanges& other) noexcept
{
    // A heap block changes hands by its pointer. A change stored inside the other object has to be
    // copied, since it goes away with that object.
    if (other.onHeap())
        storage_.heap = other.storage_.heap;
    else if (other.size_ > 0)
        std::memcpy(static_cast<void*>(&storage_.one), static_cast<const void*>(&other.storage_.one),
                    sizeof(BillingQuantityChange));
    size_ = other.size_;
    capacity_ = other.capacity_;
    // The other list returns to the empty state with its one inner slot, so the block has a single
    // owner and is freed once.
    other.storage_.heap = nullptr;
    other.size_ = 0;
    other.capacity_ = 1;
}

// Besides freeing a heap block it restores the empty state, where a capacity of 1 stands for the
// slot inside the object.
void BillingQuantityChanges::release() noexcept
{
    if (onHeap())
        ::operator delete(storage_.heap);
    storage_.heap = nullptr;
    size_ = 0;
    capacity_ = 1;
}

// ---------------------------------------------------------------------------
// BillingQuantityChange

namespace {

template <class Json>
BillingQuantityChange readQuantityChange(const Json& json)
{
    BillingQuantityChange change;
    change.amount = readInt(valueAt(json, "amount"));
    change.source = readText(valueAt(json, "source"), kManualSource);
    return change;
}

} // namespace

BillingQuantityChange BillingQuantityChange::fromJson(const BillingJson& json)
{
    return readQuantityChange(json);
}

BillingJson BillingQuantityChange::toJson() const
{
    BillingJson json = BillingJson::object();
    json["amount"] = amount;
    json["source"] = source;
    return json;
}

// ---------------------------------------------------------------------------
// BillingBillItem

namespace {

// The quantity has to be read before the printed counts and the history, because both are checked
// against it.
template <class Json>
BillingBillItem readBillItem(const Json& json)
{
    BillingBillItem item;
    item.productId = readText(valueAt(json, "productId"));
    item.stockSourceProductId = readText(valueAt(json, "stockSourceProductId"));
    item.productName = readText(valueAt(json, "productName"));
    item.category = readNonEmptyString(valueAt(json, "category"), kDefaultCategory);
    item.unit = readText(valueAt(json, "unit"), kDefaultUnit);
    item.quantity = readDouble(valueAt(json, "quantity"));
    item.rate = readDouble(valueAt(json, "rate"));
    item.kotEnabled = readTrueOnly(valueAt(json, "kotEnabled"));
    item.kotType = readNonEmptyString(valueAt(json, "kotType"), kDefaultKotType);

    // No more can have been printed than the line holds. With a quantity of 2.5 the bound is 3, so
    // a stored count of 7 becomes 3 and a count of -1 becomes 0. The bound applies to KOT and
    // token counts alike.
    const std::int64_t printedBound = wholeQuantityWithin(item.quantity, 0, kMaxPrintedQuantity);
    item.kotPrintedQuantity = std::clamp<std::int64_t>(readInt(valueAt(json, "kotPrintedQuantity")), 0, printedBound);
    item.tokenEnabled = readTrueOnly(valueAt(json, "tokenEnabled"));
    item.tokenPrintedQuantity =
        std::clamp<std::int64_t>(readInt(valueAt(json, "tokenPrintedQuantity")), 0, printedBound);

    // The decoded list is a temporary, so it is repaired in place without another copy.
    item.quantityChanges = normalizedInPlace(
        decodeList<BillingQuantityChanges>(valueAt(json, "quantityChanges"),
                                           [](const auto& element) { return readQuantityChange(element); }),
        item.quantity);
    readLineTax(item, json);
    return item;
}

} // namespace

BillingBillItem BillingBillItem::fromJson(const BillingJson& json)
{
    return readBillItem(json);
}

// The line is read completely before it is assigned, so an exception while reading leaves the
// caller's record unchanged.
void billing_store_service::readRecord(const FastJson& json, BillingBillItem& record)
{
    record = readBillItem(json);
}

BillingJson BillingBillItem::toJson() const
{
    BillingJson json = BillingJson::object();
    json["productId"] = productId;
    json["stockSourceProductId"] = stockSourceProductId;
    json["productName"] = productName;
    json["category"] = category;
    json["unit"] = unit;
    json["quantity"] = quantity;
    json["rate"] = rate;
    json["kotEnabled"] = kotEnabled;
    json["kotType"] = kotType;
    json["kotPrintedQuantity"] = kotPrintedQuantity;
    json["tokenEnabled"] = tokenEnabled;
    json["tokenPrintedQuantity"] = tokenPrintedQuantity;
    // A line built in memory may carry a history that no longer matches its
    // quantity; what is written always does.
    json["quantityChanges"] = encodeList(normalizeQuantityChanges(quantityChanges, quantity));
    writeLineTax(*this, json);
    return json;
}

// Takes all six tax fields as they stand in changes, including those the caller did not set. The
// other fields of the line stay as they are.
BillingBillItem BillingBillItem::copyWith(const CopyWith& changes) const
{
    BillingBillItem copy = *this;
    copy.taxCategory = changes.taxCategory;
    copy.taxRate = changes.taxRate;
    copy.cessRate = changes.cessRate;
    copy.taxableValue = changes.taxableValue;
    copy.taxAmount = changes.taxAmount;
    copy.cessAmount = changes.cessAmount;
    return copy;
}

// ---------------------------------------------------------------------------
// BillingPaymentSwapLog

namespace {

template <class Json>
BillingPaymentSwapLog readPaymentSwapLog(const Json& json)
{
    BillingPaymentSwapLog log;
    log.time = readDateTime(valueAt(json, "time"));
    log.oldStatus = readText(valueAt(json, "oldStatus"), BillingBillStatus::saved);
    log.oldCashPaid = readDouble(valueAt(json, "oldCashPaid"));
    log.oldUpiPaid = readDouble(valueAt(json, "oldUpiPaid"));
    log.newStatus = readText(valueAt(json, "newStatus"), BillingBillStatus::saved);
    log.newCashPaid = readDouble(valueAt(json, "newCashPaid"));
    log.newUpiPaid = readDouble(valueAt(json, "newUpiPaid"));
    return log;
}

} // namespace

BillingPaymentSwapLog BillingPaymentSwapLog::fromJson(const BillingJson& json)
{
    return readPaymentSwapLog(json);
}

BillingJson BillingPaymentSwapLog::toJson() const
{
    BillingJson json = BillingJson::object();
    json["time"] = time.toIsoString();
    json["oldStatus"] = oldStatus;
    json["oldCashPaid"] = oldCashPaid;
    json["oldUpiPaid"] = oldUpiPaid;
    json["newStatus"] = newStatus;
    json["newCashPaid"] = newCashPaid;
    json["newUpiPaid"] = newUpiPaid;
    return json;
}

// ---------------------------------------------------------------------------
// BillingBill

namespace {

// The order of the reads matters: the subtotal falls back on the lines, the discount on the
// subtotal, the total on both, and the cash paid on total, tip and status.
template <class Json>
BillingBill readBill(const Json& json)
{
    BillingBill bill;
    bill.id = readId(valueAt(json, "id"));
    bill.billNumber = readInt(valueAt(json, "billNumber"));
    bill.slotNumber = readInt(valueAt(json, "slotNumber"));
    bill.createdAt = readDateTime(valueAt(json, "createdAt"));
    bill.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readBillItem(element); });

    // Older bills were stored without their computed amounts; they are
    // rebuilt from the lines and the discount as entered.
    double linesSum = 0;
    for (const BillingBillItem& item : bill.items)
        linesSum += item.quantity * item.rate;
    // The sum of the lines is only the fallback; a stored subtotal is not checked against it.
    bill.subtotal = readDouble(valueAt(json, "subtotal"), linesSum);
    bill.discountType = readDiscountType(valueAt(json, "discountType"));
    bill.discountValue = readDouble(valueAt(json, "discountValue"));
    // For lines of 2 at 50 and 1 at 100 with a 10 percent discount, the fallbacks give a subtotal
    // of 200, a discount of 20 and a total of 180.
    bill.discountAmount = readDouble(valueAt(json, "discountAmount"),
                                     calculateDiscountAmount(bill.discountType, bill.discountValue, bill.subtotal));
    bill.total = readDouble(valueAt(json, "total"), clampToSubtotal(bill.subtotal - bill.discountAmount, bill.subtotal));
    bill.waiterTip = readNonNegative(valueAt(json, "waiterTip"));
    bill.status = readText(valueAt(json, "status"), BillingBillStatus::saved);
    bill.cashPaid = readDouble(valueAt(json, "cashPaid"));
    bill.upiPaid = readDouble(valueAt(json, "upiPaid"));

    // Paid bills of older data carry no payment amounts or time: the whole
    // bill counts as paid in cash when it was made.
    const bool paid = bill.status == BillingBillStatus::paid;
    // Amounts stored as 0 are treated like missing ones. A total of 180 with a tip of 20 gives 200
    // in cash; if either amount is above 0, both stay as read.
    if (paid && bill.cashPaid <= 0 && bill.upiPaid <= 0)
        bill.cashPaid = bill.total + bill.waiterTip;
    bill.paidAt = readOptionalDateTime(valueAt(json, "paidAt"));
    // This needs createdAt and the status to have been read already. A bill that is not paid keeps
    // an empty payment time.
    if (!bill.paidAt && paid)
        bill.paidAt = bill.createdAt;

    bill.partyId = readOptionalText(valueAt(json, "partyId"));
    bill.partyName = readOptionalText(valueAt(json, "partyName"));
    bill.staffShiftId = readText(valueAt(json, "staffShiftId"));
    bill.staffName = readText(valueAt(json, "staffName"));
    bill.paymentSwapLogs = decodeList(valueAt(json, "paymentSwapLogs"), [](const auto& element) { return readPaymentSwapLog(element); });
    return bill;
}

} // namespace

BillingBill BillingBill::fromJson(const BillingJson& json)
{
    return readBill(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingBill& record)
{
    record = readBill(json);
}

BillingJson BillingBill::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["billNumber"] = billNumber;
    json["slotNumber"] = slotNumber;
    json["createdAt"] = createdAt.toIsoString();
    json["items"] = encodeList(items);
    // The amounts are written as they stand, not worked out again, so whoever changes the lines or
    // the discount has to update them first.
    json["subtotal"] = subtotal;
    json["discountType"] = discountType;
    json["discountValue"] = discountValue;
    json["discountAmount"] = discountAmount;
    json["total"] = total;
    json["waiterTip"] = waiterTip;
    json["status"] = status;
    json["cashPaid"] = cashPaid;
    json["upiPaid"] = upiPaid;
    json["paidAt"] = optionalDateTimeJson(paidAt);
    json["partyId"] = optionalTextJson(partyId);
    json["partyName"] = optionalTextJson(partyName);
    json["staffShiftId"] = staffShiftId;
    json["staffName"] = staffName;
    json["paymentSwapLogs"] = encodeList(paymentSwapLogs);
    return json;
}

// Status, payments, tip and swap logs come from changes in every case, so a caller passes the
// current values to keep them. Payment time and party stay unless a new value is given. An empty
// optional there means no change, which is why removing them takes the clear flags, and those win
// over a given value.
BillingBill BillingBill::copyWith(const CopyWith& changes) const
{
    BillingBill copy = *this;
    copy.status = changes.status;
    copy.cashPaid = changes.cashPaid;
    copy.upiPaid = changes.upiPaid;
    copy.waiterTip = changes.waiterTip;
    copy.paymentSwapLogs = changes.paymentSwapLogs;
    if (changes.clearPaidAt)
        copy.paidAt.reset();
    else if (changes.paidAt)
        copy.paidAt = changes.paidAt;
    if (changes.clearParty) {
        copy.partyId.reset();
        copy.partyName.reset();
    } else {
        if (changes.partyId)
            copy.partyId = changes.partyId;
        if (changes.partyName)
            copy.partyName = changes.partyName;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// BillingDraft

namespace {

// A draft holds the discount as entered but no subtotal, discount amount or total. Its lines go
// through the same reader as those of a bill, with the same repairs.
template <class Json>
BillingDraft readDraft(const Json& json)
{
    BillingDraft draft;
    draft.slotNumber = readInt(valueAt(json, "slotNumber"));
    draft.updatedAt = readDateTime(valueAt(json, "updatedAt"));
    draft.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readBillItem(element); });
    draft.discountType = readDiscountType(valueAt(json, "discountType"));
    draft.discountValue = readDouble(valueAt(json, "discountValue"));
    draft.waiterTip = readNonNegative(valueAt(json, "waiterTip"));
    draft.estimatePrinted = readTrueOnly(valueAt(json, "estimatePrinted"));
    return draft;
}

} // namespace

BillingDraft BillingDraft::fromJson(const BillingJson& json)
{
    return readDraft(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingDraft& record)
{
    record = readDraft(json);
}

BillingJson BillingDraft::toJson() const
{
    BillingJson json = BillingJson::object();
    json["slotNumber"] = slotNumber;
    json["updatedAt"] = updatedAt.toIsoString();
    json["items"] = encodeList(items);
    json["discountType"] = discountType;
    json["discountValue"] = discountValue;
    json["waiterTip"] = waiterTip;
    json["estimatePrinted"] = estimatePrinted;
    return json;
}

// ---------------------------------------------------------------------------
// BillingKotCancelLog

namespace {

template <class Json>
BillingKotCancelLog readKotCancelLog(const Json& json)
{
    BillingKotCancelLog log;
    log.id = readId(valueAt(json, "id"));
    log.time = readDateTime(valueAt(json, "time"));
    log.slotNumber = readInt(valueAt(json, "slotNumber"));
    log.productName = readText(valueAt(json, "productName"));
    log.unit = readText(valueAt(json, "unit"), kDefaultUnit);

    // Older logs did not split the quantity: all of it had gone out on a KOT.
    const std::int64_t quantity = readInt(valueAt(json, "quantity"));
    // Either key marks a log as split. With neither, a quantity of 3 reads as 3 generated and 0
    // not generated.
    if (hasKey(json, "generatedQuantity") || hasKey(json, "notGeneratedQuantity")) {
        log.generatedQuantity = readInt(valueAt(json, "generatedQuantity"));
        log.notGeneratedQuantity = readInt(valueAt(json, "notGeneratedQuantity"));
    } else {
        log.generatedQuantity = quantity;
        log.notGeneratedQuantity = 0;
    }
    // A stored quantity above 0 wins and is not compared with the two parts. Otherwise they are
    // added: 2 generated and 1 not generated give 3.
    log.quantity = quantity > 0 ? quantity : log.generatedQuantity + log.notGeneratedQuantity;

    log.kotType = readNonEmptyString(valueAt(json, "kotType"), kDefaultKotType);
    log.previousQuantity = readInt(valueAt(json, "previousQuantity"));
    log.newQuantity = readInt(valueAt(json, "newQuantity"));
    return log;
}

} // namespace

BillingKotCancelLog BillingKotCancelLog::fromJson(const BillingJson& json)
{
    return readKotCancelLog(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingKotCancelLog& record)
{
    record = readKotCancelLog(json);
}

BillingJson BillingKotCancelLog::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["time"] = time.toIsoString();
    json["slotNumber"] = slotNumber;
    json["productName"] = productName;
    json["unit"] = unit;
    json["quantity"] = quantity;
    // Both parts are written in every case, so a log read without them takes the split branch the
    // next time.
    json["generatedQuantity"] = generatedQuantity;
    json["notGeneratedQuantity"] = notGeneratedQuantity;
    json["kotType"] = kotType;
    json["previousQuantity"] = previousQuantity;
    json["newQuantity"] = newQuantity;
    return json;
}

// ---------------------------------------------------------------------------
// Shared functions

namespace billing_store_service {

// Stored data can make the range empty (a negative subtotal); the lower bound
// wins then, so a total or discount is never negative.
double clampToSubtotal(double value, double subtotal)
{
    // std::clamp would be undefined with an upper bound below 0. With a subtotal of 200, a value
    // of 250 gives 200 and -5 gives 0. A value that is not a number gives 0 too, because std::max
    // then keeps its first argument.
    return std::max(0.0, std::min(value, subtotal));
}

BillingQuantityChanges normalizeQuantityChanges(const BillingQuantityChanges& changes, double quantity)
{
    // Works on a copy, so the caller's history keeps its zero amounts and empty sources.
    return normalizedInPlace(BillingQuantityChanges(changes), quantity);
}

double calculateDiscountAmount(std::string_view discountType, double discountValue, double subtotal)
{
    // Written as negated comparisons so that NaN also means no discount. Past this point the
    // subtotal is above 0, which gives the clamp below a valid range.
    if (!(subtotal > 0) || !(discountValue > 0))
        return 0;
    // A percentage is held to 0 to 100: 10 percent of 200 is 20, and 150 percent counts as 100.
    // Every other type is taken as an amount of money, so 250 off a subtotal of 200 is cut to 200
    // below.
    const double amount = discountType == BillingDiscountType::percent
                              ? std::clamp(discountValue, 0.0, 100.0) / 100.0 * subtotal
                              : discountValue;
    return std::clamp(amount, 0.0, subtotal);
}

double billingBillReceivedAmount(const BillingBill& bill)
{
    // The sum is tested, not each part, so a negative part lowers the result: 100 and -30 give 70,
    // while 20 and -30 give 0.
    const double received = bill.cashPaid + bill.upiPaid;
    return received > 0 ? money_rounding::roundTwoDecimalsByText(received) : 0;
}

double billingBillDueAmount(const BillingBill& bill)
{
    // Received money can include the tip while the total does not: a total of 180 with 200
    // received gives -20, which counts as nothing due. The difference is rounded again because
    // subtracting doubles leaves small errors, as in 100.1 - 100.
    const double due = bill.total - billingBillReceivedAmount(bill);
    return due > 0 ? money_rounding::roundTwoDecimalsByText(due) : 0;
}

} // namespace billing_store_service
