#pragma once

#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"
#include "services/billing_reports/billing_day_close_summary.h"
#include "services/billing_reports/billing_staff_shift_report_summary.h"

#include <optional>
#include <string>
#include <vector>

namespace billing_reports {

// Everything the reports page shows whatever its focus, worked out afresh
// from the store on every rebuild.
struct ReportPageData
{
    ReportRange range;
    ReportSelection selection;
    ReportFigures figures;
    // "All" first; the category falls back to "All" when no bill of the range
    // carries it any more.
    std::vector<std::string> categoryOptions;
    std::string category = "All";
    std::vector<SoldItemReportRow> soldRows;
    double soldQuantity = 0;
    double soldAmount = 0;
    // The stored close of a single-date range.
    BillingRecordPtr<BillingDayClose> storedClose;
    // The first day of the range, opening with the stored close's cash.
    BillingDayCloseSummary dayCloseSummary;
    // The open shift opened last, whatever the range.
    std::optional<BillingStaffShift> activeShift;
    // Staff sales and shift drawers of the range, open shifts counted up to
    // `asOf`; only worked out when asked for, since it reads every bill of
    // the store by id and by time.
    BillingStaffShiftReportSummary staffReport;
};

// `withStaffReport` asks for the staff report too (the Staff focus).
ReportPageData buildReportPageData(const BillingStoreSnapshot& store, const ReportDates& dates,
                                   const BillingDateTime& activeDate, const std::string& category,
                                   const BillingDateTime& asOf, bool withStaffReport);

// Where open shifts' cash drawers end now: the business date with the
// present clock time, but never before the open shift's opening
// (shiftCloseTime), so its drawer window is never empty or backwards.
BillingDateTime openShiftsCountUpTo(const BillingStoreSnapshot& store, const BillingDateTime& businessNow,
                                    const BillingDateTime& clockNow);

// The staff report of the range over the whole store.
BillingStaffShiftReportSummary buildStaffReport(const BillingStoreSnapshot& store, const ReportRange& range,
                                                const BillingDateTime& asOf);

// The open shift's drawer row, when the staff report counted the shift in
// the range; null otherwise.
const BillingShiftCashDrawerRow* activeDrawerRow(const BillingStaffShiftReportSummary& report);

} // namespace billing_reports
