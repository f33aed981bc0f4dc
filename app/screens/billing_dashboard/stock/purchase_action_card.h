#pragma once

#include <QFrame>

#include <cstddef>
#include <functional>

namespace billing_dashboard_screen {

// The stock page's "Purchase Entry" card: what it is for, the "Purchase"
// button and four figures of the listed purchases (Bills, Qty, Total, Due),
// each value above its label; Due is red while above 0, every other value
// amber. Object names: purchaseActionCard, purchaseActionButton, and the
// values purchaseActionBills, purchaseActionQty, purchaseActionTotal,
// purchaseActionDue.
class PurchaseActionCard : public QFrame
{
    Q_OBJECT
public:
    PurchaseActionCard(const QString& locationLabel, std::size_t count, double quantity, double total, double due,
                       std::function<void()> onPurchase, QWidget* parent = nullptr);

    static constexpr QRgb kValueColor = 0xFFFFD27A;
    static constexpr QRgb kDangerColor = 0xFFFFA3A3;
};

} // namespace billing_dashboard_screen
