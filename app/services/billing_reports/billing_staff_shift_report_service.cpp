#include "services/billing_reports/billing_staff_shift_report_service.h"

#include "services/billing_reports/billing_report_rules.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <string>
#include <unordered_map>

using billing_report_rules::inRange;
using billing_report_rules::isUpi;

namespace {

constexpr std::string_view kUnassigned = "Unassigned";

double rounded(double value)
{
    return billing_report_rules::withoutNegativeZero(money_rounding::roundMoney(value));
}

// The shift open at a time: the first in store order, not sorted, so two
// overlapping shifts resolve as the store lists them.
const BillingStaffShift* shiftForTime(BillingRecordSpan<BillingStaffShift> shifts, const BillingDateTime& time)
{
    for (const auto& shift : shifts)
        if (!(time < shift->openedAt) && (!shift->closedAt || time < *shift->closedAt))
            return shift.get();
    return nullptr;
}

class StaffNames
{
public:
    explicit StaffNames(BillingRecordSpan<BillingStaffShift> shifts) : shifts_(shifts)
    {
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
    const StaffNames names(records.staffShifts);
    // Only the bills that returns of the range name are looked up; a later
    // bill with the same id replaces an earlier one.
    std::unordered_map<std::string_view, const BillingBill*> billsById;
    for (const auto& salesReturn : records.salesReturns)
        if (inRange(salesReturn->date, records.fromInclusive, records.toExclusive))
            billsById.emplace(salesReturn->originalBillId, nullptr);
    if (!billsById.empty())
        for (const auto& bill : records.bills)
            if (const auto named = billsById.find(bill->id); named != billsById.end())
                named->second = bill.get();

    std::unordered_map<std::string_view, StaffSalesAccumulator> accumulators;
    for (const auto& bill : records.bills) {
        if (!inRange(bill->createdAt, records.fromInclusive, records.toExclusive))
            continue;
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
        const BillingBill* bill = billsById.at(salesReturn->originalBillId);
        accumulators[bill ? names.nameFor(*bill) : kUnassigned].returnTotal += salesReturn->total;
    }

    std::vector<BillingStaffSalesRow> rows;
    rows.reserve(accumulators.size());
    for (const auto& [name, accumulator] : accumulators)
        rows.push_back({std::string(name), accumulator.paidBillCount, accumulator.creditBillCount, rounded(accumulator.returnTotal),
                        rounded(accumulator.billTotal - accumulator.returnTotal), rounded(accumulator.cashPaid),
                        rounded(accumulator.upiPaid)});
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

    ByTime(BillingRecordSpan<Record> records, TimeOf timeOf) : timeOf_(timeOf)
    {
        sorted_.reserve(records.size());
        for (const auto& record : records)
            sorted_.push_back(record.get());
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [this](const Record* a, const Record* b) { return timeOf_(*a) < timeOf_(*b); });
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

std::vector<BillingShiftCashDrawerRow> buildShiftRows(const BillingStaffShiftReportService::Records& records)
{
    std::vector<const BillingStaffShift*> shifts;
    for (const auto& shift : records.staffShifts)
        if (inRange(shift->openedAt, records.fromInclusive, records.toExclusive))
            shifts.push_back(shift.get());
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
    const BillingDateTime openEnd = records.asOf.value_or(BillingDateTime::now());

    std::vector<BillingShiftCashDrawerRow> rows;
    rows.reserve(shifts.size());
    for (const BillingStaffShift* shift : shifts) {
        const BillingDateTime start = shift->openedAt;
        const BillingDateTime end = shift->closedAt.value_or(openEnd);
        BillingShiftCashDrawerRow row;
        row.shift = *shift;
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
            *amount = rounded(*amount);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

BillingStaffShiftReportSummary BillingStaffShiftReportService::buildSummary(const Records& records)
{
    return BillingStaffShiftReportSummary(buildStaffRows(records), buildShiftRows(records),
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
