#pragma once

// The working form of an open bill at the counter: one draft per billing
// slot with its lines. Internal to the billing dashboard: the controller owns
// the drafts, the billing home, slot board and bills pages read them, and the
// stored form is BillingDraft. No state outside the values themselves.

#include "models/billing_bill_records.h"
#include "utils/insertion_ordered_map.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace billing_home {

inline constexpr std::string_view kManualQuantitySource = "manual";
inline constexpr std::string_view kQuickQuantitySource = "quick";
inline constexpr std::string_view kStepQuantitySource = "step";

inline constexpr int kMinLineQuantity = 1;
inline constexpr int kMaxLineQuantity = 999;

// What a line is built from. Designated initialisers name the fields:
// BillItem({.productId = id, .productName = "Tea", .quantity = 2, .rate = 15}).
struct BillItemFields
{
    std::string productId{};
    std::string stockSourceProductId{};
    std::string productName{};
    std::string category = "General";
    std::string unit = "pcs";
    int quantity = 1;
    double rate = 0;
    bool kotEnabled = false;
    std::string kotType = "Kitchen";
    bool tokenEnabled = false;
    std::string hsnCode{};
    std::string taxCategory = "none";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    int kotPrintedQuantity = 0;
    int tokenPrintedQuantity = 0;
    // None starts the history with one "manual" change of the whole quantity.
    std::optional<std::vector<BillingQuantityChange>> quantityChanges = std::nullopt;
};

// One line of a draft. Immutable: every change makes a new line. Its
// quantity is the sum of its history, a whole number from 1 to 999.
class BillItem
{
public:
    // The history is made consistent with the quantity (zero changes
    // dropped, empty sources read "manual", a history that does not add up
    // becomes one "manual" change); the quantity is held within 1..999 and
    // the printed quantities within 0..the quantity given. A quantity below
    // 1, negative included, gives a line of 1.
    explicit BillItem(BillItemFields fields);

    const std::string& productId() const { return productId_; }
    const std::string& stockSourceProductId() const { return stockSourceProductId_; }
    const std::string& productName() const { return productName_; }
    const std::string& category() const { return category_; }
    const std::string& unit() const { return unit_; }
    double rate() const { return rate_; }
    bool kotEnabled() const { return kotEnabled_; }
    const std::string& kotType() const { return kotType_; }
    int kotPrintedQuantity() const { return kotPrintedQuantity_; }
    bool tokenEnabled() const { return tokenEnabled_; }
    int tokenPrintedQuantity() const { return tokenPrintedQuantity_; }
    // Oldest first.
    const std::vector<BillingQuantityChange>& quantityChanges() const { return quantityChanges_; }
    const std::string& hsnCode() const { return hsnCode_; }
    const std::string& taxCategory() const { return taxCategory_; }
    double taxRate() const { return taxRate_; }
    double cessRate() const { return cessRate_; }
    bool taxIncluded() const { return taxIncluded_; }

    int quantity() const { return quantity_; }
    // quantity × rate, unrounded.
    double total() const;
    // Units not yet sent on a KOT / counter token; 0 when the line does not
    // go on one.
    int kotPendingQuantity() const;
    int tokenPendingQuantity() const;
    // "2+1-1=2" (formatQuantityExpression of the history).
    std::string quantityExpression() const;

    // Absent values keep the current ones; every result goes through the
    // constructor again.
    struct CopyWith
    {
        std::optional<int> quantity = std::nullopt;
        std::optional<std::vector<BillingQuantityChange>> quantityChanges = std::nullopt;
        std::optional<int> kotPrintedQuantity = std::nullopt;
        std::optional<int> tokenPrintedQuantity = std::nullopt;
    };
    BillItem copyWith(const CopyWith& changes) const;
    BillItem copyWith() const { return copyWith(CopyWith{}); }

    // The line after adding delta units from source, or none when fewer than
    // 1 would remain. A run of presses of the same kind (same non-"manual"
    // source, same direction) folds into one change.
    std::optional<BillItem> applyQuantityChange(int delta, std::string_view source) const;

    // The line with its history replaced by one change of the whole quantity.
    BillItem withInitialSource(std::string_view source) const;

    // Equal in every field that describes the product, its price, printing
    // and tax; names compare trimmed and ignoring case. Printed quantities
    // and histories are not compared.
    bool isSameLine(const BillItem& other) const;

    // The stored line: quantity as a real, the tax snapshot left at 0. Bill
    // building uses the same conversion before it applies tax.
    BillingBillItem toStoredItem() const;
    // The line of a stored one: the quantity rounded (halves away from zero)
    // into 1..999, then the history and printed quantities made consistent.
    static BillItem fromStoredItem(const BillingBillItem& stored);

private:
    BillItemFields fieldsForCopy() const;

    std::string productId_;
    std::string stockSourceProductId_;
    std::string productName_;
    std::string category_;
    std::string unit_;
    double rate_ = 0;
    bool kotEnabled_ = false;
    std::string kotType_;
    int kotPrintedQuantity_ = 0;
    bool tokenEnabled_ = false;
    int tokenPrintedQuantity_ = 0;
    std::vector<BillingQuantityChange> quantityChanges_;
    std::string hsnCode_;
    std::string taxCategory_;
    double taxRate_ = 0;
    double cessRate_ = 0;
    bool taxIncluded_ = true;
    int quantity_ = 1;
};

// The open bill of one slot (slot 0: the godown-to-counter transfer). A
// mutable value owned by the dashboard controller. Operations that change the
// lines or the discount clear estimatePrinted; marking KOTs or tokens printed
// does not.
class BillDraft
{
public:
    explicit BillDraft(int slotNumber) : slotNumber(slotNumber) {}

    static BillDraft fromStoredDraft(const BillingDraft& stored);
    // Stamped with the present local time.
    BillingDraft toStoredDraft() const;

    int slotNumber;
    // In entry order.
    std::vector<BillItem> items;
    // "amount" or "percent".
    std::string discountType = "amount";
    // Rupees or a percentage; never negative.
    double discountValue = 0;
    double waiterTip = 0;
    // An estimate of exactly this content has been printed.
    bool estimatePrinted = false;

    bool isEmpty() const { return items.empty(); }
    // The sum of the line quantities, not the number of lines.
    int itemCount() const;
    // Unrounded, like every amount of a draft.
    double subtotal() const;
    double discountAmount() const;
    double total() const;

    // An entered line joins the first same line, or starts a new line whose
    // history is one change of its whole quantity from source.
    void addItem(const BillItem& item, std::string_view source);
    // Steps a line by delta with source "step", removing it when fewer than
    // 1 would remain. An index outside the lines changes nothing at all.
    void changeQuantity(int index, int delta);
    void setDiscount(std::string_view type, double value);
    // A line of another draft joins the first same line (quantities, printed
    // quantities and histories added up) or is appended as it is.
    void mergeItem(const BillItem& item);
    // The same content under another slot number.
    BillDraft copyForSlot(int newSlotNumber) const;

    std::vector<BillItem> pendingKotItems() const;
    void markKotPrinted();
    std::vector<BillItem> pendingTokenItems() const;
    void markTokenPrinted();
};

// The open drafts by slot number, as the dashboard controller holds them: in
// the order the slots were loaded or opened, which is the order they are
// stored in.
using BillDraftMap = InsertionOrderedMap<int, BillDraft>;

// "percent" for exactly that text, "amount" for anything else.
std::string normalizeDiscountType(std::string_view type);

// A history made consistent with a quantity: zero changes dropped, empty
// sources read "manual", the quantity held within 1..999; a history that then
// does not add up to it becomes one "manual" change of the whole quantity.
std::vector<BillingQuantityChange> normalizeItemQuantityChanges(
    const std::optional<std::vector<BillingQuantityChange>>& changes, int quantity);

// The draft discount in rupees within 0..subtotal, unrounded; a percentage is
// taken within 0..100. Nothing without a positive subtotal and value.
double calculateDraftDiscount(std::string_view type, double value, double subtotal);

// "2+1-1=2" for a history; just the quantity when there is none.
std::string formatQuantityExpression(std::span<const BillingQuantityChange> changes, std::int64_t quantity);

} // namespace billing_home
