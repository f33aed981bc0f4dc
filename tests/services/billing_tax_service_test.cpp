/*
 * These tests check how a line's amount is split into taxable value, tax and cess, how the result
 * is stamped on bill and purchase lines, and how stamped or unstamped lines are read back and
 * added up. A line first takes its share of the bill's discount, then tax is taken out of the net
 * or put on top of it. Summaries read each line through its stored amounts or, without them, work
 * it out again, and group the results by category and rates and by HSN code. The sample lines A, B
 * and C recur throughout, so their figures link the split, stamping and summary tests.
 */
#include "services/billing_tax/billing_tax_service.h"
#include "services/billing_tax/billing_tax_snapshot_readers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace billing_tax_service_test {

namespace {

// The tables below fill this by position, as in {2, 59.00, "gst", 18, 0, true, "1905"}, so moving
// a field would shift their values. Fields left out keep these defaults: one unit, gst, no rates
// and tax included in the price.
struct LineFields
{
    double quantity = 1;
    double rate = 0;
    std::string category = "gst";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    std::string hsnCode{};
};

// A line of any kind with the given quantity, rate and tax data.
template <class Line>
Line lineOf(const LineFields& fields)
{
    Line item;
    // The id comes from the rate, so two lines with the same rate share an id.
    item.productId = "p-" + std::to_string(fields.rate);
    item.productName = "Item";
    item.quantity = fields.quantity;
    item.rate = fields.rate;
    item.taxCategory = fields.category;
    item.taxRate = fields.taxRate;
    item.cessRate = fields.cessRate;
    item.taxIncluded = fields.taxIncluded;
    item.hsnCode = fields.hsnCode;
    return item;
}

BillingBillItem billLine(const LineFields& fields)
{
    return lineOf<BillingBillItem>(fields);
}

BillingPurchaseItem purchaseLine(const LineFields& fields)
{
    return lineOf<BillingPurchaseItem>(fields);
}

// Works out the subtotal from the lines, which matters because a line without stored amounts takes
// its discount share from this subtotal. Lines A, B and C give 118 + 100 + 120 = 338, and a
// discount of 16.90 leaves a total of 321.10.
BillingBill billOf(std::string id, std::vector<BillingBillItem> items, double discountAmount)
{
    BillingBill bill;
    bill.id = std::move(id);
    bill.items = std::move(items);
    double subtotal = 0;
    for (const BillingBillItem& item : bill.items)
        subtotal += item.quantity * item.rate;
    bill.subtotal = subtotal;
    bill.discountAmount = discountAmount;
    bill.total = subtotal - discountAmount;
    return bill;
}

// The comparison allows only a few steps of floating-point error, so the amounts must really be
// rounded to two decimals: 95.004 would not pass for 95.00.
void expectBreakdown(const BillingItemTaxBreakdown& actual, double gross, double taxable, double tax, double cess)
{
    EXPECT_DOUBLE_EQ(actual.grossAmount, gross);
    EXPECT_DOUBLE_EQ(actual.taxableValue, taxable);
    EXPECT_DOUBLE_EQ(actual.taxAmount, tax);
    EXPECT_DOUBLE_EQ(actual.cessAmount, cess);
}

// The three lines of a bill of 338.00 with a discount of 16.90.
const LineFields kLineA{2, 59.00, "gst", 18, 0, true, "1905"};
const LineFields kLineB{1, 100.00, "gst", 28, 12, true, "2202"};
const LineFields kLineC{3, 40.00, "vat", 5, 1, false, ""};

// ---------------------------------------------------------------------------
// Splitting one bill line

struct ItemTaxCase
{
    const char* name;
    LineFields line;
    // Discount and subtotal are those of the whole bill, not of this line.
    double discountAmount;
    double subtotal;
    double gross, taxable, tax, cess;
};

// The share is discount × gross / subtotal. Line A: 16.90 × 118 / 338 = 5.90, net 112.10, and
// 112.10 / 1.18 = 95.00 with 17.10 tax. Line B: share 5.00, net 95.00, and 95.00 / 1.40 = 67.86;
// the remaining 27.14 is split 28 to 12 into 19.00 and 8.14. Line C has tax on top: share 6.00,
// net 114.00, then 5% is 5.70 and 1% is 1.14.
const ItemTaxCase kItemTaxCases[] = {
    {"included gst line takes its discount share", kLineA, 16.90, 338.00, 118.00, 95.00, 17.10, 0.00},
    {"included tax and cess split in proportion", kLineB, 16.90, 338.00, 100.00, 67.86, 19.00, 8.14},
    {"tax on top is reckoned on the net", kLineC, 16.90, 338.00, 120.00, 114.00, 5.70, 1.14},
    {"shares are rounded line by line", {1, 100, "none"}, 10, 300, 100.00, 96.67, 0, 0},
    {"none category bears no tax at any rate", {1, 112, "none", 12}, 0, 112, 112.00, 112.00, 0, 0},
    {"upper-case GST is not a category", {1, 118, "GST", 18}, 0, 118, 118.00, 118.00, 0, 0},
    {"gst with both rates 0 bears no tax", {1, 50, "gst", 0, 0}, 0, 50, 50.00, 50.00, 0, 0},
    {"cess only, included", {1, 10, "gst", 0, 5, true}, 0, 10, 10.00, 9.52, 0.00, 0.48},
    {"cess only, on top", {1, 10, "gst", 0, 5, false}, 0, 10, 10.00, 10.00, 0.00, 0.50},
    {"tax rate above 100 taxes as 100", {1, 200, "gst", 150, 0, true}, 0, 200, 200.00, 100.00, 100.00, 0},
    {"negative cess rate taxes as 0", {1, 118, "gst", 18, -5, true}, 0, 118, 118.00, 100.00, 18.00, 0},
    {"discount above subtotal cuts share to gross", {1, 100, "gst", 18}, 500, 100, 100.00, 0, 0, 0},
    {"subtotal 0 gives no share", {1, 100, "none"}, 10, 0, 100.00, 100.00, 0, 0},
    {"discount 0 gives no share", {1, 100, "none"}, 0, 100, 100.00, 100.00, 0, 0},
    {"negative discount gives no share", {1, 100, "none"}, -10, 100, 100.00, 100.00, 0, 0},
    {"negative quantity gives all zero", {-2, 50, "gst", 18}, 0, 100, 0, 0, 0, 0},
    {"half paisa held below half rounds down", {1, 1.005, "none"}, 0, 1.005, 1.00, 1.00, 0, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ItemTaxCase& c, std::ostream* out)
{
    *out << c.name;
}

class ItemTax : public testing::TestWithParam<ItemTaxCase>
{
};

// Among the edge cases, a discount of 500 on a line of 100 is cut to 100, which leaves nothing to
// tax. A rate of 150 counts as 100, so 200 with tax included splits into 100 and 100. The price
// 1.005 is stored slightly below its written value and so rounds to 1.00.
TEST_P(ItemTax, SplitsTheLine)
{
    const ItemTaxCase& c = GetParam();
    expectBreakdown(BillingTaxService::calculateItemTax(billLine(c.line), c.discountAmount, c.subtotal), c.gross,
                    c.taxable, c.tax, c.cess);
}

INSTANTIATE_TEST_SUITE_P(BillingTaxService, ItemTax, testing::ValuesIn(kItemTaxCases),
                         [](const testing::TestParamInfo<ItemTaxCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "cess
                             // only, on top" becomes "cess_only__on_top". Case names must still
                             // differ after this change, because GoogleTest refuses duplicates.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Each share is 10 × 100 / 300, rounded to 3.33, and three of them make 9.99. The missing 0.01 is
// not handed to any line.
TEST(BillingTaxService, ThreeEqualSharesAddUpToLessThanTheDiscount)
{
    const std::vector<BillingBillItem> lines(3, billLine({1, 100, "none"}));
    double shares = 0;
    // With category none the taxable value is the net, so 100 minus it gives back the share.
    for (const BillingBillItem& line : BillingTaxService::applyTaxSnapshots(lines, 10, 300))
        shares += 100 - line.taxableValue;
    // Subtracting 96.67 from 100 three times leaves tiny binary errors, hence the tolerance.
    EXPECT_NEAR(shares, 9.99, 1e-9);
}

// ---------------------------------------------------------------------------
// Stamping

TEST(BillingTaxService, StampingReplacesOnlyTheTaxFields)
{
    BillingBillItem line = billLine({2, 59, "gst", 18, 0, true, "1905"});
    // These fields have no part in the tax. They are given values of their own so that a stamp
    // that rebuilt the line and dropped one would show in the JSON comparison.
    line.stockSourceProductId = "source";
    line.category = "Snacks";
    line.unit = "plate";
    line.kotEnabled = true;
    line.kotType = "Bar";
    line.kotPrintedQuantity = 1;
    line.tokenEnabled = true;
    line.tokenPrintedQuantity = 2;
    line.quantityChanges = {{1, "manual"}, {1, "step"}};

    const BillingBillItem stamped = BillingTaxService::applyItemTaxSnapshot(line, 16.90, 338.00);
    EXPECT_DOUBLE_EQ(stamped.taxableValue, 95.00);
    EXPECT_DOUBLE_EQ(stamped.taxAmount, 17.10);
    EXPECT_DOUBLE_EQ(stamped.cessAmount, 0);

    // Starts from the unstamped line and changes two amounts only. Cess stays as it was, and the
    // category and rates are already in their normalised form, so stamping must leave them alike.
    BillingBillItem expected = line;
    expected.taxableValue = 95.00;
    expected.taxAmount = 17.10;
    EXPECT_EQ(stamped.toJson(), expected.toJson());
}

// The category and rates after the name and line are the ones expected on the stamped line, which
// may differ from the ones put in.
struct StampCase
{
    const char* name;
    LineFields line;
    const char* category;
    double taxRate, cessRate, taxable, tax, cess;
};

// The text is matched with its case, so "GST" becomes none, yet its rate of 18 stays on the line
// although no tax is charged. In the last row 150 is stamped as 100 and -5 as 0, and the amounts
// follow from the clamped rates: 200 / 2 = 100.
const StampCase kStampCases[] = {
    {"none line keeps its clamped rate", {1, 112, "none", 12}, "none", 12, 0, 112, 0, 0},
    {"GST text is stamped as none", {1, 118, "GST", 18}, "none", 18, 0, 118, 0, 0},
    {"rates are clamped when stamped", {1, 200, "gst", 150, -5}, "gst", 100, 0, 100, 100, 0},
};

TEST(BillingTaxService, StampsNormalisedCategoryAndClampedRates)
{
    for (const StampCase& c : kStampCases) {
        SCOPED_TRACE(c.name);
        // Discount and subtotal of 0 give no share, so the purchase line below, which has no
        // discount at all, can be held to the same expected values.
        const BillingBillItem stamped = BillingTaxService::applyItemTaxSnapshot(billLine(c.line), 0, 0);
        EXPECT_EQ(stamped.taxCategory, c.category);
        EXPECT_DOUBLE_EQ(stamped.taxRate, c.taxRate);
        EXPECT_DOUBLE_EQ(stamped.cessRate, c.cessRate);
        EXPECT_DOUBLE_EQ(stamped.taxableValue, c.taxable);
        EXPECT_DOUBLE_EQ(stamped.taxAmount, c.tax);
        EXPECT_DOUBLE_EQ(stamped.cessAmount, c.cess);

        const BillingPurchaseItem purchase = BillingTaxService::applyPurchaseTaxSnapshot(purchaseLine(c.line));
        EXPECT_EQ(purchase.taxCategory, c.category);
        EXPECT_DOUBLE_EQ(purchase.taxRate, c.taxRate);
        EXPECT_DOUBLE_EQ(purchase.cessRate, c.cessRate);
        EXPECT_DOUBLE_EQ(purchase.taxableValue, c.taxable);
    }
}

TEST(BillingTaxService, StampsEveryLineInOrder)
{
    const std::vector<BillingBillItem> lines{billLine(kLineA), billLine(kLineB), billLine(kLineC)};
    const std::vector<BillingBillItem> stamped = BillingTaxService::applyTaxSnapshots(lines, 16.90, 338.00);
    // Stops the test here if the count is wrong, since the checks below index into the result.
    ASSERT_EQ(stamped.size(), 3u);
    EXPECT_EQ(stamped[0].hsnCode, "1905");
    // 67.86 comes out only if the line got its share of the discount for the whole bill; without
    // the share it would be 100 / 1.40 = 71.43.
    EXPECT_DOUBLE_EQ(stamped[1].taxableValue, 67.86);
    EXPECT_DOUBLE_EQ(stamped[2].cessAmount, 1.14);
    EXPECT_TRUE(BillingTaxService::applyTaxSnapshots({}, 10, 100).empty());
}

// The gross is 10 × 11.80 = 118. With tax included, 118 / 1.18 = 100 is taxable and 18 is tax;
// with tax on top, the full 118 is taxable and 18% of it is 21.24.
TEST(BillingTaxService, PurchaseLineHasNoDiscountShare)
{
    expectBreakdown(BillingTaxService::calculatePurchaseItemTax(purchaseLine({10, 11.80, "gst", 18, 0, true})),
                    118.00, 100.00, 18.00, 0);
    expectBreakdown(BillingTaxService::calculatePurchaseItemTax(purchaseLine({10, 11.80, "gst", 18, 0, false})),
                    118.00, 118.00, 21.24, 0);
    const BillingPurchaseItem stamped =
        BillingTaxService::applyPurchaseTaxSnapshot(purchaseLine({10, 11.80, "gst", 18, 0, false}));
    EXPECT_DOUBLE_EQ(stamped.quantity, 10);
    EXPECT_FALSE(stamped.taxIncluded);
    EXPECT_DOUBLE_EQ(stamped.taxAmount, 21.24);
}

// ---------------------------------------------------------------------------
// Reading stored lines back

TEST(BillingTaxService, StoredSnapshotIsReadBackAsSaved)
{
    // The rates changed after the line was saved; its tax did not.
    BillingBillItem line = billLine({2, 59, "gst", 28, 0, true});
    // Stored amounts are rounded when read, so 95.004 comes back as 95.00. Working the line out
    // again at 28% would give 78.98 instead, because this bill has only the one line and it would
    // bear the whole discount.
    line.taxableValue = 95.004;
    line.taxAmount = 17.10;
    const BillingBill bill = billOf("b1", {line}, 16.90);
    expectBreakdown(billing_tax_service::billItemSnapshotOrTaxBreakdown(line, bill), 118.00, 95.00, 17.10, 0);

    BillingPurchaseItem purchase = purchaseLine({10, 11.80, "gst", 18, 0, true});
    // One amount other than 0 is enough to count as a snapshot. The taxable value and tax then
    // read back as 0, not as the 100 and 18 that the rates would give, while the gross still comes
    // from quantity and rate.
    purchase.cessAmount = 0.5;
    expectBreakdown(billing_tax_service::purchaseSnapshotOrCalculatedBreakdown(purchase), 118.00, 0, 0, 0.5);
}

TEST(BillingTaxService, LineWithoutSnapshotIsRecomputedWithItsBill)
{
    // Stamped with a discount above its gross: all three values are 0, so
    // it carries no snapshot and reads back from its fields and bill.
    const BillingBillItem zero = BillingTaxService::applyItemTaxSnapshot(billLine(kLineA), 500, 100);
    // The share would be 500 × 118 / 100 = 590 and is cut to the gross of 118, so nothing is left
    // to tax.
    EXPECT_DOUBLE_EQ(zero.taxableValue + zero.taxAmount + zero.cessAmount, 0);
    // The other two lines are needed for the subtotal of 338; with it the share is 5.90 again and
    // the line reads back as 95.00 and 17.10.
    const BillingBill bill = billOf("b1", {zero, billLine(kLineB), billLine(kLineC)}, 16.90);
    expectBreakdown(billing_tax_service::billItemSnapshotOrTaxBreakdown(zero, bill), 118.00, 95.00, 17.10, 0);

    // A return line without stored amounts is worked out from its own fields: 2 × 11.80 = 23.60,
    // and 23.60 / 1.18 = 20.00.
    const auto returned = lineOf<BillingPurchaseReturnItem>({2, 11.80, "gst", 18});
    expectBreakdown(billing_tax_service::purchaseReturnSnapshotOrCalculatedBreakdown(returned), 23.60, 20.00, 3.60,
                    0);
}

// ---------------------------------------------------------------------------
// Summaries

// The category, rates and sums both kinds of row carry.
template <class Row>
void expectTaxParts(const Row& row, const char* category, double taxRate, double cessRate, double taxable, double tax,
                    double cess)
{
    EXPECT_EQ(row.taxCategory, category);
    EXPECT_DOUBLE_EQ(row.taxRate, taxRate);
    EXPECT_DOUBLE_EQ(row.cessRate, cessRate);
    EXPECT_DOUBLE_EQ(row.taxableValue, taxable);
    EXPECT_DOUBLE_EQ(row.taxAmount, tax);
    EXPECT_DOUBLE_EQ(row.cessAmount, cess);
}

// The item count goes by quantity, not by number of lines, so one line of 3 units counts 3.
void expectCategoryRow(const BillingTaxCategoryRow& row, const char* category, double taxRate, double cessRate,
                       double taxable, double tax, double cess, std::int64_t documents, std::int64_t items)
{
    expectTaxParts(row, category, taxRate, cessRate, taxable, tax, cess);
    EXPECT_EQ(row.documentCount, documents);
    EXPECT_EQ(row.itemCount, items);
}

void expectHsnRow(const BillingTaxHsnRow& row, const char* hsn, const char* category, double taxRate,
                  double cessRate, double taxable, double tax, double cess)
{
    EXPECT_EQ(row.hsnCode, hsn);
    expectTaxParts(row, category, taxRate, cessRate, taxable, tax, cess);
}

// Gives three bills in the order b2, b1, b3. The summary tests erase the first, which leaves one
// bill with stamped lines and one whose line is worked out on reading, so both ways of reading
// meet in one sum.
std::vector<BillingBill> twoBills()
{
    const std::vector<BillingBillItem> first =
        BillingTaxService::applyTaxSnapshots({billLine(kLineA), billLine(kLineB), billLine(kLineC)}, 16.90, 338.00);
    // Stored before snapshots existed: worked out when read.
    const BillingBillItem second = billLine({1, 59.00, "gst", 18, 0, true, " 1905 "});
    return {billOf("b2", {billLine(kLineC)}, 0), billOf("b1", first, 16.90), billOf("b3", {second}, 0)};
}

TEST(BillingTaxSummary, OutputSummaryOfTwoBills)
{
    std::vector<BillingBill> bills = twoBills();
    // Drops b2, whose line C without a discount would otherwise add to the vat row.
    bills.erase(bills.begin());
    const BillingTaxSummary summary = BillingTaxService::buildSummary(bills);

    ASSERT_EQ(summary.categoryRows().size(), 3u);
    // Line A gives 95.00 and 17.10, and the line of b3 gives 59 / 1.18 = 50.00 and 9.00, together
    // 145.00 and 26.10. They come from two documents, with 2 + 1 = 3 items.
    expectCategoryRow(summary.categoryRows()[0], "gst", 18, 0, 145.00, 26.10, 0.00, 2, 3);
    expectCategoryRow(summary.categoryRows()[1], "gst", 28, 12, 67.86, 19.00, 8.14, 1, 1);
    expectCategoryRow(summary.categoryRows()[2], "vat", 5, 1, 114.00, 5.70, 1.14, 1, 3);

    ASSERT_EQ(summary.hsnRows().size(), 3u);
    // The code " 1905 " of b3 is trimmed, so it joins line A's row. Line C has no code and goes
    // under "Unmapped".
    expectHsnRow(summary.hsnRows()[0], "1905", "gst", 18, 0, 145.00, 26.10, 0.00);
    expectHsnRow(summary.hsnRows()[1], "2202", "gst", 28, 12, 67.86, 19.00, 8.14);
    expectHsnRow(summary.hsnRows()[2], "Unmapped", "vat", 5, 1, 114.00, 5.70, 1.14);
    EXPECT_DOUBLE_EQ(summary.hsnRows()[1].totalTaxAmount(), 27.14);

    // The totals are the sums of the three rows: 145.00 + 67.86 + 114.00 = 326.86. Tax of 50.80
    // and cess of 9.28 make 60.08.
    EXPECT_DOUBLE_EQ(summary.taxableValue(), 326.86);
    EXPECT_DOUBLE_EQ(summary.taxAmount(), 50.80);
    EXPECT_DOUBLE_EQ(summary.cessAmount(), 9.28);
    EXPECT_DOUBLE_EQ(summary.totalTaxAmount(), 60.08);
    EXPECT_EQ(summary.taxedItemCount(), 7);
}

TEST(BillingTaxSummary, InputAndNetSummary)
{
    BillingPurchase purchase;
    purchase.id = "pu1";
    purchase.items = {purchaseLine({10, 11.80, "gst", 18, 0, true})};
    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.id = "pr1";
    auto returned = lineOf<BillingPurchaseReturnItem>({2, 11.80, "gst", 18});
    // Stored amounts are set by hand, so the return is read from its snapshot, while the purchase
    // above has none and is worked out.
    returned.taxableValue = 20.00;
    returned.taxAmount = 3.60;
    purchaseReturn.items = {returned};

    std::vector<BillingBill> bills = twoBills();
    bills.erase(bills.begin());
    const BillingNetTaxSummary net = BillingTaxService::buildNetSummary(bills, {purchaseReturn}, {purchase});
    ASSERT_EQ(net.inputSummary().categoryRows().size(), 1u);
    // The return is taken off the amounts, 100 - 20 = 80 and 18 - 3.60 = 14.40, but added to the
    // counts: two documents and 10 + 2 = 12 items.
    expectCategoryRow(net.inputSummary().categoryRows()[0], "gst", 18, 0, 80.00, 14.40, 0, 2, 12);
    EXPECT_DOUBLE_EQ(net.outputTaxAmount(), 60.08);
    EXPECT_DOUBLE_EQ(net.inputTaxCredit(), 14.40);
    // 60.08 of output tax less 14.40 of credit. As the credit is used up, no balance is left to
    // carry.
    EXPECT_DOUBLE_EQ(net.netTaxPayable(), 45.68);
    EXPECT_DOUBLE_EQ(net.inputCreditBalance(), 0);

    // Returns only: negative sums, positive counts, and the credit adds to
    // what is payable.
    const BillingNetTaxSummary returnsOnly = BillingTaxService::buildNetSummary(bills, {purchaseReturn}, {});
    expectCategoryRow(returnsOnly.inputSummary().categoryRows()[0], "gst", 18, 0, -20.00, -3.60, 0, 1, 2);
    EXPECT_DOUBLE_EQ(returnsOnly.inputTaxCredit(), -3.60);
    // Taking off a negative credit raises the sum: 60.08 + 3.60 = 63.68.
    EXPECT_DOUBLE_EQ(returnsOnly.netTaxPayable(), 63.68);
    EXPECT_DOUBLE_EQ(returnsOnly.inputCreditBalance(), 0);
    // Negating a cess of 0 would give -0.0, which equals 0 in a comparison and can still be
    // printed with a minus sign, so the sign bit is checked by itself.
    EXPECT_FALSE(std::signbit(returnsOnly.inputSummary().categoryRows()[0].cessAmount));

    // Purchases only, nothing sold: the credit is carried.
    const BillingNetTaxSummary purchasesOnly = BillingTaxService::buildNetSummary({}, {}, {purchase});
    // What is payable stops at 0 and doesn't go negative; the unused 18.00 appears as the credit
    // balance.
    EXPECT_DOUBLE_EQ(purchasesOnly.netTaxPayable(), 0);
    EXPECT_DOUBLE_EQ(purchasesOnly.inputCreditBalance(), 18.00);
}

// Plain equality is enough here, since no amounts were added up and so no rounding error can
// arise.
TEST(BillingTaxSummary, NoBillsGivesEmptyRowsAndZeroes)
{
    const BillingTaxSummary summary = BillingTaxService::buildSummary(std::vector<BillingBill>{});
    EXPECT_TRUE(summary.categoryRows().empty());
    EXPECT_TRUE(summary.hsnRows().empty());
    EXPECT_EQ(summary.taxableValue(), 0);
    EXPECT_EQ(summary.totalTaxAmount(), 0);
    EXPECT_EQ(summary.taxedItemCount(), 0);
    const BillingNetTaxSummary net = BillingTaxService::buildNetSummary(std::vector<BillingBill>{}, {}, {});
    EXPECT_EQ(net.netTaxPayable(), 0);
    EXPECT_EQ(net.inputCreditBalance(), 0);
}

TEST(BillingTaxSummary, RowKeysAndCounts)
{
    // The lines differ in just the points that decide the grouping: code spelling, a rate off by
    // 0.00001, blank and empty codes, and category. None carries stored amounts, so each is worked
    // out on reading; the first gives 4 / 1.05 = 3.81 and the second 25 / 1.0500001 = 23.81,
    // together 27.62.
    const BillingBill bill = billOf("b1",
                                    {
                                        billLine({0.4, 10, "gst", 5, 0, true, " ab12 "}),
                                        billLine({2.5, 10, "gst", 5.00001, 0, true, "AB12"}),
                                        billLine({1, 10, "none", 12, 0, true, "   "}),
                                        billLine({1, 10, "vat", 12, 0, true, ""}),
                                    },
                                    0);
    const BillingTaxSummary summary = BillingTaxService::buildSummary({bill});

    ASSERT_EQ(summary.categoryRows().size(), 3u);
    // Rates alike to 4 decimals share a row; it shows the first line's rate.
    // Two lines of one bill count as one document; 0.4 counts 1 and 2.5 counts 3.
    expectCategoryRow(summary.categoryRows()[0], "gst", 5, 0, 27.62, 1.38, 0, 1, 4);
    // The vat row comes before the none row although its line stands later in the bill, so rows
    // are put in order and not left as they were met.
    expectCategoryRow(summary.categoryRows()[1], "vat", 12, 0, 8.93, 1.07, 0, 1, 1);
    expectCategoryRow(summary.categoryRows()[2], "none", 12, 0, 10, 0, 0, 1, 1);
    // The untaxed row adds to the taxable value, not to the taxed items.
    EXPECT_EQ(summary.taxedItemCount(), 5);
    // 27.62 + 8.93 + 10 = 46.55, where the last 10 is the untaxed line.
    EXPECT_DOUBLE_EQ(summary.taxableValue(), 46.55);

    ASSERT_EQ(summary.hsnRows().size(), 3u);
    // " ab12 " is trimmed and put in upper case, so it shares a row with "AB12".
    EXPECT_EQ(summary.hsnRows()[0].hsnCode, "AB12");
    // Equal labels order as the category rows.
    expectHsnRow(summary.hsnRows()[1], "Unmapped", "vat", 12, 0, 8.93, 1.07, 0);
    // Blank and empty codes get the same label, but the category is part of the row's key, so the
    // two lines stay apart.
    expectHsnRow(summary.hsnRows()[2], "Unmapped", "none", 12, 0, 10, 0, 0);
}

} // namespace

} // namespace billing_tax_service_test
