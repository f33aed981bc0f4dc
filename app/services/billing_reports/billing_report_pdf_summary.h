#pragma once

// Internal to the report export: the lines of the PDF summary and its bytes.
// Tests include this header to fix the generation time.

#include "services/billing_reports/billing_profitability_summary.h"
#include "services/billing_reports/billing_report_export_service.h"
#include "services/billing_reports/billing_stock_valuation_summary.h"
#include "services/billing_tax/billing_net_tax_summary.h"

#include <string>
#include <vector>

namespace billing_reports_detail {

// "Rs " and the amount rounded to paise with two decimals; "Rs -25.00".
std::string moneyText(double amount);

// The summaries the PDF and the CSV files share, worked out once a bundle.
struct ReportFigures
{
    BillingProfitabilitySummary profitability;
    BillingStockValuationSummary stockValuation;
    BillingNetTaxSummary netTax;

    static ReportFigures of(const BillingReportExportService::Records& records);
};

// Sales, profit, stock, tax, the best products, staff sales and shift
// drawers of the records, as printed lines.
std::vector<std::string> pdfSummaryLines(const BillingReportExportService::Records& records,
                                         const ReportFigures& figures, const BillingDateTime& generatedAt);

// The summary as a PDF file.
std::string buildPdfSummary(const BillingReportExportService::Records& records, const ReportFigures& figures,
                            const BillingDateTime& generatedAt);

} // namespace billing_reports_detail
