#pragma once

#include "services/billing_reports/billing_day_close_summary.h"
#include "services/billing_store/billing_record_span.h"

// The money of one business day: sales by payment mode net of the day's
// returns, collections, payments out and document counts. The lists may hold
// records of any date; the day's records are picked here.
class BillingDayCloseService
{
public:
    BillingDayCloseService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingDateTime businessDate{};
        BillingRecordSpan<BillingCollection> collections{};
        BillingRecordSpan<BillingExpense> expenses{};
        BillingRecordSpan<BillingPurchase> purchases{};
        BillingRecordSpan<BillingSalesReturn> salesReturns{};
        double openingCash = 0;
        BillingRecordSpan<BillingSupplierPayment> supplierPayments{};
    };
    static BillingDayCloseSummary buildSummary(const Records& records);
};
