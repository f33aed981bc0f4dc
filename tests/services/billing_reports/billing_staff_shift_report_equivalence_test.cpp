// The staff report against the way it was first built: that version sorted
// every record of the store by time whenever a shift fell in the range, and is
// kept here, unchanged, as the reference. Over generated stores (records out of
// time order, equal times, repeated bill ids, bills without a name, overlapping
// and open shifts) the rows, their order and every rounded sum must be the same.

#include "services/billing_reports/billing_staff_shift_report_service.h"

#include "report_test_records.h"
#include "services/billing_reports/billing_report_rules.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>

namespace billing_staff_shift_report_equivalence_test {

using billing_report_rules::inRange;
using billing_report_rules::isUpi;
using namespace report_test;

namespace {

namespace reference {


// A literal outlives the maps that use this view as a key.
constexpr std::string_view kUnassigned = "Unassigned";

// A tiny negative sum can round to minus zero, which would print with a sign; the outer call deals
// with that. Comparing doubles would not reveal the difference, because minus zero equals zero.
double rounded(double value)
{
    return billing_report_rules::withoutNegativeZero(money_rounding::roundMoney(value));
}

// The shift open at a time: the first in store order, not sorted, so two
// overlapping shifts resolve as the store lists them.
const BillingStaffShift* shiftForTime(BillingRecordSpan<BillingStaffShift> shifts, const BillingDateTime& time)
{
    // The opening time belongs to the shift and the closing time does not: a shift from 9:00 to
    // 17:00 covers 9:00 but not 17:00. Without a closing time it covers everything from its
    // opening on, and one closed before it opened covers nothing.
    for (const auto& shift : shifts)
        if (!(time < shift->openedAt) && (!shift->closedAt || time < *shift->closedAt))
            return shift.get();
    return nullptr;
}

// Holds views and plain pointers into the shifts it was given, and hands out views of names, so
// the records must outlive both this object and the names taken from it.
class StaffNames
{
public:
    explicit StaffNames(BillingRecordSpan<BillingStaffShift> shifts) : shifts_(shifts)
    {
        // try_emplace leaves an existing entry alone, so the first shift with an id wins. Bills
        // looked up by id do the opposite and take the last.
        for (const auto& shift : shifts)
            shiftsById_.try_emplace(shift->id, shift.get());
    }

    // A name on the bill wins; then the shift the bill names; then the shift
    // open when it was made. A shift's name is used as the shift has it.
    // The name is a view of the bill's or the shift's own text.
    std::string_view nameFor(const BillingBill& bill) const
    {
        const std::string_view name = text_utils::trimmedView(bill.staffName);
        if (!name.empty())
            return name;
        // Trimming makes " s3" on a bill find the shift "s3". An id no shift has, such as "gone",
        // is no dead end: the lookup goes on to the shift open at the bill's time.
        const std::string_view shiftId = text_utils::trimmedView(bill.staffShiftId);
        if (!shiftId.empty()) {
            const auto found = shiftsById_.find(shiftId);
            if (found != shiftsById_.end())
                return found->second->staffName;
        }
        if (const BillingStaffShift* shift = shiftForTime(shifts_, bill.createdAt))
            return shift->staffName;
        return kUnassigned;
    }

private:
    BillingRecordSpan<BillingStaffShift> shifts_;
    std::unordered_map<std::string_view, const BillingStaffShift*> shiftsById_;
};

// Unrounded sums for one staff name. Rounding waits until the row is built, so that it happens
// once and not per bill.
struct StaffSalesAccumulator
{
    std::int64_t paidBillCount = 0;
    std::int64_t creditBillCount = 0;
    double billTotal = 0;
    double returnTotal = 0;
    double cashPaid = 0;
    double upiPaid = 0;
};

std::vector<BillingStaffSalesRow> buildStaffRows(const BillingStaffShiftReportService::Records& records)
{
    // Takes the shifts of the whole store, not just those of the range, since a bill in the range
    // may name a shift opened before it.
    const StaffNames names(records.staffShifts);
    // Only the bills that returns of the range name are looked up; a later
    // bill with the same id replaces an earlier one.
    std::unordered_map<std::string_view, const BillingBill*> billsById;
    // Null stands for "wanted but not found yet". Ids still null after the pass over the bills
    // belong to returns whose bill is not in the store.
    for (const auto& salesReturn : records.salesReturns)
        if (inRange(salesReturn->date, records.fromInclusive, records.toExclusive))
            billsById.emplace(salesReturn->originalBillId, nullptr);
    if (!billsById.empty())
        for (const auto& bill : records.bills)
            if (const auto named = billsById.find(bill->id); named != billsById.end())
                named->second = bill.get();

    // Names are keys exactly as nameFor returns them, so "Asha" and "asha" get separate rows, and
    // so do "Ravi" from a bill and " Ravi " from a shift.
    std::unordered_map<std::string_view, StaffSalesAccumulator> accumulators;
    for (const auto& bill : records.bills) {
        if (!inRange(bill->createdAt, records.fromInclusive, records.toExclusive))
            continue;
        // The first use of a name creates a zeroed entry, so even a bill without amounts gives its
        // staff a row. A bill that is neither paid nor unpaid adds its money but raises neither
        // count.
        StaffSalesAccumulator& accumulator = accumulators[names.nameFor(*bill)];
        if (bill->status == BillingBillStatus::paid)
            ++accumulator.paidBillCount;
        else if (bill->status == BillingBillStatus::unpaid)
            ++accumulator.creditBillCount;
        accumulator.billTotal += bill->total;
        accumulator.cashPaid += bill->cashPaid;
        accumulator.upiPaid += bill->upiPaid;
    }
    // A return goes to the staff of its bill, whenever that bill was made.
    for (const auto& salesReturn : records.salesReturns) {
        if (!inRange(salesReturn->date, records.fromInclusive, records.toExclusive))
            continue;
        // at() cannot throw here: the same range test put the id of this return into the map
        // above.
        const BillingBill* bill = billsById.at(salesReturn->originalBillId);
        // This can create a row for staff with no bill in the range. Their net sales are then
        // negative: a return of 100 and no bills give -100.
        accumulators[bill ? names.nameFor(*bill) : kUnassigned].returnTotal += salesReturn->total;
    }

    std::vector<BillingStaffSalesRow> rows;
    rows.reserve(accumulators.size());
    // Net sales are rounded from the unrounded difference. With two decimals, 10.004 less 0.006
    // gives 10.00, while rounding both first would give 9.99.
    for (const auto& [name, accumulator] : accumulators)
        rows.push_back({std::string(name), accumulator.paidBillCount, accumulator.creditBillCount, rounded(accumulator.returnTotal),
                        rounded(accumulator.billTotal - accumulator.returnTotal), rounded(accumulator.cashPaid),
                        rounded(accumulator.upiPaid)});
    // The map has no useful order, so the rows are sorted here. Net sales are already rounded, so
    // sums that differed only below the rounding count as equal and the name decides, ignoring
    // ASCII case.
    std::sort(rows.begin(), rows.end(), [](const BillingStaffSalesRow& a, const BillingStaffSalesRow& b) {
        if (a.netSales != b.netSales)
            return a.netSales > b.netSales;
        return text_utils::toLowerAscii(a.staffName) < text_utils::toLowerAscii(b.staffName);
    });
    return rows;
}

// The records of one list ordered by time, so each shift's window is found by
// a search and read as one run instead of scanning the list per shift.
template <class Record>
class ByTime
{
public:
    using TimeOf = BillingDateTime (*)(const Record&);

    // Keeps plain pointers to the records, so the store must outlive this object. The time
    // function is set before the body runs, because the sort already calls it.
    ByTime(BillingRecordSpan<Record> records, TimeOf timeOf) : timeOf_(timeOf)
    {
        sorted_.reserve(records.size());
        for (const auto& record : records)
            sorted_.push_back(record.get());
        // A stable sort keeps records of equal time in store order. Floating-point sums depend on
        // the order of adding, so this gives them a defined one.
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [this](const Record* a, const Record* b) { return timeOf_(*a) < timeOf_(*b); });
    }

    template <class Visit>
    void forEachIn(const BillingDateTime& start, const BillingDateTime& end, Visit visit) const
    {
        // An empty or reversed window comes from a shift closed before it opened, or from an open
        // one that starts after the report's moment. The loop would visit nothing either; this
        // saves the search.
        if (!(start < end))
            return;
        // Finds the first record at or after the start; the loop then runs until the end, which is
        // excluded. A bill at 17:00 thus counts for the shift that opens at 17:00 and not for the
        // one that closes then.
        auto first = std::lower_bound(sorted_.begin(), sorted_.end(), start,
                                      [this](const Record* record, const BillingDateTime& time) {
                                          return timeOf_(*record) < time;
                                      });
        for (; first != sorted_.end() && timeOf_(**first) < end; ++first)
            visit(**first);
    }

private:
    TimeOf timeOf_;
    std::vector<const Record*> sorted_;
};

// Serves the record types that carry a date; bills use createdAt and have their own function. Both
// return by value because the function pointer type TimeOf asks for exactly that.
template <class Record>
BillingDateTime dateOf(const Record& record)
{
    return record.date;
}

BillingDateTime createdAtOf(const BillingBill& bill)
{
    return bill.createdAt;
}

std::vector<BillingShiftCashDrawerRow> buildShiftRows(const BillingStaffShiftReportService::Records& records)
{
    std::vector<const BillingStaffShift*> shifts;
    // The range picks shifts by their opening time only. The amounts below cover the whole window
    // of a shift, so one opened at 23:00 on the last day still counts what happened after
    // midnight.
    for (const auto& shift : records.staffShifts)
        if (inRange(shift->openedAt, records.fromInclusive, records.toExclusive))
            shifts.push_back(shift.get());
    // The swapped operands put the latest opening first; shifts opened at the same time stay in
    // store order.
    std::stable_sort(shifts.begin(), shifts.end(), [](const BillingStaffShift* a, const BillingStaffShift* b) {
        return b->openedAt < a->openedAt;
    });
    if (shifts.empty())
        return {};

    const ByTime<BillingBill> bills(records.bills, createdAtOf);
    const ByTime<BillingSalesReturn> salesReturns(records.salesReturns, dateOf<BillingSalesReturn>);
    const ByTime<BillingCollection> collections(records.collections, dateOf<BillingCollection>);
    const ByTime<BillingPurchase> purchases(records.purchases, dateOf<BillingPurchase>);
    const ByTime<BillingSupplierPayment> supplierPayments(records.supplierPayments, dateOf<BillingSupplierPayment>);
    const ByTime<BillingExpense> expenses(records.expenses, dateOf<BillingExpense>);
    // Read once, so that all open shifts of one report end at the same moment.
    const BillingDateTime openEnd = records.asOf.value_or(BillingDateTime::now());

    std::vector<BillingShiftCashDrawerRow> rows;
    rows.reserve(shifts.size());
    for (const BillingStaffShift* shift : shifts) {
        const BillingDateTime start = shift->openedAt;
        const BillingDateTime end = shift->closedAt.value_or(openEnd);
        BillingShiftCashDrawerRow row;
        row.shift = *shift;
        // The window alone decides, not the bill's status or staff. Where shifts overlap, the same
        // bill counts in the drawer of each.
        bills.forEachIn(start, end, [&](const BillingBill& bill) {
            row.cashSales += bill.cashPaid;
            row.upiSales += bill.upiPaid;
        });
        // The refund mode plays no part: the refunds and the exchange money
        // say what left and entered the drawer.
        salesReturns.forEachIn(start, end, [&](const BillingSalesReturn& salesReturn) {
            row.cashRefunds += salesReturn.cashRefund;
            row.upiRefunds += salesReturn.upiRefund;
            // Exchange money is added to sales and not set against the refund: 50 refunded and 20
            // received give refunds of 50 and 20 more in sales.
            row.cashSales += salesReturn.cashReceived;
            row.upiSales += salesReturn.upiReceived;
        });
        // There is no third case: a mode that isUpi does not accept, such as "credit", goes to
        // cash.
        collections.forEachIn(start, end, [&](const BillingCollection& collection) {
            (isUpi(collection.paymentMode) ? row.upiCollections : row.cashCollections) += collection.amount;
        });
        // Counts the part paid, and only when it was not by UPI, since a UPI payment takes nothing
        // out of the drawer. Supplier payments and expenses follow the same rule.
        purchases.forEachIn(start, end, [&](const BillingPurchase& purchase) {
            if (!isUpi(purchase.paymentMode))
                row.cashPurchasePayments += purchase.paidAmount;
        });
        supplierPayments.forEachIn(start, end, [&](const BillingSupplierPayment& payment) {
            if (!isUpi(payment.paymentMode))
                row.cashSupplierPayments += payment.amount;
        });
        expenses.forEachIn(start, end, [&](const BillingExpense& expense) {
            if (!isUpi(expense.paymentMode))
                row.cashExpenses += expense.amount;
        });
        // Rounds in place once the sums are complete. An amount field added to the row has to join
        // this list, or it stays unrounded.
        for (double* amount : {&row.cashSales, &row.upiSales, &row.cashCollections, &row.upiCollections,
                               &row.cashRefunds, &row.upiRefunds, &row.cashPurchasePayments,
                               &row.cashSupplierPayments, &row.cashExpenses})
            *amount = rounded(*amount);
        rows.push_back(std::move(row));
    }
    return rows;
}


// The active shift comes from the service's own function, so for that field a match means that the
// service's summary carries what activeShift returns.
BillingStaffShiftReportSummary buildSummary(const BillingStaffShiftReportService::Records& records)
{
    return BillingStaffShiftReportSummary(buildStaffRows(records), buildShiftRows(records),
                                          BillingStaffShiftReportService::activeShift(records.staffShifts));
}

} // namespace reference

// One minute in microseconds, the unit addMicroseconds takes.
constexpr std::int64_t kMinute = 60'000'000LL;

// Minutes after midnight starting 1 March 2026.
BillingDateTime atMinute(int minute)
{
    return onDay(0, 0, 1).addMicroseconds(minute * kMinute);
}

// Days count from zero and may be negative: dayStart(3) is 3 * 1440 = 4320 minutes after the start
// of 1 March, and dayStart(-1) lies a day before it.
BillingDateTime dayStart(int day)
{
    return atMinute(day * 24 * 60);
}

// Owns the generated records. The reference and the service both read this one store, so it has to
// stay alive while their summaries are built.
struct GeneratedStore
{
    Records<BillingBill> bills;
    Records<BillingSalesReturn> salesReturns;
    Records<BillingCollection> collections;
    Records<BillingExpense> expenses;
    Records<BillingPurchase> purchases;
    Records<BillingSupplierPayment> supplierPayments;
    Records<BillingStaffShift> staffShifts;
};

// Records of `days` days in no particular order, with amounts in paise so that
// a different order of adding would show in the sums.
GeneratedStore generateStore(unsigned seed, int days, int billCount, int shiftCount)
{
    // A fixed seed makes a failing case repeatable with the same build; another standard library
    // may turn the same seed into a different store. All draws share this one generator, so adding
    // or moving a draw changes the records after it.
    std::mt19937 random(seed);
    // Gives 0 to count - 1. The count must be at least 1, which is why callers test for a first
    // bill or a store without shifts before they draw.
    const auto below = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    // money(500) gives 0.00 to 499.99, and about one amount in ten gets half a paisa on top, to
    // land on the edge where rounding goes up or down.
    const auto money = [&](int rupees) { return below(rupees * 100) / 100.0 + (below(10) == 0 ? 0.005 : 0.0); };
    // Half the records fall on the half hour, so many share a time.
    const auto time = [&] {
        // Rounding down to the half hour turns minute 95 into 90.
        const int minute = below(days * 24 * 60);
        return atMinute(below(2) ? minute - minute % 30 : minute);
    };
    // The three modes are equally likely: a third is UPI, and the rest is split evenly between
    // cash and credit.
    const auto mode = [&] { return std::string(below(3) == 0 ? "upi" : below(2) ? "cash" : "credit"); };
    // The spaces around one name and the lower-case twin of another exercise the trimming and the
    // handling of case.
    const char* names[] = {"Asha", " Ravi ", "asha", "Meena", "Kiran"};

    GeneratedStore store;
    for (int i = 0; i < shiftCount; ++i) {
        // Shift 6 takes the id "s5" and shift 13 takes "s12". The ids "s6" and "s13" therefore do
        // not exist, and bills that name them fall back to the shift open at their time.
        BillingStaffShift shift;
        // A few ids repeat: the first shift with an id names the bill's staff.
        shift.id = "s" + std::to_string(i % 7 == 6 ? i - 1 : i);
        shift.staffName = names[below(5)];
        shift.openedAt = time();
        shift.openingCash = money(1000);
        // Of ten kinds, seven close 30 to 629 minutes after opening, one closes before it opened
        // and two stay open.
        const int kind = below(10);
        if (kind < 7) {
            shift.closedAt = shift.openedAt.addMicroseconds((30 + below(600)) * kMinute);
            shift.closingCash = money(3000);
        } else if (kind == 7) {
            // Closed before it opened: an empty window.
            shift.closedAt = shift.openedAt.addMicroseconds(-10 * kMinute);
            shift.closingCash = 0;
        }
        store.staffShifts.push_back(share(std::move(shift)));
    }
    for (int i = 0; i < billCount; ++i) {
        BillFields fields;
        // About one bill in twenty reuses the number of an earlier one, so a return can name an id
        // that several bills share.
        fields.id = "b" + std::to_string(i > 0 && below(20) == 0 ? below(i) : i);
        fields.createdAt = time();
        const char* statuses[] = {"paid", "unpaid", "saved"};
        fields.status = statuses[below(3)];
        fields.total = money(2000);
        fields.cashPaid = below(2) ? money(2000) : 0;
        fields.upiPaid = below(2) ? money(2000) : 0;
        // Eight in twenty carry a name, six a shift id, three an id that does not exist and three
        // nothing. Without shifts the second branch is closed, and its six get "gone" as well.
        const int naming = below(20);
        if (naming < 8)
            fields.staffName = names[below(5)];
        else if (naming < 14 && shiftCount > 0)
            fields.staffShiftId = (below(2) ? " s" : "s") + std::to_string(below(shiftCount));
        else if (naming < 17)
            fields.staffShiftId = "gone";
        store.bills.push_back(share(billOf(fields)));
    }
    for (int i = 0; i < billCount / 8; ++i) {
        BillingSalesReturn salesReturn;
        salesReturn.id = "r" + std::to_string(i);
        // About a sixth name a bill that is not there. Others can miss too, because a number
        // replaced by a repeated one may be in no bill.
        salesReturn.originalBillId = below(6) == 0 ? "missing" : "b" + std::to_string(below(billCount));
        salesReturn.date = time();
        salesReturn.total = money(500);
        salesReturn.cashRefund = below(2) ? money(500) : 0;
        salesReturn.upiRefund = below(2) ? money(500) : 0;
        salesReturn.cashReceived = below(4) == 0 ? money(300) : 0;
        salesReturn.upiReceived = below(4) == 0 ? money(300) : 0;
        store.salesReturns.push_back(share(std::move(salesReturn)));
    }
    for (int i = 0; i < billCount / 4; ++i) {
        store.collections.push_back(
            share(paymentOf<BillingCollection>("c" + std::to_string(i), time(), money(900), mode())));
        store.expenses.push_back(share(paymentOf<BillingExpense>("e" + std::to_string(i), time(), money(400), mode())));
        store.supplierPayments.push_back(
            share(paymentOf<BillingSupplierPayment>("p" + std::to_string(i), time(), money(700), mode())));
        BillingPurchase purchase;
        purchase.id = "pu" + std::to_string(i);
        purchase.date = time();
        purchase.paymentMode = mode();
        purchase.paidAmount = money(800);
        store.purchases.push_back(share(std::move(purchase)));
    }
    return store;
}

// Equal sizes are asserted before the rows are indexed. Amounts are compared exactly, without a
// tolerance, since both sides are meant to be rounded to the same value.
void expectSameSummary(const BillingStaffShiftReportSummary& actual, const BillingStaffShiftReportSummary& expected)
{
    ASSERT_EQ(actual.staffRows().size(), expected.staffRows().size());
    for (std::size_t i = 0; i < expected.staffRows().size(); ++i) {
        SCOPED_TRACE("staff row " + std::to_string(i));
        const BillingStaffSalesRow& a = actual.staffRows()[i];
        const BillingStaffSalesRow& e = expected.staffRows()[i];
        EXPECT_EQ(a.staffName, e.staffName);
        EXPECT_EQ(a.paidBillCount, e.paidBillCount);
        EXPECT_EQ(a.creditBillCount, e.creditBillCount);
        EXPECT_EQ(a.returnTotal, e.returnTotal);
        EXPECT_EQ(a.netSales, e.netSales);
        EXPECT_EQ(a.cashPaid, e.cashPaid);
        EXPECT_EQ(a.upiPaid, e.upiPaid);
    }
    ASSERT_EQ(actual.shiftRows().size(), expected.shiftRows().size());
    for (std::size_t i = 0; i < expected.shiftRows().size(); ++i) {
        SCOPED_TRACE("shift row " + std::to_string(i));
        const BillingShiftCashDrawerRow& a = actual.shiftRows()[i];
        const BillingShiftCashDrawerRow& e = expected.shiftRows()[i];
        // Comparing the JSON covers the fields of the shift that toJson writes, without listing
        // them here.
        EXPECT_EQ(a.shift.toJson(), e.shift.toJson());
        EXPECT_EQ(a.cashSales, e.cashSales);
        EXPECT_EQ(a.upiSales, e.upiSales);
        EXPECT_EQ(a.cashCollections, e.cashCollections);
        EXPECT_EQ(a.upiCollections, e.upiCollections);
        EXPECT_EQ(a.cashRefunds, e.cashRefunds);
        EXPECT_EQ(a.upiRefunds, e.upiRefunds);
        EXPECT_EQ(a.cashPurchasePayments, e.cashPurchasePayments);
        EXPECT_EQ(a.cashSupplierPayments, e.cashSupplierPayments);
        EXPECT_EQ(a.cashExpenses, e.cashExpenses);
    }
    // Stops here if only one side has an active shift; otherwise the lines below would read an
    // empty optional.
    ASSERT_EQ(actual.activeShift().has_value(), expected.activeShift().has_value());
    if (expected.activeShift()) {
        EXPECT_EQ(actual.activeShift()->id, expected.activeShift()->id);
    }
}

} // namespace

// Compares 5 stores over 9 ranges and 3 report moments, 135 summaries in all. The traces name the
// store, the range and the moment of a failure.
TEST(BillingStaffShiftReportEquivalence, SameRowsAsTheReferenceOverGeneratedStores)
{
    struct Shape
    {
        const char* what;
        unsigned seed;
        int billCount;
        int shiftCount;
    };
    const Shape shapes[] = {
        {"busy week", 1, 1500, 40},
        {"few shifts", 2, 800, 3},
        {"no shifts", 3, 600, 0},
        {"many overlapping shifts", 4, 1200, 90},
        {"small", 5, 40, 6},
    };
    struct Range
    {
        const char* what;
        std::optional<BillingDateTime> from;
        std::optional<BillingDateTime> to;
    };
    // The records lie in days 0 to 6. The last range starts and ends on a half hour, where many
    // records sit, so it shows whether the start is included and the end left out.
    const Range ranges[] = {
        {"no bounds", std::nullopt, std::nullopt},
        {"one day", dayStart(3), dayStart(4)},
        {"from a day on", dayStart(5), std::nullopt},
        {"up to a day", std::nullopt, dayStart(2)},
        {"several days", dayStart(2), dayStart(6)},
        {"empty", dayStart(4), dayStart(4)},
        {"reversed", dayStart(5), dayStart(3)},
        {"before every record", dayStart(-5), dayStart(-4)},
        {"on the half hour", atMinute(3 * 24 * 60 + 30), atMinute(3 * 24 * 60 + 600)},
    };
    // Without a moment both sides read the clock themselves, which gives equal results as long as
    // no record falls between the two readings. At dayStart(0) no shift has opened yet, so the
    // open ones get empty windows.
    const std::optional<BillingDateTime> asOfs[] = {std::nullopt, dayStart(4).addMicroseconds(7 * 60 * kMinute),
                                                    dayStart(0)};
    // Two empty summaries would also compare as equal, so these counts make sure that the
    // comparisons had rows to work on.
    int shiftRowsSeen = 0;
    int staffRowsSeen = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Generated once per shape and shared by its ranges and moments, so that differences
        // between those cases come from the bounds and not from the data.
        const GeneratedStore store = generateStore(shape.seed, 7, shape.billCount, shape.shiftCount);
        for (const Range& range : ranges) {
            SCOPED_TRACE(range.what);
            for (const std::optional<BillingDateTime>& asOf : asOfs) {
                SCOPED_TRACE(asOf ? asOf->toIsoString() : "now");
                const BillingStaffShiftReportService::Records records{.bills = store.bills,
                                                                      .collections = store.collections,
                                                                      .expenses = store.expenses,
                                                                      .purchases = store.purchases,
                                                                      .salesReturns = store.salesReturns,
                                                                      .staffShifts = store.staffShifts,
                                                                      .supplierPayments = store.supplierPayments,
                                                                      .asOf = asOf,
                                                                      .fromInclusive = range.from,
                                                                      .toExclusive = range.to};
                const BillingStaffShiftReportSummary expected = reference::buildSummary(records);
                expectSameSummary(BillingStaffShiftReportService::buildSummary(records), expected);
                shiftRowsSeen += int(expected.shiftRows().size());
                staffRowsSeen += int(expected.staffRows().size());
            }
        }
    }
    // The generated stores reach both kinds of row.
    EXPECT_GT(shiftRowsSeen, 100);
    EXPECT_GT(staffRowsSeen, 100);
}

} // namespace billing_staff_shift_report_equivalence_test
