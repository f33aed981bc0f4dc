/*
 * Runs buildSummary on small in-memory record sets and checks its three results: sales rows per
 * staff member, cash drawer rows per shift, and the active shift. Staff rows depend on the name a
 * bill resolves to, while drawer rows depend on the shift's time window, so a bill can count for
 * one person's sales and another person's drawer. The time windows tested are half open: a record
 * at the start counts and one at the end does not. Each test builds its own records and summary,
 * so the tests can run in any order.
 */
#include "services/billing_reports/billing_staff_shift_report_service.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

namespace billing_staff_shift_report_service_test {

using namespace report_test;

namespace {

// Leaving out closedAt gives a shift that is still open; leaving out closingCash gives one without
// a counted drawer, which is different from a count of zero.
BillingStaffShift shiftOf(std::string id, std::string name, BillingDateTime openedAt, double openingCash,
                          std::optional<BillingDateTime> closedAt = std::nullopt,
                          std::optional<double> closingCash = std::nullopt)
{
    BillingStaffShift shift;
    shift.id = std::move(id);
    shift.staffName = std::move(name);
    shift.openedAt = openedAt;
    shift.openingCash = openingCash;
    shift.closedAt = closedAt;
    shift.closingCash = closingCash;
    return shift;
}

BillingSalesReturn returnOf(std::string billId, BillingDateTime date, double total, double cashRefund = 0,
                            double upiRefund = 0, double cashReceived = 0)
{
    BillingSalesReturn salesReturn;
    // The id has to be built before the next statement moves billId away, or the text after "r-"
    // could be lost.
    salesReturn.id = "r-" + billId;
    salesReturn.originalBillId = std::move(billId);
    salesReturn.date = date;
    salesReturn.total = total;
    salesReturn.cashRefund = cashRefund;
    salesReturn.upiRefund = upiRefund;
    salesReturn.cashReceived = cashReceived;
    return salesReturn;
}

// Matches the name exactly, including case and spaces, and gives nullptr when the summary has no
// such row.
const BillingStaffSalesRow* rowNamed(const BillingStaffShiftReportSummary& summary, const std::string& name)
{
    for (const BillingStaffSalesRow& row : summary.staffRows())
        if (row.staffName == name)
            return &row;
    return nullptr;
}

} // namespace

// Pins the order of lookup: the name on the bill, then the shift named by id, then a shift open
// when the bill was created, then "Unassigned". Case a has both a name and a valid shift id, and
// the name wins.
TEST(BillingStaffShiftReportService, BillsGoToTheirResolvedStaffName)
{
    // The order of this list matters. At 10:00 both Meena's shift (8 to 13) and Kiran's (9 to 11)
    // are open, and Meena's is taken because it comes earlier in the list. Her name has spaces
    // around it to show that a shift's name is passed on as stored, while a bill's name is
    // trimmed.
    const Records<BillingStaffShift> shifts{
        share(shiftOf("s-late", "Ravi", onDay(14), 0, onDay(18), 0)),
        share(shiftOf("s-morning", " Meena ", onDay(8), 0, onDay(13), 0)),
        share(shiftOf("s-overlap", "Kiran", onDay(9), 0, onDay(11), 0))};
    struct Case
    {
        const char* what;
        BillFields bill;
        std::string expected;
    };
    const Case cases[] = {
        {"name on the bill, trimmed", {.id = "a", .staffName = "  Asha ", .staffShiftId = "s-late"}, "Asha"},
        {"shift named by id, its name untrimmed", {.id = "b", .staffShiftId = " s-morning "}, " Meena "},
        {"unknown shift id falls back to the shift open at the time",
         {.id = "c", .createdAt = onDay(15), .staffShiftId = "gone"},
         "Ravi"},
        {"two shifts open: the first in store order", {.id = "d", .createdAt = onDay(10)}, " Meena "},
        {"no shift open", {.id = "e", .createdAt = onDay(20)}, "Unassigned"},
        {"closing time itself is outside the shift", {.id = "f", .createdAt = onDay(18)}, "Unassigned"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        BillFields fields = testCase.bill;
        fields.total = 10;
        // With a single bill in the summary there is exactly one staff row, so index 0 must be the
        // row for this case.
        const Records<BillingBill> bills{share(billOf(fields))};
        const BillingStaffShiftReportSummary summary =
            BillingStaffShiftReportService::buildSummary({.bills = bills, .staffShifts = shifts});
        ASSERT_EQ(summary.staffRows().size(), 1u);
        EXPECT_EQ(summary.staffRows()[0].staffName, testCase.expected);
    }
}

// A return is charged to the staff of its original bill and counted by its own date, even when
// that bill lies outside the range.
TEST(BillingStaffShiftReportService, StaffRowsCountBillsAndTakeOffReturnsOfTheRange)
{
    // The range is the whole of day 10. Bill "old" is from day 2, so its 500 stays out of the
    // sales, yet it still tells whose return it is.
    const Records<BillingBill> bills{
        share(billOf({.id = "old", .createdAt = onDay(12, 0, 2), .status = "paid", .cashPaid = 500,
                      .staffName = "asha", .total = 500})),
        share(billOf({.id = "a1", .status = "paid", .cashPaid = 100, .staffName = "asha", .total = 100})),
        share(billOf({.id = "a2", .status = "unpaid", .upiPaid = 20, .staffName = "asha", .total = 80})),
        share(billOf({.id = "a3", .status = "saved", .cashPaid = 5, .staffName = "asha", .total = 5})),
        share(billOf({.id = "b1", .status = "paid", .upiPaid = 155, .staffName = "Bala", .total = 155}))};
    // The first return takes 30 off asha through bill "old". The second names no known bill and
    // falls to "Unassigned". The third is dated day 12, past the range, so its 99 is left out.
    const Records<BillingSalesReturn> returns{
        share(returnOf("old", onDay(13), 30)),
        share(returnOf("missing", onDay(13), 40)),
        share(returnOf("a1", onDay(13, 0, 12), 99))};

    const BillingStaffShiftReportSummary summary = BillingStaffShiftReportService::buildSummary(
        {.bills = bills, .salesReturns = returns, .fromInclusive = onDay(0), .toExclusive = onDay(0, 0, 11)});

    ASSERT_EQ(summary.staffRows().size(), 3u);
    // Equal net sales order by name ignoring case; returns alone give a negative row.
    EXPECT_EQ(summary.staffRows()[0].staffName, "asha");
    // Both rows come to 155. A plain character comparison would put "Bala" first, since capitals
    // sort before small letters.
    EXPECT_EQ(summary.staffRows()[1].staffName, "Bala");
    EXPECT_EQ(summary.staffRows()[2].staffName, "Unassigned");

    const BillingStaffSalesRow& asha = summary.staffRows()[0];
    // The "saved" bill a3 is in neither bill count, but its 5 is in both the sales and the cash.
    EXPECT_EQ(asha.paidBillCount, 1);
    EXPECT_EQ(asha.creditBillCount, 1);
    EXPECT_DOUBLE_EQ(asha.returnTotal, 30);
    // Sales are 100 + 80 + 5 = 185; the unpaid bill counts with its full total, not just the 20
    // received.
    EXPECT_DOUBLE_EQ(asha.netSales, 185 - 30);
    EXPECT_DOUBLE_EQ(asha.cashPaid, 105);
    EXPECT_DOUBLE_EQ(asha.upiPaid, 20);
    EXPECT_DOUBLE_EQ(rowNamed(summary, "Bala")->netSales, 155);
    EXPECT_DOUBLE_EQ(rowNamed(summary, "Unassigned")->netSales, -40);
    EXPECT_EQ(rowNamed(summary, "Unassigned")->paidBillCount, 0);
}

// Traces one closed and one open drawer through every kind of money movement, with the bounds of
// the two shifts touching at 14:00.
TEST(BillingStaffShiftReportService, DrawerRowsCountEverythingInTheShiftWindow)
{
    const Records<BillingStaffShift> shifts{
        share(shiftOf("early", "Asha", onDay(8), 1000, onDay(14), 1100)),
        share(shiftOf("late", "Ravi", onDay(14), 200))};
    const Records<BillingBill> bills{
        // Any staff or shift id: the window alone decides.
        share(billOf({.id = "b1", .createdAt = onDay(9), .status = "paid", .cashPaid = 150, .upiPaid = 50,
                      .staffName = "Ravi", .total = 200})),
        share(billOf({.id = "b2", .createdAt = onDay(14), .status = "unpaid", .cashPaid = 40, .total = 90})),
        share(billOf({.id = "b3", .createdAt = onDay(7), .status = "paid", .cashPaid = 999, .total = 999}))};
    // The four amounts are total 60, cash refund 25, UPI refund 35 and cash received 12. Cash
    // received on a return is added to cash sales, not set against the refund.
    const Records<BillingSalesReturn> returns{share(returnOf("b1", onDay(10), 60, 25, 35, 12))};
    const Records<BillingCollection> collections{
        share(paymentOf<BillingCollection>("c1", onDay(11), 70, "cash")),
        share(paymentOf<BillingCollection>("c2", onDay(11), 30, "upi"))};
    BillingPurchase purchase;
    purchase.date = onDay(12);
    // Money paid on a "credit" purchase is counted as cash leaving the drawer; the copy below
    // differs in mode alone and must not add to it.
    purchase.paymentMode = "credit";
    purchase.paidAmount = 45;
    BillingPurchase upiPurchase = purchase;
    upiPurchase.paymentMode = "upi";
    const Records<BillingPurchase> purchases{share(purchase), share(upiPurchase)};
    const Records<BillingSupplierPayment> payments{
        share(paymentOf<BillingSupplierPayment>("p1", onDay(12), 20, "cash")),
        share(paymentOf<BillingSupplierPayment>("p2", onDay(12), 500, "upi"))};
    const Records<BillingExpense> expenses{share(paymentOf<BillingExpense>("e1", onDay(13, 59), 8, "cash"))};

    const BillingStaffShiftReportSummary summary =
        BillingStaffShiftReportService::buildSummary({.bills = bills,
                                                      .collections = collections,
                                                      .expenses = expenses,
                                                      .purchases = purchases,
                                                      .salesReturns = returns,
                                                      .staffShifts = shifts,
                                                      .supplierPayments = payments,
                                                      .asOf = onDay(16)});

    ASSERT_EQ(summary.shiftRows().size(), 2u);
    // The latest opened shift comes first, the reverse of the order in the input.
    const BillingShiftCashDrawerRow& late = summary.shiftRows()[0];
    const BillingShiftCashDrawerRow& early = summary.shiftRows()[1];
    EXPECT_EQ(late.shift.id, "late");
    // Bill b2 is created at 14:00 sharp, when "early" closes and "late" opens, so it belongs to
    // "late": 200 + 40 = 240 expected. With no closing count there is no difference to report.
    EXPECT_DOUBLE_EQ(late.cashSales, 40);
    EXPECT_DOUBLE_EQ(late.expectedClosingCash(), 240);
    EXPECT_FALSE(late.difference().has_value());

    EXPECT_DOUBLE_EQ(early.cashSales, 150 + 12);
    EXPECT_DOUBLE_EQ(early.upiSales, 50);
    EXPECT_DOUBLE_EQ(early.cashRefunds, 25);
    EXPECT_DOUBLE_EQ(early.upiRefunds, 35);
    EXPECT_DOUBLE_EQ(early.cashCollections, 70);
    EXPECT_DOUBLE_EQ(early.upiCollections, 30);
    EXPECT_DOUBLE_EQ(early.cashPurchasePayments, 45);
    EXPECT_DOUBLE_EQ(early.cashSupplierPayments, 20);
    EXPECT_DOUBLE_EQ(early.cashExpenses, 8);
    // Cash in is 162 + 70 = 232 and cash out is 25 + 45 + 20 + 8 = 98, so 1000 + 232 - 98 = 1134
    // is expected.
    EXPECT_DOUBLE_EQ(early.cashIn(), 232);
    EXPECT_DOUBLE_EQ(early.cashOut(), 98);
    EXPECT_DOUBLE_EQ(early.expectedClosingCash(), 1134);
    // Sales 50 plus collections 30 minus refunds 35. UPI payments for purchases and to suppliers
    // are not subtracted here.
    EXPECT_DOUBLE_EQ(early.netUpiMovement(), 45);
    // Counted minus expected, 1100 - 1134, so a shortage is negative.
    EXPECT_DOUBLE_EQ(*early.difference(), -34);

    ASSERT_TRUE(summary.activeShift().has_value());
    EXPECT_EQ(summary.activeShift()->id, "late");
}

// The range picks drawer rows by opening time, with its end excluded, but does not limit the
// active shift: "at-end" opens after both the range and asOf and is still chosen.
TEST(BillingStaffShiftReportService, DrawerRowsOnlyForShiftsOpenedInTheRange)
{
    const Records<BillingStaffShift> shifts{
        share(shiftOf("before", "A", onDay(23, 0, 9), 0)),
        share(shiftOf("inside", "B", onDay(6), 0, onDay(9), 0)),
        share(shiftOf("at-end", "C", onDay(0, 0, 11), 0))};
    const BillingStaffShiftReportSummary summary = BillingStaffShiftReportService::buildSummary(
        {.staffShifts = shifts, .asOf = onDay(20), .fromInclusive = onDay(0), .toExclusive = onDay(0, 0, 11)});
    ASSERT_EQ(summary.shiftRows().size(), 1u);
    EXPECT_EQ(summary.shiftRows()[0].shift.id, "inside");
    // Of the two open shifts, the later opened is the active one.
    ASSERT_TRUE(summary.activeShift().has_value());
    EXPECT_EQ(summary.activeShift()->id, "at-end");
}

TEST(BillingStaffShiftReportService, OpenShiftWindowEndsAtAsOf)
{
    const Records<BillingStaffShift> shifts{share(shiftOf("open", "A", onDay(10), 300))};
    const Records<BillingBill> bills{
        share(billOf({.id = "b", .createdAt = onDay(11), .status = "paid", .cashPaid = 50, .total = 50}))};
    // The return type is deduced as a value, so the row is copied out before the temporary summary
    // is destroyed.
    const auto drawerAsOf = [&](BillingDateTime asOf) {
        return BillingStaffShiftReportService::buildSummary({.bills = bills, .staffShifts = shifts, .asOf = asOf})
            .shiftRows()
            .at(0);
    };
    EXPECT_DOUBLE_EQ(drawerAsOf(onDay(12)).cashSales, 50);
    // The bill is at 11:00, and a window ending at that moment excludes it.
    EXPECT_DOUBLE_EQ(drawerAsOf(onDay(11)).cashSales, 0);
    // An asOf before the opening gives an empty window; the row remains, with the opening cash as
    // the expected cash.
    const BillingShiftCashDrawerRow beforeOpening = drawerAsOf(onDay(9));
    EXPECT_DOUBLE_EQ(beforeOpening.cashSales, 0);
    EXPECT_DOUBLE_EQ(beforeOpening.expectedClosingCash(), 300);
}

// A closing count of 0 is a real count, so the difference is 0 - 100 and not an absent value.
TEST(BillingStaffShiftReportService, ClosedWithZeroCashIsShortByTheExpectedCash)
{
    const Records<BillingStaffShift> shifts{share(shiftOf("s", "A", onDay(8), 100, onDay(9), 0))};
    const BillingStaffShiftReportSummary summary =
        BillingStaffShiftReportService::buildSummary({.staffShifts = shifts});
    ASSERT_EQ(summary.shiftRows().size(), 1u);
    EXPECT_DOUBLE_EQ(*summary.shiftRows()[0].difference(), -100);
    EXPECT_FALSE(summary.activeShift().has_value());
}

TEST(BillingStaffShiftReportService, NoShiftsNoDrawerRows)
{
    const Records<BillingBill> bills{share(billOf({.id = "x", .total = 10}))};
    const BillingStaffShiftReportSummary summary = BillingStaffShiftReportService::buildSummary({.bills = bills});
    EXPECT_TRUE(summary.shiftRows().empty());
    EXPECT_FALSE(summary.activeShift().has_value());
    ASSERT_EQ(summary.staffRows().size(), 1u);
    EXPECT_EQ(summary.staffRows()[0].staffName, "Unassigned");
}

// Net sales are 0.001 - 0.004 = -0.003, which rounds to zero and could keep a minus sign. The sign
// bit is tested because -0.0 compares equal to 0.0.
TEST(BillingStaffShiftReportService, RoundedZeroIsNeverNegative)
{
    const Records<BillingBill> bills{share(billOf({.id = "x", .staffName = "A", .total = 0.001}))};
    const Records<BillingSalesReturn> returns{share(returnOf("x", onDay(), 0.004))};
    const BillingStaffShiftReportSummary summary =
        BillingStaffShiftReportService::buildSummary({.bills = bills, .salesReturns = returns});
    EXPECT_FALSE(std::signbit(summary.staffRows().at(0).netSales));
}

} // namespace billing_staff_shift_report_service_test
