#pragma once

#include "services/billing_reports/billing_accounting_summary.h"
#include "services/billing_store/billing_record_span.h"

// A double-entry ledger over the fixed chart of accounts, derived afresh from
// the documents given (the caller limits them to its range). Nothing is stored.
class BillingAccountingService
{
public:
    BillingAccountingService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingRecordSpan<BillingCollection> collections{};
        BillingRecordSpan<BillingExpense> expenses{};
        BillingRecordSpan<BillingPurchaseReturn> purchaseReturns{};
        BillingRecordSpan<BillingPurchase> purchases{};
        BillingRecordSpan<BillingSalesReturn> salesReturns{};
        BillingRecordSpan<BillingSupplierPayment> supplierPayments{};
    };
    static BillingAccountingSummary buildSummary(const Records& records);
};
