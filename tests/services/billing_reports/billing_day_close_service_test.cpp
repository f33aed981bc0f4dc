/*
 * Checks how one day's bills, returns, purchases, collections, expenses and supplier payments are
 * added up into a day close summary, and how that summary becomes a record holding the counted
 * cash. The helpers fill just the fields a test needs, and the records reach buildSummary through
 * a parameter struct whose lists may be left out. The result is read through its fields and
 * through derived methods such as expectedClosingCash, copied with another opening cash, or turned
 * into a record. The tests share no state, so their order does not matter.
 */
#include "services/billing_reports/billing_day_close_service.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

namespace billing_day_close_service_test {

using namespace report_test;

namespace {

// The received amounts default to 0, so a plain return only gives money back; an exchange passes
// the last two arguments as well. Returns built here share the id "r" and are told apart by date
// and amounts.
BillingSalesReturn returnOf(BillingDateTime date, std::string refundMode, double total, double cashRefund,
                            double upiRefund, double cashReceived = 0, double upiReceived = 0)
{
    BillingSalesReturn salesReturn;
    salesReturn.id = "r";
    salesReturn.date = date;
    salesReturn.total = total;
    salesReturn.refundMode = std::move(refundMode);
    salesReturn.cashRefund = cashRefund;
    salesReturn.upiRefund = upiRefund;
    salesReturn.cashReceived = cashReceived;
    salesReturn.upiReceived = upiReceived;
    return salesReturn;
}

// Sets the money paid but no purchase total. That amount counts in the tests even when the mode is
// "credit".
BillingPurchase purchaseOf(BillingDateTime date, std::string mode, double paid)
{
    BillingPurchase purchase;
    purchase.id = "pu";
    purchase.date = date;
    purchase.paymentMode = std::move(mode);
    purchase.paidAmount = paid;
    return purchase;
}

} // namespace

// The day is half open: midnight of the 10th belongs to it, midnight of the 11th does not. The two
// bills outside carry 99 and 7 in cash, so letting either in would change the expected 10.
TEST(BillingDayCloseService, DayRunsFromLocalMidnightForOneDay)
{
    const Records<BillingBill> bills{
        share(billOf({.id = "start", .createdAt = onDay(0, 0), .status = "paid", .cashPaid = 10, .total = 10})),
        share(billOf({.id = "last", .createdAt = onDay(23, 59), .status = "paid", .upiPaid = 5, .total = 5})),
        share(billOf({.id = "next", .createdAt = onDay(0, 0, 11), .status = "paid", .cashPaid = 99, .total = 99})),
        share(billOf({.id = "before", .createdAt = onDay(23, 59, 9), .status = "paid", .cashPaid = 7, .total = 7}))};

    // The time passed in is 15:30 and must be cut back to 00:00, or the bill made at midnight
    // would fall before the start of the day.
    const BillingDayCloseSummary summary =
        BillingDayCloseService::buildSummary({.bills = bills, .businessDate = onDay(15, 30)});

    EXPECT_EQ(summary.businessDate, onDay(0, 0));
    EXPECT_EQ(summary.paidBillCount, 2);
    EXPECT_DOUBLE_EQ(summary.cashSales, 10);
    EXPECT_DOUBLE_EQ(summary.upiSales, 5);
}

// Cash is 30 + 60 + 15 = 105. Credit is the unpaid rest of the unpaid bills, 100 - 50 = 50 plus 60
// - 60 = 0, and both of them count as credit bills.
TEST(BillingDayCloseService, BillsCountByStatusAndAddTheirPayments)
{
    const Records<BillingBill> bills{
        // Part paid: cash and UPI in the sales, the rest on credit.
        share(billOf({.id = "part", .status = "unpaid", .cashPaid = 30, .upiPaid = 20, .total = 100})),
        // Fully covered credit bill: counted, nothing due.
        share(billOf({.id = "covered", .status = "unpaid", .cashPaid = 60, .total = 60})),
        // An older status adds its money but no count.
        share(billOf({.id = "saved", .status = "saved", .cashPaid = 15, .total = 15})),
        share(billOf({.id = "paid", .status = "paid", .upiPaid = 40.005, .total = 40}))};

    const BillingDayCloseSummary summary =
        BillingDayCloseService::buildSummary({.bills = bills, .businessDate = onDay()});

    EXPECT_EQ(summary.paidBillCount, 1);
    EXPECT_EQ(summary.creditBillCount, 2);
    EXPECT_DOUBLE_EQ(summary.cashSales, 105);
    // 20 + 40.005 = 60.005 is rounded to two decimals, the half going up.
    EXPECT_DOUBLE_EQ(summary.upiSales, 60.01);
    EXPECT_DOUBLE_EQ(summary.creditSales, 50);
}

// Returns lower the money but leave the bill count at 1. The figures may fall below zero, as with
// cash at 20 - 50 - 10 + 25 = -15, and must not be cut off at 0.
TEST(BillingDayCloseService, ReturnsOfTheDayReduceSalesWhateverTheirBillsDay)
{
    const Records<BillingBill> bills{
        share(billOf({.id = "b", .status = "paid", .cashPaid = 20, .total = 20}))};
    // The refund mode picks the figure: credit_adjustment takes the total off credit sales, 35 +
    // 10 = 45, while cash and split use the refund amounts. The last return is dated midnight of
    // the next day, so its 500 must not show.
    const Records<BillingSalesReturn> returns{
        share(returnOf(onDay(9), "credit_adjustment", 35, 0, 0)),
        share(returnOf(onDay(10), "cash", 50, 50, 0)),
        share(returnOf(onDay(11), "split", 30, 10, 20)),
        // An exchange settled in cash adds its money even under a credit adjustment.
        share(returnOf(onDay(12), "credit_adjustment", 10, 0, 0, 25, 4)),
        share(returnOf(onDay(12, 0, 11), "cash", 500, 500, 0))};

    const BillingDayCloseSummary summary = BillingDayCloseService::buildSummary(
        {.bills = bills, .businessDate = onDay(), .salesReturns = returns});

    EXPECT_DOUBLE_EQ(summary.cashSales, 20 - 50 - 10 + 25);
    EXPECT_DOUBLE_EQ(summary.upiSales, -20 + 4);
    EXPECT_DOUBLE_EQ(summary.creditSales, -45);
    EXPECT_EQ(summary.paidBillCount, 1);
}

// Only the exact lower-case "upi" counts as UPI. The other modes used here fall to cash, "credit"
// and the capital "UPI" included, so cash purchases are 50 + 30 = 80 and the second collection is
// cash.
TEST(BillingDayCloseService, PaymentsOutAndInSplitByExactlyUpi)
{
    const Records<BillingPurchase> purchases{share(purchaseOf(onDay(), "credit", 50)),
                                             share(purchaseOf(onDay(), "upi", 70)),
                                             share(purchaseOf(onDay(), "cash", 30))};
    const Records<BillingCollection> collections{
        share(paymentOf<BillingCollection>("c1", onDay(), 100, "upi")),
        share(paymentOf<BillingCollection>("c2", onDay(), 40, "UPI"))};
    const Records<BillingExpense> expenses{share(paymentOf<BillingExpense>("e1", onDay(), 12.5, "cash"))};
    const Records<BillingSupplierPayment> payments{
        share(paymentOf<BillingSupplierPayment>("s1", onDay(), 80, "upi")),
        share(paymentOf<BillingSupplierPayment>("s2", onDay(0, 0, 11), 80, "cash"))};

    // Bills and returns are left out, so sales add nothing to the totals below. Designated
    // initializers must follow the member order of the struct, which is why openingCash stands
    // between two lists.
    const BillingDayCloseSummary summary = BillingDayCloseService::buildSummary({.businessDate = onDay(),
                                                                                 .collections = collections,
                                                                                 .expenses = expenses,
                                                                                 .purchases = purchases,
                                                                                 .openingCash = 500,
                                                                                 .supplierPayments = payments});

    EXPECT_DOUBLE_EQ(summary.cashPurchasePayments, 80);
    EXPECT_DOUBLE_EQ(summary.upiPurchasePayments, 70);
    EXPECT_DOUBLE_EQ(summary.upiCollections, 100);
    EXPECT_DOUBLE_EQ(summary.cashCollections, 40);
    EXPECT_DOUBLE_EQ(summary.cashExpenses, 12.5);
    EXPECT_DOUBLE_EQ(summary.upiSupplierPayments, 80);
    // The cash payment of 80 falls on the next day, so neither this sum nor the count of 1
    // includes it.
    EXPECT_DOUBLE_EQ(summary.cashSupplierPayments, 0);
    EXPECT_EQ(summary.purchaseCount, 3);
    EXPECT_EQ(summary.collectionCount, 2);
    EXPECT_EQ(summary.expenseCount, 1);
    EXPECT_EQ(summary.supplierPaymentCount, 1);

    // Cash in is the 40 collected and cash out is 80 + 12.5 = 92.5, so the closing cash should be
    // 500 + 40 - 92.5 = 447.5. UPI, with 100 in and 70 + 80 = 150 out, does not enter that figure.
    EXPECT_DOUBLE_EQ(summary.cashIn(), 40);
    EXPECT_DOUBLE_EQ(summary.cashOut(), 92.5);
    EXPECT_DOUBLE_EQ(summary.upiIn(), 100);
    EXPECT_DOUBLE_EQ(summary.upiOut(), 150);
    EXPECT_DOUBLE_EQ(summary.netUpiMovement(), -50);
    EXPECT_DOUBLE_EQ(summary.expectedClosingCash(), 447.5);
}

// The opening cash is rounded when the summary is built, 250.255 to 250.26, and without any
// movement it is also the expected closing cash.
TEST(BillingDayCloseService, EmptyDayExpectsTheOpeningCash)
{
    const BillingDayCloseSummary summary =
        BillingDayCloseService::buildSummary({.businessDate = onDay(), .openingCash = 250.255});
    EXPECT_DOUBLE_EQ(summary.openingCash, 250.26);
    EXPECT_DOUBLE_EQ(summary.expectedClosingCash(), 250.26);
    EXPECT_EQ(summary.paidBillCount + summary.creditBillCount + summary.purchaseCount, 0);
    EXPECT_DOUBLE_EQ(summary.cashSales + summary.upiSales + summary.creditSales, 0);
}

// Both ways of setting the opening cash, at build and by copy, raise a negative value to 0. The
// copy rounds too, 99.999 to 100.
TEST(BillingDayCloseService, NegativeOpeningAndCountedCashBecomeZero)
{
    const BillingDayCloseSummary summary =
        BillingDayCloseService::buildSummary({.businessDate = onDay(), .openingCash = -40});
    EXPECT_DOUBLE_EQ(summary.openingCash, 0);
    EXPECT_DOUBLE_EQ(summary.copyWithOpeningCash(-1).openingCash, 0);
    EXPECT_DOUBLE_EQ(summary.copyWithOpeningCash(99.999).openingCash, 100);

    // The count is raised to 0 before the difference is taken, giving 0 - 0 = 0. Subtracting from
    // the raw -5 would report a shortage of 5.
    const BillingDayClose record = summary.toRecord({.closedAt = onDay(22), .countedCash = -5, .id = "x"});
    EXPECT_DOUBLE_EQ(record.countedCash, 0);
    EXPECT_DOUBLE_EQ(record.difference, 0);
}

// Expected cash is 100 + 120 = 220. The 30 paid by UPI, the 70 on credit and the UPI expense of 20
// leave it alone but still reach the record in their own fields.
TEST(BillingDayCloseService, RecordCarriesTheDayAndTheCountedDifference)
{
    const Records<BillingBill> bills{
        share(billOf({.id = "b", .status = "paid", .cashPaid = 120, .upiPaid = 30, .total = 150})),
        share(billOf({.id = "c", .status = "unpaid", .total = 70}))};
    const Records<BillingExpense> expenses{share(paymentOf<BillingExpense>("e", onDay(), 20, "upi"))};
    // The opening cash is put in after the build, and the figures gathered from bills and expenses
    // must survive that copy.
    const BillingDayCloseSummary summary = BillingDayCloseService::buildSummary(
                                               {.bills = bills, .businessDate = onDay(), .expenses = expenses})
                                               .copyWithOpeningCash(100);

    const BillingDayClose record =
        summary.toRecord({.closedAt = onDay(23), .countedCash = 215.5, .id = "close-1", .note = "  short  "});

    EXPECT_EQ(record.id, "close-1");
    EXPECT_EQ(record.businessDate, onDay(0, 0));
    EXPECT_EQ(record.closedAt, onDay(23));
    EXPECT_DOUBLE_EQ(record.openingCash, 100);
    EXPECT_DOUBLE_EQ(record.expectedClosingCash, 220);
    EXPECT_DOUBLE_EQ(record.countedCash, 215.5);
    // Counted minus expected, 215.5 - 220, so a shortage is negative.
    EXPECT_DOUBLE_EQ(record.difference, -4.5);
    EXPECT_DOUBLE_EQ(record.cashSales, 120);
    EXPECT_DOUBLE_EQ(record.upiSales, 30);
    EXPECT_DOUBLE_EQ(record.creditSales, 70);
    EXPECT_DOUBLE_EQ(record.upiExpenses, 20);
    EXPECT_EQ(record.paidBillCount, 1);
    EXPECT_EQ(record.creditBillCount, 1);
    EXPECT_EQ(record.expenseCount, 1);
    EXPECT_EQ(record.note, "short");

    const BillingDayClose exact = summary.toRecord({.closedAt = onDay(23), .countedCash = 220, .id = "close-1"});
    EXPECT_DOUBLE_EQ(exact.difference, 0);
}

} // namespace billing_day_close_service_test
