/*
 * Lays out a summary card with a purchase button above a list of purchases. Everything is built in
 * the constructor from the list passed in, and there is no setter, so other figures need a new
 * panel. The panel starts no purchase itself: a click on the button is passed on as
 * purchaseRequested for the owner to act on.
 */
#include "screens/billing_dashboard/stock/stock_purchase_panel.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/view_kit.h"
#include "utils/billing_formatters.h"
#include "utils/stock_quantity.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace billing_dashboard_screen {

StockPurchasePanel::StockPurchasePanel(const QString& locationLabel, const billing_stock::StockPurchaseList& list,
                                       QWidget* parent)
    : QFrame(parent)
{
    setObjectName("stockPurchasePanel");
    // The theme's colours are read once, while the panel is built.
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#purchaseActionCard, QFrame#purchaseHistoryList { background-color: %1;"
                                 " border: 1px solid %2; border-radius: 12px; }"
                                 "QLabel { color: %3; background: transparent; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* card = new QFrame(this);
    card->setObjectName("purchaseActionCard");
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    // The first two arg calls fill %1 and %2 in turn, and the last fills %3 to %5 together. The
    // totals come ready made in the list and are not summed again from the purchases.
    auto* summary = new QLabel(
        QStringLiteral("%1\n%2 purchases | Qty %3 | Total %4 | Due %5")
            .arg(locationLabel)
            .arg(list.purchases.size())
            .arg(QString::fromStdString(stock_quantity::formatStockQty(list.quantity)),
                 QString::fromStdString(billing_formatters::formatRupees(list.total)),
                 QString::fromStdString(billing_formatters::formatRupees(list.due))),
        card);
    summary->setObjectName("purchaseActionSummary");
    auto* button = new QPushButton(QStringLiteral("Purchase"), card);
    button->setObjectName("purchaseActionButton");
    // In a dialog, an auto-default button can be pressed by Enter from another field; turning that
    // off leaves the button to a deliberate press.
    button->setAutoDefault(false);
    button->setStyleSheet(filledButtonStyle());
    connect(button, &QPushButton::clicked, this, &StockPurchasePanel::purchaseRequested);
    cardLayout->addWidget(summary, 1);
    cardLayout->addWidget(button);
    layout->addWidget(card);

    auto* history = new QFrame(this);
    history->setObjectName("purchaseHistoryList");
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(14, 10, 14, 10);
    if (list.purchases.empty()) {
        historyLayout->addWidget(new QLabel(QStringLiteral("No purchases in this range."), history));
    }
    // Rows keep the order of the list; nothing is sorted here. An empty list skips the loop and
    // leaves just the line added above.
    for (const BillingRecordPtr<BillingPurchase>& purchase : list.purchases) {
        QString text = QString::fromStdString(billing_formatters::formatDateTime(purchase->date) + "  "
                                              + purchase->supplierName + "  "
                                              + billing_formatters::formatRupees(purchase->total()));
        // The invoice part is added only when there is a number, so a purchase without one does
        // not end in a bare "Inv".
        if (!purchase->invoiceNumber.empty())
            text += QStringLiteral("  Inv ") + QString::fromStdString(purchase->invoiceNumber);
        auto* row = new QLabel(text, history);
        row->setObjectName("purchaseHistoryRow");
        historyLayout->addWidget(row);
    }
    layout->addWidget(history);
}

} // namespace billing_dashboard_screen
