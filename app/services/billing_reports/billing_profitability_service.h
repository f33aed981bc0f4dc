#pragma once

#include "services/billing_reports/billing_profitability_summary.h"
#include "services/billing_reports/billing_stock_valuation_summary.h"
#include "services/billing_store/billing_record_span.h"

// Profit per sold product at purchase price, and the value of the stock.
// Every bill and line given counts, whatever its status; sales returns play
// no part.
class BillingProfitabilityService
{
public:
    BillingProfitabilityService() = delete;

    struct Records
    {
        BillingRecordSpan<BillingBill> bills{};
        BillingRecordSpan<BillingExpense> expenses{};
        // The whole catalogue.
        BillingRecordSpan<BillingProduct> products{};
    };
    static BillingProfitabilitySummary buildSummary(const Records& records);

    // Loose and kitchen products carry no stock of their own and are left out.
    static BillingStockValuationSummary buildStockValuation(BillingRecordSpan<BillingProduct> products);
};
