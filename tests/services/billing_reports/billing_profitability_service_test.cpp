/*
 * Checks the revenue, cost and profit worked out per product from bills, products and expenses,
 * and the value of the stock on hand. Small helpers build products and sold lines for
 * buildSummary, which finds the product of a line, takes off its share of the bill discount, costs
 * it and gathers lines into rows; the tests then read rows and totals. buildStockValuation is a
 * separate path that takes just the products. A cost that cannot be worked out is marked through
 * costKnown, and several tests turn on how such rows enter the totals.
 */
#include "services/billing_reports/billing_profitability_service.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

namespace billing_profitability_service_test {

using namespace report_test;

namespace {

// Lets a test name just the fields it needs. Designated initializers must keep the order of
// declaration, so reordering members here can stop the calls below from compiling.
struct ProductFields
{
    std::string id;
    std::string name;
    std::string category = "General";
    std::string unit = "pcs";
    // Empty means that no price was entered. A stock source priced at 0 leads to an unknown cost
    // as well, as the "free-src" case shows.
    std::optional<double> purchasePrice{};
    double counterStock = 0;
    double godownStock = 0;
    // Products are packs unless a test says otherwise. A loose product's own price gives no cost,
    // and it stays out of the stock valuation.
    std::string stockMode = "pack";
    double packSize = 0;
    std::string packUnit = "ml";
    std::string stockSourceProductId{};
    double stockDeductionQuantity = 0;
    bool kitchen = false;
};

BillingRecordPtr<BillingProduct> productOf(const ProductFields& fields)
{
    BillingProduct product;
    product.id = fields.id;
    product.name = fields.name;
    product.category = fields.category;
    product.unit = fields.unit;
    product.purchasePrice = fields.purchasePrice;
    product.counterStock = fields.counterStock;
    product.godownStock = fields.godownStock;
    product.stockMode = fields.stockMode;
    product.packSize = fields.packSize;
    product.packUnit = fields.packUnit;
    product.stockSourceProductId = fields.stockSourceProductId;
    product.stockDeductionQuantity = fields.stockDeductionQuantity;
    product.kotEnabled = fields.kitchen;
    // The spaces and capitals require the kitchen check to trim and ignore case. With an exact
    // comparison the "Kitchen" product would slip into the stock valuation.
    product.kotType = fields.kitchen ? " KITCHEN " : "Bar";
    return share(product);
}

// A line that finds its product reports the product's category, so the one set here shows up only
// when no product is found.
BillingBillItem soldLine(std::string productId, std::string name, double quantity, double rate,
                         std::string unit = "pcs", std::string category = "General")
{
    BillingBillItem item =
        lineOf<BillingBillItem>({.productId = productId, .productName = name, .quantity = quantity, .rate = rate,
                                 .unit = unit});
    item.category = std::move(category);
    return item;
}

// Looks a row up by name so that a test need not depend on row order. The reference points into
// the summary, which must outlive it. A missing name throws, because the fatal ASSERT macros
// cannot be used in a function that returns a value; the exception then fails the test.
const BillingProfitabilityRow& rowNamed(const BillingProfitabilitySummary& summary, const std::string& name)
{
    for (const BillingProfitabilityRow& row : summary.rows())
        if (row.productName == name)
            return row;
    throw std::runtime_error("no row " + name);
}

} // namespace

// Two units of 250 g take 500 g, or 0.5 kg, from a 5 kg pack bought for 500, so the cost is 500 *
// 0.5 / 5 = 50. Grams have to be converted to the pack's unit before dividing by the pack size.
TEST(BillingProfitabilityService, LooseGramsFromAKilogramPackAreCostedOnTheirShare)
{
    const Records<BillingProduct> products{
        productOf({.id = "rice-pack", .name = "Rice 5kg", .purchasePrice = 500, .packSize = 5, .packUnit = "kg"}),
        productOf({.id = "rice-loose", .name = "Rice", .unit = "gram", .stockMode = "loose",
                   .stockSourceProductId = "rice-pack", .stockDeductionQuantity = 250})};
    const Records<BillingBill> bills{
        share(billOf({.items = {soldLine("rice-loose", "Rice", 2, 30, "gram")}}))};

    const BillingProfitabilitySummary summary =
        BillingProfitabilityService::buildSummary({.bills = bills, .products = products});

    ASSERT_EQ(summary.rows().size(), 1u);
    EXPECT_DOUBLE_EQ(summary.rows()[0].knownCost, 50);
    EXPECT_TRUE(summary.rows()[0].costKnown);
    EXPECT_DOUBLE_EQ(summary.rows()[0].revenue, 60);
    EXPECT_DOUBLE_EQ(summary.grossProfit(), 10);
}

// The first line matches by id although its name and unit differ from the product's. The second
// has an id that no product has, so it is matched on name and unit, trimmed and without regard to
// case. Both land in one row that takes its name, category and unit from the product.
TEST(BillingProfitabilityService, LinesFindTheirProductByIdOrNameAndUnit)
{
    const Records<BillingProduct> products{
        productOf({.id = "tea", .name = "Masala Tea", .category = "Drinks", .unit = "Cup", .purchasePrice = 4})};
    const Records<BillingBill> bills{
        share(billOf({.id = "1", .items = {soldLine("tea", "Old name", 2, 10)}})),
        share(billOf({.id = "2", .items = {soldLine("deleted-id", "  masala tea ", 3, 10, " CUP ")}})),
        share(billOf({.id = "3", .items = {soldLine("x", "Samosa", 1, 15, "pcs", "Snacks")}}))};

    const BillingProfitabilitySummary summary =
        BillingProfitabilityService::buildSummary({.bills = bills, .products = products});

    ASSERT_EQ(summary.rows().size(), 2u);
    const BillingProfitabilityRow& tea = rowNamed(summary, "Masala Tea");
    EXPECT_EQ(tea.category, "Drinks");
    EXPECT_EQ(tea.unit, "Cup");
    // 2 + 3 cups at 10 give 50, the cost is 5 * 4 = 20, and (50 - 20) / 50 is 60 %.
    EXPECT_DOUBLE_EQ(tea.quantity, 5);
    EXPECT_DOUBLE_EQ(tea.revenue, 50);
    EXPECT_DOUBLE_EQ(tea.knownCost, 20);
    EXPECT_DOUBLE_EQ(tea.marginPercent(), 60);

    // No product: keyed by its own name and unit, cost unknown.
    const BillingProfitabilityRow& samosa = rowNamed(summary, "Samosa");
    EXPECT_EQ(samosa.category, "Snacks");
    EXPECT_FALSE(samosa.costKnown);
    EXPECT_EQ(summary.unknownCostItemCount(), 1);
    // Rows by category (exact), then name.
    EXPECT_EQ(summary.rows()[0].productName, "Masala Tea");
}

// Lines are scaled by (300 - 30) / 300 = 0.9, so 100 becomes 90 and 200 becomes 180. The waiter
// tip of 50 is not revenue and must not raise either.
TEST(BillingProfitabilityService, BillDiscountIsSharedOverTheLines)
{
    const Records<BillingProduct> products{productOf({.id = "a", .name = "A", .purchasePrice = 10}),
                                           productOf({.id = "b", .name = "B", .purchasePrice = 10})};
    const Records<BillingBill> discounted{share(billOf(
        {.items = {soldLine("a", "A", 1, 100), soldLine("b", "B", 1, 200)}, .discountAmount = 30, .waiterTip = 50}))};
    const BillingProfitabilitySummary summary =
        BillingProfitabilityService::buildSummary({.bills = discounted, .products = products});
    EXPECT_DOUBLE_EQ(rowNamed(summary, "A").revenue, 90);
    EXPECT_DOUBLE_EQ(rowNamed(summary, "B").revenue, 180);
    EXPECT_DOUBLE_EQ(summary.revenue(), 270);

    // A bill whose subtotal is 0 gives each line its full amount.
    BillingBill zeroSubtotal = billOf({.items = {soldLine("a", "A", 2, 25)}, .discountAmount = 10});
    // Set by hand after billOf to pair a zero subtotal with a discount of 10. No share can be
    // taken of 0, so the line counts as 2 * 25 = 50.
    zeroSubtotal.subtotal = 0;
    const Records<BillingBill> bills{share(zeroSubtotal)};
    EXPECT_DOUBLE_EQ(
        BillingProfitabilityService::buildSummary({.bills = bills, .products = products}).revenue(), 50);
}

// The first three sold products draw on a source that is loose, a kitchen item or priced at 0. The
// fourth is loose itself despite its price, and the last has no price at all.
TEST(BillingProfitabilityService, CostIsUnknownWithoutAStockSourceThatHasAPrice)
{
    const Records<BillingProduct> products{
        productOf({.id = "loose-src", .name = "Loose source", .purchasePrice = 10, .stockMode = "loose"}),
        productOf({.id = "kitchen-src", .name = "Kitchen source", .purchasePrice = 10, .kitchen = true}),
        productOf({.id = "free-src", .name = "Free source", .purchasePrice = 0}),
        productOf({.id = "a", .name = "From loose", .stockSourceProductId = "loose-src"}),
        productOf({.id = "b", .name = "From kitchen", .stockSourceProductId = " kitchen-src "}),
        productOf({.id = "c", .name = "From free", .stockSourceProductId = "free-src"}),
        productOf({.id = "d", .name = "Own loose", .purchasePrice = 10, .stockMode = "loose"}),
        productOf({.id = "e", .name = "No price"})};
    // One bill per product keeps the cases apart, and the trace names the failing id. No product
    // is called "x", so a line can only match by id.
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        SCOPED_TRACE(id);
        const Records<BillingBill> bills{share(billOf({.items = {soldLine(id, "x", 1, 10)}}))};
        const BillingProfitabilitySummary summary =
            BillingProfitabilityService::buildSummary({.bills = bills, .products = products});
        ASSERT_EQ(summary.rows().size(), 1u);
        EXPECT_FALSE(summary.rows()[0].costKnown);
        EXPECT_DOUBLE_EQ(summary.rows()[0].knownCost, 0);
    }
}

// Row A joins a line costed at 2 * 5 = 10 with a line of unknown cost. One such line is enough to
// mark the whole row, yet the 10 stays in it: (30 - 10) / 30 is 66.67 %.
TEST(BillingProfitabilityService, APartlyKnownRowKeepsItsCostButTheSummaryLeavesItOut)
{
    const Records<BillingProduct> products{
        productOf({.id = "src", .name = "Source", .purchasePrice = 6}),
        productOf({.id = "a", .name = "A", .purchasePrice = 5})};
    BillingBillItem known = soldLine("a", "A", 2, 10);
    BillingBillItem unknown = soldLine("a", "A", 1, 10);
    // The stock source stored on the sold line counts ahead of the product's own price. Without it
    // this line would cost 5 and the row would stay known.
    unknown.stockSourceProductId = "missing-or-loose";
    const Records<BillingProduct> withLooseSource{
        products[0], products[1], productOf({.id = "missing-or-loose", .name = "L", .stockMode = "loose"})};
    const Records<BillingBill> bills{share(billOf({.id = "1", .items = {known}})),
                                     share(billOf({.id = "2", .items = {unknown}})),
                                     share(billOf({.id = "3", .items = {soldLine("src", "Source", 1, 10)}}))};
    const BillingProfitabilitySummary summary =
        BillingProfitabilityService::buildSummary({.bills = bills, .products = withLooseSource});

    const BillingProfitabilityRow& a = rowNamed(summary, "A");
    EXPECT_FALSE(a.costKnown);
    EXPECT_DOUBLE_EQ(a.knownCost, 10);
    EXPECT_DOUBLE_EQ(a.revenue, 30);
    EXPECT_NEAR(a.marginPercent(), 66.6667, 1e-4);
    EXPECT_DOUBLE_EQ(summary.revenue(), 40);
    // Row A drops out of this total with its 10, leaving the 6 of Source. The revenue of both rows
    // still counts, so gross profit is 40 - 6 = 34.
    EXPECT_DOUBLE_EQ(summary.knownCost(), 6);
    EXPECT_DOUBLE_EQ(summary.grossProfit(), 34);
}

// Profits are 5 for A, 5 for B and 19 for C. A and B tie, and B goes first on its revenue of 20
// against 10.
TEST(BillingProfitabilityService, TopRowsByProfitThenRevenue)
{
    const Records<BillingProduct> products{productOf({.id = "a", .name = "A", .purchasePrice = 5}),
                                           productOf({.id = "b", .name = "B", .purchasePrice = 15}),
                                           productOf({.id = "c", .name = "C", .purchasePrice = 1})};
    const Records<BillingBill> bills{share(billOf(
        {.items = {soldLine("a", "A", 1, 10), soldLine("b", "B", 1, 20), soldLine("c", "C", 1, 20)}}))};
    const BillingProfitabilitySummary summary =
        BillingProfitabilityService::buildSummary({.bills = bills, .products = products});
    const std::vector<BillingProfitabilityRow> top = summary.topProfitRows();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].productName, "C");
    EXPECT_EQ(top[1].productName, "B");
    EXPECT_EQ(top[2].productName, "A");
    // The ranking is a separate list, so rows() keeps its order by category and name.
    EXPECT_EQ(summary.rows()[0].productName, "A");
}

// Cash and UPI expenses both count, and their sum 120.255 + 30 = 150.255 is rounded to 150.26.
TEST(BillingProfitabilityService, NoBillsLeaveOnlyTheExpenses)
{
    const Records<BillingExpense> expenses{share(paymentOf<BillingExpense>("e1", onDay(), 120.255, "cash")),
                                           share(paymentOf<BillingExpense>("e2", onDay(), 30, "upi"))};
    const BillingProfitabilitySummary summary = BillingProfitabilityService::buildSummary({.expenses = expenses});
    EXPECT_TRUE(summary.rows().empty());
    EXPECT_DOUBLE_EQ(summary.revenue(), 0);
    EXPECT_DOUBLE_EQ(summary.expenses(), 150.26);
    EXPECT_DOUBLE_EQ(summary.netProfit(), -150.26);
    // With no revenue a percentage would divide by zero, so both margins report 0 even though the
    // net profit is negative.
    EXPECT_DOUBLE_EQ(summary.marginPercent(), 0);
    EXPECT_DOUBLE_EQ(summary.netMarginPercent(), 0);
}

// Loose and kitchen products are left out, which leaves four of the six. Names sort without regard
// to case: by character code "No price" would come before "beta".
TEST(BillingProfitabilityService, StockValuationOfStockCarryingProducts)
{
    const Records<BillingProduct> products{
        productOf({.id = "a", .name = "beta", .purchasePrice = 10, .counterStock = 3, .godownStock = 2}),
        productOf({.id = "b", .name = "Alpha", .purchasePrice = 25, .counterStock = 2}),
        productOf({.id = "c", .name = "Loose", .purchasePrice = 10, .counterStock = 9, .stockMode = "loose"}),
        productOf({.id = "d", .name = "Kitchen", .purchasePrice = 10, .counterStock = 9, .kitchen = true}),
        productOf({.id = "e", .name = "No price", .counterStock = 4}),
        productOf({.id = "f", .name = "Short", .purchasePrice = 10, .counterStock = -3})};

    const BillingStockValuationSummary summary = BillingProfitabilityService::buildStockValuation(products);

    ASSERT_EQ(summary.rows().size(), 4u);
    EXPECT_EQ(summary.rows()[0].product->name, "Alpha");
    EXPECT_EQ(summary.rows()[1].product->name, "beta");
    EXPECT_EQ(summary.rows()[2].product->name, "No price");
    EXPECT_EQ(summary.rows()[3].product->name, "Short");
    EXPECT_FALSE(summary.rows()[2].costKnown);
    // Stock below zero keeps its negative value, -3 * 10 = -30, and lowers the total. The product
    // without a price keeps its row but adds nothing, so the counter holds 50 and the godown 2 *
    // 10 = 20, together 70.
    EXPECT_DOUBLE_EQ(summary.rows()[3].counterValue, -30);
    EXPECT_DOUBLE_EQ(summary.counterValue(), 50 + 30 - 30);
    EXPECT_DOUBLE_EQ(summary.godownValue(), 20);
    EXPECT_DOUBLE_EQ(summary.totalValue(), 70);
    EXPECT_EQ(summary.unknownCostProductCount(), 1);
}

} // namespace billing_profitability_service_test
