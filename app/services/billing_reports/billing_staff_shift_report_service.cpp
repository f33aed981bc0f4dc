#include "services/billing_reports/billing_staff_shift_report_service.h"

#include "services/billing_reports/billing_report_rules.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using billing_report_rules::inRange;
using billing_report_rules::isUpi;

namespace {

constexpr std::string_view kUnassigned = "Unassigned";

double roundedAmount(double value)
{
    return billing_report_rules::withoutNegativeZero(money_rounding::roundMoney(value));
}

using ShiftList = std::vector<const BillingStaffShift*>;

// The shift open at a time: the first in store order, not sorted, so two
// overlapping shifts resolve as the store lists them.
const BillingStaffShift* shiftForTime(const ShiftList& shifts, const BillingDateTime& time)
{
    for (const BillingStaffShift* shift : shifts)
        if (!(time < shift->openedAt) && (!shift->closedAt || time < *shift->closedAt))
            return shift;
    return nullptr;
}

class StaffNames
{
public:
    explicit StaffNames(const BillingStaffShiftReportService::Records& records)
        : fromInclusive_(records.fromInclusive), toExclusive_(records.toExclusive)
    {
        for (const auto& shift : records.staffShifts) {
            shiftsById_.try_emplace(shift->id, shift.get());
            allShifts_.push_back(shift.get());
            // Only a shift open at some time of the range can be open at a
            // bill of the range; store order is kept.
            const bool opensBeforeEnd = !toExclusive_ || shift->openedAt < *toExclusive_;
            const bool closesAfterStart = !fromInclusive_ || !shift->closedAt || *fromInclusive_ < *shift->closedAt;
            if (opensBeforeEnd && closesAfterStart)
                rangeShifts_.push_back(shift.get());
        }
    }

    // A name on the bill wins; then the shift the bill names; then the shift
    // open when it was made. A shift's name is used as the shift has it.
    // The name is a view of the bill's or the shift's own text.
    std::string_view nameFor(const BillingBill& bill) const
    {
        const std::string_view name = text_utils::trimmedView(bill.staffName);
        if (!name.empty())
            return name;
        const std::string_view shiftId = text_utils::trimmedView(bill.staffShiftId);
        if (!shiftId.empty()) {
            const auto found = shiftsById_.find(shiftId);
            if (found != shiftsById_.end())
                return found->second->staffName;
        }
        const bool billInRange = inRange(bill.createdAt, fromInclusive_, toExclusive_);
        if (const BillingStaffShift* shift = shiftForTime(billInRange ? rangeShifts_ : allShifts_, bill.createdAt))
            return shift->staffName;
        return kUnassigned;
    }

private:
    std::optional<BillingDateTime> fromInclusive_;
    std::optional<BillingDateTime> toExclusive_;
    ShiftList allShifts_;
    ShiftList rangeShifts_;
    std::unordered_map<std::string_view, const BillingStaffShift*> shiftsById_;
};

// Half-open, as the report ranges are.
struct TimeWindow
{
    BillingDateTime start;
    BillingDateTime end;

    bool contains(const BillingDateTime& time) const { return !(time < start) && time < end; }
};

// A quick "no" for most bill ids before the id map is asked: one bit per
// mix of an id's length and last eight bytes, where the ids the store gives
// out differ.
class IdFilter
{
public:
    explicit IdFilter(std::size_t idCount)
    {
        while (bitsLog2_ < 20 && (std::size_t(1) << bitsLog2_) < idCount * 32)
            ++bitsLog2_;
        words_.assign((std::size_t(1) << bitsLog2_) / 64, 0);
    }

    void add(std::string_view id)
    {
        const std::size_t slot = slotOf(id);
        words_[slot / 64] |= std::uint64_t(1) << (slot % 64);
    }

    bool mayHold(std::string_view id) const
    {
        const std::size_t slot = slotOf(id);
        return (words_[slot / 64] >> (slot % 64)) & 1;
    }

private:
    std::size_t slotOf(std::string_view id) const
    {
        std::uint64_t tail = 0;
        const std::size_t length = std::min<std::size_t>(id.size(), sizeof tail);
        if (length > 0)
            std::memcpy(&tail, id.data() + id.size() - length, length);
        return std::size_t(((tail ^ id.size()) * 0x9E3779B97F4A7C15ULL) >> (64 - bitsLog2_));
    }

    int bitsLog2_ = 10;
    std::vector<std::uint64_t> words_;
};

// What the report needs of the bills, gathered in one pass over the list in
// its order, so the work after it follows the range and the shift windows,
// not the size of the store.
struct GatheredBills
{
    std::vector<const BillingBill*> inRange;
    // Made inside the span from the first shift window's start to the last
    // one's end.
    std::vector<const BillingBill*> inWindows;
    // The bills that returns of the range name; a later bill with the same id
    // replaces an earlier one, and none stays null.
    std::unordered_map<std::string_view, const BillingBill*> namedByReturns;
};

GatheredBills gatherBills(const BillingStaffShiftReportService::Records& records,
                          const std::optional<TimeWindow>& windows)
{
    GatheredBills gathered;
    for (const auto& salesReturn : records.salesReturns)
        if (inRange(salesReturn->date, records.fromInclusive, records.toExclusive))
            gathered.namedByReturns.emplace(salesReturn->originalBillId, nullptr);
    IdFilter named(gathered.namedByReturns.size());
    for (const auto& [id, bill] : gathered.namedByReturns)
        named.add(id);
    const bool findNamed = !gathered.namedByReturns.empty();

    for (const auto& bill : records.bills) {
        if (inRange(bill->createdAt, records.fromInclusive, records.toExclusive))
            gathered.inRange.push_back(bill.get());
        if (windows && windows->contains(bill->createdAt))
            gathered.inWindows.push_back(bill.get());
        if (findNamed && named.mayHold(bill->id))
            if (const auto found = gathered.namedByReturns.find(bill->id); found != gathered.namedByReturns.end())
                found->second = bill.get();
    }
    return gathered;
}

struct StaffSalesAccumulator
{
    std::int64_t paidBillCount = 0;
    std::int64_t creditBillCount = 0;
    double billTotal = 0;
    double returnTotal = 0;
    double cashPaid = 0;
    double upiPaid = 0;
};

std::vector<BillingStaffSalesRow> buildStaffRows(const BillingStaffShiftReportService::Records& records,
                                                 const GatheredBills& bills)
{
    const StaffNames names(records);
    std::unordered_map<std::string_view, StaffSalesAccumulator> accumulators;
    for (const BillingBill* bill : bills.inRange) {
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
        const BillingBill* bill = bills.namedByReturns.at(salesReturn->originalBillId);
        accumulators[bill ? names.nameFor(*bill) : kUnassigned].returnTotal += salesReturn->total;
    }

    std::vector<BillingStaffSalesRow> rows;
    rows.reserve(accumulators.size());
    for (const auto& [name, accumulator] : accumulators)
        rows.push_back({std::string(name), accumulator.paidBillCount, accumulator.creditBillCount, roundedAmount(accumulator.returnTotal),
                        roundedAmount(accumulator.billTotal - accumulator.returnTotal), roundedAmount(accumulator.cashPaid),
                        roundedAmount(accumulator.upiPaid)});
    std::sort(rows.begin(), rows.end(), [](const BillingStaffSalesRow& a, const BillingStaffSalesRow& b) {
        if (a.netSales != b.netSales)
            return a.netSales > b.netSales;
        return text_utils::toLowerAscii(a.staffName) < text_utils::toLowerAscii(b.staffName);
    });
    return rows;
}

// The records of the shift windows ordered by time (equal times in list
// order), so each shift's window is found by a search and read as one run.
template <class Record>
class ByTime
{
public:
    using TimeOf = BillingDateTime (*)(const Record&);

    ByTime(std::vector<const Record*> records, TimeOf timeOf) : timeOf_(timeOf), sorted_(std::move(records))
    {
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [this](const Record* a, const Record* b) { return timeOf_(*a) < timeOf_(*b); });
    }

    // Only the records inside `windows`, the span of every shift window.
    ByTime(BillingRecordSpan<Record> records, const TimeWindow& windows, TimeOf timeOf)
        : ByTime(inside(records, windows, timeOf), timeOf)
    {
    }

    template <class Visit>
    void forEachIn(const BillingDateTime& start, const BillingDateTime& end, Visit visit) const
    {
        if (!(start < end))
            return;
        auto first = std::lower_bound(sorted_.begin(), sorted_.end(), start,
                                      [this](const Record* record, const BillingDateTime& time) {
                                          return timeOf_(*record) < time;
                                      });
        for (; first != sorted_.end() && timeOf_(**first) < end; ++first)
            visit(**first);
    }

private:
    static std::vector<const Record*> inside(BillingRecordSpan<Record> records, const TimeWindow& windows,
                                             TimeOf timeOf)
    {
        std::vector<const Record*> kept;
        for (const auto& record : records)
            if (windows.contains(timeOf(*record)))
                kept.push_back(record.get());
        return kept;
    }

    TimeOf timeOf_;
    std::vector<const Record*> sorted_;
};

template <class Record>
BillingDateTime dateOf(const Record& record)
{
    return record.date;
}

BillingDateTime createdAtOf(const BillingBill& bill)
{
    return bill.createdAt;
}

// The shifts opened in the range, latest first, each with its window.
struct RangeShifts
{
    std::vector<const BillingStaffShift*> shifts;
    std::vector<TimeWindow> windows;
    // From the earliest start to the latest end of the windows that are not
    // empty; none when all are.
    std::optional<TimeWindow> span;
};

RangeShifts shiftsOfRange(const BillingStaffShiftReportService::Records& records)
{
    RangeShifts range;
    for (const auto& shift : records.staffShifts)
        if (inRange(shift->openedAt, records.fromInclusive, records.toExclusive))
            range.shifts.push_back(shift.get());
    std::stable_sort(range.shifts.begin(), range.shifts.end(),
                     [](const BillingStaffShift* a, const BillingStaffShift* b) { return b->openedAt < a->openedAt; });
    if (range.shifts.empty())
        return range;

    const BillingDateTime openEnd = records.asOf.value_or(BillingDateTime::now());
    for (const BillingStaffShift* shift : range.shifts) {
        const TimeWindow window{shift->openedAt, shift->closedAt.value_or(openEnd)};
        range.windows.push_back(window);
        if (!(window.start < window.end))
            continue;
        if (!range.span)
            range.span = window;
        range.span->start = std::min(range.span->start, window.start);
        range.span->end = std::max(range.span->end, window.end);
    }
    return range;
}

std::vector<BillingShiftCashDrawerRow> buildShiftRows(const BillingStaffShiftReportService::Records& records,
                                                      const RangeShifts& range, const GatheredBills& gathered)
{
    if (range.shifts.empty())
        return {};
    // Every window empty: nothing is read and the rows hold only zeros.
    const TimeWindow span = range.span.value_or(TimeWindow{range.windows[0].start, range.windows[0].start});
    const ByTime<BillingBill> bills(gathered.inWindows, createdAtOf);
    const ByTime<BillingSalesReturn> salesReturns(records.salesReturns, span, dateOf<BillingSalesReturn>);
    const ByTime<BillingCollection> collections(records.collections, span, dateOf<BillingCollection>);
    const ByTime<BillingPurchase> purchases(records.purchases, span, dateOf<BillingPurchase>);
    const ByTime<BillingSupplierPayment> supplierPayments(records.supplierPayments, span,
                                                          dateOf<BillingSupplierPayment>);
    const ByTime<BillingExpense> expenses(records.expenses, span, dateOf<BillingExpense>);

    std::vector<BillingShiftCashDrawerRow> rows;
    rows.reserve(range.shifts.size());
    for (std::size_t i = 0; i < range.shifts.size(); ++i) {
        const BillingDateTime start = range.windows[i].start;
        const BillingDateTime end = range.windows[i].end;
        BillingShiftCashDrawerRow row;
        row.shift = *range.shifts[i];
        bills.forEachIn(start, end, [&](const BillingBill& bill) {
            row.cashSales += bill.cashPaid;
            row.upiSales += bill.upiPaid;
        });
        // The refund mode plays no part: the refunds and the exchange money
        // say what left and entered the drawer.
        salesReturns.forEachIn(start, end, [&](const BillingSalesReturn& salesReturn) {
            row.cashRefunds += salesReturn.cashRefund;
            row.upiRefunds += salesReturn.upiRefund;
            row.cashSales += salesReturn.cashReceived;
            row.upiSales += salesReturn.upiReceived;
        });
        collections.forEachIn(start, end, [&](const BillingCollection& collection) {
            (isUpi(collection.paymentMode) ? row.upiCollections : row.cashCollections) += collection.amount;
        });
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
        for (double* amount : {&row.cashSales, &row.upiSales, &row.cashCollections, &row.upiCollections,
                               &row.cashRefunds, &row.upiRefunds, &row.cashPurchasePayments,
                               &row.cashSupplierPayments, &row.cashExpenses})
            *amount = roundedAmount(*amount);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

BillingStaffShiftReportSummary BillingStaffShiftReportService::buildSummary(const Records& records)
{
    const RangeShifts shifts = shiftsOfRange(records);
    const GatheredBills bills = gatherBills(records, shifts.span);
    return BillingStaffShiftReportSummary(buildStaffRows(records, bills), buildShiftRows(records, shifts, bills),
                                          activeShift(records.staffShifts));
}

std::optional<BillingStaffShift> BillingStaffShiftReportService::activeShift(
    BillingRecordSpan<BillingStaffShift> staffShifts)
{
    const BillingStaffShift* latest = nullptr;
    for (const auto& shift : staffShifts)
        if (!shift->closedAt && (!latest || latest->openedAt < shift->openedAt))
            latest = shift.get();
    if (!latest)
        return std::nullopt;
    return *latest;
}
