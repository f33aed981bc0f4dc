/*
 * Builds small billing documents by hand, passes them to BillingAccountingService::buildSummary
 * and compares the resulting ledger with debits and credits worked out on paper. Most tests go
 * through expectPostings, which flattens the summary into one table per account, so a posting to
 * an unexpected account fails as surely as a wrong amount. The last tests skip the documents: they
 * feed ledger lines to BillingAccountingSummary::fromLines, or read balances and the chart of
 * accounts directly, to pin down ordering, rounding and fallbacks. No fixture or state is shared,
 * so the tests can run in any order.
 */
#include "services/billing_reports/billing_accounting_accounts.h"
#include "services/billing_reports/billing_accounting_service.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

#include <map>

namespace billing_accounting_service_test {

using namespace report_test;

namespace {

// Each account's debit and credit, to compare a ledger as one table.
using Postings = std::map<std::string, std::pair<double, double>>;

// Keying by account id drops the order of balances(), so callers compare amounts only; the order
// is checked in LinesSortByTimeThenReference.
Postings postingsOf(const BillingAccountingSummary& summary)
{
    Postings postings;
    for (const auto& [id, balance] : summary.balances())
        postings[id] = {balance.debit, balance.credit};
    return postings;
}

// Equal sizes plus every expected id being present means the two sets of accounts are the same, so
// a stray posting cannot slip through. A failed ASSERT returns from this helper only, and the
// calling test carries on with its next statement.
void expectPostings(const BillingAccountingSummary& summary, const Postings& expected)
{
    const Postings actual = postingsOf(summary);
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [id, amounts] : expected) {
        // Adds the account id to a failure message, which would otherwise show only the two
        // amounts.
        SCOPED_TRACE(id);
        // Stops before at(), which throws std::out_of_range for a missing id.
        ASSERT_TRUE(actual.count(id));
        // Allows a difference of only a few units in the last place, so the booked amounts must
        // already be rounded to the paisa: 14.57, not 14.571.
        EXPECT_DOUBLE_EQ(actual.at(id).first, amounts.first);
        EXPECT_DOUBLE_EQ(actual.at(id).second, amounts.second);
    }
}

// The bill of 338.00 less 16.90: gst 18 % included, gst 28 % + cess 12 %
// included, and vat 5 % + cess 1 % on top.
BillingBill threeLineBill()
{
    // The lines come to 118, 100 and 120. The discount is 5 % of their sum, which makes each
    // line's share easy to work out: 5.90, 5.00 and 6.00.
    return billOf({.billNumber = 7,
                   .items = {lineOf<BillingBillItem>({.quantity = 2, .rate = 59, .taxCategory = "gst", .taxRate = 18}),
                             lineOf<BillingBillItem>({.quantity = 1,
                                                      .rate = 100,
                                                      .taxCategory = "gst",
                                                      .taxRate = 28,
                                                      .cessRate = 12}),
                             lineOf<BillingBillItem>({.quantity = 3,
                                                      .rate = 40,
                                                      .taxCategory = "vat",
                                                      .taxRate = 5,
                                                      .cessRate = 1,
                                                      .taxIncluded = false})},
                   .discountAmount = 16.90,
                   .status = "paid",
                   .cashPaid = 321.10});
}

// 10 × 11.80 is 118 with tax included, stored as 100 taxable and 18 tax. With 50 paid, 68 is still
// owed. Tests copy this purchase and change the payment fields for other cases.
BillingPurchase creditPurchase()
{
    BillingPurchase purchase;
    purchase.id = "pur-1";
    purchase.date = onDay(9);
    purchase.invoiceNumber = "  ";
    purchase.paymentMode = "credit";
    purchase.paidAmount = 50;
    BillingPurchaseItem item = lineOf<BillingPurchaseItem>(
        {.quantity = 10, .rate = 11.80, .taxCategory = "gst", .taxRate = 18});
    item.taxableValue = 100;
    item.taxAmount = 18;
    purchase.items = {item};
    return purchase;
}

} // namespace

TEST(BillingAccountingService, BillBooksItsSplitOfSalesTaxAndDiscount)
{
    const Records<BillingBill> bills{share(threeLineBill())};
    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.bills = bills});
    // After the 5 % discount the included tax is 112.10 − 95.00 = 17.10 on the first line and
    // 95.00 − 67.86 = 27.14 on the second, 44.24 together. Sales are booked before discount and
    // without tax: 100 + 71.43 + 120 = 291.43. The discount is also booked without tax: 291.43 −
    // (95 + 67.86 + 114) = 14.57, less than the 16.90 on the bill. The third line's tax on top is
    // not booked.
    expectPostings(summary, {{"cash", {321.10, 0}},
                             {"salesDiscounts", {14.57, 0}},
                             {"sales", {0, 291.43}},
                             {"outputTaxPayable", {0, 44.24}}});
    EXPECT_DOUBLE_EQ(summary.totalDebit(), 335.67);
    EXPECT_DOUBLE_EQ(summary.totalCredit(), 335.67);
    EXPECT_TRUE(summary.isBalanced());
    EXPECT_EQ(summary.lines().front().reference, "Bill #7");
}

TEST(BillingAccountingService, CreditPurchaseWithAPartPaidInCash)
{
    const Records<BillingPurchase> purchases{share(creditPurchase())};
    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.purchases = purchases});
    // The part paid goes out of cash although the payment mode is credit, and only the remainder,
    // 118 − 50 = 68, becomes payable.
    expectPostings(summary, {{"inventoryPurchases", {100, 0}},
                             {"inputTaxCredit", {18, 0}},
                             {"cash", {0, 50}},
                             {"accountsPayable", {0, 68}}});
    // A blank invoice number names the purchase by its id.
    EXPECT_EQ(summary.lines().front().reference, "Purchase pur-1");
}

TEST(BillingAccountingService, SalesReturnBooksTheReturnedSideFromItsSnapshot)
{
    BillingSalesReturn salesReturn;
    salesReturn.date = onDay(15);
    salesReturn.originalBillNumber = 7;
    BillingSalesReturnItem item;
    item.quantity = 1;
    item.rate = 59;
    item.taxCategory = "gst";
    item.taxRate = 18;
    // The snapshot is already net of the discount: 59 − 2.95 = 56.05, which is 47.50 + 8.55.
    item.taxableValue = 47.50;
    item.taxAmount = 8.55;
    salesReturn.items = {item};
    salesReturn.subtotal = 59;
    salesReturn.discountAmount = 2.95;
    salesReturn.total = 56.05;
    salesReturn.refundMode = "cash";
    salesReturn.cashRefund = 56.05;
    const Records<BillingSalesReturn> returns{share(salesReturn)};

    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.salesReturns = returns});

    // The return is booked before discount, 47.50 + 2.50 = 50, and the discount without its tax,
    // 2.95 / 1.18 = 2.50, is credited back. Both sides come to 58.55.
    expectPostings(summary, {{"salesReturns", {50, 0}},
                             {"outputTaxPayable", {8.55, 0}},
                             {"salesDiscounts", {0, 2.50}},
                             {"cash", {0, 56.05}}});
    EXPECT_EQ(summary.lines().front().reference, "Return Bill #7");
    EXPECT_TRUE(summary.isBalanced());
}

TEST(BillingAccountingService, ExchangeBooksTheGoodsGivenOutSoTheLedgerBalances)
{
    // 250.00 of goods back, 300.00 of new goods out, 50.00 received by UPI.
    BillingSalesReturn exchange;
    exchange.date = onDay(16);
    exchange.originalBillNumber = 9;
    BillingSalesReturnItem returned;
    returned.quantity = 1;
    returned.rate = 250;
    exchange.items = {returned};
    exchange.subtotal = 250;
    exchange.total = 250;
    exchange.refundMode = "none";
    exchange.exchangeItems = {lineOf<BillingBillItem>({.quantity = 2, .rate = 150})};
    exchange.exchangeSubtotal = 300;
    exchange.exchangeTotal = 300;
    exchange.settlementMode = "upi";
    exchange.upiReceived = 50;
    const Records<BillingSalesReturn> returns{share(exchange)};

    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.salesReturns = returns});

    // The 300 of new goods is credited to sales in full instead of being netted against the
    // return, so 250 + 50 on the debit side meets it. No line sets a tax, so none is booked.
    expectPostings(summary, {{"salesReturns", {250, 0}}, {"upi", {50, 0}}, {"sales", {0, 300}}});
    EXPECT_TRUE(summary.isBalanced());
}

TEST(BillingAccountingService, PaymentsAndLeftoverAmountsOfEachDocument)
{
    // Nothing is paid, so the tip is owed along with the bill: 100 + 5 = 105 receivable.
    BillingBill unpaid = billOf({.id = "u", .billNumber = 1, .status = "unpaid", .waiterTip = 5, .total = 100});
    // 70 + 50 = 120 is paid against 100 + 10 with the tip, which leaves 10 as a customer advance.
    BillingBill overpaid = billOf({.id = "o", .billNumber = 2, .status = "paid", .cashPaid = 70, .upiPaid = 50,
                                   .waiterTip = 10, .total = 100});
    const Records<BillingBill> bills{share(unpaid), share(overpaid)};
    BillingPurchase prepaid = creditPurchase();
    prepaid.paymentMode = "upi";
    prepaid.invoiceNumber = " INV-3 ";
    // 12 more than the purchase's 118, so the excess becomes a supplier advance and nothing is
    // payable.
    prepaid.paidAmount = 130;
    BillingPurchaseReturn cashBack;
    cashBack.id = "pr1";
    cashBack.originalInvoiceNumber = "INV-3";
    cashBack.refundMode = "cash";
    cashBack.cashRefund = 11.8;
    cashBack.items = {lineOf<BillingPurchaseReturnItem>({.quantity = 1, .rate = 11.8})};
    // A copy with the same goods, settled against what is owed to the supplier. Its cash refund is
    // cleared so that only the first return adds 11.8 to cash.
    BillingPurchaseReturn adjusted = cashBack;
    adjusted.id = "pr2";
    adjusted.refundMode = "credit_adjustment";
    adjusted.cashRefund = 0;
    const Records<BillingPurchase> purchases{share(prepaid)};
    const Records<BillingPurchaseReturn> purchaseReturns{share(cashBack), share(adjusted)};
    const Records<BillingCollection> collections{share(paymentOf<BillingCollection>("c1", onDay(), 40, "upi"))};
    BillingExpense blank = paymentOf<BillingExpense>("e9", onDay(), 15, "cash");
    // With title and category both blank, the line's reference falls back to the expense id, as
    // checked at the end.
    blank.title = " ";
    blank.category = "";
    const Records<BillingExpense> expenses{share(blank)};
    const Records<BillingSupplierPayment> payments{
        share(paymentOf<BillingSupplierPayment>("s1", onDay(), 25, "cash"))};

    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.bills = bills,
                                                                                     .collections = collections,
                                                                                     .expenses = expenses,
                                                                                     .purchaseReturns = purchaseReturns,
                                                                                     .purchases = purchases,
                                                                                     .supplierPayments = payments});

    // The bills have no lines, so no sales: only their money is booked here.
    expectPostings(summary, {{"accountsReceivable", {105, 40}},
                             {"waiterTipsPayable", {0, 15}},
                             {"cash", {70 + 11.8, 15 + 25}},
                             {"upi", {50 + 40, 130}},
                             {"customerAdvances", {0, 10}},
                             {"inventoryPurchases", {100, 23.6}},
                             {"inputTaxCredit", {18, 0}},
                             {"supplierAdvances", {12, 0}},
                             {"accountsPayable", {11.8 + 25, 0}},
                             {"operatingExpenses", {15, 0}}});
    // The expense's position among the sorted lines is not what matters here, so the whole list is
    // searched.
    bool sawExpense = false;
    for (const BillingLedgerLine& line : summary.lines())
        sawExpense = sawExpense || line.reference == "Expense e9";
    EXPECT_TRUE(sawExpense);
}

// The first line has a rate but its tax is not included in the price; the second has a rate of 12
// under the category "none". Neither amount is split, so sales take the full 100 + 50.
TEST(BillingAccountingService, TaxOnTopOrNoTaxBooksNoOutputTax)
{
    const Records<BillingBill> bills{share(billOf(
        {.items = {lineOf<BillingBillItem>({.quantity = 1, .rate = 100, .taxCategory = "gst", .taxRate = 18,
                                            .taxIncluded = false}),
                   lineOf<BillingBillItem>({.quantity = 1, .rate = 50, .taxCategory = "none", .taxRate = 12})},
         .status = "paid",
         .cashPaid = 150}))};
    const BillingAccountingSummary summary = BillingAccountingService::buildSummary({.bills = bills});
    expectPostings(summary, {{"cash", {150, 0}}, {"sales", {0, 150}}});
}

TEST(BillingAccountingService, NothingToBook)
{
    // Both amounts are under half a paisa and round to zero, so the bill must leave no lines at
    // all, just like empty input.
    const Records<BillingBill> bills{share(billOf({.status = "paid", .cashPaid = 0.004, .total = 0.001}))};
    for (const BillingAccountingSummary& summary :
         {BillingAccountingService::buildSummary({}), BillingAccountingService::buildSummary({.bills = bills})}) {
        EXPECT_TRUE(summary.lines().empty());
        EXPECT_TRUE(summary.balances().empty());
        EXPECT_DOUBLE_EQ(summary.totalDebit(), 0);
        EXPECT_DOUBLE_EQ(summary.totalCredit(), 0);
        EXPECT_TRUE(summary.isBalanced());
        // Asking for an account that has no postings gives a zero balance.
        EXPECT_DOUBLE_EQ(summary.balanceFor("cash").debit, 0);
        EXPECT_DOUBLE_EQ(summary.balanceFor("cash").credit, 0);
    }
}

TEST(BillingAccountingService, LinesSortByTimeThenReference)
{
    // Given out of order on purpose: the two lines of day 12 differ only by reference in the sort,
    // and B comes before A.
    const std::vector<BillingLedgerLine> lines{{onDay(12), "B", "cash", 5, 0},
                                               {onDay(11), "Z", "upi", 0, 5},
                                               {onDay(12), "A", "sales", 0, 5}};
    const BillingAccountingSummary summary = BillingAccountingSummary::fromLines(lines);
    ASSERT_EQ(summary.lines().size(), 3u);
    EXPECT_EQ(summary.lines()[0].reference, "Z");
    EXPECT_EQ(summary.lines()[1].reference, "A");
    EXPECT_EQ(summary.lines()[2].reference, "B");
    // Balances follow the first appearance of each account in the sorted lines. Input order or
    // alphabetical order would put cash first.
    EXPECT_EQ(summary.balances()[0].first, "upi");
    EXPECT_EQ(summary.balances()[1].first, "sales");
}

// A plain test for a difference under 0.01 would accept the first pair. The last pair has the
// larger credit, so the sign of the difference must not matter either.
TEST(BillingAccountingService, APaiseApartIsNotBalanced)
{
    // 0.29 − 0.28 is just below 0.01 as doubles, 0.30 − 0.29 just above.
    for (const auto& [debit, credit] : {std::pair{0.29, 0.28}, std::pair{0.30, 0.29}, std::pair{0.28, 0.29}}) {
        const BillingAccountingSummary summary = BillingAccountingSummary::fromLines(
            {{onDay(12), "Bill #1", "cash", debit, 0}, {onDay(12), "Bill #1", "sales", 0, credit}});
        EXPECT_FALSE(summary.isBalanced()) << debit << " against " << credit;
    }
    // 0.1 + 0.2 is not exactly 0.3 as doubles, so an exact comparison would wrongly call this
    // ledger unbalanced.
    const BillingAccountingSummary even = BillingAccountingSummary::fromLines(
        {{onDay(12), "Bill #1", "cash", 0.1, 0}, {onDay(12), "Bill #1", "cash", 0.2, 0},
         {onDay(12), "Bill #1", "sales", 0, 0.3}});
    EXPECT_TRUE(even.isBalanced());
}

TEST(BillingAccountingService, BalanceSidesAndTheChart)
{
    // 10.00 − 25.50 = −15.50. A negative signed balance shows up as a positive credit balance,
    // while the debit side stays at zero instead of going negative.
    const BillingAccountBalance balance{10.00, 25.50};
    EXPECT_DOUBLE_EQ(balance.signedBalance(), -15.50);
    EXPECT_DOUBLE_EQ(balance.debitBalance(), 0);
    EXPECT_DOUBLE_EQ(balance.creditBalance(), 15.50);

    // Adding or removing an account in the chart means changing this count.
    ASSERT_EQ(BillingAccountingAccounts::all().size(), 14u);
    EXPECT_EQ(BillingAccountingAccounts::byId("upi").name, "UPI / Bank");
    EXPECT_EQ(BillingAccountingAccounts::byId("salesDiscounts").type, "contraIncome");
    // An id outside the chart still gives a usable account: the id doubles as the name, and the
    // type is "asset".
    const BillingAccount unknown = BillingAccountingAccounts::byId("suspense");
    EXPECT_EQ(unknown.id, "suspense");
    EXPECT_EQ(unknown.name, "suspense");
    EXPECT_EQ(unknown.type, "asset");
}

} // namespace billing_accounting_service_test
