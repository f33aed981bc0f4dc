/*
 * Turns a store snapshot and the picked dates into the one value the reports page draws from. The
 * range comes first, the records are selected by it, and figures, category options and sold rows
 * are then worked out from that selection, so the steps must stay in this order. The day close and
 * staff summaries go another way: they are handed the store's full lists together with dates. The
 * shift helpers settle how late an open shift counts and find its drawer row in a finished staff
 * report.
 */
#include "screens/billing_dashboard/reports/logic/report_page_data.h"

#include "screens/billing_dashboard/reports/logic/report_entries.h"
#include "services/billing_reports/billing_day_close_service.h"
#include "services/billing_reports/billing_staff_shift_report_service.h"

#include <algorithm>

namespace billing_reports {

ReportPageData buildReportPageData(const BillingStoreSnapshot& store, const ReportDates& dates,
                                   const BillingDateTime& activeDate, const std::string& category,
                                   const BillingDateTime& asOf, bool withStaffReport)
{
    ReportPageData data;
    data.range = reportRangeFor(dates.from, dates.to, activeDate);
    data.selection = selectReportRecords(store, data.range);
    data.figures = reportFiguresFor(data.selection);
    data.categoryOptions = soldItemCategoryOptions(data.selection.bills);
    // The match is exact, case included, although buildSoldItemRows ignores ASCII case: "snacks"
    // against a lone option "Snacks" falls back to "All". The category kept is thus one of the
    // options or "All".
    const bool offered =
        std::find(data.categoryOptions.begin(), data.categoryOptions.end(), category) != data.categoryOptions.end();
    data.category = offered ? category : "All";
    data.soldRows = buildSoldItemRows(data.selection.bills, data.category);
    // The totals add up the rows left after the category filter, so they follow the chosen
    // category and not the whole range.
    for (const SoldItemReportRow& row : data.soldRows) {
        data.soldQuantity += row.quantity;
        data.soldAmount += row.amount;
    }
    data.storedClose = storedCloseFor(store, data.range);
    // Every list pointer of the store must be set, as each is dereferenced here. A range of
    // several days has no stored close, so its opening cash is 0, as it is for a single day not
    // yet closed.
    data.dayCloseSummary =
        BillingDayCloseService::buildSummary({.bills = *store.bills,
                                              .businessDate = data.range.from,
                                              .collections = *store.collections,
                                              .expenses = *store.expenses,
                                              .purchases = *store.purchases,
                                              .salesReturns = *store.salesReturns,
                                              .openingCash = data.storedClose ? data.storedClose->openingCash : 0,
                                              .supplierPayments = *store.supplierPayments});
    data.activeShift = BillingStaffShiftReportService::activeShift(*store.staffShifts);
    // Without the flag the report stays default constructed, so code reading it must know whether
    // it was asked for.
    if (withStaffReport)
        data.staffReport = buildStaffReport(store, data.range, asOf);
    return data;
}

BillingDateTime openShiftsCountUpTo(const BillingStoreSnapshot& store, const BillingDateTime& businessNow,
                                    const BillingDateTime& clockNow)
{
    const std::optional<BillingStaffShift> active = BillingStaffShiftReportService::activeShift(*store.staffShifts);
    return active ? shiftCloseTime(*active, businessNow, clockNow) : businessNow;
}

BillingStaffShiftReportSummary buildStaffReport(const BillingStoreSnapshot& store, const ReportRange& range,
                                                const BillingDateTime& asOf)
{
    // The end is exclusive and must be range.end: for 1 to 5 March that is midnight of 6 March,
    // while range.to, midnight of 5 March, would lose the whole last day.
    return BillingStaffShiftReportService::buildSummary({.bills = *store.bills,
                                                         .collections = *store.collections,
                                                         .expenses = *store.expenses,
                                                         .purchases = *store.purchases,
                                                         .salesReturns = *store.salesReturns,
                                                         .staffShifts = *store.staffShifts,
                                                         .supplierPayments = *store.supplierPayments,
                                                         .asOf = asOf,
                                                         .fromInclusive = range.from,
                                                         .toExclusive = range.end});
}

const BillingShiftCashDrawerRow* activeDrawerRow(const BillingStaffShiftReportSummary& report)
{
    const std::optional<BillingStaffShift>& active = report.activeShift();
    if (!active)
        return nullptr;
    // The shift is matched by id. The pointer given back leads to a row the caller does not own,
    // and it must not outlive the report.
    for (const BillingShiftCashDrawerRow& row : report.shiftRows())
        if (row.shift.id == active->id)
            return &row;
    return nullptr;
}

} // namespace billing_reports
