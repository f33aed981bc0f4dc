#pragma once

#include "screens/billing_dashboard/shared/logic/stock_report.h"

#include <QListView>

#include <vector>

namespace billing_dashboard_screen {

// The stock report rows: the name in bold (with the "LOW STOCK" pill under
// it on a low row), "{category} | {unit}", the figures of the location, the
// closing on the right and a printer icon ("Print ledger"). Negative rows are
// dark red, low rows dark amber. Rows are painted, not widgets, so a report
// of many thousand products rebuilds on every keystroke of the search.
//
// The view takes the height of all its rows and leaves scrolling to the page
// around it; only the rows in sight are painted.
//
// From the keyboard the list is one Tab stop: the arrows move its current
// row, outlined with its ledger icon and kept in sight in the page, and
// Enter or Space press that row's "Print ledger" as a click on the icon
// does. A click elsewhere on a row prints nothing.
//
// Object name: stockReportList.
class StockReportList : public QListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;
    static constexpr int kLowRowHeight = 86;

    explicit StockReportList(QWidget* parent = nullptr);

    void setRows(std::vector<billing_stock::StockReportRow> rows, std::string location);
    const std::vector<billing_stock::StockReportRow>& rows() const;

    // The "label value" pairs of a row as shown, e.g. "O 8", "R 5", "S 0".
    static QStringList metricPairs(const billing_stock::StockReportRow& row, const std::string& location);

    // Where a row and its ledger icon are, in viewport coordinates.
    QRect rowRect(int row) const;
    static QRect ledgerRect(const QRect& rowRect);

signals:
    void ledgerRequested(int rowIndex);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Model;
    class RowDelegate;
    void fitHeight();

    Model* model_;
};

} // namespace billing_dashboard_screen
