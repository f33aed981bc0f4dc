/*
 * Checks the records for purchases, purchase returns and sales returns: how fields are read from
 * JSON, which figures are worked out from the lines, and what is written back. Many tests feed a
 * table row through fromJson and compare the resulting fields and totals. Amounts missing from a
 * document are filled in from its lines, so the line rules come first and the document tests build
 * on them. The last tests compare dumped text, which makes key order and the difference between
 * integers and reals part of what is checked.
 */
#include "models/billing_purchase_records.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace billing_purchase_records_test {

namespace {

BillingJson parse(const char* text)
{
    return BillingJson::parse(text);
}

// A line of 10 × 5 with tax 9 and cess 1 on top of the rate unless
// taxIncluded says otherwise.
BillingJson taxedLine(bool taxIncluded, double taxableValue)
{
    // With tax on top the line comes to 50 + 9 + 1 = 60, and with tax included it stays 50. The
    // payment and refund tables rely on the 60, so a change of these numbers changes their
    // expectations too.
    return BillingJson{{"quantity", 10},  {"rate", 5},       {"taxIncluded", taxIncluded},
                       {"taxAmount", 9},  {"cessAmount", 1}, {"taxableValue", taxableValue}};
}

// ---------------------------------------------------------------------------
// Purchase lines and purchase return lines share their reading rules.

struct LineReadCase
{
    const char* name;
    const char* json;
    const char* key;
    // Held as JSON and not as text, so that the kind of value is part of the expectation: 3.0
    // dumps differently from 3.
    BillingJson expected;
};

// Quantity and rate keep their sign, whereas tax and cess amounts and the taxable value stop at 0
// and the percentage rates are held between 0 and 100. Sales return lines differ here, as they
// read a negative quantity or rate as 0.
const LineReadCase kLineReadCases[] = {
    {"negative quantity is kept", R"({"quantity":-2})", "quantity", -2.0},
    {"negative rate is kept", R"({"rate":-10})", "rate", -10.0},
    {"numeric text quantity is read", R"({"quantity":" 2.5 "})", "quantity", 2.5},
    {"integer quantity is held as a real", R"({"quantity":3})", "quantity", 3.0},
    {"tax rate above 100 clamps to 100", R"({"taxRate":150})", "taxRate", 100.0},
    {"negative cess rate clamps to 0", R"({"cessRate":-3})", "cessRate", 0.0},
    {"negative taxable value reads as 0", R"({"taxableValue":-5})", "taxableValue", 0.0},
    {"negative tax amount reads as 0", R"({"taxAmount":-1})", "taxAmount", 0.0},
    {"negative cess amount reads as 0", R"({"cessAmount":-1})", "cessAmount", 0.0},
    {"tax included by default", R"({})", "taxIncluded", true},
    {"tax included unless JSON false", R"({"taxIncluded":"false"})", "taxIncluded", true},
    {"JSON false leaves tax out", R"({"taxIncluded":false})", "taxIncluded", false},
    {"absent unit reads as pcs", R"({"unit":null})", "unit", "pcs"},
    {"empty unit is kept", R"({"unit":""})", "unit", ""},
    {"product id is not trimmed", R"({"productId":" p1 "})", "productId", " p1 "},
    {"hsn code is trimmed", R"({"hsnCode":" 1905 "})", "hsnCode", "1905"},
    {"unknown tax category reads as none", R"({"taxCategory":"GST"})", "taxCategory", "none"},
    {"known tax category is kept", R"({"taxCategory":"vat"})", "taxCategory", "vat"},
};

// The class body is empty because it only ties the row type to the parameterized tests; GoogleTest
// hands each row over through GetParam.
class PurchaseLineReadTest : public testing::TestWithParam<LineReadCase>
{
};

TEST_P(PurchaseLineReadTest, readsBothLineTypesAlike)
{
    const LineReadCase& row = GetParam();
    const BillingJson json = parse(row.json);
    const BillingJson purchaseLine = BillingPurchaseItem::fromJson(json).toJson();
    const BillingJson returnLine = BillingPurchaseReturnItem::fromJson(json).toJson();
    // Looking at the written JSON lets a single row type cover texts, numbers and flags, with no
    // separate check per field type.
    EXPECT_EQ(purchaseLine[row.key].dump(), row.expected.dump());
    // The whole return line is compared, not just the row's key, so the two line types cannot
    // drift apart in a field that the row does not mention.
    EXPECT_EQ(returnLine.dump(), purchaseLine.dump());
}

// Each row becomes a test of its own, so it can be run and reported alone. Row names must stay
// different after the replacement below, because GoogleTest does not accept duplicate test names
// in a suite.
INSTANTIATE_TEST_SUITE_P(Rows, PurchaseLineReadTest, testing::ValuesIn(kLineReadCases),
                         [](const testing::TestParamInfo<LineReadCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // "negative rate is kept" turns into negative_rate_is_kept. The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Line totals, inventory value and input tax, on purchases and on returns.

struct LineFigureCase
{
    const char* name;
    bool taxIncluded;
    double taxableValue;
    double total;
    double inventoryCost;
};

// The total depends on the tax flag and the inventory cost on the taxable value. A stored 42.37 is
// used as the cost in both tax settings; with 0 stored, the cost falls back to 10 × 5 = 50,
// leaving out tax even when it is on top.
const LineFigureCase kLineFigureCases[] = {
    {"tax on top, taxable value stored", false, 42.37, 60, 42.37},
    {"tax included, taxable value stored", true, 42.37, 50, 42.37},
    {"tax on top, no taxable value", false, 0, 60, 50},
    {"tax included, no taxable value", true, 0, 50, 50},
};

TEST(PurchaseFigureTest, lineTotalsAndInventoryValue)
{
    for (const LineFigureCase& row : kLineFigureCases) {
        SCOPED_TRACE(row.name);
        const BillingJson line = taxedLine(row.taxIncluded, row.taxableValue);

        const BillingPurchaseItem purchaseLine = BillingPurchaseItem::fromJson(line);
        EXPECT_DOUBLE_EQ(purchaseLine.total(), row.total);
        // The document holds the same line twice, so its sums must be exactly double the line
        // figures. A sum that stopped after the first line would show up here.
        const BillingPurchase purchase =
            BillingPurchase::fromJson(BillingJson{{"items", BillingJson::array({line, line})}});
        EXPECT_DOUBLE_EQ(purchase.total(), 2 * row.total);
        EXPECT_DOUBLE_EQ(purchase.inventoryCost(), 2 * row.inventoryCost);
        // Two lines of 9 + 1 give 20 in every row: input tax counts tax and cess whether or not
        // the rate already includes them.
        EXPECT_DOUBLE_EQ(purchase.inputTaxAmount(), 20);

        const BillingPurchaseReturnItem returnLine = BillingPurchaseReturnItem::fromJson(line);
        EXPECT_DOUBLE_EQ(returnLine.total(), row.total);
        EXPECT_DOUBLE_EQ(returnLine.inventoryCost(), row.inventoryCost);
        const BillingPurchaseReturn purchaseReturn =
            BillingPurchaseReturn::fromJson(BillingJson{{"items", BillingJson::array({line, line})}});
        EXPECT_DOUBLE_EQ(purchaseReturn.total(), 2 * row.total);
        EXPECT_DOUBLE_EQ(purchaseReturn.inventoryCost(), 2 * row.inventoryCost);
        EXPECT_DOUBLE_EQ(purchaseReturn.inputTaxAmount(), 20);
    }
}

TEST(PurchaseFigureTest, documentsWithoutLinesSumToZero)
{
    // Items that are a text and not an array read as no lines at all. The default cash mode then
    // pays a total of 0, so nothing is due either.
    const BillingPurchase purchase = BillingPurchase::fromJson(parse(R"({"items":"none"})"));
    EXPECT_EQ(purchase.total(), 0);
    EXPECT_EQ(purchase.inventoryCost(), 0);
    EXPECT_EQ(purchase.inputTaxAmount(), 0);
    EXPECT_EQ(purchase.dueAmount(), 0);
    const BillingPurchaseReturn purchaseReturn = BillingPurchaseReturn::fromJson(BillingJson::object());
    EXPECT_EQ(purchaseReturn.total(), 0);
    EXPECT_EQ(purchaseReturn.inventoryCost(), 0);
    EXPECT_EQ(purchaseReturn.inputTaxAmount(), 0);
}

// ---------------------------------------------------------------------------
// What a purchase paid, and what it still owes. The lines total 60.

struct PurchasePaymentCase
{
    const char* name;
    BillingJson paymentMode;        // null: key absent
    BillingJson paidAmount;         // null: key absent
    const char* expectedMode;
    double expectedPaid;
    double expectedDue;
};

// A missing or unreadable paid amount depends on the mode: credit has paid 0 and anything else has
// paid the full 60. The due amount is total minus paid but not below 0, so 70 paid gives 0 due and
// not -10. A stored negative payment is kept and raises the debt: 60 - (-10) = 70.
const PurchasePaymentCase kPurchasePaymentCases[] = {
    {"credit without paid amount owes the total", "credit", nullptr, "credit", 0, 60},
    {"cash without paid amount is paid in full", "cash", nullptr, "cash", 60, 0},
    {"upi without paid amount is paid in full", "upi", nullptr, "upi", 60, 0},
    {"unknown mode reads as cash, paid in full", "Credit", nullptr, "cash", 60, 0},
    {"absent mode reads as cash, paid in full", nullptr, nullptr, "cash", 60, 0},
    {"unreadable paid amount falls back too", "credit", "abc", "credit", 0, 60},
    {"stored paid amount is kept on credit", "credit", 25, "credit", 25, 35},
    {"paid amount as text is read", "cash", "25.5", "cash", 25.5, 34.5},
    {"paying more than the total leaves nothing due", "cash", 70, "cash", 70, 0},
    {"negative paid amount is kept", "cash", -10, "cash", -10, 70},
};

TEST(PurchasePaymentTest, paidAmountFallbackAndDue)
{
    for (const PurchasePaymentCase& row : kPurchasePaymentCases) {
        SCOPED_TRACE(row.name);
        // With a taxable value of 0 and tax on top, the single line totals 60, the base of each
        // figure in the table.
        BillingJson json{{"items", BillingJson::array({taxedLine(false, 0)})}};
        // A null in the row means that the key is left out completely, not that it is stored as
        // null.
        if (!row.paymentMode.is_null())
            json["paymentMode"] = row.paymentMode;
        if (!row.paidAmount.is_null())
            json["paidAmount"] = row.paidAmount;
        const BillingPurchase purchase = BillingPurchase::fromJson(json);
        EXPECT_EQ(purchase.paymentMode, row.expectedMode);
        EXPECT_DOUBLE_EQ(purchase.paidAmount, row.expectedPaid);
        EXPECT_DOUBLE_EQ(purchase.dueAmount(), row.expectedDue);
    }
}

TEST(PurchaseStockLocationTest, unknownLocationsReadAsGodown)
{
    // Names must match exactly, so "Counter" with a capital falls back to godown. The nullptr row
    // stores a JSON null under the key, unlike the payment rows, where null leaves the key out.
    const struct
    {
        BillingJson stored;
        const char* expected;
    } rows[] = {{"counter", "counter"}, {"purchase", "purchase"}, {"Counter", "godown"}, {nullptr, "godown"}};
    for (const auto& row : rows) {
        // These rows have no name, so the stored value itself labels a failure.
        SCOPED_TRACE(row.stored.dump());
        const BillingJson json{{"stockLocation", row.stored}};
        EXPECT_EQ(BillingPurchase::fromJson(json).stockLocation, row.expected);
        EXPECT_EQ(BillingPurchaseReturn::fromJson(json).stockLocation, row.expected);
    }
}

// ---------------------------------------------------------------------------
// Refunds of a purchase return stored without amounts. The lines total 60.

struct RefundCase
{
    const char* name;
    BillingJson refundMode;
    BillingJson cashRefund;
    BillingJson upiRefund;
    const char* expectedMode;
    double expectedCash;
    double expectedUpi;
};

// The mode decides where a missing refund goes: upi and cash each put the full 60 in their own
// field and 0 in the other, and the remaining modes refund 0 in both. A stored amount wins over
// that rule and keeps its sign, so -5 stays -5. A split return therefore needs its amounts stored,
// as nothing is shared out for it.
const RefundCase kRefundCases[] = {
    {"upi refunds the total by upi", "upi", nullptr, nullptr, "upi", 0, 60},
    {"cash refunds the total in cash", "cash", nullptr, nullptr, "cash", 60, 0},
    {"credit adjustment refunds no money", "credit_adjustment", nullptr, nullptr, "credit_adjustment", 0, 0},
    {"split without amounts refunds nothing", "split", nullptr, nullptr, "split", 0, 0},
    {"none refunds nothing", "none", nullptr, nullptr, "none", 0, 0},
    {"upper-case UPI reads as cash", "UPI", nullptr, nullptr, "cash", 60, 0},
    {"absent mode reads as cash", nullptr, nullptr, nullptr, "cash", 60, 0},
    {"stored amounts are kept", "upi", 10, 20, "upi", 10, 20},
    {"stored amounts are not clamped", "cash", -5, nullptr, "cash", -5, 0},
};

TEST(PurchaseReturnRefundTest, refundFallbacks)
{
    for (const RefundCase& row : kRefundCases) {
        SCOPED_TRACE(row.name);
        // No taxable value is stored, yet the refund still covers tax and cess, because it follows
        // the line total of 60 and not the inventory cost of 50.
        BillingJson json{{"items", BillingJson::array({taxedLine(false, 0)})}};
        if (!row.refundMode.is_null())
            json["refundMode"] = row.refundMode;
        if (!row.cashRefund.is_null())
            json["cashRefund"] = row.cashRefund;
        if (!row.upiRefund.is_null())
            json["upiRefund"] = row.upiRefund;
        const BillingPurchaseReturn purchaseReturn = BillingPurchaseReturn::fromJson(json);
        EXPECT_EQ(purchaseReturn.refundMode, row.expectedMode);
        EXPECT_DOUBLE_EQ(purchaseReturn.cashRefund, row.expectedCash);
        EXPECT_DOUBLE_EQ(purchaseReturn.upiRefund, row.expectedUpi);
    }
}

// ---------------------------------------------------------------------------
// Purchase line copies.

TEST(PurchaseItemCopyTest, givenFieldsReplaceOthersAreKept)
{
    // Every field has a value that differs from its default, so a copy that loses a field cannot
    // pass by falling back to the default.
    const BillingPurchaseItem line = BillingPurchaseItem::fromJson(parse(
        R"({"productId":"p1","productName":"Rice","unit":"kg","quantity":2,"rate":40,"hsnCode":"1006",
            "taxCategory":"gst","taxRate":5,"cessRate":1,"taxIncluded":false,
            "taxableValue":80,"taxAmount":4,"cessAmount":0.8})"));

    // The argument names just the fields to change, and those left out are taken from the original
    // line.
    const BillingPurchaseItem moreQuantity = line.copyWith({.quantity = 3});
    BillingJson expected = line.toJson();
    // Written as 3.0 because the record writes quantities as reals; an integer 3 would dump as
    // different text. Assigning to a key that is already there keeps its place in the order.
    expected["quantity"] = 3.0;
    EXPECT_EQ(moreQuantity.toJson().dump(), expected.dump());

    // An empty set of changes must give back an identical line.
    EXPECT_EQ(line.copyWith({}).toJson().dump(), line.toJson().dump());

    // The rate and amount of cess are given as 0 on purpose. They were 1 and 0.8, so a copy that
    // took 0 for "not given" would keep the old values and fail. C++ requires the named fields in
    // the order in which they are declared.
    const BillingPurchaseItem retaxed = line.copyWith({.taxCategory = "vat",
                                                       .taxRate = 12,
                                                       .cessRate = 0,
                                                       .taxableValue = 71.43,
                                                       .taxAmount = 8.57,
                                                       .cessAmount = 0});
    EXPECT_EQ(retaxed.taxCategory, "vat");
    EXPECT_EQ(retaxed.taxRate, 12);
    EXPECT_EQ(retaxed.cessRate, 0);
    EXPECT_EQ(retaxed.taxableValue, 71.43);
    EXPECT_EQ(retaxed.taxAmount, 8.57);
    EXPECT_EQ(retaxed.cessAmount, 0);
    // Taxable value and tax were replaced without touching quantity or rate; 71.43 + 8.57 still
    // comes to 2 × 40 = 80.
    EXPECT_EQ(retaxed.quantity, 2);
    EXPECT_EQ(retaxed.rate, 40);
    EXPECT_EQ(retaxed.productName, "Rice");
    EXPECT_EQ(retaxed.unit, "kg");
    EXPECT_EQ(retaxed.hsnCode, "1006");
    EXPECT_FALSE(retaxed.taxIncluded);
}

// ---------------------------------------------------------------------------
// Sales return amounts.

struct SalesReturnAmountCase
{
    const char* name;
    const char* json;
    double subtotal;
    double discountAmount;
    double total;
};

// The three amounts are settled in order, since each fallback uses the one before. In the row with
// two lines the subtotal is 2 × 50 + 1 × 30 = 130, the discount of 10 fits, and the total becomes
// 120. A discount is held between 0 and the subtotal, so 50 against 30 becomes 30 and leaves 0. A
// stored total of -5 becomes 0 and does not fall back to 30, because it was readable.
const SalesReturnAmountCase kSalesReturnAmountCases[] = {
    {"discount above the subtotal clamps, total falls back to 0",
     R"({"subtotal":30,"discountAmount":50})", 30, 30, 0},
    {"stored negative total reads as 0", R"({"subtotal":30,"total":-5})", 30, 0, 0},
    {"negative discount reads as 0", R"({"subtotal":30,"discountAmount":-4})", 30, 0, 30},
    {"subtotal and total fall back to the lines",
     R"({"items":[{"quantity":2,"rate":50},{"quantity":1,"rate":30}],"discountAmount":10})", 130, 10, 120},
    {"unreadable subtotal falls back to the lines",
     R"({"items":[{"quantity":2,"rate":50}],"subtotal":"n/a"})", 100, 0, 100},
    {"negative lines count as 0 in the fallback",
     R"({"items":[{"quantity":-2,"rate":50},{"quantity":1,"rate":-30},{"quantity":1,"rate":7}]})", 7, 0, 7},
    {"stored total is kept above the subtotal", R"({"subtotal":30,"total":45})", 30, 0, 45},
    {"negative subtotal is kept, discount and total stay at 0",
     R"({"subtotal":-20,"discountAmount":5})", -20, 0, 0},
};

// Only stored fields are compared here, so the clamping and the fallbacks must already have
// happened inside fromJson.
TEST(SalesReturnAmountTest, subtotalDiscountAndTotal)
{
    for (const SalesReturnAmountCase& row : kSalesReturnAmountCases) {
        SCOPED_TRACE(row.name);
        const BillingSalesReturn salesReturn = BillingSalesReturn::fromJson(parse(row.json));
        EXPECT_DOUBLE_EQ(salesReturn.subtotal, row.subtotal);
        EXPECT_DOUBLE_EQ(salesReturn.discountAmount, row.discountAmount);
        EXPECT_DOUBLE_EQ(salesReturn.total, row.total);
    }
}

struct SalesReturnModeCase
{
    const char* name;
    const char* json;
    const char* refundMode;
    const char* settlementMode;
};

// Both modes fall back to cash on their own, and neither looks at the other or at the exchange
// items. Matching is exact, so "UPI" and " none" are unknown values and become cash.
const SalesReturnModeCase kSalesReturnModeCases[] = {
    {"plain return without settlement mode", R"({})", "cash", "cash"},
    {"exchange without settlement mode",
     R"({"exchangeItems":[{"quantity":1,"rate":120}]})", "cash", "cash"},
    {"known modes are kept", R"({"refundMode":"credit_adjustment","settlementMode":"split"})",
     "credit_adjustment", "split"},
    {"case and blanks matter", R"({"refundMode":"UPI","settlementMode":" none"})", "cash", "cash"},
    {"none is kept", R"({"refundMode":"none","settlementMode":"none"})", "none", "none"},
};

TEST(SalesReturnModeTest, refundAndSettlementModes)
{
    for (const SalesReturnModeCase& row : kSalesReturnModeCases) {
        SCOPED_TRACE(row.name);
        const BillingSalesReturn salesReturn = BillingSalesReturn::fromJson(parse(row.json));
        EXPECT_EQ(salesReturn.refundMode, row.refundMode);
        EXPECT_EQ(salesReturn.settlementMode, row.settlementMode);
    }
}

TEST(SalesReturnMoneyTest, refundsAndReceiptsAreNeverNegative)
{
    // Negative money is cut to 0 here, while a purchase return keeps a stored cash refund of -5.
    // The two kinds of return must not share one reading rule for these fields. Numeric text such
    // as "12.5" is still read as a number.
    const BillingSalesReturn salesReturn = BillingSalesReturn::fromJson(parse(
        R"({"cashRefund":-1,"upiRefund":"12.5","exchangeDiscountAmount":-3,"cashReceived":-2,"upiReceived":7})"));
    EXPECT_EQ(salesReturn.cashRefund, 0);
    EXPECT_EQ(salesReturn.upiRefund, 12.5);
    EXPECT_EQ(salesReturn.exchangeDiscountAmount, 0);
    EXPECT_EQ(salesReturn.cashReceived, 0);
    EXPECT_EQ(salesReturn.upiReceived, 7);
}

// ---------------------------------------------------------------------------
// Exchange figures.

struct ExchangeCase
{
    const char* name;
    const char* json;
    bool isExchange;
    double exchangeSubtotal;
    double exchangeTotal;
    double netExchangeDifference;
};

const ExchangeCase kExchangeCases[] = {
    {"customer owes the difference",
     R"({"total":100,"exchangeItems":[{"quantity":1,"rate":120}],"exchangeDiscountAmount":15})", true, 120, 120,
     20},
    {"shop owes the difference",
     R"({"total":150,"exchangeItems":[{"quantity":1,"rate":120}],"exchangeDiscountAmount":15})", true, 120, 120,
     -30},
    {"stored exchange amounts are kept",
     R"({"total":100,"exchangeItems":[{"quantity":1,"rate":120}],"exchangeSubtotal":120,"exchangeTotal":105})",
     true, 120, 105, 5},
    {"negative stored exchange amounts read as 0",
     R"({"total":10,"exchangeSubtotal":-5,"exchangeTotal":-5})", false, 0, 0, -10},
    {"plain return gives the total back", R"({"subtotal":80})", false, 0, 0, -80},
    {"difference rounds by its written form, a held-below half cent down",
     R"({"total":0,"exchangeTotal":0.015})", false, 0, 0.015, 0.01},
    {"an exact half cent rounds away from zero", R"({"total":0.125,"exchangeTotal":0})", false, 0, 0, -0.13},
    {"sub-cent noise in the difference is rounded off", R"({"total":0.1,"exchangeTotal":0.30000000000000004,"subtotal":0.1})",
     false, 0, 0.30000000000000004, 0.2},
};

TEST(SalesReturnExchangeTest, exchangeFigures)
{
    for (const ExchangeCase& row : kExchangeCases) {
        SCOPED_TRACE(row.name);
        const BillingSalesReturn salesReturn = BillingSalesReturn::fromJson(parse(row.json));
        // Only the presence of exchange items makes a return an exchange. Rows with a stored
        // exchange total but no items expect false.
        EXPECT_EQ(salesReturn.isExchange(), row.isExchange);
        EXPECT_DOUBLE_EQ(salesReturn.exchangeSubtotal, row.exchangeSubtotal);
        EXPECT_DOUBLE_EQ(salesReturn.exchangeTotal, row.exchangeTotal);
        // Compared exactly, while the other amounts allow a tiny tolerance, because the method
        // must remove binary noise itself: 0.30000000000000004 - 0.1 has to come out as precisely
        // 0.2.
        EXPECT_EQ(salesReturn.netExchangeDifference(), row.netExchangeDifference);
    }
}

// ---------------------------------------------------------------------------
// Sales return lines.

TEST(SalesReturnItemTest, readingRules)
{
    const struct
    {
        const char* name;
        const char* json;
        // A check per row, since the rows look at fields of different types and some look at
        // several at once. A failure reports just true or false, so the row name in the trace has
        // to say which rule broke.
        std::function<bool(const BillingSalesReturnItem&)> holds;
    } rows[] = {
        {"negative quantity reads as 0", R"({"quantity":-2})", [](const auto& l) { return l.quantity == 0; }},
        {"negative rate reads as 0", R"({"rate":-10})", [](const auto& l) { return l.rate == 0; }},
        {"blank category reads as General", R"({"category":"  "})",
         [](const auto& l) { return l.category == "General"; }},
        {"category is trimmed", R"({"category":" Snacks "})", [](const auto& l) { return l.category == "Snacks"; }},
        {"absent unit reads as pcs", R"({})", [](const auto& l) { return l.unit == "pcs"; }},
        {"stock source is kept as stored", R"({"stockSourceProductId":" p2"})",
         [](const auto& l) { return l.stockSourceProductId == " p2"; }},
        {"rates clamp to 0..100", R"({"taxRate":101,"cessRate":-1})",
         [](const auto& l) { return l.taxRate == 100 && l.cessRate == 0; }},
        {"tax snapshot is never negative", R"({"taxableValue":-1,"taxAmount":-1,"cessAmount":-1})",
         [](const auto& l) { return l.taxableValue == 0 && l.taxAmount == 0 && l.cessAmount == 0; }},
        {"tax included unless JSON false", R"({"taxIncluded":0})", [](const auto& l) { return l.taxIncluded; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.holds(BillingSalesReturnItem::fromJson(parse(row.json))));
    }
}

// ---------------------------------------------------------------------------
// Defaults, and what goes back out.

// The default record and the record read from an empty object agree, apart
// from the identifier and the date, which are new each time.
template <class Record>
void expectReaderDefaultsMatchRecordDefaults()
{
    // Both sides are compared as written JSON, so a field whose default differs between the reader
    // and the record shows up without being listed here.
    BillingJson read = Record::fromJson(BillingJson::object()).toJson();
    BillingJson made = Record{}.toJson();
    for (BillingJson* json : {&read, &made})
        for (const char* key : {"id", "date"})
            if (json->contains(key))
                json->erase(key);
    EXPECT_EQ(read.dump(), made.dump());
}

// Both line types and all four other records go through the same comparison; a new record type
// needs its own call here.
TEST(PurchaseRecordDefaultsTest, readerDefaultsMatchRecordDefaults)
{
    expectReaderDefaultsMatchRecordDefaults<BillingPurchaseItem>();
    expectReaderDefaultsMatchRecordDefaults<BillingPurchaseReturnItem>();
    expectReaderDefaultsMatchRecordDefaults<BillingPurchase>();
    expectReaderDefaultsMatchRecordDefaults<BillingPurchaseReturn>();
    expectReaderDefaultsMatchRecordDefaults<BillingSalesReturnItem>();
    expectReaderDefaultsMatchRecordDefaults<BillingSalesReturn>();
}

TEST(PurchaseRecordDefaultsTest, missingIdIsNewAndNumericIdIsText)
{
    // Two reads of an empty object must give different ids, or two purchases stored without an id
    // would be taken for one.
    const BillingPurchase first = BillingPurchase::fromJson(BillingJson::object());
    const BillingPurchase second = BillingPurchase::fromJson(BillingJson::object());
    EXPECT_FALSE(first.id.empty());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(BillingSalesReturn::fromJson(parse(R"({"id":17})")).id, "17");
    // Only a missing id is replaced; an empty text counts as stored and stays empty.
    EXPECT_EQ(BillingPurchaseReturn::fromJson(parse(R"({"id":""})")).id, "");
}

// The blanks around the supplier name must survive, as this field is not trimmed. Amounts carry a
// decimal point because they are written back as reals. The figures agree with each other: 12 ×
// 40.5 = 486, and 5 percent of that is 24.3.
const char* const kFullPurchase = R"({
  "id": "1714550712123456",
  "date": "2024-05-01T13:45:12.123456",
  "supplierId": "s1",
  "supplierName": " Agro Traders ",
  "stockLocation": "counter",
  "items": [
    {"productId": "p1", "productName": "Rice", "unit": "kg", "quantity": 12.0, "rate": 40.5,
     "hsnCode": "1006", "taxCategory": "gst", "taxRate": 5.0, "cessRate": 0.0, "taxIncluded": false,
     "taxableValue": 486.0, "taxAmount": 24.3, "cessAmount": 0.0},
    {"productId": "p2", "productName": "Soap", "unit": "pcs", "quantity": 3.0, "rate": 20.0,
     "hsnCode": "", "taxCategory": "none", "taxRate": 0.0, "cessRate": 0.0, "taxIncluded": true,
     "taxableValue": 0.0, "taxAmount": 0.0, "cessAmount": 0.0}
  ],
  "invoiceNumber": "INV-42",
  "paymentMode": "credit",
  "paidAmount": 100.0,
  "note": "first lot"
})";

// The trailing Z has to come back, so a UTC time must not be turned into local time on the way.
// The split refund covers the line in full: 81 + 4.05 = 85.05, paid as 40 in cash and 45.05 by
// upi.
const char* const kFullPurchaseReturn = R"({
  "id": "r1",
  "date": "2024-05-02T09:00:00.000Z",
  "originalPurchaseId": "1714550712123456",
  "originalInvoiceNumber": "INV-42",
  "supplierId": "s1",
  "supplierName": "Agro Traders",
  "stockLocation": "purchase",
  "items": [
    {"productId": "p1", "productName": "Rice", "unit": "kg", "quantity": 2.0, "rate": 40.5,
     "hsnCode": "1006", "taxCategory": "gst", "taxRate": 5.0, "cessRate": 0.0, "taxIncluded": false,
     "taxableValue": 81.0, "taxAmount": 4.05, "cessAmount": 0.0}
  ],
  "refundMode": "split",
  "cashRefund": 40.0,
  "upiRefund": 45.05,
  "note": ""
})";

// Return lines and exchange lines have different keys, as the latter also carry the kot, token and
// quantity change fields, so each list must go through its own line type. The money adds up: 30 -
// 3 = 27 for the return, 50 - 5 = 45 for the exchange, and 45 - 27 = 18 received by upi.
const char* const kFullSalesReturn = R"({
  "id": "sr1",
  "date": "2024-05-03T18:30:00.000",
  "originalBillId": "b9",
  "originalBillNumber": 42,
  "partyId": "party7",
  "partyName": "Ravi",
  "items": [
    {"productId": "p3", "stockSourceProductId": "p3base", "productName": "Tea", "category": "Drinks",
     "unit": "pcs", "quantity": 2.0, "rate": 15.0, "hsnCode": "0902", "taxCategory": "vat",
     "taxRate": 12.0, "cessRate": 1.0, "taxIncluded": true, "taxableValue": 26.55,
     "taxAmount": 3.19, "cessAmount": 0.27}
  ],
  "subtotal": 30.0,
  "discountAmount": 3.0,
  "total": 27.0,
  "refundMode": "none",
  "cashRefund": 0.0,
  "upiRefund": 0.0,
  "exchangeItems": [
    {"productId": "p4", "stockSourceProductId": "", "productName": "Coffee", "category": "Drinks",
     "unit": "pcs", "quantity": 2.0, "rate": 25.0, "kotEnabled": true, "kotType": "Bar",
     "kotPrintedQuantity": 1, "tokenEnabled": false, "tokenPrintedQuantity": 0,
     "quantityChanges": [{"amount": 1, "source": "manual"}, {"amount": 1, "source": "step"}],
     "hsnCode": "0901", "taxCategory": "gst", "taxRate": 5.0, "cessRate": 0.0, "taxIncluded": true,
     "taxableValue": 47.62, "taxAmount": 2.38, "cessAmount": 0.0}
  ],
  "exchangeSubtotal": 50.0,
  "exchangeDiscountAmount": 5.0,
  "exchangeTotal": 45.0,
  "settlementMode": "upi",
  "cashReceived": 0.0,
  "upiReceived": 18.0,
  "note": "size swap"
})";

TEST(PurchaseRecordJsonTest, roundTripKeepsKeysOrderAndNumberKinds)
{
    const struct
    {
        const char* name;
        const char* text;
        // Wraps reading and writing for one record type, so the loop can treat all three documents
        // alike.
        std::function<BillingJson(const BillingJson&)> roundTrip;
    } rows[] = {
        {"purchase", kFullPurchase, [](const BillingJson& json) { return BillingPurchase::fromJson(json).toJson(); }},
        {"purchase return", kFullPurchaseReturn,
         [](const BillingJson& json) { return BillingPurchaseReturn::fromJson(json).toJson(); }},
        {"sales return", kFullSalesReturn,
         [](const BillingJson& json) { return BillingSalesReturn::fromJson(json).toJson(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BillingJson input = BillingJson::parse(row.text);
        // The input is parsed and dumped again before the comparison, so line breaks and
        // indentation in the literals do not matter, but key order and number kinds do.
        EXPECT_EQ(row.roundTrip(input).dump(), input.dump());
    }
}

TEST(PurchaseRecordJsonTest, writesEveryKeyInOrderWhateverWasStored)
{
    // Keys out of order, an unknown key and no party: the written record has
    // its own order, nulls for the absent party and nothing else.
    BillingJson input = BillingJson::parse(kFullSalesReturn);
    BillingJson shuffled = BillingJson::object();
    // The unknown key goes in first, where it would shift everything after it if the writer passed
    // it on.
    shuffled["extra"] = "dropped";
    // Copies the full record without the two party keys, which gives a document that never had a
    // party.
    for (auto it = input.items().begin(); it != input.items().end(); ++it)
        if (it.key() != "partyId" && it.key() != "partyName")
            shuffled[it.key()] = it.value();
    BillingJson reordered = BillingJson::object();
    // The note is normally the last key. Putting it first means that a writer which simply repeats
    // the order of its input would fail.
    reordered["note"] = shuffled["note"];
    for (auto it = shuffled.items().begin(); it != shuffled.items().end(); ++it)
        if (it.key() != "note")
            reordered[it.key()] = it.value();

    BillingJson expected = input;
    // Both keys exist in the copied input, so setting them to null keeps their position and the
    // expected text still has the record's own order.
    expected["partyId"] = nullptr;
    expected["partyName"] = nullptr;
    const BillingJson output = BillingSalesReturn::fromJson(reordered).toJson();
    EXPECT_EQ(output.dump(), expected.dump());
    // The bill number stays an integer while the money fields are reals. These two checks name the
    // kind directly, where a failed text comparison would only show two long strings.
    EXPECT_TRUE(output["originalBillNumber"].is_number_integer());
    EXPECT_TRUE(output["subtotal"].is_number_float());
}

} // namespace

} // namespace billing_purchase_records_test
