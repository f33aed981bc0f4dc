/*
 * Holds the choices made while picking exchange goods and builds the list of lines that counter
 * stock can cover. The constructor filters the catalogue once; category and search then narrow it
 * in visibleProducts, and the caller passes that result, or its size, back to the highlight and
 * add methods. With nothing selected, an add takes two calls: the first selects the highlighted
 * row, the next checks stock and writes the line. Adding and stepping a quantity share
 * stockRefusal, which counts what the lines already claim. submit copies the lines into a draft
 * and changes nothing here.
 */
#include "screens/billing_dashboard/returns/logic/exchange_item_selection.h"

#include "screens/billing_dashboard/shared/logic/item_entry.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <charconv>

namespace billing_returns {

namespace {

// Stock amounts are doubles, and sums of fractions can miss by a hair: 0.1 + 0.2 comes out
// slightly above 0.3. This slack keeps a quantity that just fits from being refused.
constexpr double kStockTolerance = 0.0001;

std::string lowerTrimmed(std::string_view text)
{
    return text_utils::toLowerAscii(text_utils::trim(text));
}

} // namespace

// Name and unit ignore case and outer spaces, while the ids keep their case. The rate is part of
// the key, so the same product at two rates stays on two lines.
std::string exchangeItemKey(const billing_home::BillItem& line)
{
    return text_utils::trim(line.productId()) + '|' + text_utils::trim(line.stockSourceProductId()) + '|'
         + lowerTrimmed(line.productName()) + '|' + lowerTrimmed(line.unit()) + '|' + lineKeyRate(line.rate());
}

// " +12 " gives 12 and 5000 gives the line maximum, while "0", "-3" and "2.5" give 1. A number too
// long for long long also gives 1, not the maximum, because from_chars reports an error for it.
int enteredExchangeQuantity(std::string_view text)
{
    const std::string trimmed = text_utils::trim(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over by hand.
    if (first != last && *first == '+')
        ++first;
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Without the end test "2.5" would pass as 2, because from_chars stops at the first character
    // it cannot use.
    if (error != std::errc() || end != last || value < 1)
        return 1;
    // A line holds at most 999; the line itself caps it.
    return int(std::min<long long>(value, billing_home::kMaxLineQuantity));
}

// The full catalogue stays in products_ because a line's stock may come from a product that is not
// offered itself. candidates_ never holds null, so the code that walks it can dereference without
// a test.
ExchangeItemSelection::ExchangeItemSelection(std::vector<ProductPtr> products)
    : products_(std::move(products)), category_(billing_dashboard_screen::kAllCategoriesLabel)
{
    for (const ProductPtr& product : products_)
        if (product && stock_quantity::isStockManagedProduct(*product))
            candidates_.push_back(product);
    categoryOptions_ = billing_dashboard_screen::productCategoryOptions(candidates_);
}

void ExchangeItemSelection::ensureCategoryOffered()
{
    // setCategory takes any text unchecked; this is the step that turns an unknown one back into
    // the all label.
    if (std::find(categoryOptions_.begin(), categoryOptions_.end(), category_) == categoryOptions_.end())
        category_ = billing_dashboard_screen::kAllCategoriesLabel;
}

void ExchangeItemSelection::setCategory(std::string_view category)
{
    category_ = std::string(category);
    highlight_ = 0;
    selected_.reset();
}

std::vector<ExchangeItemSelection::ProductPtr> ExchangeItemSelection::visibleProducts(std::string_view search) const
{
    // Such a search gives an empty list, not the whole category.
    if (fuzzy_search::readsAsNothing(search))
        return {};
    // Each name is lower-cased once here instead of again in every comparison of the sort.
    std::vector<std::pair<std::string, ProductPtr>> byName;
    for (const ProductPtr& product : candidates_)
        if (billing_dashboard_screen::productMatchesCategory(*product, category_))
            byName.emplace_back(text_utils::toLowerAscii(product->name), product);
    // Stable, so products whose names differ only in case keep their catalogue order.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProductPtr> sorted;
    sorted.reserve(byName.size());
    for (auto& entry : byName)
        sorted.push_back(std::move(entry.second));

    fuzzy_search::FuzzySearchOptions<ProductPtr> options;
    // Lets a barcode, category, unit, pack size or price find a product whose name does not match
    // the search.
    options.extraTerms = [](const ProductPtr& product) {
        return std::vector<std::string>{product->barcode, product->category, product->unit,
                                        stock_quantity::formatStockQty(product->packSize),
                                        billing_formatters::formatTwoDecimals(product->salePrice)};
    };
    return fuzzy_search::fuzzySearch(
        sorted, search, [](const ProductPtr& product) -> const std::string& { return product->name; }, options);
}

void ExchangeItemSelection::handleSearchChanged(std::string_view text, std::size_t visibleCount)
{
    std::string normalized = lowerTrimmed(text);
    // Because the trimmed, lower-cased text is compared, an added space or a change of case keeps
    // the picked product.
    if (normalized != lastSearch_) {
        highlight_ = 0;
        lastSearch_ = std::move(normalized);
        selected_.reset();
    }
    // With 3 rows left, a highlight of 5 becomes 2.
    if (visibleCount == 0)
        highlight_ = 0;
    else if (highlight_ >= visibleCount)
        highlight_ = visibleCount - 1;
}

// Limits the stored row again without changing it, since the list may have shrunk since the last
// search edit. The test for 0 comes first because 0 - 1 would wrap to a huge unsigned number.
std::optional<std::size_t> ExchangeItemSelection::highlight(std::size_t visibleCount) const
{
    if (visibleCount == 0)
        return std::nullopt;
    return std::min(highlight_, visibleCount - 1);
}

void ExchangeItemSelection::moveHighlight(int delta, std::size_t visibleCount)
{
    if (visibleCount == 0)
        return;
    const auto count = static_cast<long long>(visibleCount);
    const long long current = static_cast<long long>(*highlight(visibleCount));
    // The % of a negative number is negative in C++, so the count is added before the second %.
    // With 5 rows, a step of -1 from row 0 goes -1, then 4, and lands on the last row; +1 from row
    // 4 gives 0.
    highlight_ = static_cast<std::size_t>((((current + delta) % count) + count) % count);
}

// The category and the chosen lines stay as they are.
void ExchangeItemSelection::clear()
{
    selected_.reset();
    highlight_ = 0;
    lastSearch_.clear();
}

ExchangeItemSelection::AddOutcome ExchangeItemSelection::addSelectedProduct(int quantity,
                                                                            const std::vector<ProductPtr>& visible)
{
    if (!selected_) {
        if (const std::optional<std::size_t> row = highlight(visible.size())) {
            // The row is a position in `visible`, so that must be the list the highlight was moved
            // over.
            selected_ = visible[*row];
            return {AddResult::selectedHighlighted, {}};
        }
        return {AddResult::refused, std::string(kNoMatchingStockProductMessage)};
    }
    // Only the added quantity is passed, because the existing lines already count as reserved.
    // Where one sold unit takes one stock unit, 10 in stock with 6 on a line lets 4 more through
    // and refuses 5. A refusal returns before anything changes, so the product stays selected.
    if (std::optional<std::string> refusal = stockRefusal(*selected_, quantity))
        return {AddResult::refused, std::move(*refusal)};

    const billing_home::BillItem line = billing_home::buildEntryLine(selected_.get(), selected_->name, quantity,
                                                                     selected_->salePrice,
                                                                     selected_->stockSourceProductId);
    const std::string key = exchangeItemKey(line);
    const auto same = std::find_if(lines_.begin(), lines_.end(),
                                   [&](const billing_home::BillItem& chosen) { return exchangeItemKey(chosen) == key; });
    if (same != lines_.end())
        *same = same->copyWith({.quantity = same->quantity() + quantity});
    else
        lines_.push_back(line);
    clear();
    return {AddResult::added, {}};
}

// Returns a borrowed pointer into the records products_ holds, or null for an unknown id.
const BillingProduct* ExchangeItemSelection::productById(const std::string& id) const
{
    for (const ProductPtr& product : products_)
        if (product && product->id == id)
            return product.get();
    return nullptr;
}

// Several products can draw on one target, so the sum goes by where the stock is taken from, not
// by the product sold: two lines taking 6 and 4 from one target reserve 10. A line whose product
// is not in the catalogue reserves nothing.
double ExchangeItemSelection::reservedStockFor(const std::string& targetProductId) const
{
    const stock_quantity::StockProductsById byId = stock_quantity::stockProductsById(products_);
    double reserved = 0;
    for (const billing_home::BillItem& line : lines_) {
        const auto product = byId.find(line.productId());
        if (product == byId.end() || !product->second)
            continue;
        const stock_quantity::StockDeduction deduction = stock_quantity::stockDeductionForSoldProduct(
            line.stockSourceProductId(), byId, *product->second, line.quantity());
        if (!deduction.targetProductId.empty() && deduction.targetProductId == targetProductId)
            reserved += deduction.quantity;
    }
    return reserved;
}

std::optional<std::string> ExchangeItemSelection::stockRefusal(const BillingProduct& product, double quantity,
                                                               std::optional<std::size_t> excluding) const
{
    const stock_quantity::StockProductsById byId = stock_quantity::stockProductsById(products_);
    const stock_quantity::StockDeduction wanted =
        stock_quantity::stockDeductionForSoldProduct(product.stockSourceProductId, byId, product, quantity);
    // No target means there is no stock to run out of, so the sale is allowed. Writing !(x > 0)
    // also lets a NaN quantity leave here.
    if (wanted.targetProductId.empty() || !(wanted.quantity > 0))
        return std::nullopt;
    const auto target = byId.find(wanted.targetProductId);
    if (target == byId.end() || !target->second)
        return std::nullopt;

    double reserved = reservedStockFor(wanted.targetProductId);
    // When a line's quantity is being replaced, its old claim must not count against the new one.
    // With 10 in stock and lines claiming 4 and 3, changing the first leaves 3 reserved and 7
    // available. The claim is worked out with `product`, so `excluding` must be a line of that
    // product.
    if (excluding && *excluding < lines_.size()) {
        const billing_home::BillItem& line = lines_[*excluding];
        const stock_quantity::StockDeduction own = stock_quantity::stockDeductionForSoldProduct(
            line.stockSourceProductId(), byId, product, line.quantity());
        if (own.targetProductId == wanted.targetProductId)
            reserved -= own.quantity;
    }
    const double available = target->second->counterStock - reserved;
    if (wanted.quantity <= available + kStockTolerance)
        return std::nullopt;
    return product.name + " has only " + stock_quantity::formatStockQty(std::max(0.0, available))
         + " stock available.";
}

// A line out of range or a product not in the catalogue changes nothing and gives no message.
std::optional<std::string> ExchangeItemSelection::changeItemQuantity(std::size_t line, int delta)
{
    if (line >= lines_.size())
        return std::nullopt;
    const BillingProduct* product = productById(lines_[line].productId());
    if (!product)
        return std::nullopt;
    const int quantity = lines_[line].quantity() + delta;
    // Comes before the stock check, since taking a line away needs no stock.
    if (quantity <= 0) {
        removeLine(line);
        return std::nullopt;
    }
    // Passes the whole new quantity, not the step, so the line itself is left out of the reserved
    // stock.
    if (std::optional<std::string> refusal = stockRefusal(*product, quantity, line))
        return refusal;
    lines_[line] = lines_[line].copyWith({.quantity = quantity});
    return std::nullopt;
}

// Later lines move up one place, so positions taken before this call no longer fit.
void ExchangeItemSelection::removeLine(std::size_t line)
{
    if (line < lines_.size())
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
}

double ExchangeItemSelection::subtotal() const
{
    double sum = 0;
    for (const billing_home::BillItem& line : lines_)
        sum += line.total();
    return sum;
}

ExchangeItemSelection::Submission ExchangeItemSelection::submit(std::string_view noteText) const
{
    if (lines_.empty())
        return {std::nullopt, std::string(kAddExchangeItemMessage)};
    ExchangeSelectionDraft draft;
    draft.lines = lines_;
    // The sum is rounded once here, so per-line rounding errors do not add up.
    draft.subtotal = money_rounding::roundMoney(subtotal());
    draft.total = draft.subtotal;
    draft.note = text_utils::trim(noteText);
    return {std::move(draft), {}};
}

} // namespace billing_returns
