#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <QFrame>

#include <functional>
#include <vector>

namespace billing_parties {

// The stock page's "Purchase Entry" card: what it is for, the "Purchase"
// button and the figures of the listed purchases (Bills, Qty, Total, Due;
// Due highlighted while above 0). Object names: purchaseActionCard,
// purchaseActionButton.
class PurchaseActionCard : public QFrame
{
    Q_OBJECT
public:
    PurchaseActionCard(const QString& locationLabel, std::size_t count, double quantity, double total, double due,
                       std::function<void()> onPurchase, QWidget* parent = nullptr);
};

// "{location} Purchase History": the summary line over the purchases and
// one row per purchase in the given order with its payment label, or the
// empty state. Object names: purchaseHistoryReport, purchaseHistoryLine,
// purchaseHistoryTile.
class PurchaseHistoryReport : public QFrame
{
    Q_OBJECT
public:
    PurchaseHistoryReport(const QString& locationLabel, const std::vector<BillingRecordPtr<BillingPurchase>>& purchases,
                          QWidget* parent = nullptr);
};

} // namespace billing_parties
