/*
 * Checks how a bill draft and its lines keep their quantities, change histories, printed counts
 * and discount consistent, from building a line up to writing the draft to its stored form and
 * reading it back. Small builders make tea lines, and a pair of converters turns change lists into
 * plain amount and source pairs, so an expected history can be written inline and compared in
 * order. Larger tests walk a table of cases and append a label to each failure, because one loop
 * body serves all the rows. Each test builds its own drafts, so nothing carries over from one to
 * the next.
 */
#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bill_draft_test {

using namespace billing_home;

namespace {

using History = std::vector<std::pair<std::int64_t, std::string>>;

// Pairs come with equality and braced initialisation, which lets a whole history be compared in
// one expectation, order included.
History historyOf(const std::vector<BillingQuantityChange>& changes)
{
    History history;
    for (const BillingQuantityChange& change : changes)
        history.emplace_back(change.amount, change.source);
    return history;
}

// Copies the pairs as they stand, without dropping zeros or checking the sum, so a test can hand
// broken histories to the code that has to normalise them.
std::vector<BillingQuantityChange> changesOf(const History& history)
{
    std::vector<BillingQuantityChange> changes;
    for (const auto& [amount, source] : history)
        changes.push_back({amount, source});
    return changes;
}

// Leaves quantityChanges unset, so a line built from these fields starts with one manual change
// for its whole quantity unless the test fills the history in.
BillItemFields teaFields(int quantity = 1)
{
    return BillItemFields{.productId = "tea-1", .productName = "Tea", .quantity = quantity, .rate = 15};
}

BillItem tea(int quantity = 1)
{
    return BillItem(teaFields(quantity));
}

// The printed count goes through the BillItem constructor and is therefore held within the
// quantity; pass a value no larger than the quantity to get exactly that count.
BillItem kotLine(int quantity, int kotPrinted)
{
    BillItemFields fields = teaFields(quantity);
    fields.kotEnabled = true;
    fields.kotPrintedQuantity = kotPrinted;
    return BillItem(fields);
}

// The stored quantity is a double, so this can describe fractions and out-of-range values that a
// draft line, whose quantity is an int, has to correct on reading.
BillingBillItem storedLine(double quantity, History history = {})
{
    BillingBillItem item;
    item.productId = "tea-1";
    item.productName = "Tea";
    item.quantity = quantity;
    item.rate = 15;
    item.quantityChanges = changesOf(history);
    return item;
}

} // namespace

TEST(BillDraft, NewDraftIsEmpty)
{
    const BillDraft draft(4);
    EXPECT_EQ(draft.slotNumber, 4);
    EXPECT_TRUE(draft.isEmpty());
    EXPECT_EQ(draft.itemCount(), 0);
    EXPECT_EQ(draft.subtotal(), 0);
    EXPECT_EQ(draft.discountAmount(), 0);
    EXPECT_EQ(draft.total(), 0);
    EXPECT_EQ(draft.discountType, "amount");
    EXPECT_EQ(draft.discountValue, 0);
    EXPECT_EQ(draft.waiterTip, 0);
    EXPECT_FALSE(draft.estimatePrinted);
}

// The quantity is brought into 1 to 999 first, and the history is then judged against the
// corrected value. The printed count is limited by the quantity as given: a quantity of 0 with 3
// printed ends as a line of 1 with 0 printed, not 1.
TEST(BillDraft, LineConstructorKeepsItsInvariants)
{
    struct Case
    {
        const char* name;
        int quantity;
        // Keeps two inputs apart: nullopt leaves the field untouched, while an empty History is
        // passed as a real but empty list. Both must end as a single manual change.
        std::optional<History> changes;
        int kotPrinted;
        int expectedQuantity;
        History expectedHistory;
        int expectedKotPrinted;
    };
    const Case cases[] = {
        {"no history starts with one manual change", 3, std::nullopt, 0, 3, {{3, "manual"}}, 0},
        {"a history that adds up is kept", 3, History{{2, "quick"}, {1, "step"}}, 0, 3,
         {{2, "quick"}, {1, "step"}}, 0},
        {"zero changes are dropped and empty sources read manual", 3, History{{2, ""}, {0, "step"}, {1, "step"}}, 0,
         3, {{2, "manual"}, {1, "step"}}, 0},
        {"a history that does not add up is replaced", 4, History{{2, "quick"}}, 0, 4, {{4, "manual"}}, 0},
        {"an empty history is replaced", 2, History{}, 0, 2, {{2, "manual"}}, 0},
        {"zero gives a line of one", 0, std::nullopt, 3, 1, {{1, "manual"}}, 0},
        {"negative gives a line of one with nothing printed", -4, std::nullopt, 3, 1, {{1, "manual"}}, 0},
        {"above 999 ends at 999", 1200, std::nullopt, 0, 999, {{999, "manual"}}, 0},
        {"printed quantity is held within the quantity", 3, std::nullopt, 7, 3, {{3, "manual"}}, 3},
        {"negative printed quantity reads 0", 3, std::nullopt, -2, 3, {{3, "manual"}}, 0},
    };
    for (const Case& c : cases) {
        BillItemFields fields = teaFields(c.quantity);
        fields.kotPrintedQuantity = c.kotPrinted;
        // Assigning here without the check would turn the "no history" rows into something other
        // than an unset field, and that path would go untested.
        if (c.changes)
            fields.quantityChanges = changesOf(*c.changes);
        const BillItem line(fields);
        EXPECT_EQ(line.quantity(), c.expectedQuantity) << c.name;
        EXPECT_EQ(historyOf(line.quantityChanges()), c.expectedHistory) << c.name;
        EXPECT_EQ(line.kotPrintedQuantity(), c.expectedKotPrinted) << c.name;
    }
}

// Steps fold into the last change when source and direction both match: two steps of +1 after a
// manual 2 give 2, 2 rather than 2, 1, 1. A step of -1 opens a new entry, since folding it would
// hide the reduction. The amounts always add up to the quantity, here 2+2-1=3.
TEST(BillDraft, QuantityHistoryFollowsEveryEntry)
{
    BillDraft draft(1);
    draft.addItem(tea(2), "manual");
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), (History{{2, "manual"}}));

    draft.changeQuantity(0, 1);
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), (History{{2, "manual"}, {1, "step"}}));

    draft.changeQuantity(0, 1);
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), (History{{2, "manual"}, {2, "step"}}));

    draft.changeQuantity(0, -1);
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), (History{{2, "manual"}, {2, "step"}, {-1, "step"}}));
    EXPECT_EQ(draft.items[0].quantity(), 3);
    EXPECT_EQ(draft.items[0].quantityExpression(), "2+2-1=3");

    // Typed entries never fold, even into a typed change before them.
    draft.addItem(tea(3), "manual");
    ASSERT_EQ(draft.items.size(), 1u);
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()),
              (History{{2, "manual"}, {2, "step"}, {-1, "step"}, {3, "manual"}}));
    EXPECT_EQ(draft.items[0].quantity(), 6);

    // Quick entries fold as steps do, so two taps of 1 read as a single quick change of 2, where
    // two manual entries would stay apart.
    BillDraft quick(2);
    quick.addItem(tea(1), "quick");
    EXPECT_EQ(historyOf(quick.items[0].quantityChanges()), (History{{1, "quick"}}));
    quick.addItem(tea(1), "quick");
    EXPECT_EQ(historyOf(quick.items[0].quantityChanges()), (History{{2, "quick"}}));
}

// The change is returned as a new line, or as no value when the result would fall below 1, which
// tells the caller to drop the line. Past 999 the old history no longer adds up, so one manual 999
// replaces it. The largest step, 5 + 2147483647, does not fit in a 32-bit int, so the sum has to
// be formed in a wider type or limited beforehand.
TEST(BillDraft, ApplyQuantityChange)
{
    struct Case
    {
        const char* name;
        int quantity;
        History history;
        int delta;
        const char* source;
        std::optional<int> expectedQuantity;
        History expectedHistory;
    };
    const Case cases[] = {
        {"zero changes nothing", 3, {{3, "manual"}}, 0, "step", 3, {{3, "manual"}}},
        {"a step below 1 gives none", 1, {{1, "manual"}}, -1, "step", std::nullopt, {}},
        {"a larger reduction below 1 gives none", 3, {{3, "manual"}}, -5, "step", std::nullopt, {}},
        {"a change of direction starts a new change", 3, {{2, "manual"}, {1, "step"}}, -1, "step", 2,
         {{2, "manual"}, {1, "step"}, {-1, "step"}}},
        {"another source starts a new change", 3, {{2, "manual"}, {1, "step"}}, 1, "quick", 4,
         {{2, "manual"}, {1, "step"}, {1, "quick"}}},
        {"past 999 ends at 999 with one manual change", 999, {{999, "manual"}}, 1, "step", 999, {{999, "manual"}}},
        {"a huge step ends at 999", 5, {{5, "manual"}}, 2147483647, "step", 999, {{999, "manual"}}},
    };
    for (const Case& c : cases) {
        BillItemFields fields = teaFields(c.quantity);
        fields.quantityChanges = changesOf(c.history);
        const std::optional<BillItem> changed = BillItem(fields).applyQuantityChange(c.delta, c.source);
        // Must stop the test on a mismatch, because the expectations below dereference both
        // optionals.
        ASSERT_EQ(changed.has_value(), c.expectedQuantity.has_value()) << c.name;
        if (!changed)
            continue;
        EXPECT_EQ(changed->quantity(), *c.expectedQuantity) << c.name;
        EXPECT_EQ(historyOf(changed->quantityChanges()), c.expectedHistory) << c.name;
    }
}

// Shows what the draft does with the two limits: a step from 1 down to 0 removes the line from
// items, while a step up from 999 keeps the line at 999.
TEST(BillDraft, StepsRemoveOrClampLines)
{
    BillDraft draft(1);
    draft.addItem(tea(1), "manual");
    draft.changeQuantity(0, -1);
    EXPECT_TRUE(draft.isEmpty());

    draft.addItem(tea(999), "manual");
    draft.changeQuantity(0, 1);
    ASSERT_EQ(draft.items.size(), 1u);
    EXPECT_EQ(draft.items[0].quantity(), 999);
    EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), (History{{999, "manual"}}));
}

// The result is held between 0 and the subtotal, so a total cannot go negative. Only the exact
// text "percent" selects a percentage: "Percent" with 10 on 200 takes 10 off, where "percent"
// takes 20.
TEST(BillDraft, DraftDiscount)
{
    struct Case
    {
        const char* name;
        const char* type;
        double value;
        double subtotal;
        double discount;
    };
    const Case cases[] = {
        {"percent of the subtotal", "percent", 10, 200, 20},
        {"percent above 100 takes the whole subtotal", "percent", 150, 200, 200},
        {"amount above the subtotal takes the whole subtotal", "amount", 250, 200, 200},
        {"amount in rupees", "amount", 30, 200, 30},
        {"any discount on a subtotal of 0 is 0", "amount", 50, 0, 0},
        {"percent on a subtotal of 0 is 0", "percent", 50, 0, 0},
        {"negative value gives none", "amount", -10, 200, 0},
        {"another type counts as an amount", "Percent", 10, 200, 10},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(calculateDraftDiscount(c.type, c.value, c.subtotal), c.discount) << c.name;

    // The same limits seen through a draft: 2 x 100 gives 200, an amount of 250 is cut to 200 and
    // leaves 0, and 12.5 percent takes 25 and leaves 175.
    BillDraft draft(1);
    draft.addItem(BillItem({.productName = "Thali", .quantity = 2, .rate = 100}), "manual");
    draft.setDiscount("amount", 250);
    EXPECT_DOUBLE_EQ(draft.subtotal(), 200);
    EXPECT_DOUBLE_EQ(draft.discountAmount(), 200);
    EXPECT_DOUBLE_EQ(draft.total(), 0);
    draft.setDiscount("percent", 12.5);
    EXPECT_DOUBLE_EQ(draft.discountAmount(), 25);
    EXPECT_DOUBLE_EQ(draft.total(), 175);
}

// Type and value are corrected when they are set, not when they are used: any type but the exact
// "percent" is stored as "amount", and a negative value as 0.
TEST(BillDraft, SetDiscountNormalisesTypeAndValue)
{
    struct Case
    {
        const char* type;
        double value;
        const char* storedType;
        double storedValue;
    };
    const Case cases[] = {
        {"flat", 10, "amount", 10},
        {"percent", -5, "percent", 0},
        {"percent", 15, "percent", 15},
        {"PERCENT", 15, "amount", 15},
        {"", 0, "amount", 0},
    };
    for (const Case& c : cases) {
        BillDraft draft(1);
        // Raised first so that its fall can be seen. The last row ends with the type and value of
        // a new draft, and the flag must drop even so.
        draft.estimatePrinted = true;
        draft.setDiscount(c.type, c.value);
        EXPECT_EQ(draft.discountType, c.storedType) << c.type;
        EXPECT_EQ(draft.discountValue, c.storedValue) << c.type;
        EXPECT_FALSE(draft.estimatePrinted) << c.type;
    }
}

// Two entries share a line only when all the compared fields agree; otherwise goods with different
// prices or tax would be summed under one rate. The name is compared loosely, but unit and KOT
// type are not.
TEST(BillDraft, SameLineMatching)
{
    struct Case
    {
        const char* name;
        BillItemFields other;
        bool same;
    };
    const BillItemFields base{.productId = "tea-1", .productName = " tea ", .rate = 15, .taxRate = 5};
    // Starts each row from a fresh copy of base, so a row differs in the one field its label
    // speaks of and a failure points straight at that field.
    auto with = [&base](auto change) {
        BillItemFields fields = base;
        change(fields);
        return fields;
    };
    const Case cases[] = {
        {"name compares trimmed and ignoring case", with([](BillItemFields& f) { f.productName = "Tea"; }), true},
        {"printed quantities do not matter", with([](BillItemFields& f) { f.kotPrintedQuantity = 1; }), true},
        {"a different rate is another line", with([](BillItemFields& f) { f.rate = 16; }), false},
        {"a different tax rate is another line", with([](BillItemFields& f) { f.taxRate = 12; }), false},
        {"a different product id is another line", with([](BillItemFields& f) { f.productId = "tea-2"; }), false},
        {"a different stock source is another line",
         with([](BillItemFields& f) { f.stockSourceProductId = "pack"; }), false},
        {"the unit compares exactly", with([](BillItemFields& f) { f.unit = "PCS"; }), false},
        {"the KOT type compares exactly", with([](BillItemFields& f) { f.kotType = "kitchen"; }), false},
        {"the token flag counts", with([](BillItemFields& f) { f.tokenEnabled = true; }), false},
        {"the tax-included flag counts", with([](BillItemFields& f) { f.taxIncluded = false; }), false},
    };
    for (const Case& c : cases) {
        BillDraft draft(1);
        draft.addItem(BillItem(base), "manual");
        draft.addItem(BillItem(c.other), "manual");
        // The number of lines tells whether the second entry joined the first. The item count must
        // be 2 either way, which shows that joining adds the quantities instead of dropping one.
        EXPECT_EQ(draft.items.size(), c.same ? 1u : 2u) << c.name;
        EXPECT_EQ(draft.itemCount(), 2) << c.name;
    }
}

// A reduction below the printed count pulls that count down with it: 5 with 3 printed, less 3,
// leaves 2 with 2 printed. Raising the line again does not bring the old count back, so at 4 there
// are 2 pending, and the kitchen hears about the pieces added again.
TEST(BillDraft, KotPrintedQuantityFollowsReductions)
{
    BillDraft draft(1);
    draft.items.push_back(kotLine(5, 3));
    EXPECT_EQ(draft.items[0].kotPendingQuantity(), 2);

    draft.changeQuantity(0, -3);
    EXPECT_EQ(draft.items[0].quantity(), 2);
    EXPECT_EQ(draft.items[0].kotPrintedQuantity(), 2);
    EXPECT_EQ(draft.items[0].kotPendingQuantity(), 0);

    draft.changeQuantity(0, 2);
    EXPECT_EQ(draft.items[0].quantity(), 4);
    EXPECT_EQ(draft.items[0].kotPendingQuantity(), 2);

    // A line that does not go on a KOT has nothing pending.
    EXPECT_EQ(tea(4).kotPendingQuantity(), 0);
}

// KOT and token counts are tracked apart, so marking one kind printed must leave the other
// pending. The plain tea line belongs to neither list.
TEST(BillDraft, PendingAndMarkedKotsAndTokens)
{
    BillDraft draft(1);
    draft.items.push_back(kotLine(3, 1));
    draft.items.push_back(tea(2));
    BillItemFields tokenFields{.productName = "Juice", .quantity = 2, .rate = 40, .tokenEnabled = true};
    draft.items.push_back(BillItem(tokenFields));
    draft.estimatePrinted = true;

    ASSERT_EQ(draft.pendingKotItems().size(), 1u);
    EXPECT_EQ(draft.pendingKotItems()[0].kotPendingQuantity(), 2);
    ASSERT_EQ(draft.pendingTokenItems().size(), 1u);
    EXPECT_EQ(draft.pendingTokenItems()[0].productName(), "Juice");

    // Marking lifts the printed count to the full quantity, 1 to 3 here, which is what empties the
    // pending list.
    draft.markKotPrinted();
    EXPECT_TRUE(draft.pendingKotItems().empty());
    EXPECT_EQ(draft.items[0].kotPrintedQuantity(), 3);
    EXPECT_EQ(draft.pendingTokenItems().size(), 1u);

    draft.markTokenPrinted();
    EXPECT_TRUE(draft.pendingTokenItems().empty());
    EXPECT_EQ(draft.items[2].tokenPrintedQuantity(), 2);
    // Printing KOTs and tokens says nothing about the estimate.
    EXPECT_TRUE(draft.estimatePrinted);
}

// Joining two lines adds quantities (3+2=5) and printed counts (2+1=3) and appends the incoming
// history behind the existing one. Adding up the printed counts keeps pieces already sent to the
// kitchen from being printed again.
TEST(BillDraft, MergeItem)
{
    BillDraft target(2);
    BillItemFields existing = teaFields(3);
    existing.kotEnabled = true;
    existing.kotPrintedQuantity = 2;
    existing.quantityChanges = changesOf({{2, "manual"}, {1, "step"}});
    target.items.push_back(BillItem(existing));
    target.estimatePrinted = true;

    BillItemFields incoming = teaFields(2);
    incoming.productName = "TEA ";
    incoming.kotEnabled = true;
    incoming.kotPrintedQuantity = 1;
    incoming.quantityChanges = changesOf({{2, "quick"}});
    target.mergeItem(BillItem(incoming));

    ASSERT_EQ(target.items.size(), 1u);
    EXPECT_FALSE(target.estimatePrinted);
    EXPECT_EQ(target.items[0].quantity(), 5);
    EXPECT_EQ(historyOf(target.items[0].quantityChanges()), (History{{2, "manual"}, {1, "step"}, {2, "quick"}}));
    EXPECT_EQ(target.items[0].kotPrintedQuantity(), 3);
    // The line already in the draft keeps its own spelling; the incoming "TEA " serves for
    // matching only.
    EXPECT_EQ(target.items[0].productName(), "Tea");

    // A line without a partner joins as it is.
    BillItemFields other{.productName = "Coffee", .quantity = 2, .rate = 20, .tokenPrintedQuantity = 1};
    other.quantityChanges = changesOf({{1, "quick"}, {1, "step"}});
    target.mergeItem(BillItem(other));
    ASSERT_EQ(target.items.size(), 2u);
    EXPECT_EQ(historyOf(target.items[1].quantityChanges()), (History{{1, "quick"}, {1, "step"}}));
    // The printed token count survives although the line is not token-enabled, so joining does not
    // tidy such counts away.
    EXPECT_EQ(target.items[1].tokenPrintedQuantity(), 1);

    // 600+600 is cut to 999. The joined histories would still add up to 1200, so they give way to
    // one manual change of 999.
    BillDraft big(3);
    big.items.push_back(tea(600));
    big.mergeItem(tea(600));
    EXPECT_EQ(big.items[0].quantity(), 999);
    EXPECT_EQ(historyOf(big.items[0].quantityChanges()), (History{{999, "manual"}}));
}

// The flag means that the printed estimate still matches the draft. Edits that reach the draft
// clear it, even a step of 0 or a discount of 0, whereas an index outside the lines leaves it
// alone. Marking KOTs changes nothing the customer pays, so the estimate stays valid.
TEST(BillDraft, EstimatePrintedFallsWithEveryChange)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; an edit that
        // needs outside values would require another type here.
        void (*edit)(BillDraft&);
        bool stillPrinted;
    };
    const Case cases[] = {
        {"adding an item", [](BillDraft& d) { d.addItem(tea(1), "manual"); }, false},
        {"stepping a line", [](BillDraft& d) { d.changeQuantity(0, 1); }, false},
        {"a step of zero on a line", [](BillDraft& d) { d.changeQuantity(0, 0); }, false},
        {"a step outside the lines does nothing at all", [](BillDraft& d) { d.changeQuantity(5, 1); }, true},
        {"a negative index does nothing at all", [](BillDraft& d) { d.changeQuantity(-1, 1); }, true},
        {"setting the discount", [](BillDraft& d) { d.setDiscount("amount", 0); }, false},
        {"merging a line", [](BillDraft& d) { d.mergeItem(tea(1)); }, false},
        {"marking KOTs printed", [](BillDraft& d) { d.markKotPrinted(); }, true},
    };
    for (const Case& c : cases) {
        BillDraft draft(1);
        draft.items.push_back(tea(2));
        draft.estimatePrinted = true;
        c.edit(draft);
        EXPECT_EQ(draft.estimatePrinted, c.stillPrinted) << c.name;
    }

    // A reduction large enough to remove the line, aimed at a missing index, must neither remove
    // nor shrink the line that exists.
    BillDraft draft(1);
    draft.items.push_back(tea(2));
    draft.changeQuantity(3, -5);
    EXPECT_EQ(draft.items[0].quantity(), 2);
}

// Only the slot number differs in the copy. Printed counts and histories have to travel along, or
// moving a bill to another slot would send its KOT items to the kitchen twice.
TEST(BillDraft, CopyForSlotKeepsEverything)
{
    BillDraft source(3);
    source.items.push_back(kotLine(4, 2));
    // Relabels the line's single opening change from manual to quick, giving the copy a history
    // that a rebuilt line would not have by default.
    source.items.push_back(tea(1).withInitialSource("quick"));
    source.setDiscount("percent", 10);
    source.waiterTip = 20;
    // Has to come after setDiscount, which clears the flag.
    source.estimatePrinted = true;

    const BillDraft copy = source.copyForSlot(7);
    EXPECT_EQ(copy.slotNumber, 7);
    EXPECT_EQ(source.slotNumber, 3);
    EXPECT_EQ(copy.discountType, "percent");
    EXPECT_EQ(copy.discountValue, 10);
    EXPECT_EQ(copy.waiterTip, 20);
    EXPECT_TRUE(copy.estimatePrinted);
    ASSERT_EQ(copy.items.size(), 2u);
    EXPECT_EQ(copy.items[0].kotPrintedQuantity(), 2);
    EXPECT_EQ(historyOf(copy.items[1].quantityChanges()), (History{{1, "quick"}}));
}

// The item count sums quantities, 2+3=5, and is not the number of lines, which is 2. The subtotal
// is 30 + 37.5 = 67.5.
TEST(BillDraft, ItemCountAndSubtotal)
{
    BillDraft draft(1);
    draft.addItem(tea(2), "manual");
    draft.addItem(BillItem({.productName = "Bun", .quantity = 3, .rate = 12.5}), "manual");
    EXPECT_EQ(draft.items.size(), 2u);
    EXPECT_EQ(draft.itemCount(), 5);
    EXPECT_DOUBLE_EQ(draft.subtotal(), 2 * 15 + 3 * 12.5);
    EXPECT_DOUBLE_EQ(draft.items[1].total(), 37.5);
}

// Stored values are corrected on reading instead of being rejected. The quantity is rounded and
// then limited, and only after that is the history compared with it: 1200 becomes 999, so a stored
// history of 999 still counts as adding up and keeps its quick source.
TEST(BillDraft, ReadsStoredDrafts)
{
    struct Case
    {
        const char* name;
        double quantity;
        History stored;
        int expectedQuantity;
        History expectedHistory;
    };
    const Case cases[] = {
        {"a fraction rounds half away from zero", 2.5, {}, 3, {{3, "manual"}}},
        {"zero reads as 1", 0, {}, 1, {{1, "manual"}}},
        {"negative reads as 1", -4, {}, 1, {{1, "manual"}}},
        {"above 999 reads as 999", 1200, {}, 999, {{999, "manual"}}},
        {"a history that adds up is kept", 3, {{2, "quick"}, {1, "step"}}, 3, {{2, "quick"}, {1, "step"}}},
        {"a history that adds up to the clamped quantity is kept", 1200, {{999, "quick"}}, 999, {{999, "quick"}}},
        {"a history that does not add up is replaced", 4, {{2, "quick"}}, 4, {{4, "manual"}}},
    };
    for (const Case& c : cases) {
        BillingDraft stored;
        stored.slotNumber = 5;
        stored.items.push_back(storedLine(c.quantity, c.stored));
        const BillDraft draft = BillDraft::fromStoredDraft(stored);
        ASSERT_EQ(draft.items.size(), 1u) << c.name;
        EXPECT_EQ(draft.items[0].quantity(), c.expectedQuantity) << c.name;
        EXPECT_EQ(historyOf(draft.items[0].quantityChanges()), c.expectedHistory) << c.name;
    }

    // Draft-level fields follow the same rules as edits: "Percent" reads as "amount", and a
    // negative discount or tip as 0. The estimate flag is kept, since reading a draft is not a
    // change to it. The printed count of 9 is cut to the quantity of 2.
    BillingDraft stored;
    stored.slotNumber = 6;
    stored.discountType = "Percent";
    stored.discountValue = -3;
    stored.waiterTip = -10;
    stored.estimatePrinted = true;
    BillingBillItem line = storedLine(2);
    line.kotEnabled = true;
    line.kotPrintedQuantity = 9;
    stored.items.push_back(line);
    const BillDraft draft = BillDraft::fromStoredDraft(stored);
    EXPECT_EQ(draft.slotNumber, 6);
    EXPECT_EQ(draft.discountType, "amount");
    EXPECT_EQ(draft.discountValue, 0);
    EXPECT_EQ(draft.waiterTip, 0);
    EXPECT_TRUE(draft.estimatePrinted);
    EXPECT_EQ(draft.items[0].kotPrintedQuantity(), 2);
}

// Gives the line distinctive values for its fields, so one that is forgotten or swapped in the
// mapping shows up as a mismatch.
TEST(BillDraft, WritesAndReadsBackTheStoredForm)
{
    BillDraft draft(4);
    BillItemFields fields{
        .productId = "sugar-loose",
        .stockSourceProductId = "sugar-pack",
        .productName = "Sugar",
        .category = "Grocery",
        .unit = "gram",
        .quantity = 3,
        .rate = 4.5,
        .kotEnabled = true,
        .kotType = "Bar",
        .tokenEnabled = true,
        .hsnCode = "1701",
        .taxCategory = "gst",
        .taxRate = 5,
        .cessRate = 1,
        .taxIncluded = false,
        .kotPrintedQuantity = 1,
        .tokenPrintedQuantity = 2,
    };
    // The source passed here becomes the label of the opening change, so the history reads quick 3
    // and then step 1 for a quantity of 4.
    draft.addItem(BillItem(fields), "quick");
    draft.changeQuantity(0, 1);
    draft.setDiscount("percent", 10);
    draft.waiterTip = 15;
    // Set after the last edit, because adding, stepping and discounting each clear it.
    draft.estimatePrinted = true;

    // Taken before the conversion as a lower bound, since the time of writing is stamped by
    // toStoredDraft and cannot be known exactly.
    const BillingDateTime before = BillingDateTime::now();
    const BillingDraft stored = draft.toStoredDraft();
    EXPECT_EQ(stored.slotNumber, 4);
    EXPECT_GE(stored.updatedAt, before);
    EXPECT_EQ(stored.discountType, "percent");
    EXPECT_EQ(stored.discountValue, 10);
    EXPECT_EQ(stored.waiterTip, 15);
    EXPECT_TRUE(stored.estimatePrinted);
    ASSERT_EQ(stored.items.size(), 1u);
    const BillingBillItem& item = stored.items[0];
    EXPECT_EQ(item.productId, "sugar-loose");
    EXPECT_EQ(item.stockSourceProductId, "sugar-pack");
    EXPECT_EQ(item.category, "Grocery");
    EXPECT_EQ(item.unit, "gram");
    EXPECT_EQ(item.quantity, 4.0);
    EXPECT_EQ(item.rate, 4.5);
    EXPECT_EQ(item.kotType, "Bar");
    EXPECT_EQ(item.kotPrintedQuantity, 1);
    EXPECT_EQ(item.tokenPrintedQuantity, 2);
    EXPECT_EQ(historyOf(item.quantityChanges), (History{{3, "quick"}, {1, "step"}}));
    EXPECT_EQ(item.taxCategory, "gst");
    EXPECT_EQ(item.taxRate, 5);
    EXPECT_EQ(item.cessRate, 1);
    EXPECT_FALSE(item.taxIncluded);
    // The stored draft carries the tax and cess rates but leaves the computed amounts at 0.
    EXPECT_EQ(item.taxableValue, 0);
    EXPECT_EQ(item.taxAmount, 0);
    EXPECT_EQ(item.cessAmount, 0);

    // Through the stored JSON and back, as a restart does.
    const BillDraft reread = BillDraft::fromStoredDraft(BillingDraft::fromJson(stored.toJson()));
    ASSERT_EQ(reread.items.size(), 1u);
    // Line matching ignores quantity, so the quantity and the history need their own checks below.
    EXPECT_TRUE(reread.items[0].isSameLine(draft.items[0]));
    EXPECT_EQ(reread.items[0].quantity(), 4);
    EXPECT_EQ(historyOf(reread.items[0].quantityChanges()), (History{{3, "quick"}, {1, "step"}}));
    EXPECT_EQ(reread.discountType, "percent");
    EXPECT_DOUBLE_EQ(reread.total(), draft.total());
}

// The first change has no plus sign, later gains get one, and reductions bring their own minus, as
// in "-1+3=2". With no changes only the quantity is written, without an equals sign.
TEST(BillDraft, FormatQuantityExpression)
{
    struct Case
    {
        History changes;
        std::int64_t quantity;
        const char* text;
    };
    const Case cases[] = {
        {{{2, "manual"}, {1, "step"}, {-1, "step"}}, 2, "2+1-1=2"},
        {{{3, "manual"}}, 3, "3=3"},
        {{{5, "manual"}, {10, "manual"}}, 15, "5+10=15"},
        {{}, 4, "4"},
        {{{-1, "step"}, {3, "manual"}}, 2, "-1+3=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatQuantityExpression(changesOf(c.changes), c.quantity), c.text) << c.text;
}

// Calls the helpers directly to reach inputs that lines rarely produce. Type matching does not
// trim, so "percent " counts as an amount. With only a zero change and a quantity of 0, the result
// is one manual change of 1.
TEST(BillDraft, NormaliseHelpers)
{
    EXPECT_EQ(normalizeDiscountType("percent"), "percent");
    EXPECT_EQ(normalizeDiscountType("percent "), "amount");
    EXPECT_EQ(normalizeDiscountType("amount"), "amount");

    EXPECT_EQ(historyOf(normalizeItemQuantityChanges(std::nullopt, 2)), (History{{2, "manual"}}));
    EXPECT_EQ(historyOf(normalizeItemQuantityChanges(changesOf({{0, "step"}}), 0)), (History{{1, "manual"}}));
    // Two INT64_MAX plus 3 make 2^64 + 1, which wraps to exactly 1 in 64 bits. A sum that wrapped
    // would seem to match the quantity of 1 and keep this history, so the expected replacement
    // shows that overflow is not taken for a match.
    EXPECT_EQ(historyOf(normalizeItemQuantityChanges(
                  changesOf({{INT64_MAX, "step"}, {INT64_MAX, "step"}, {3, "step"}}), 1)),
              (History{{1, "manual"}}));
}

} // namespace bill_draft_test
