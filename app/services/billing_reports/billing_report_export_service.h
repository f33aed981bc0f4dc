#pragma once

#include "services/billing_reports/billing_report_export_bundle.h"
#include "services/billing_store/billing_record_span.h"

#include <string>

// The report bundle of a range: a PDF summary and eight CSV files, built in
// memory; the caller writes them. The caller passes the records of its range,
// the staff shifts opened in it and the whole catalogue.
class BillingReportExportService
{
public:
    BillingReportExportService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingRecordSpan<BillingCollection> collections{};
        BillingRecordSpan<BillingExpense> expenses{};
        BillingRecordSpan<BillingProduct> products{};
        BillingRecordSpan<BillingPurchaseReturn> purchaseReturns{};
        BillingRecordSpan<BillingPurchase> purchases{};
        std::string rangeLabel{};
        BillingRecordSpan<BillingSalesReturn> salesReturns{};
        BillingRecordSpan<BillingStaffShift> staffShifts{};
        BillingRecordSpan<BillingSupplierPayment> supplierPayments{};
    };

    // "report_summary.pdf", "sales_report.csv", "stock_report.csv",
    // "purchase_returns.csv", "profit_report.csv", "credit_report.csv",
    // "gst_tax_summary.csv", "gst_tax_sales.csv", "gst_tax_purchases.csv".
    static BillingReportExportBundle buildBundle(const Records& records);

    static std::string buildSalesCsv(BillingRecordSpan<BillingBill> bills);
    static std::string buildStockCsv(BillingRecordSpan<BillingProduct> products);
    static std::string buildPurchaseReturnsCsv(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns);
    static std::string buildProfitCsv(BillingRecordSpan<BillingBill> bills, BillingRecordSpan<BillingExpense> expenses,
                                      BillingRecordSpan<BillingProduct> products);
    static std::string buildCreditCsv(BillingRecordSpan<BillingBill> bills,
                                      BillingRecordSpan<BillingCollection> collections,
                                      BillingRecordSpan<BillingSalesReturn> salesReturns);
};
