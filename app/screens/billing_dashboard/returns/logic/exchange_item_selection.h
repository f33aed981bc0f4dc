#pragma once

// What the exchange item dialog works on: the stock products it offers, the
// category and search that narrow them, the keyboard highlight, the product
// picked for the next add, and the small exchange bill of chosen lines with
// the stock check that keeps it within counter stock. Plain values, no
// widgets; the dialog keeps the texts and the focus.

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/returns/logic/sales_exchange_saving.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_returns {

inline constexpr std::string_view kNoMatchingStockProductMessage = "No matching stock product found.";
inline constexpr std::string_view kAddExchangeItemMessage = "Add at least one exchange item.";

// "p1|s1|tea|cup|10.0000": two chosen lines with one key are one line.
std::string exchangeItemKey(const billing_home::BillItem& line);

// The quantity typed: a whole number of at least 1; anything else gives 1.
int enteredExchangeQuantity(std::string_view text);

class ExchangeItemSelection
{
public:
    using ProductPtr = BillingRecordPtr<BillingProduct>;

    // The store's whole catalogue; only stock-managed products are offered.
    explicit ExchangeItemSelection(std::vector<ProductPtr> products);

    const std::vector<ProductPtr>& stockProducts() const { return candidates_; }
    // "All", then the offered products' categories.
    const std::vector<std::string>& categoryOptions() const { return categoryOptions_; }
    const std::string& category() const { return category_; }
    // The category becomes "All" when it is not among the options.
    void ensureCategoryOffered();
    // Sets the category, the highlight to the first row, and drops the
    // selection.
    void setCategory(std::string_view category);

    // The offered products in the category, by name, then narrowed and
    // ranked by the search text.
    std::vector<ProductPtr> visibleProducts(std::string_view search) const;

    // After an edit of the search text: a new text (trimmed, lower-cased)
    // puts the highlight on the first row and drops the selection; then the
    // highlight is kept within the visible rows.
    void handleSearchChanged(std::string_view text, std::size_t visibleCount);
    // The highlighted row, none when nothing is visible.
    std::optional<std::size_t> highlight(std::size_t visibleCount) const;
    // Moves by delta with wrap-around; nothing happens without rows.
    void moveHighlight(int delta, std::size_t visibleCount);
    // Empties the search state: no selection, first row, no last text.
    void clear();

    const ProductPtr& selectedProduct() const { return selected_; }
    void selectProduct(ProductPtr product) { selected_ = std::move(product); }

    // What an add did.
    enum class AddResult
    {
        // Nothing was selected: the highlighted row is now selected.
        selectedHighlighted,
        added,
        // The message says why.
        refused,
    };
    struct AddOutcome
    {
        AddResult result = AddResult::refused;
        std::string message;
    };
    // Adds `quantity` of the selected product, or selects the highlighted
    // row when none is selected. A line with the same key grows instead of
    // a new one being added. An add clears the search state.
    AddOutcome addSelectedProduct(int quantity, const std::vector<ProductPtr>& visible);

    // The refusal message when counter stock, less what the chosen lines
    // already claim on the same stock (leaving out line `excluding`), does
    // not cover the quantity; none when it does.
    std::optional<std::string> stockRefusal(const BillingProduct& product, double quantity,
                                            std::optional<std::size_t> excluding = std::nullopt) const;
    // Stock the chosen lines claim on one target.
    double reservedStockFor(const std::string& targetProductId) const;

    const std::vector<billing_home::BillItem>& lines() const { return lines_; }
    // Steps a line by +1 or −1: a step the stock does not cover leaves the
    // line and gives the message; a line stepped below 1 goes.
    std::optional<std::string> changeItemQuantity(std::size_t line, int delta);
    void removeLine(std::size_t line);
    // Rate × quantity over the chosen lines, unrounded.
    double subtotal() const;

    struct Submission
    {
        std::optional<ExchangeSelectionDraft> draft;
        std::string message;
    };
    Submission submit(std::string_view noteText) const;

private:
    const BillingProduct* productById(const std::string& id) const;

    std::vector<ProductPtr> products_;
    std::vector<ProductPtr> candidates_;
    std::vector<std::string> categoryOptions_;
    std::string category_;
    std::size_t highlight_ = 0;
    std::string lastSearch_;
    ProductPtr selected_;
    std::vector<billing_home::BillItem> lines_;
};

} // namespace billing_returns
