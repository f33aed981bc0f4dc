/*
 * Checks the rules for taking goods back: which bill lines can be returned and how many are left,
 * what a bill still owes, and how counter stock moves. Sold and returned lines are paired by a
 * text key built from their fields, not by position. Amounts are gathered per original bill id,
 * and only credit adjustments lower the debt. Stock changes build a new product list and share the
 * records that did not change.
 */
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"

#include <gtest/gtest.h>

namespace sales_return_rules_test {

using namespace billing_returns;

namespace {

using ProductPtr = BillingRecordPtr<BillingProduct>;

// Every product starts with 10 at the counter and 7 in the godown, the figures the stock tests
// count from. Keys in extra replace these defaults, as with a counterStock of 1.
ProductPtr product(const std::string& id, const std::string& name, BillingJson extra = BillingJson::object())
{
    BillingJson json{{"id", id}, {"name", name}, {"salePrice", 50}, {"counterStock", 10}, {"godownStock", 7}};
    json.update(extra);
    return std::make_shared<const BillingProduct>(BillingProduct::fromJson(json));
}

// The line goes through fromJson, so fields left out take the defaults of the model; a line
// without a unit has "pcs" in its key.
BillingBillItem billLine(const std::string& productId, const std::string& name, double quantity, double rate,
                         BillingJson extra = BillingJson::object())
{
    BillingJson json{{"productId", productId}, {"productName", name}, {"quantity", quantity}, {"rate", rate}};
    json.update(extra);
    return BillingBillItem::fromJson(json);
}

// Uses the same JSON keys as billLine but yields the return type, so a sold line and its return
// can be written alike and differ only in the field under test.
BillingSalesReturnItem returnLine(const std::string& productId, const std::string& name, double quantity,
                                  double rate, BillingJson extra = BillingJson::object())
{
    BillingJson json{{"productId", productId}, {"productName", name}, {"quantity", quantity}, {"rate", rate}};
    json.update(extra);
    return BillingSalesReturnItem::fromJson(json);
}

// The total is taken as given and is not worked out from the items, so tests on amounts can leave
// the items empty. Exchange items are goods handed out and are kept apart from the returned ones.
BillingRecordPtr<BillingSalesReturn> salesReturn(const std::string& billId, double total,
                                                 std::vector<BillingSalesReturnItem> items = {},
                                                 std::vector<BillingBillItem> exchangeItems = {})
{
    BillingSalesReturn record;
    record.id = "r-" + billId + "-" + std::to_string(total);
    record.originalBillId = billId;
    record.total = total;
    record.items = std::move(items);
    record.exchangeItems = std::move(exchangeItems);
    return std::make_shared<const BillingSalesReturn>(std::move(record));
}

// The id is fixed at "b1", which is why the returns meant for this bill carry that id.
BillingBill bill(std::vector<BillingBillItem> items, double total = 100, const std::string& status = "paid",
                 double cashPaid = 0)
{
    BillingBill value;
    value.id = "b1";
    value.billNumber = 7;
    value.items = std::move(items);
    value.total = total;
    value.status = status;
    value.cashPaid = cashPaid;
    return value;
}

// An unknown id is recorded as a failure and reads as 0, so the test goes on and reports its other
// figures too.
double counterStockOf(const BillingRecordList<BillingProduct>& products, const std::string& id)
{
    for (const ProductPtr& p : *products)
        if (p->id == id)
            return p->counterStock;
    ADD_FAILURE() << "no product " << id;
    return 0;
}

} // namespace

TEST(SalesReturnRules, LineKeys)
{
    struct Case
    {
        const char* name;
        BillingBillItem line;
        std::string key;
    };
    // With a product id the key is id|source|rate|unit. Without one it is
    // name|category|unit|rate|source, because the name and category must then identify the goods.
    // An empty source still keeps its place between the bars.
    const Case cases[] = {
        {"with product id: id, source, rate with 4 decimals, unit lower-cased",
         billLine("p1", "Tea", 1, 12.5, {{"unit", " Pcs"}}), "p1||12.5000|pcs"},
        {"without product id: name, category, unit, rate, source",
         billLine("", " Tea ", 1, 10, {{"category", "Drinks"}, {"unit", "cup"}}), "tea|drinks|cup|10.0000|"},
        {"ids keep their case and are trimmed", billLine(" P1 ", "Tea", 1, 3, {{"stockSourceProductId", " S9 "}}),
         "P1|S9|3.0000|pcs"},
        {"name and category take no part with an id", billLine("p1", "Other", 1, 12.5, {{"category", "X"}}),
         "p1||12.5000|pcs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(salesReturnBillItemKey(c.line), c.key) << c.name;
}

TEST(SalesReturnRules, ReturnedQuantityMatchesByKey)
{
    struct Case
    {
        const char* name;
        BillingBillItem sold;
        BillingSalesReturnItem returned;
        double expected;
    };
    // The key decides each match. A rate of 12.50004 is written as 12.5000, the same as 12.5, so
    // the 2 returned units count; 12.51 is written as 12.5100 and they do not.
    const Case cases[] = {
        {"unit KG matches kg", billLine("p1", "Rice", 5, 40, {{"unit", "kg"}}),
         returnLine("p1", "Rice", 2, 40, {{"unit", "KG"}}), 2},
        {"rates equal at 4 decimals match", billLine("p1", "Rice", 5, 12.5), returnLine("p1", "Rice", 2, 12.50004), 2},
        {"rates apart at 2 decimals do not", billLine("p1", "Rice", 5, 12.5), returnLine("p1", "Rice", 2, 12.51), 0},
        {"another stock source does not", billLine("p1", "Rice", 5, 10, {{"stockSourceProductId", "s1"}}),
         returnLine("p1", "Rice", 2, 10), 0},
        {"no id: name, category and unit ignore case and spaces",
         billLine("", "Tea", 4, 10, {{"category", "Drinks"}, {"unit", "cup"}}),
         returnLine("", "  TEA ", 3, 10, {{"category", " drinks"}, {"unit", "CUP "}}), 3},
        {"no id: another category does not",
         billLine("", "Tea", 4, 10, {{"category", "Drinks"}}), returnLine("", "Tea", 3, 10, {{"category", "Food"}}), 0},
    };
    for (const Case& c : cases) {
        const SalesReturnList returns{salesReturn("b1", 10, {c.returned})};
        EXPECT_DOUBLE_EQ(returnedQuantityForBillItem(c.sold, returns), c.expected) << c.name;
    }
}

TEST(SalesReturnRules, ReturnedAndRemainingOverSeveralReturns)
{
    const BillingBillItem sold = billLine("p1", "Rice", 5, 10);
    const SalesReturnList returns{
        salesReturn("b1", 20, {returnLine("p1", "Rice", 1.5, 10), returnLine("p1", "Rice", 0.5, 10)}),
        // An exchange's own lines never count as returned.
        salesReturn("b1", 10, {returnLine("p1", "Rice", 1, 10)}, {billLine("p1", "Rice", 4, 10)}),
    };
    // Adds up across lines and returns: 1.5 + 0.5 + 1 = 3, so 5 − 3 = 2 remain. The 4 handed out
    // in exchange share the same key and would give 7 if they were counted.
    EXPECT_DOUBLE_EQ(returnedQuantityForBillItem(sold, returns), 3);
    EXPECT_DOUBLE_EQ(remainingQuantityForBillItem(sold, returns), 2);
    EXPECT_DOUBLE_EQ(remainingQuantityForBillItem(sold, {}), 5);

    // Returning 9 of a line of 5 gives 0 remaining, not −4.
    const SalesReturnList tooMuch{salesReturn("b1", 90, {returnLine("p1", "Rice", 9, 10)})};
    EXPECT_DOUBLE_EQ(remainingQuantityForBillItem(sold, tooMuch), 0);

    // A line stored with a negative quantity has nothing to give back.
    EXPECT_DOUBLE_EQ(remainingQuantityForBillItem(billLine("p1", "Rice", -2, 10), returns), 0);

    const BillingBillItem other = billLine("p2", "Dal", 2, 30);
    // The sum over both lines: 2 left of the rice and the 2 of dal, for which no return matches.
    EXPECT_DOUBLE_EQ(remainingQuantityForBill({sold, other}, returns), 4);
}

TEST(SalesReturnRules, ReturnsForBillCompareIdsExactly)
{
    const SalesReturnList all{salesReturn("b1", 1), salesReturn(" b1", 2), salesReturn("b2", 3),
                              salesReturn("b1", 4)};
    // The id " b1" with a leading space is not matched here, unlike in the totals per bill, which
    // trim ids. The matches keep their order and are the same shared records.
    const SalesReturnList ofBill = salesReturnsForBill(bill({}), all);
    ASSERT_EQ(ofBill.size(), 2u);
    EXPECT_EQ(ofBill[0], all[0]);
    EXPECT_EQ(ofBill[1], all[3]);
}

TEST(SalesReturnRules, ReturnedTotalsByBill)
{
    // Ids are trimmed before adding, so b1 gets 100 + 50.25 + 0.001 = 150.251. A return of zero, a
    // negative one or one with a blank id is skipped: b2 gets no entry, and b3 keeps 30 rather
    // than 25.
    const SalesReturnList returns{
        salesReturn("b1", 100),   salesReturn(" b1 ", 50.25), salesReturn("b2", 0),
        salesReturn("   ", 70),   salesReturn("b3", -5),      salesReturn("b3", 30),
        salesReturn("b1", 0.001),
    };
    const ReturnedTotalByBillId totals = salesReturnTotalByOriginalBillId(returns);
    EXPECT_EQ(totals.size(), 2u);
    EXPECT_DOUBLE_EQ(totals.at("b1"), 150.251);
    EXPECT_DOUBLE_EQ(totals.at("b3"), 30);
    EXPECT_FALSE(totals.contains("b2"));
    EXPECT_TRUE(salesReturnTotalByOriginalBillId({}).empty());
}

TEST(SalesReturnRules, OutstandingAfterReturns)
{
    struct Case
    {
        const char* name;
        double total;
        const char* status;
        double cashPaid;
        double upiPaid;
        double returned;
        double expected;
    };
    // For an unpaid bill, what was received and what was adjusted both come off the total: 1000 −
    // 200 − 100 − 200 = 500. Adjustments of 450 on a bill of 300 stop at 0, and a paid bill owes 0
    // whatever was returned.
    const Case cases[] = {
        {"paid bill with a return owes nothing, never less", 500, "paid", 500, 0, 200, 0},
        {"unpaid bill with money received and returns", 1000, "unpaid", 200, 100, 200, 500},
        {"unpaid bill without returns", 1000, "unpaid", 0, 0, 0, 1000},
        {"returns beyond what is owed", 300, "unpaid", 0, 0, 450, 0},
    };
    for (const Case& c : cases) {
        BillingBill value = bill({}, c.total, c.status, c.cashPaid);
        value.upiPaid = c.upiPaid;
        DueAdjustedByBillId adjusted;
        if (c.returned > 0)
            adjusted.amounts[value.id] = c.returned;
        // An amount under another bill's id, large enough to wipe out any of these debts, shows
        // that only the bill's own entry is read.
        adjusted.amounts["other"] = 999;
        EXPECT_DOUBLE_EQ(billOutstandingAfterReturns(value, adjusted), c.expected) << c.name;
    }
    // The map is read under the id as stored.
    BillingBill spaced = bill({}, 100, "unpaid");
    spaced.id = " b1";
    EXPECT_DOUBLE_EQ(billOutstandingAfterReturns(spaced, {{{"b1", 40}}}), 100);
}

TEST(SalesReturnRules, OnlyACreditAdjustmentSettlesAgainstTheDue)
{
    // The helper returns a shared record that is const, so the mode is set on a copy, which is
    // then wrapped again.
    const auto withMode = [](const std::string& billId, double total, std::string_view mode) {
        BillingSalesReturn record = *salesReturn(billId, total);
        record.refundMode = std::string(mode);
        return std::make_shared<const BillingSalesReturn>(std::move(record));
    };
    const SalesReturnList returns{
        withMode("b1", 100, BillingRefundMode::creditAdjustment), withMode(" b1 ", 50, BillingRefundMode::creditAdjustment),
        withMode("b1", 70, BillingRefundMode::cash),              withMode("b1", 30, BillingRefundMode::upi),
        withMode("b1", 20, BillingRefundMode::split),             withMode("b1", 10, BillingRefundMode::none),
        withMode("b2", 40, BillingRefundMode::cash),              withMode("b3", -5, BillingRefundMode::creditAdjustment),
        withMode("  ", 60, BillingRefundMode::creditAdjustment),
    };
    EXPECT_DOUBLE_EQ(salesReturnDueReduction(*returns[0]), 100);
    EXPECT_DOUBLE_EQ(salesReturnDueReduction(*returns[2]), 0);
    // For b1 the credit adjustments give 100 + 50 = 150, with " b1 " trimmed; the cash, UPI, split
    // and none returns add nothing. b2 has just a cash return, b3 a negative total and the last
    // one a blank id, so none of them gets an entry.
    const DueAdjustedByBillId adjusted = salesReturnDueAdjustedByOriginalBillId(returns);
    ASSERT_EQ(adjusted.amounts.size(), 1u);
    EXPECT_DOUBLE_EQ(adjusted.amounts.at("b1"), 150);
    // Returned totals still count every return, whatever its refund mode.
    EXPECT_DOUBLE_EQ(salesReturnTotalByOriginalBillId(returns).at("b1"), 280);

    // An unpaid bill of 1000 with 300 received: a cash refund of 200 leaves
    // 700 owed, a credit adjustment of 200 leaves 500.
    BillingBill owed = bill({}, 1000, "unpaid", 300);
    const SalesReturnList cashRefund{withMode("b1", 200, BillingRefundMode::cash)};
    const SalesReturnList creditAdjustment{withMode("b1", 200, BillingRefundMode::creditAdjustment)};
    EXPECT_DOUBLE_EQ(billOutstandingAfterReturns(owed, salesReturnDueAdjustedByOriginalBillId(cashRefund)), 700);
    EXPECT_DOUBLE_EQ(billOutstandingAfterReturns(owed, salesReturnDueAdjustedByOriginalBillId(creditAdjustment)), 500);
}

TEST(SalesReturnRules, ReturnableLinesAreStockLines)
{
    // The source of "orphan" points at "gone", which is not in this list, while "loose" draws on
    // "pack", which is. The KOT type " kitchen " has spaces and lower case on purpose, and must
    // still be recognised.
    const ProductList products{
        product("p1", "Rice"),
        product("kot", "Dosa", {{"kotEnabled", true}, {"kotType", " kitchen "}}),
        product("bar", "Beer", {{"kotEnabled", true}, {"kotType", "Bar"}}),
        product("pack", "Oil Tin", {{"unit", "ml"}, {"packUnit", "ml"}, {"packSize", 1000}}),
        product("loose", "Oil", {{"stockMode", "loose"}, {"unit", "ml"}, {"stockSourceProductId", "pack"},
                                 {"stockDeductionQuantity", 100}}),
        product("orphan", "Sugar loose", {{"stockMode", "loose"}, {"stockSourceProductId", "gone"}}),
        product("byname", "Salt", {{"unit", "kg"}}),
    };
    struct Case
    {
        const char* name;
        BillingBillItem line;
        bool returnable;
    };
    // A line is returnable when its stock can be traced to a product that keeps stock. The line's
    // own source comes before the product's: "nowhere" fails although the loose product itself
    // points at "pack". The lookup by name trims and ignores case, but the unit must match
    // exactly.
    const Case cases[] = {
        {"stock product", billLine("p1", "Rice", 2, 40), true},
        {"kitchen KOT dish", billLine("kot", "Dosa", 1, 80), false},
        {"bar KOT item keeps stock", billLine("bar", "Beer", 1, 150), true},
        {"product deleted since the sale", billLine("deleted", "Gone", 1, 10), false},
        {"loose item with a managed pack", billLine("loose", "Oil", 2, 20, {{"unit", "ml"}}), true},
        {"loose item whose pack was deleted", billLine("orphan", "Sugar loose", 1, 5), false},
        {"line source pointing at a deleted pack falls back to the loose product",
         billLine("loose", "Oil", 2, 20, {{"unit", "ml"}, {"stockSourceProductId", "nowhere"}}), false},
        {"unknown id found by name and exact unit", billLine("old-id", " SALT ", 1, 20, {{"unit", "kg"}}), true},
        {"name matches but unit differs in case", billLine("old-id", "Salt", 1, 20, {{"unit", "KG"}}), false},
    };
    std::vector<BillingBillItem> lines;
    for (const Case& c : cases) {
        // Each line is first judged alone on a bill of its own, then collected so that the whole
        // bill can be checked for order below.
        const std::vector<BillingBillItem> one = returnableStockItemsForBill(bill({c.line}), products);
        EXPECT_EQ(one.size(), c.returnable ? 1u : 0u) << c.name;
        lines.push_back(c.line);
    }
    // Bill order is kept.
    const std::vector<BillingBillItem> all = returnableStockItemsForBill(bill(lines), products);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].productId, "p1");
    EXPECT_EQ(all[1].productId, "bar");
    EXPECT_EQ(all[2].productId, "loose");
    // A line found by name keeps the product id it was sold under; it is not rewritten to
    // "byname".
    EXPECT_EQ(all[3].productId, "old-id");
}

TEST(SalesReturnRules, ProductsAfterReturnMoveCounterStockOnly)
{
    const BillingRecordList<BillingProduct> products = makeRecordList<BillingProduct>({
        product("p1", "Rice"),
        product("p2", "Dal"),
        product("pack", "Oil Tin", {{"unit", "ml"}, {"packUnit", "ml"}, {"packSize", 1000}}),
        product("loose", "Oil", {{"stockMode", "loose"}, {"unit", "ml"}, {"stockSourceProductId", "pack"},
                                 {"stockDeductionQuantity", 250}}),
        product("byname", "Salt", {{"unit", "kg"}}),
        product("still", "Untouched"),
    });
    BillingSalesReturn record;
    // Returned goods go back to the product that holds the stock: two loose lines of 250 ml belong
    // to the tin, and the salt with an old id is found by name and unit. The line for the deleted
    // product changes nothing and does not stop the others.
    record.items = {
        returnLine("p1", "Rice", 2, 40),
        returnLine("loose", "Oil", 2, 30, {{"unit", "ml"}}),
        returnLine("old-id", " salt", 1.5, 20, {{"unit", "kg"}}),
        returnLine("deleted", "Gone", 4, 10),
    };
    // Exchange goods leave the counter. Rice is both returned and handed out, so the two movements
    // must be combined on one product.
    record.exchangeItems = {billLine("p2", "Dal", 3, 60), billLine("p1", "Rice", 1, 40)};

    const BillingRecordList<BillingProduct> after = productsAfterSalesReturn(products, record);
    ASSERT_EQ(after->size(), products->size());
    EXPECT_DOUBLE_EQ(counterStockOf(after, "p1"), 11);       // 10 + 2 back − 1 out
    EXPECT_DOUBLE_EQ(counterStockOf(after, "p2"), 7);        // 10 − 3 out
    EXPECT_DOUBLE_EQ(counterStockOf(after, "pack"), 10.5);   // two 250 ml pours of a 1000 ml tin
    // The loose product's own counter figure stays put, because its stock is kept on the tin.
    EXPECT_DOUBLE_EQ(counterStockOf(after, "loose"), 10);
    EXPECT_DOUBLE_EQ(counterStockOf(after, "byname"), 11.5);
    // Position and godown stock must survive for every product, changed or not.
    for (std::size_t i = 0; i < after->size(); ++i) {
        EXPECT_EQ((*after)[i]->id, (*products)[i]->id);
        EXPECT_DOUBLE_EQ((*after)[i]->godownStock, 7);
    }
    // These compare pointers: a product whose stock did not move is the same shared record, not an
    // equal copy. That includes the loose oil at index 3, since its return was booked on the tin.
    EXPECT_EQ((*after)[5], (*products)[5]);
    EXPECT_EQ((*after)[3], (*products)[3]);
}

TEST(SalesReturnRules, ExchangeCanTakeCounterStockBelowZero)
{
    const BillingRecordList<BillingProduct> products =
        makeRecordList<BillingProduct>({product("p1", "Rice", {{"counterStock", 1}}), product("p2", "Dal")});
    BillingSalesReturn record;
    record.items = {returnLine("p1", "Rice", 1, 40)};
    record.exchangeItems = {billLine("p1", "Rice", 3, 40)};
    const BillingRecordList<BillingProduct> after = productsAfterSalesReturn(products, record);
    // The count is 1 + 1 − 3 = −1 and is not raised to 0, so the shortfall stays visible in the
    // stock.
    EXPECT_DOUBLE_EQ(counterStockOf(after, "p1"), -1);
    EXPECT_EQ((*after)[1], (*products)[1]);

    BillingSalesReturn nothingKnown;
    nothingKnown.items = {returnLine("deleted", "Gone", 1, 10)};
    // When no line leads to a known product, the result equals the list that was passed in, with
    // no rebuilt list in its place.
    EXPECT_EQ(productsAfterSalesReturn(products, nothingKnown), products);
}

} // namespace sales_return_rules_test
