#pragma once

#include "services/billing_reports/billing_tax_csv_bundle.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_tax/billing_net_tax_summary.h"

#include <string>
#include <string_view>

// The tax CSV texts for an accountant: output tax, input credit and net
// payable; one row per bill line; one row per purchase and purchase return
// line. The caller picks the records (those of its range).
class BillingTaxExportService
{
public:
    BillingTaxExportService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingRecordSpan<BillingPurchaseReturn> purchaseReturns{};
        BillingRecordSpan<BillingPurchase> purchases{};
        std::string rangeLabel{};
    };
    static BillingTaxCsvBundle buildCsvBundle(const Records& records);
    // The same from a net summary already worked out for the same records.
    static BillingTaxCsvBundle buildCsvBundle(const Records& records, const BillingNetTaxSummary& net);

    static std::string buildSummaryCsv(const Records& records);
    // The same from a net summary already worked out for the same records.
    static std::string buildSummaryCsv(const BillingNetTaxSummary& net, std::string_view rangeLabel);
    static std::string buildSalesCsv(BillingRecordSpan<BillingBill> bills);
    static std::string buildPurchasesCsv(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                         BillingRecordSpan<BillingPurchase> purchases);
};
