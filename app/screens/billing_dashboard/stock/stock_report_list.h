#pragma once

#include "screens/billing_dashboard/stock/logic/stock_report.h"

#include <QFrame>

#include <vector>

namespace billing_dashboard_screen {

// The stock report under its "Item" / "Closing" heading: one row per report
// row with the name (and "LOW STOCK" pill), "{category} | {unit}", the
// figures of the location, the closing and a "Print ledger" button.
// Negative rows are dark red, low rows dark amber.
//
// Object names: stockReportList; per row "stockReportRow" with the labels
// rowName, rowCategory, rowMetrics, rowClosing, lowStockPill and the button
// printLedgerButton.
class StockReportList : public QFrame
{
    Q_OBJECT
public:
    StockReportList(const std::vector<billing_stock::StockReportRow>& rows, const std::string& location,
                    QWidget* parent = nullptr);

    // The "label value" pairs of a row as shown, e.g. "O 8", "R 5", "S 0".
    static QStringList metricPairs(const billing_stock::StockReportRow& row, const std::string& location);

signals:
    void ledgerRequested(int rowIndex);
};

} // namespace billing_dashboard_screen
