/*
 * Works out the store snapshot that follows a day close, an expense edit or a shift change. Each
 * function passes one record list and a filter to withFirst, which builds a new list, and copyWith
 * puts that list into the snapshot returned. The snapshot handed in is not altered and nothing is
 * saved here, so a change takes effect only once the caller adopts the result. The changes differ
 * mainly in the filter: by day, by id, or letting everything through.
 */
#include "screens/billing_dashboard/reports/logic/report_store_changes.h"

#include "models/billing_formatters.h"

#include <memory>

namespace billing_reports {

namespace {

// The record first, then the stored records `keep` lets through.
template <class T, class Keep>
BillingRecordList<T> withFirst(const BillingRecordList<T>& stored, std::shared_ptr<const T> first, Keep keep)
{
    std::vector<BillingRecordPtr<T>> records;
    // One slot more than the stored count covers the added record, so the list never grows while
    // it is filled.
    records.reserve(stored->size() + 1);
    // A null first record means a plain removal, as snapshotWithoutExpense uses it; no null
    // pointer gets into the list.
    if (first)
        records.push_back(std::move(first));
    for (const BillingRecordPtr<T>& record : *stored)
        if (keep(*record))
            records.push_back(record);
    return makeRecordList<T>(std::move(records));
}

} // namespace

BillingStoreSnapshot snapshotWithDayClose(const BillingStoreSnapshot& store, const BillingDayClose& close)
{
    // Days are compared by date key, so two closes of one day match even when their times differ.
    // The lambda may hold the key by reference because withFirst runs it before returning.
    const std::string key = billing_formatters::dateKey(close.businessDate);
    return store.copyWith({.dayCloses = withFirst(store.dayCloses, std::make_shared<const BillingDayClose>(close),
                                                  [&key](const BillingDayClose& stored) {
                                                      return billing_formatters::dateKey(stored.businessDate) != key;
                                                  })});
}

BillingStoreSnapshot snapshotWithExpense(const BillingStoreSnapshot& store, const BillingExpense& expense)
{
    return store.copyWith({.expenses = withFirst(store.expenses, std::make_shared<const BillingExpense>(expense),
                                                 [&expense](const BillingExpense& stored) {
                                                     return stored.id != expense.id;
                                                 })});
}

BillingStoreSnapshot snapshotWithoutExpense(const BillingStoreSnapshot& store, const std::string& expenseId)
{
    // The record type has to be spelled out, since it cannot be deduced from nullptr. An id that
    // no expense carries leaves the same records in the list.
    return store.copyWith({.expenses = withFirst<BillingExpense>(
                               store.expenses, nullptr,
                               [&expenseId](const BillingExpense& stored) { return stored.id != expenseId; })});
}

std::string closeShiftFirstMessage(const BillingStaffShift& activeShift)
{
    return "Close " + activeShift.staffName + " shift before starting another.";
}

BillingStoreSnapshot snapshotWithStartedShift(const BillingStoreSnapshot& store, const BillingStaffShift& shift)
{
    // The filter drops nothing, so the shift needs an id no stored shift has; with a repeated id
    // both would stay in the list.
    return store.copyWith({.staffShifts = withFirst(store.staffShifts, std::make_shared<const BillingStaffShift>(shift),
                                                    [](const BillingStaffShift&) { return true; })});
}

BillingStoreSnapshot snapshotWithClosedShift(const BillingStoreSnapshot& store, const BillingStaffShift& shift)
{
    // The closed copy must keep the id of the open shift, or the stored open one would stay in the
    // list beside it.
    return store.copyWith({.staffShifts = withFirst(store.staffShifts, std::make_shared<const BillingStaffShift>(shift),
                                                    [&shift](const BillingStaffShift& stored) {
                                                        return stored.id != shift.id;
                                                    })});
}

} // namespace billing_reports
