#pragma once

#include "services/billing_reports/billing_accounting_summary.h"
#include "services/billing_reports/billing_profitability_summary.h"
#include "services/billing_reports/billing_stock_valuation_summary.h"
#include "services/billing_tax/billing_net_tax_summary.h"

#include <QString>

#include <functional>

class QWidget;

// The boards of the reports page's Accounts focus that only show figures.
namespace billing_reports {

// Output tax, input credit and net payable with the rate and HSN rows, and
// the accountant CSV button. Object names: taxSummaryBoard,
// exportTaxReportButton, one "taxRateTile" or "taxHsnTile" per row.
QWidget* taxSummaryBoard(QWidget* parent, const BillingNetTaxSummary& summary, const QString& rangeLabel,
                         std::function<void()> onExport);

// The ledger balances of the range and whether the trial balance agrees.
// Object names: accountingSnapshotBoard, trialBalanceTitle,
// trialBalanceLineCount, trialBalanceTotals, one "reportMetricTile" per
// account (its "metricLabel" property names it).
QWidget* accountingSnapshotBoard(QWidget* parent, const BillingAccountingSummary& summary);

// Revenue, cost, profit and margins of the range and the stock value, with
// the top profit items. Object names: profitMarginBoard, profitCostNotice,
// profitItemsHeading, profitItemTile.
QWidget* profitMarginBoard(QWidget* parent, const BillingProfitabilitySummary& profit,
                           const BillingStockValuationSummary& stock, const QString& rangeLabel);

} // namespace billing_reports
