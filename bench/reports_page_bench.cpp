// The reports page's figures on a busy year: 550,000 bills of one to five
// lines over 5,000 products, with the year's collections, expenses, returns,
// purchases, supplier payments and two staff shifts a day. Every rebuild of
// the page works out afresh its range records, key figures, sold-item
// ranking and the day close of the first day, for the last day and for the
// whole year; the staff report, which only the Staff focus shows, is measured
// apart for the day. Each beside its floor: one bare pass over the same bills
// that adds up the totals in the range and, for the year, the quantity of
// every line.

#include "screens/billing_dashboard/reports/logic/report_page_data.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace billing_reports;

namespace {

constexpr int kBillCount = 550'000;
constexpr int kProductCount = 5'000;
constexpr int kDays = 365;
constexpr std::int64_t kMinute = 60'000'000LL;

BillingDateTime dayAt(int day, int minute)
{
    return BillingDateTime::local(2026, 1, 1, 9).addMicroseconds((std::int64_t(day) * 24 * 60 + minute) * kMinute);
}

template <class T>
BillingRecordList<T> listOf(std::vector<BillingRecordPtr<T>> records)
{
    return makeRecordList<T>(std::move(records));
}

// Builds the whole store from a fixed seed, so each run measures the same data. Only the bills
// draw random numbers; the other records follow from the day and their number in it. Bill lines
// name their products by id and text alone: no product list is put into the snapshot.
BillingStoreSnapshot makeStore()
{
    std::mt19937 random(20260101);
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const char* staff[] = {"Asha", "Ravi", "Meena", "Kiran"};

    // Newest first, as the store keeps them.
    std::vector<BillingRecordPtr<BillingBill>> bills(kBillCount);
    for (int i = 0; i < kBillCount; ++i) {
        BillingBill bill;
        bill.id = "bill" + std::to_string(i);
        bill.billNumber = i + 1;
        // Bills fall evenly over the year, about 1,507 a day; bill 1,507 is the first of day 1.
        const int day = int(std::int64_t(i) * kDays / kBillCount);
        bill.createdAt = dayAt(day, i % 700);
        const int lines = 1 + pick(5);
        for (int l = 0; l < lines; ++l) {
            const int product = pick(kProductCount);
            BillingBillItem item;
            // The same number gives the same id, name, category and rate each time, so the lines
            // of one product agree across bills: product 95 is in Category 15 at a rate of 15.
            item.productId = "p" + std::to_string(product);
            item.productName = "Product " + std::to_string(product);
            item.category = "Category " + std::to_string(product % 40);
            item.quantity = 1 + pick(3);
            item.rate = 10 + product % 90;
            bill.subtotal += item.quantity * item.rate;
            bill.items.push_back(std::move(item));
        }
        bill.total = bill.subtotal;
        // Of each twelve bills one is unpaid with nothing received, three (3, 6 and 9) are paid by
        // UPI and eight in cash.
        const bool credit = i % 12 == 0;
        bill.status = credit ? "unpaid" : "paid";
        if (!credit) {
            (i % 3 == 0 ? bill.upiPaid : bill.cashPaid) = bill.total;
        }
        // Shift number day * 2 for the first 350 minutes and day * 2 + 1 for the rest. The shifts
        // below build their ids and opening times by the same rule; change one alone and bills
        // point to the wrong shift or to none.
        bill.staffShiftId = "shift" + std::to_string(day * 2 + (i % 700 < 350 ? 0 : 1));
        // Uses the same index as the shift records, so a bill's staff name agrees with its
        // shift's: day 3 has shifts 6 and 7, staffed by Meena and Kiran.
        bill.staffName = staff[(day * 2 + (i % 700 < 350 ? 0 : 1)) % 4];
        bills[std::size_t(kBillCount - 1 - i)] = std::make_shared<const BillingBill>(std::move(bill));
    }

    std::vector<BillingRecordPtr<BillingCollection>> collections;
    std::vector<BillingRecordPtr<BillingExpense>> expenses;
    std::vector<BillingRecordPtr<BillingSalesReturn>> returns;
    std::vector<BillingRecordPtr<BillingPurchase>> purchases;
    std::vector<BillingRecordPtr<BillingSupplierPayment>> payments;
    std::vector<BillingRecordPtr<BillingStaffShift>> shifts;
    // Counting the days down puts the latest day's records at the front of each list.
    for (int day = kDays - 1; day >= 0; --day) {
        for (int n = 0; n < 50; ++n) {
            BillingCollection collection;
            // The factor must be at least the day's number of records or ids would repeat: 100
            // against 50 here, 10 against 8 and 20 against 14 below.
            collection.id = "c" + std::to_string(day * 100 + n);
            collection.date = dayAt(day, n * 10);
            collection.amount = 100 + n;
            collection.paymentMode = n % 2 ? "upi" : "cash";
            collections.push_back(std::make_shared<const BillingCollection>(std::move(collection)));
        }
        for (int n = 0; n < 8; ++n) {
            BillingExpense expense;
            expense.id = "e" + std::to_string(day * 10 + n);
            expense.date = dayAt(day, 60 + n);
            expense.amount = 250;
            expenses.push_back(std::make_shared<const BillingExpense>(std::move(expense)));
            BillingSupplierPayment payment;
            payment.id = "sp" + std::to_string(day * 10 + n);
            payment.date = dayAt(day, 70 + n);
            payment.amount = 900;
            payments.push_back(std::make_shared<const BillingSupplierPayment>(std::move(payment)));
        }
        for (int n = 0; n < 14; ++n) {
            BillingSalesReturn salesReturn;
            salesReturn.id = "r" + std::to_string(day * 20 + n);
            salesReturn.date = dayAt(day, 120 + n);
            // Turns the spread of the bills round to find those near the start of the day. Day 2
            // starts from 3,013, so its returns name bill3013 to bill3026; on day 364 the highest
            // number, 548,506, is still within the bills.
            salesReturn.originalBillId = "bill" + std::to_string(std::int64_t(day) * kBillCount / kDays + n);
            salesReturn.total = 40;
            salesReturn.cashRefund = 40;
            returns.push_back(std::make_shared<const BillingSalesReturn>(std::move(salesReturn)));
            BillingPurchase purchase;
            purchase.id = "pu" + std::to_string(day * 20 + n);
            purchase.date = dayAt(day, 130 + n);
            purchases.push_back(std::make_shared<const BillingPurchase>(std::move(purchase)));
        }
        for (int n = 1; n >= 0; --n) {
            BillingStaffShift shift;
            shift.id = "shift" + std::to_string(day * 2 + n);
            shift.staffName = staff[(day * 2 + n) % 4];
            shift.openedAt = dayAt(day, n * 350);
            shift.openingCash = 500;
            if (day < kDays - 1 || n == 0) {
                // A shift ends in the minute before the next one opens: 0 to 349, then 350 to 699.
                shift.closedAt = dayAt(day, n * 350 + 349);
                shift.closingCash = 2000;
            }
            shifts.push_back(std::make_shared<const BillingStaffShift>(std::move(shift)));
        }
    }
    // Designated initialisers have to follow the declaration order of the type copyWith takes. The
    // vectors are moved out here and must not be used afterwards.
    return BillingStoreSnapshot::empty().copyWith({.bills = listOf(std::move(bills)),
                                                   .salesReturns = listOf(std::move(returns)),
                                                   .purchases = listOf(std::move(purchases)),
                                                   .collections = listOf(std::move(collections)),
                                                   .expenses = listOf(std::move(expenses)),
                                                   .supplierPayments = listOf(std::move(payments)),
                                                   .staffShifts = listOf(std::move(shifts))});
}

const BillingStoreSnapshot& store()
{
    // Built once, on the first call. The runners call store() before their timed loops, so its
    // cost stays out of the figures.
    static const BillingStoreSnapshot snapshot = makeStore();
    return snapshot;
}

// Stands in for today: 09:00 on 31 December, the day of the newest bills, whatever the real date.
const BillingDateTime kLastDay = dayAt(kDays - 1, 0);

ReportDates datesFor(bool year)
{
    // For the day an empty ReportDates is passed, and the range is worked out with kLastDay, given
    // beside it.
    return year ? ReportDates{dayAt(0, 0), kLastDay} : ReportDates{};
}

void runPage(benchmark::State& state, bool year, bool staff = false)
{
    const BillingStoreSnapshot& snapshot = store();
    for (auto _ : state) {
        // The time of day is fixed as well: 600 minutes past kLastDay is 19:00, while the last
        // shift is still open, so a run does not depend on the clock.
        ReportPageData data = buildReportPageData(snapshot, datesFor(year), kLastDay, "All",
                                                  kLastDay.addMicroseconds(kMinute * 600), staff);
        benchmark::DoNotOptimize(data.figures.netSales);
        benchmark::DoNotOptimize(data.staffReport.staffRows().size());
    }
}

// The floor: every bill read once for its time; those in the range add their
// total, and for the year every line of them its quantity.
void runFloor(benchmark::State& state, bool year)
{
    const BillingStoreSnapshot& snapshot = store();
    const ReportRange range = reportRangeFor(datesFor(year).from, datesFor(year).to, kLastDay);
    for (auto _ : state) {
        double total = 0;
        double quantity = 0;
        for (const BillingRecordPtr<BillingBill>& bill : *snapshot.bills) {
            // Even the day's floor reads the time of all 550,000 bills, since nothing here relies
            // on their order.
            if (!range.contains(bill->createdAt))
                continue;
            total += bill->total;
            if (year)
                for (const BillingBillItem& line : bill->items)
                    quantity += line.quantity;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(quantity);
    }
}

// The staff report alone, without the rest of the page.
void BM_StaffReportDay(benchmark::State& state)
{
    const BillingStoreSnapshot& snapshot = store();
    const ReportRange range = reportRangeFor(datesFor(false).from, datesFor(false).to, kLastDay);
    for (auto _ : state) {
        BillingStaffShiftReportSummary report = buildStaffReport(snapshot, range, kLastDay.addMicroseconds(kMinute * 600));
        benchmark::DoNotOptimize(report.staffRows().size());
    }
}

// The wrappers fix the arguments: the first flag picks the year over the day, the second adds the
// staff report.
void BM_ReportPageDay(benchmark::State& state) { runPage(state, false); }
void BM_ReportPageDayStaff(benchmark::State& state) { runPage(state, false, true); }
void BM_ReportPageDayFloor(benchmark::State& state) { runFloor(state, false); }
void BM_ReportPageYear(benchmark::State& state) { runPage(state, true); }
void BM_ReportPageYearFloor(benchmark::State& state) { runFloor(state, true); }

} // namespace

// Five repetitions, with aggregates such as mean and median reported in place of the single runs.
BENCHMARK(BM_ReportPageDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportPageDayStaff)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StaffReportDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportPageDayFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportPageYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportPageYearFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
