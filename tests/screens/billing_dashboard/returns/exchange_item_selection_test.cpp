/*
 * Checks how an exchange picks replacement items from a product catalogue, limits them by counter
 * stock and turns them into a draft. Three of the tests build a fresh selection over the same
 * small catalogue and then drive it step by step, so the expectations within a test depend on the
 * calls before them. A product is selected or taken from the highlighted row, added as a line,
 * changed in quantity and finally submitted. The quantity parser and the line key are free
 * functions and are tested without a selection.
 */
#include "screens/billing_dashboard/returns/logic/exchange_item_selection.h"

#include <gtest/gtest.h>

namespace exchange_item_selection_test {

using namespace billing_returns;
using ProductPtr = ExchangeItemSelection::ProductPtr;

namespace {

// The sale price is fixed at 100, so expected totals are simply quantity times 100.
ProductPtr product(const std::string& id, const std::string& name, double counterStock, BillingJson extra = {})
{
    BillingJson json{{"id", id}, {"name", name}, {"salePrice", 100}, {"counterStock", counterStock}};
    // Only an object is merged, and its keys replace base keys of the same name.
    if (extra.is_object())
        json.update(extra);
    return std::make_shared<const BillingProduct>(BillingProduct::fromJson(json));
}

// Shirt, Cap, Bag and apron count as stock products; the kitchen item and the loose item, which
// draws on the bag, must be left out. The lower-case apron exposes a case-sensitive sort, and Bag
// has no category on purpose.
std::vector<ProductPtr> catalogue()
{
    return {
        product("shirt", "Shirt", 5, {{"category", "Clothes"}}),
        product("cap", "Cap", 1.99995, {{"category", "Clothes"}}),
        product("bag", "Bag", 0),
        product("dosa", "Dosa", 10, {{"kotEnabled", true}, {"kotType", "Kitchen"}}),
        product("oil", "Oil loose", 10, {{"stockMode", "loose"}, {"stockSourceProductId", "bag"}}),
        product("apron", "apron", 3, {{"category", "Clothes"}}),
    };
}

// Keeps the order of the input, so comparing the result also checks sorting.
std::vector<std::string> names(const std::vector<ProductPtr>& products)
{
    std::vector<std::string> list;
    for (const ProductPtr& p : products)
        list.push_back(p->name);
    return list;
}

// Selects the product with `id` and adds `quantity` of it.
ExchangeItemSelection::AddOutcome addProduct(ExchangeItemSelection& selection, const std::string& id, int quantity)
{
    // An id that is not among the stock products selects nothing, and the add then works on
    // whatever was picked before.
    for (const ProductPtr& p : selection.stockProducts())
        if (p->id == id)
            selection.selectProduct(p);
    return selection.addSelectedProduct(quantity, selection.visibleProducts(""));
}

} // namespace

TEST(ExchangeItemSelection, OffersStockProductsByCategoryAndSearch)
{
    ExchangeItemSelection selection(catalogue());
    // Stock products keep catalogue order, while the visible rows below are sorted by name without
    // regard to case.
    EXPECT_EQ(names(selection.stockProducts()), (std::vector<std::string>{"Shirt", "Cap", "Bag", "apron"}));
    EXPECT_EQ(selection.categoryOptions(), (std::vector<std::string>{"All", "Clothes", "General"}));
    EXPECT_EQ(names(selection.visibleProducts("")), (std::vector<std::string>{"apron", "Bag", "Cap", "Shirt"}));
    EXPECT_EQ(names(selection.visibleProducts("shrt")), (std::vector<std::string>{"Shirt"}));

    // Bag is listed under General because it has no category of its own.
    selection.setCategory("General");
    EXPECT_EQ(names(selection.visibleProducts("")), (std::vector<std::string>{"Bag"}));
    selection.setCategory("Gone");
    selection.ensureCategoryOffered();
    EXPECT_EQ(selection.category(), "All");
}

TEST(ExchangeItemSelection, HighlightFollowsSearchAndWraps)
{
    ExchangeItemSelection selection(catalogue());
    selection.handleSearchChanged("", 4);
    // Stepping back from row 0 of 4 wraps to row 3, and the next step forward wraps to 0.
    selection.moveHighlight(-1, 4);
    EXPECT_EQ(selection.highlight(4), 3u);
    selection.moveHighlight(1, 4);
    EXPECT_EQ(selection.highlight(4), 0u);
    selection.moveHighlight(1, 4);
    selection.selectProduct(selection.stockProducts()[0]);

    // Another case or spaces around keep highlight and selection.
    selection.handleSearchChanged("ca", 2);
    selection.moveHighlight(1, 2);
    selection.selectProduct(selection.stockProducts()[1]);
    selection.handleSearchChanged("  CA ", 2);
    EXPECT_EQ(selection.highlight(2), 1u);
    EXPECT_TRUE(selection.selectedProduct());
    // A different query starts again at the first row and drops the pick.
    selection.handleSearchChanged("cap", 1);
    EXPECT_EQ(selection.highlight(1), 0u);
    EXPECT_FALSE(selection.selectedProduct());
    EXPECT_FALSE(selection.highlight(0));
    // There is nothing to assert here: with no rows the call just has to return, where a plain
    // modulo by the count would divide by zero.
    selection.moveHighlight(1, 0);
}

TEST(ExchangeItemSelection, EnteredQuantity)
{
    // Text that is not a whole number gives 1, so 2.5 is not cut to 2. Values below 1 also become
    // 1, and large ones are capped at 999.
    const std::pair<const char*, int> cases[] = {{"3", 3},  {" 2 ", 2}, {"2.5", 1}, {"abc", 1},  {"", 1},
                                                 {"0", 1},  {"-4", 1},  {"+7", 7},  {"5000", 999}};
    for (const auto& [text, quantity] : cases)
        EXPECT_EQ(enteredExchangeQuantity(text), quantity) << text;
}

TEST(ExchangeItemSelection, AddsWithinCounterStock)
{
    ExchangeItemSelection selection(catalogue());
    // With nothing selected an add picks the highlighted row first.
    const ExchangeItemSelection::AddOutcome picked = selection.addSelectedProduct(1, selection.visibleProducts(""));
    // This call only selects: the apron gets no line, which is why two lines are expected at the
    // end.
    EXPECT_EQ(picked.result, ExchangeItemSelection::AddResult::selectedHighlighted);
    EXPECT_EQ(selection.selectedProduct()->name, "apron");
    // A new selection given no rows has nothing highlighted to fall back on.
    EXPECT_EQ(ExchangeItemSelection(catalogue()).addSelectedProduct(1, {}).message, kNoMatchingStockProductMessage);

    struct Case
    {
        const char* name;
        const char* id;
        int quantity;
        std::string message;
    };
    // The rows share one selection, so their order matters. After 3 of 5 shirts 2 are left,
    // another 3 are refused, and 2 more bring the line to exactly 5. Two caps pass against a stock
    // of 1.99995 because the shortfall is only 0.00005.
    const Case cases[] = {
        {"three of five", "shirt", 3, ""},
        {"three more are refused with what is left", "shirt", 3, "Shirt has only 2 stock available."},
        {"two more fit", "shirt", 2, ""},
        {"within the tolerance", "cap", 2, ""},
        {"no stock shows 0", "bag", 1, "Bag has only 0 stock available."},
    };
    for (const Case& c : cases) {
        const ExchangeItemSelection::AddOutcome outcome = addProduct(selection, c.id, c.quantity);
        EXPECT_EQ(outcome.message, c.message) << c.name;
        // An empty message in the row means the add is expected to succeed.
        EXPECT_EQ(outcome.result, c.message.empty() ? ExchangeItemSelection::AddResult::added
                                                    : ExchangeItemSelection::AddResult::refused)
            << c.name;
    }
    // The same product twice is one line.
    ASSERT_EQ(selection.lines().size(), 2u);
    EXPECT_EQ(selection.lines()[0].quantity(), 5);
    EXPECT_DOUBLE_EQ(selection.reservedStockFor("shirt"), 5);
    // A refused add keeps the pick.
    EXPECT_EQ(selection.selectedProduct()->id, "bag");
}

TEST(ExchangeItemSelection, StepsRemoveAndSubmit)
{
    ExchangeItemSelection selection(catalogue());
    EXPECT_EQ(selection.submit("x").message, kAddExchangeItemMessage);
    addProduct(selection, "shirt", 4);
    addProduct(selection, "apron", 1);
    // The first argument is the line's index and the second a change in quantity; an empty result
    // means it was accepted.
    EXPECT_FALSE(selection.changeItemQuantity(0, 1));
    EXPECT_EQ(selection.lines()[0].quantity(), 5);
    // The message names the full stock of 5, unlike a refused add, which reports what remains
    // after the lines already taken.
    EXPECT_EQ(selection.changeItemQuantity(0, 1), std::optional<std::string>("Shirt has only 5 stock available."));
    EXPECT_EQ(selection.lines()[0].quantity(), 5);
    // Going from 1 to 0 removes the apron line instead of keeping it at zero.
    EXPECT_FALSE(selection.changeItemQuantity(1, -1));
    ASSERT_EQ(selection.lines().size(), 1u);

    const ExchangeItemSelection::Submission submission = selection.submit("  blue ");
    ASSERT_TRUE(submission.draft);
    // Five shirts at 100 each; the removed apron no longer counts.
    EXPECT_DOUBLE_EQ(submission.draft->subtotal, 500);
    EXPECT_DOUBLE_EQ(submission.draft->total, 500);
    EXPECT_EQ(submission.draft->note, "blue");
    selection.removeLine(0);
    EXPECT_TRUE(selection.lines().empty());
}

TEST(ExchangeItemSelection, LineKeys)
{
    const billing_home::BillItem line(
        {.productId = " p1 ", .stockSourceProductId = "s1", .productName = " Tea ", .unit = "Cup", .rate = 10});
    // The text parts are trimmed and lower-cased, and the rate is written with four decimals, so
    // 10 becomes 10.0000.
    EXPECT_EQ(exchangeItemKey(line), "p1|s1|tea|cup|10.0000");
}

} // namespace exchange_item_selection_test
