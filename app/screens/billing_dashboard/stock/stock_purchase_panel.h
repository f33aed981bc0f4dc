#pragma once

#include "screens/billing_dashboard/stock/logic/stock_report.h"

#include <QFrame>

namespace billing_dashboard_screen {

// The Purchase panel of the stock page: the location's purchase figures with
// the "Purchase" button, then the listed purchases, newest as stored first.
// Object names: purchaseActionCard, purchaseActionButton, purchaseHistoryList
// with one "purchaseHistoryRow" label per purchase.
class StockPurchasePanel : public QFrame
{
    Q_OBJECT
public:
    StockPurchasePanel(const QString& locationLabel, const billing_stock::StockPurchaseList& list,
                       QWidget* parent = nullptr);

signals:
    void purchaseRequested();
};

} // namespace billing_dashboard_screen
