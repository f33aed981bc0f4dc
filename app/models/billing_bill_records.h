#pragma once

// Counter sales as the store keeps them: the saved bill with its lines and
// their quantity histories, the open bill of a billing slot, the log of a
// saved bill's payment change and the log of KOT quantities taken off an open
// bill. The bill money functions that many pages share live here too.

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "models/billing_shared_text.h"
#include "models/billing_value_sets.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// One change of a line's quantity.
struct BillingQuantityChange
{
    // Signed: +1 when one is added, negative when taken off.
    std::int64_t amount = 0;
    // The kind of input that made the change ("manual", or "step" from the
    // billing home).
    BillingSharedText source = BillingSharedText::constant<"manual">();

    static BillingQuantityChange fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// A line's quantity history, oldest first. Read like a std::vector: a year's
// store holds millions of lines and nearly every one has a single change, so
// that change sits inside the object (no bigger than a std::vector) and only
// a longer history takes memory of its own.
class BillingQuantityChanges
{
public:
    using value_type = BillingQuantityChange;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = BillingQuantityChange&;
    using const_reference = const BillingQuantityChange&;
    using iterator = BillingQuantityChange*;
    using const_iterator = const BillingQuantityChange*;

    BillingQuantityChanges() noexcept {}
    BillingQuantityChanges(std::initializer_list<BillingQuantityChange> changes)
    {
        append(changes.begin(), changes.end());
    }
    BillingQuantityChanges(const std::vector<BillingQuantityChange>& changes)
    {
        append(changes.data(), changes.data() + changes.size());
    }
    BillingQuantityChanges(const BillingQuantityChanges& other) { append(other.begin(), other.end()); }
    BillingQuantityChanges(BillingQuantityChanges&& other) noexcept { takeFrom(other); }
    BillingQuantityChanges& operator=(const BillingQuantityChanges& other);
    BillingQuantityChanges& operator=(BillingQuantityChanges&& other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    ~BillingQuantityChanges() { release(); }

    // For the callers that keep a history of their own as a std::vector.
    operator std::vector<BillingQuantityChange>() const { return {begin(), end()}; }

    bool empty() const noexcept { return size_ == 0; }
    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }

    BillingQuantityChange* data() noexcept { return onHeap() ? storage_.heap : &storage_.one; }
    const BillingQuantityChange* data() const noexcept { return onHeap() ? storage_.heap : &storage_.one; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    BillingQuantityChange& operator[](size_type index) noexcept { return data()[index]; }
    const BillingQuantityChange& operator[](size_type index) const noexcept { return data()[index]; }
    BillingQuantityChange& front() noexcept { return data()[0]; }
    const BillingQuantityChange& front() const noexcept { return data()[0]; }
    BillingQuantityChange& back() noexcept { return data()[size_ - 1]; }
    const BillingQuantityChange& back() const noexcept { return data()[size_ - 1]; }

    void reserve(size_type count);
    void push_back(const BillingQuantityChange& change);
    // The changes of [first, last) put before `position`.
    iterator insert(const_iterator position, const BillingQuantityChange* first, const BillingQuantityChange* last);
    iterator erase(const_iterator first, const_iterator last) noexcept;
    void clear() noexcept { size_ = 0; }

    friend bool operator==(const BillingQuantityChanges& a, const BillingQuantityChanges& b) noexcept;

private:
    static_assert(std::is_trivially_copyable_v<BillingQuantityChange>
                      && std::is_trivially_destructible_v<BillingQuantityChange>,
                  "changes are moved as bytes");

    bool onHeap() const noexcept { return capacity_ > 1; }
    void append(const BillingQuantityChange* first, const BillingQuantityChange* last);
    void takeFrom(BillingQuantityChanges& other) noexcept;
    void release() noexcept;

    union Storage
    {
        Storage() noexcept : heap(nullptr) {}
        BillingQuantityChange one;
        BillingQuantityChange* heap;
    } storage_;
    std::uint32_t size_ = 0;
    // 1 while the history is the one inside.
    std::uint32_t capacity_ = 1;
};

// One line of a bill, of a draft, or of the exchange side of a sales return.
// It has no identifier.
struct BillingBillItem
{
    // The product and its name at the time: a store's lines name the same
    // few thousand products over and over.
    BillingSharedText productId;
    // Product whose stock the line takes; empty means as the product says.
    // Names a catalogue product, so few distinct values.
    BillingSharedText stockSourceProductId;
    BillingSharedText productName;
    BillingSharedText category = BillingSharedText::constant<"General">();
    BillingSharedText unit = BillingSharedText::constant<"pcs">();
    double quantity = 0;
    double rate = 0;
    BillingSharedText kotType = BillingSharedText::constant<"Kitchen">();
    // How much of the quantity has gone out on KOTs / counter tokens; read
    // back within 0 and the quantity rounded to a whole number.
    std::int64_t kotPrintedQuantity = 0;
    std::int64_t tokenPrintedQuantity = 0;
    // The changes that built the quantity, oldest first. Consistent with the
    // quantity when read, and made consistent again when written.
    BillingQuantityChanges quantityChanges;
    BillingSharedText hsnCode;
    BillingSharedText taxCategory = BillingSharedText::constant<"none">();
    double taxRate = 0;
    double cessRate = 0;
    // The tax snapshot stored with the line.
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
    // The flags sit together: a store holds millions of lines.
    bool kotEnabled = false;
    bool tokenEnabled = false;
    // `rate` includes tax.
    bool taxIncluded = true;

    static BillingBillItem fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // The tax service stores a line's tax this way; every field is given.
    struct CopyWith
    {
        std::string taxCategory{};
        double taxRate = 0;
        double cessRate = 0;
        double taxableValue = 0;
        double taxAmount = 0;
        double cessAmount = 0;
    };
    BillingBillItem copyWith(const CopyWith& changes) const;
};

// A change of a saved bill's payment. Lives in its bill's paymentSwapLogs.
struct BillingPaymentSwapLog
{
    BillingDateTime time = BillingDateTime::now();
    std::string oldStatus = std::string(BillingBillStatus::saved);
    double oldCashPaid = 0;
    double oldUpiPaid = 0;
    std::string newStatus = std::string(BillingBillStatus::saved);
    double newCashPaid = 0;
    double newUpiPaid = 0;

    static BillingPaymentSwapLog fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// A saved sale.
struct BillingBill
{
    std::string id;
    std::int64_t billNumber = 0;
    std::int64_t slotNumber = 0;
    // Business date with the clock time.
    BillingDateTime createdAt = BillingDateTime::now();
    std::vector<BillingBillItem> items;
    // Before the bill discount.
    double subtotal = 0;
    BillingSharedText discountType = BillingDiscountType::amount;
    // As entered: rupees or a percentage.
    double discountValue = 0;
    // In rupees.
    double discountAmount = 0;
    // Payable, tip not included.
    double total = 0;
    // Received on top of the total.
    double waiterTip = 0;
    // "paid" or "unpaid"; older data holds "saved" or "printed", and any other
    // text is kept as read.
    BillingSharedText status = BillingBillStatus::saved;
    double cashPaid = 0;
    double upiPaid = 0;
    std::optional<BillingDateTime> paidAt;
    // Borrower (credit customer) and their name at the time; a store has few
    // borrowers and many bills.
    std::optional<BillingSharedText> partyId;
    std::optional<BillingSharedText> partyName;
    // Empty when taken outside a staff shift. A shift spans many bills.
    BillingSharedText staffShiftId;
    BillingSharedText staffName;
    // Newest first.
    std::vector<BillingPaymentSwapLog> paymentSwapLogs;

    static BillingBill fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // The payment swap of a saved bill. The first five fields always replace
    // theirs; paidAt and the party keep the current values unless given or
    // cleared.
    struct CopyWith
    {
        std::string status{};
        double cashPaid = 0;
        double upiPaid = 0;
        double waiterTip = 0;
        std::vector<BillingPaymentSwapLog> paymentSwapLogs{};
        std::optional<BillingDateTime> paidAt{};
        bool clearPaidAt = false;
        std::optional<std::string> partyId{};
        std::optional<std::string> partyName{};
        bool clearParty = false;
    };
    BillingBill copyWith(const CopyWith& changes) const;
};

// The stored open document of one billing slot: slot 0 holds the open
// godown-to-counter transfer, slots 1 and above open bills. Known by its slot.
struct BillingDraft
{
    std::int64_t slotNumber = 0;
    BillingDateTime updatedAt = BillingDateTime::now();
    std::vector<BillingBillItem> items;
    std::string discountType = std::string(BillingDiscountType::amount);
    double discountValue = 0;
    double waiterTip = 0;
    bool estimatePrinted = false;

    static BillingDraft fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// Quantity taken off a KOT line of an open bill.
struct BillingKotCancelLog
{
    std::string id;
    BillingDateTime time = BillingDateTime::now();
    std::int64_t slotNumber = 0;
    std::string productName;
    std::string unit = "pcs";
    std::int64_t quantity = 0;
    // Of the quantity, the part already sent on a KOT and the part not yet.
    std::int64_t generatedQuantity = 0;
    std::int64_t notGeneratedQuantity = 0;
    std::string kotType = "Kitchen";
    // Line quantity before and after.
    std::int64_t previousQuantity = 0;
    std::int64_t newQuantity = 0;

    static BillingKotCancelLog fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

namespace billing_store_service {

// Internal to the billing store: a line's quantity history made consistent
// with its quantity. Zero changes are dropped and empty sources become
// "manual"; when what is left does not add up to the quantity (rounded,
// within 1..999), the history becomes one "manual" change of that amount.
BillingQuantityChanges normalizeQuantityChanges(const BillingQuantityChanges& changes, double quantity);

// Internal to the billing store: a stored total or discount within
// 0..subtotal, for bills and returns alike.
double clampToSubtotal(double value, double subtotal);

// Internal to the billing store: the discount in rupees, unrounded, within
// 0..subtotal. A percentage is taken within 0..100.
double calculateDiscountAmount(std::string_view discountType, double discountValue, double subtotal);

// The money received on a bill, tip included, rounded to two decimals.
double billingBillReceivedAmount(const BillingBill& bill);
// What is still due on a bill, never below 0. Money beyond the total is a tip
// and never makes anything due.
double billingBillDueAmount(const BillingBill& bill);

} // namespace billing_store_service
