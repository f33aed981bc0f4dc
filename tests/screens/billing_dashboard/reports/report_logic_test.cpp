// The reports page's rules without widgets: the range, its records and
// figures, the sold-item ranking, the texts and the store changes.

#include "screens/billing_dashboard/reports/logic/report_entries.h"
#include "screens/billing_dashboard/reports/logic/report_export_files.h"
#include "screens/billing_dashboard/reports/logic/report_page_data.h"
#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/reports/logic/report_store_changes.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "utils/private_export_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace report_logic_test {

using namespace billing_reports;

namespace {

// A moment in March 2025. The default of 10:00 lies well inside the day, so tests that care about
// midnight or the closing hour pass an hour of their own.
BillingDateTime day(int d, int hour = 10)
{
    return BillingDateTime::local(2025, 3, d, hour);
}

// An empty productId is allowed and makes the line group by its name instead, which the sold-item
// tests make use of.
BillingBillItem line(std::string productId, std::string name, double quantity, double rate,
                     std::string category = "General", std::string unit = "pcs")
{
    BillingBillItem item;
    item.productId = std::move(productId);
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = rate;
    item.category = std::move(category);
    item.unit = std::move(unit);
    return item;
}

// The tests fill this by position, so the order of the fields is part of its use: id, time,
// status, total, cash, UPI, tip, subtotal, discount, items. Several neighbours are doubles, so
// swapping two of them would still compile and silently change the figures.
struct BillShape
{
    std::string id;
    BillingDateTime at;
    std::string status;
    double total = 0;
    double cash = 0;
    double upi = 0;
    double tip = 0;
    double subtotal = 0;
    double discount = 0;
    std::vector<BillingBillItem> items = {};
};

BillingRecordPtr<BillingBill> bill(const BillShape& shape)
{
    BillingBill b;
    b.id = shape.id;
    b.createdAt = shape.at;
    b.status = shape.status;
    b.total = shape.total;
    b.cashPaid = shape.cash;
    b.upiPaid = shape.upi;
    b.waiterTip = shape.tip;
    b.subtotal = shape.subtotal;
    b.discountAmount = shape.discount;
    b.items = shape.items;
    return std::make_shared<const BillingBill>(b);
}

// Works for any record type with a date member. The fill function runs after the date is set, so
// it could also replace the date.
template <class T>
BillingRecordPtr<T> dated(const BillingDateTime& at, std::function<void(T&)> fill = {})
{
    T record;
    record.date = at;
    if (fill)
        fill(record);
    return std::make_shared<const T>(record);
}

} // namespace

// A missing start falls back to the active date and a missing end to the start, except that an end
// given alone runs from the active date. An end before the start is kept as it was picked, in the
// label too.
TEST(ReportRange, LabelsAndDays)
{
    const BillingDateTime active = day(5, 15);
    struct Case
    {
        const char* name;
        std::optional<BillingDateTime> from;
        std::optional<BillingDateTime> to;
        std::string label;
        bool single;
        std::string fromKey;
    } cases[] = {
        {"no dates: the active date", std::nullopt, std::nullopt, "05 Mar 2025 active date", true, "2025-03-05"},
        {"only from: that day", day(1), std::nullopt, "01 Mar 2025 - 01 Mar 2025", true, "2025-03-01"},
        {"only to: active date to it", std::nullopt, day(9), "05 Mar 2025 - 09 Mar 2025", false, "2025-03-05"},
        {"to before the active date", std::nullopt, day(2), "05 Mar 2025 - 02 Mar 2025", false, "2025-03-05"},
    };
    for (const Case& c : cases) {
        const ReportRange range = reportRangeFor(c.from, c.to, active);
        EXPECT_EQ(range.label, c.label) << c.name;
        EXPECT_EQ(range.singleDate, c.single) << c.name;
        // The active date is at 15:00 and the picked ones at 10:00, yet the range must begin at
        // midnight, or records from earlier that day would be lost.
        EXPECT_EQ(range.from.hour(), 0) << c.name;
    }
    const ReportRange whole = reportRangeFor(day(1), day(2), active);
    // The last second of the end day still belongs to the range and the midnight after it does
    // not.
    EXPECT_TRUE(whole.contains(BillingDateTime::local(2025, 3, 2, 23, 59, 59)));
    EXPECT_FALSE(whole.contains(BillingDateTime::local(2025, 3, 3)));
    // A range that runs backwards, from the 5th to the 2nd, holds nothing, not even the days
    // between its ends.
    EXPECT_FALSE(reportRangeFor(std::nullopt, day(2), active).contains(day(3)));
}

// Keeps from <= to by dragging the other end along. Picking the 8th as start moves an end on the
// 6th to the 8th, while picking the 4th leaves it alone.
TEST(ReportRange, PickingPastTheOtherEndMovesIt)
{
    ReportDates dates{day(3), day(6)};
    EXPECT_EQ(withFromDate(dates, day(8)).to, day(8));
    EXPECT_EQ(withFromDate(dates, day(4)).to, day(6));
    EXPECT_EQ(withToDate(dates, day(1)).from, day(1));
    EXPECT_EQ(withToDate(dates, day(4)).from, day(3));
}

TEST(ReportFigures, RangeSelectionAndFigures)
{
    BillingStoreSnapshot store;
    // Four bills, of which two count. The "saved" one lies on the right day but has a status that
    // is no sale, and p2 is a sale of the day before. For p1, 60 in cash and 50 by UPI cover the
    // total of 100 plus the tip of 10.
    store = store.copyWith({.bills = makeRecordList<BillingBill>({
                                bill({"p1", day(5), "paid", 100, 60, 50, 10, 110, 10}),
                                bill({"c1", day(5), "unpaid", 300, 50, 0, 0, 300, 0}),
                                bill({"old", day(5), "saved", 999, 999, 0, 0, 999, 0}),
                                bill({"p2", day(4), "paid", 70, 70, 0, 0, 70, 0}),
                            }),
                            .salesReturns = makeRecordList<BillingSalesReturn>({
                                dated<BillingSalesReturn>(day(5),
                                                          [](BillingSalesReturn& r) {
                                                              // A return against the unpaid bill: it lowers the
                                                              // net sales by its total of 40, but the cash by the
                                                              // refunded 20 alone.
                                                              r.originalBillId = "c1";
                                                              r.total = 40;
                                                              r.cashRefund = 20;
                                                          }),
                            }),
                            .collections = makeRecordList<BillingCollection>({
                                dated<BillingCollection>(day(5),
                                                         [](BillingCollection& c) {
                                                             c.amount = 30;
                                                             c.paymentMode = "upi";
                                                         }),
                            })});
    const ReportRange range = reportRangeFor(std::nullopt, std::nullopt, day(5, 18));
    const ReportSelection selection = selectReportRecords(store, range);
    ASSERT_EQ(selection.bills.size(), 2u);
    EXPECT_EQ(selection.bills[0]->id, "p1");
    EXPECT_EQ(selection.bills[1]->id, "c1");
    const ReportFigures f = reportFiguresFor(selection);
    EXPECT_EQ(f.billCount, 2);
    EXPECT_DOUBLE_EQ(f.netSales, 360);        // 100 + 300 - 40; the "saved" bill counts nowhere
    // The subtotals before discount, 110 + 300, without taking off the return.
    EXPECT_DOUBLE_EQ(f.gross, 410);
    EXPECT_EQ(f.discountedBillCount, 1);
    // Averaged over the one bill that has a discount; over both bills it would be 5.
    EXPECT_DOUBLE_EQ(f.averageDiscount, 10);
    EXPECT_DOUBLE_EQ(f.cashNet, 90);          // 60 + 50 - 20
    // Only what was paid on the bills. The 30 collected later by UPI is not in here, but it is in
    // the money received: 90 + 50 + 30 = 170.
    EXPECT_DOUBLE_EQ(f.upiNet, 50);
    EXPECT_DOUBLE_EQ(f.received, 170);        // tips are in the money received
    EXPECT_DOUBLE_EQ(f.receivable, 220);      // 300 - 50 paid - 30 collected; the return was refunded in cash
    EXPECT_DOUBLE_EQ(f.waiterTips, 10);
    // The net sales over the number of bills, 360 / 2, so the return lowers the average as well.
    EXPECT_DOUBLE_EQ(f.averageBill, 180);
    // The cash part of cash and UPI together, 90 of 90 + 50.
    EXPECT_NEAR(f.cashShare, 90.0 / 140.0, 1e-9);
}

// The averages and shares would all divide by zero here, so each has to come out as 0 and not as
// NaN.
TEST(ReportFigures, EmptyRangeGivesZeroes)
{
    const ReportFigures f = reportFiguresFor({});
    EXPECT_EQ(f.billCount, 0);
    EXPECT_EQ(f.averageBill, 0);
    EXPECT_EQ(f.averageDiscount, 0);
    EXPECT_EQ(f.cashShare, 0);
    EXPECT_EQ(f.upiShare, 0);
    EXPECT_EQ(f.receivable, 0);
}

TEST(SoldItemRows, GroupsRanksAndCounts)
{
    // Lines group by product id, or by name when there is no id, together with category and unit.
    // " Bun " and "bun" in bakery are one group, since case and outer spaces are ignored. The last
    // bun has no category and so stays apart.
    const std::vector<BillingRecordPtr<BillingBill>> bills = {
        bill({"b1", day(5), "paid", 0, 0, 0, 0, 0, 0,
              {line("tea", "Tea", 2, 10, "Drinks"), line("tea", "Tea", 1, 10, "Drinks"),
               line("", " Bun ", 1, 5, " bakery "), line("", "bun", 2, 5, "Bakery"), line("", "Bun", 1, 5, "", "Pcs")}}),
        bill({"b2", day(5), "unpaid", 0, 0, 0, 0, 0, 0, {line("tea", "Tea", 1, 10, "Drinks"), line("cake", "Cake", 3, 50, "bakery")}}),
    };
    const std::vector<SoldItemReportRow> rows = buildSoldItemRows(bills, "All");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Tea");
    EXPECT_EQ(rows[1].name, "Cake");   // as many as the buns, but for more money
    // The tea stands on two lines of the first bill, and that bill still counts once.
    EXPECT_EQ(rows[0].billCount, 2);
    EXPECT_DOUBLE_EQ(rows[0].quantity, 4);
    // The name is shown as it was first seen, spaces included, although the grouping ignores them.
    // The quantity is 1 + 2.
    EXPECT_EQ(rows[2].name, " Bun ");
    EXPECT_DOUBLE_EQ(rows[2].quantity, 3);
    EXPECT_EQ(rows[2].billCount, 1);
    EXPECT_EQ(rows[3].unit, "Pcs");
    // A blank category is reported as "General".
    EXPECT_EQ(rows[3].category, "General");
    EXPECT_EQ(rows[3].rank, 4);

    // The category filter ignores case and outer spaces just as the grouping does, so " BAKERY"
    // finds both the "bakery" and the " bakery " lines.
    const std::vector<SoldItemReportRow> bakery = buildSoldItemRows(bills, " BAKERY");
    ASSERT_EQ(bakery.size(), 2u);
    EXPECT_EQ(bakery[0].name, "Cake");
    EXPECT_EQ(bakery[1].name, " Bun ");
    // The bun with the blank category is also found under the name it is reported by.
    EXPECT_EQ(buildSoldItemRows(bills, "General").size(), 1u);
}

// Both sold 2, for 10 and for 100. The dearer item comes second on the bill, so keeping the input
// order would fail here.
TEST(SoldItemRows, EqualQuantitiesRankByAmount)
{
    const std::vector<BillingRecordPtr<BillingBill>> bills = {
        bill({"b1", day(5), "paid", 0, 0, 0, 0, 0, 0, {line("a", "Cheap", 2, 5), line("b", "Dear", 2, 50)}})};
    const std::vector<SoldItemReportRow> rows = buildSoldItemRows(bills, "All");
    EXPECT_EQ(rows[0].name, "Dear");
    const std::vector<BillingSalesPrintRow> print = soldItemPrintRows(rows);
    // The print rows keep the order and the ranks of the report, which start at 1.
    EXPECT_EQ(print[1].rank, 2);
    EXPECT_EQ(print[1].name, "Cheap");
}

TEST(ReportTexts, MoneyAndReconciliation)
{
    // Paise are shown only when there are any, and then with two digits. The minus sign goes
    // before "Rs", and a negative zero, which a subtraction can leave behind, must not show one.
    const std::pair<double, const char*> labels[] = {
        {1200, "Rs 1200"}, {12.5, "Rs 12.50"}, {-30, "-Rs 30"}, {0, "Rs 0"}, {-0.0, "Rs 0"},
        {1250.5, "Rs 1250.50"}, {-12.5, "-Rs 12.50"}, {1999.6, "Rs 1999.60"},
    };
    for (const auto& [amount, text] : labels)
        EXPECT_EQ(moneyLabel(amount), text) << amount;
    EXPECT_EQ(wholeRupees(99.60), "Rs 100");
    EXPECT_EQ(wholeRupees(1999.6), "Rs 2000");
    // Rounds to zero from below, which must not be printed as "-Rs 0".
    EXPECT_EQ(wholeRupees(-0.3), "Rs 0");

    // Anything that rounds to zero paise counts as matched, such as 0.001. Otherwise the word
    // carries the sign and the amount is printed without one.
    const std::pair<double, const char*> differences[] = {
        {0, "Cash matched"}, {0.001, "Cash matched"}, {2.5, "Excess Rs 2.50"}, {-100, "Short Rs 100.00"},
    };
    for (const auto& [difference, text] : differences)
        EXPECT_EQ(cashReconciliationText(difference), text) << difference;
}

TEST(ReportTexts, TaxRatesCategoriesAndAmounts)
{
    EXPECT_EQ(taxRateLabel("gst", 0, 18), "GST 18%");
    // The middle argument is the cess and the last one the tax rate. The two are listed side by
    // side, not added up.
    EXPECT_EQ(taxRateLabel("gst", 12, 28), "GST 28% + Cess 12%");
    EXPECT_EQ(taxRateLabel("vat", 0, 5), "VAT / State Tax 5%");
    // Without a tax type the rate of 18 is ignored.
    EXPECT_EQ(taxRateLabel("none", 0, 18), "No Tax");

    EXPECT_EQ(normalizedExpenseCategory("  rent "), "Rent");
    // A category outside the known list falls under "Other", the same as a blank one.
    EXPECT_EQ(normalizedExpenseCategory("Fuel"), "Other");
    EXPECT_EQ(normalizedExpenseCategory(""), "Other");

    // Cash entries never fail: text that is no number and negative amounts become 0, and amounts
    // that are too large are cut to kMaxCashAmount.
    EXPECT_EQ(readCashAmount("-20"), 0);
    EXPECT_EQ(readCashAmount("abc"), 0);
    EXPECT_EQ(readCashAmount(" 1e12 "), kMaxCashAmount);
    EXPECT_EQ(readCashAmount("12.5"), 12.5);

    // Dashes stand in for the colons of the time, which Windows does not allow in file names. The
    // microseconds appear only when they are not zero, so the stamp has three or six digits after
    // the point.
    EXPECT_EQ(exportTimeStamp(BillingDateTime::local(2025, 3, 5, 14, 7, 9, 123, 456)), "2025-03-05T14-07-09.123456");
    EXPECT_EQ(exportTimeStamp(BillingDateTime::local(2025, 3, 5, 14, 7, 9, 120)), "2025-03-05T14-07-09.120");
}

// A business date has one close at most. The new one has another id than the stored one, so it is
// the date that decides which record is replaced. The new record goes to the front and the close
// of the other day stays.
TEST(ReportStoreChanges, DayCloseReplacesItsDay)
{
    BillingDayClose older;
    older.id = "a";
    older.businessDate = day(5, 0);
    BillingDayClose other;
    other.id = "b";
    other.businessDate = day(4, 0);
    BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(
        {.dayCloses = makeRecordList<BillingDayClose>({std::make_shared<const BillingDayClose>(other),
                                                       std::make_shared<const BillingDayClose>(older)})});
    BillingDayClose fresh;
    fresh.id = "c";
    fresh.businessDate = day(5, 0);
    const BillingStoreSnapshot after = snapshotWithDayClose(store, fresh);
    ASSERT_EQ(after.dayCloses->size(), 2u);
    EXPECT_EQ((*after.dayCloses)[0]->id, "c");
    EXPECT_EQ((*after.dayCloses)[1]->id, "b");
}

TEST(ReportStoreChanges, ExpensesAndShiftsMoveToTheFront)
{
    const auto expense = [](std::string id) {
        BillingExpense e;
        e.id = std::move(id);
        return std::make_shared<const BillingExpense>(e);
    };
    BillingStoreSnapshot store =
        BillingStoreSnapshot::empty().copyWith({.expenses = makeRecordList<BillingExpense>({expense("1"), expense("2")})});
    // A changed copy with the same id. Saving must replace the stored record and put it first, not
    // add a third expense.
    BillingExpense edited = *expense("2");
    edited.amount = 5;
    BillingStoreSnapshot after = snapshotWithExpense(store, edited);
    ASSERT_EQ(after.expenses->size(), 2u);
    EXPECT_EQ((*after.expenses)[0]->id, "2");
    EXPECT_EQ((*after.expenses)[0]->amount, 5);
    after = snapshotWithoutExpense(after, "2");
    ASSERT_EQ(after.expenses->size(), 1u);
    EXPECT_EQ((*after.expenses)[0]->id, "1");

    // The name is trimmed, and opening cash that cannot be read becomes 0 rather than blocking the
    // start.
    const std::optional<BillingStaffShift> shift = startedShiftFromEntry("  Asha ", "abc", day(5), "s1");
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->staffName, "Asha");
    EXPECT_EQ(shift->openingCash, 0);
    // A name of spaces alone gives no shift, whatever the cash says.
    EXPECT_FALSE(startedShiftFromEntry("   ", "10", day(5), "s2"));
    EXPECT_EQ(startedShiftFromEntry("Ravi", "2000000000", day(5), "s3")->openingCash, kMaxCashAmount);
    store = snapshotWithStartedShift(BillingStoreSnapshot::empty(), *shift);
    const BillingStaffShift closed = closedShiftFromEntry(*shift, "150.555", "  late  ", day(5, 20));
    // The counted cash is rounded to whole paise, 150.555 to 150.56.
    EXPECT_EQ(closed.closingCash, 150.56);
    EXPECT_EQ(closed.note, "late");
    EXPECT_EQ(closed.id, "s1");
    // Another shift, s4, is started after s1, so s1 is no longer the newest. Closing it must find
    // it by id, replace the open record and bring it to the front, leaving two shifts and not
    // three.
    after = snapshotWithClosedShift(snapshotWithStartedShift(store, *startedShiftFromEntry("B", "", day(5), "s4")),
                                    closed);
    ASSERT_EQ(after.staffShifts->size(), 2u);
    EXPECT_EQ((*after.staffShifts)[0]->id, "s1");
    EXPECT_TRUE((*after.staffShifts)[0]->closedAt);
    EXPECT_EQ(closeShiftFirstMessage(*shift), "Close Asha shift before starting another.");
}

// The end of a shift is the business time when that is not before the opening, otherwise the clock
// time, and if that is too early as well, the opening itself. The opening here is 5 March, 9:00.
TEST(StaffShiftClose, NeverBeforeTheOpening)
{
    BillingStaffShift shift;
    shift.openedAt = day(5, 9);
    const struct
    {
        const char* what;
        // The business date with the clock's time of day, which can lag behind or run ahead of the
        // real moment in clockNow.
        BillingDateTime businessNow;
        BillingDateTime clockNow;
        BillingDateTime expected;
    } table[] = {
        {"the business date with the clock time", day(5, 18), day(5, 18), day(5, 18)},
        {"a later business date is kept", day(6, 10), day(5, 18), day(6, 10)},
        {"at the opening itself", day(5, 9), day(5, 9), day(5, 9)},
        {"date moved back: the present moment", day(4, 18), day(5, 18), day(5, 18)},
        {"past midnight on the same business date", day(5, 1), day(6, 1), day(6, 1)},
        {"both before the opening: the opening", day(4, 18), day(4, 20), day(5, 9)},
    };
    for (const auto& row : table) {
        EXPECT_EQ(shiftCloseTime(shift, row.businessNow, row.clockNow), row.expected) << row.what;
        const BillingStaffShift closed = closedShiftFromEntry(shift, "10", "", row.businessNow);
        // This call is given the business time but not clockNow, so the check is just that the end
        // does not lie before the opening, not which moment was chosen.
        EXPECT_FALSE(*closed.closedAt < shift.openedAt) << row.what;
    }

    // An open shift's drawer counts up to the same end; without one, the
    // business date with the clock time.
    BillingStoreSnapshot::Changes changes;
    changes.staffShifts = makeRecordList<BillingStaffShift>({std::make_shared<const BillingStaffShift>(shift)});
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);
    // The business time of 4 March lies before the opening on the 5th, so the count runs to the
    // clock time, as the close itself would. With no open shift there is nothing to hold it back
    // and the business time stands.
    EXPECT_EQ(openShiftsCountUpTo(store, day(4, 18), day(5, 18)), day(5, 18));
    EXPECT_EQ(openShiftsCountUpTo(BillingStoreSnapshot::empty(), day(4, 18), day(5, 18)), day(4, 18));
}

TEST(ExpenseEntry, AmountsNamesAndDates)
{
    ExpenseEntry entry;
    entry.expenseDate = day(5, 0);
    entry.category = "Rent";
    entry.paymentMode = "upi";
    // Far from the expense date on purpose: the day of the record must come from expenseDate and
    // only the time of day from here.
    entry.now = BillingDateTime::local(2026, 1, 1, 9, 30);
    entry.newId = "new";
    // Unlike cash entries, an expense needs a real amount above zero. "nan" is among the refused
    // ones because common number parsers accept it as a number.
    for (const char* refused : {"", "abc", "0", "-5", "nan"}) {
        entry.amountText = refused;
        EXPECT_EQ(expenseFromEntry(entry).message, "Enter expense amount.") << refused;
    }
    entry.amountText = "12.346";
    ExpenseOutcome outcome = expenseFromEntry(entry);
    ASSERT_TRUE(outcome.expense);
    // Rounded to paise, from 12.346.
    EXPECT_EQ(outcome.expense->amount, 12.35);
    // No title was entered, so the category takes its place.
    EXPECT_EQ(outcome.expense->title, "Rent");
    EXPECT_EQ(outcome.expense->id, "new");
    EXPECT_EQ(outcome.expense->paymentMode, "upi");
    EXPECT_EQ(outcome.expense->date, BillingDateTime::local(2025, 3, 5, 9, 30));
    entry.amountText = "1234567890";
    // Above kMaxCashAmount and still kept whole: the cap on cash entries does not apply to
    // expenses.
    EXPECT_EQ(expenseFromEntry(entry).expense->amount, 1234567890);

    BillingExpense stored = *outcome.expense;
    // An odd time down to the millisecond, so that any rebuilding of the date from its parts would
    // show.
    stored.date = BillingDateTime::local(2025, 3, 5, 8, 1, 2, 3);
    // The entry only points at the record, so stored has to outlive the calls below.
    entry.editing = &stored;
    entry.amountText = "10";
    // Editing without changing the day keeps the stored moment exactly, and with it the place of
    // the expense among others of that day.
    EXPECT_EQ(expenseFromEntry(entry).expense->date, stored.date);
    EXPECT_EQ(expenseFromEntry(entry).expense->id, stored.id);
    entry.expenseDate = day(6, 0);
    // Moving to another day takes the current time of day, 9:30, and not the 8:01 of the stored
    // record.
    EXPECT_EQ(expenseFromEntry(entry).expense->date, BillingDateTime::local(2025, 3, 6, 9, 30));
}

TEST(ReportExportFiles, WritesInOrderUnderTheirNames)
{
    pelmar_test::TempDir dir;
    const std::string stamp = "2025-03-05T14-07-09.123";
    // The returned paths follow the order of the input, which the index checks below depend on.
    const std::vector<std::filesystem::path> written = writeExportFiles(
        dir.path(), {{reportBundleFileName(stamp, "report_summary.pdf"), "%PDF"},
                     {taxReportFileName(stamp, "summary"), "a,b\n"}});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].filename(), "pelmar_2025-03-05T14-07-09.123_report_summary.pdf");
    // The tax name adds ".csv" itself, while the bundle name expects the caller to bring the
    // extension.
    EXPECT_EQ(written[1].filename(), "pelmar_tax_2025-03-05T14-07-09.123_summary.csv");
    std::ifstream in(written[1]);
    // The empty braces make an end-of-stream iterator, so the whole file is read, line end
    // included.
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "a,b\n");
}

// A file whose name is taken by a folder stops the export there with an
// error: the files before it are written whole, none after it is begun.
TEST(ReportExportFiles, AFileThatCannotBeWrittenStopsTheExportWithAnError)
{
    pelmar_test::TempDir dir;
    const std::vector<NamedExportFile> files = {{"first.csv", "1"}, {"second.csv", "2"}, {"third.csv", "3"}};
    // The export writes into a folder below the given one, so the path comes from the same helper,
    // and the blocking folder has to stand in there.
    const std::filesystem::path folder = private_export_folder::privateExportFolder(dir.path());
    {
        // Lives for this inner block only. Its end frees the name again, which the second export
        // relies on.
        const pelmar_test::FolderInPlace blocked(folder / "second.csv");
        EXPECT_THROW(writeExportFiles(dir.path(), files), std::filesystem::filesystem_error);
        EXPECT_EQ(pelmar_test::readFile(folder / "first.csv"), "1");
        // The export must not clear away what stands in its place: the folder is still a folder
        // afterwards.
        EXPECT_TRUE(std::filesystem::is_directory(folder / "second.csv"));
        EXPECT_FALSE(std::filesystem::exists(folder / "third.csv"));
    }
    // The same export succeeds once the name is free, and the first.csv left by the failed run
    // does not get in its way.
    EXPECT_EQ(writeExportFiles(dir.path(), files).size(), 3u);
    EXPECT_EQ(pelmar_test::readFile(folder / "third.csv"), "3");
}

} // namespace report_logic_test
