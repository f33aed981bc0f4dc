#pragma once

#include "services/billing_reports/billing_staff_shift_report_summary.h"
#include "services/billing_store/billing_record_span.h"

#include <optional>

// Sales per member of staff over a range and the expected cash of each shift
// opened in it. The lists may hold records of any date.
class BillingStaffShiftReportService
{
public:
    BillingStaffShiftReportService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingRecordSpan<BillingCollection> collections{};
        BillingRecordSpan<BillingExpense> expenses{};
        BillingRecordSpan<BillingPurchase> purchases{};
        BillingRecordSpan<BillingSalesReturn> salesReturns{};
        BillingRecordSpan<BillingStaffShift> staffShifts{};
        BillingRecordSpan<BillingSupplierPayment> supplierPayments{};
        // The end of an open shift's window; none means now.
        std::optional<BillingDateTime> asOf{};
        // Absent bounds leave that side of the range open.
        std::optional<BillingDateTime> fromInclusive{};
        std::optional<BillingDateTime> toExclusive{};
    };
    static BillingStaffShiftReportSummary buildSummary(const Records& records);

    // The shift without a closing time opened last; none when all are closed.
    static std::optional<BillingStaffShift> activeShift(BillingRecordSpan<BillingStaffShift> staffShifts);
};
