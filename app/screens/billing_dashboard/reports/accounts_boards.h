#pragma once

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

} // namespace billing_reports
