#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QFrame>

#include <vector>

class QLabel;

namespace billing_dashboard_screen {

// "{location} Purchase History": the summary of the listed purchases and one
// PurchaseTile per purchase in the order given, or the empty state. The
// tiles' headers are one Tab stop, a list that Up and Down move through;
// Enter or Space show or hide the current purchase.
// Object names: purchaseHistoryReport, purchaseHistoryTitle,
// purchaseHistoryLine, purchaseHistoryEmpty.
class PurchaseHistoryReport : public QFrame
{
    Q_OBJECT
public:
    PurchaseHistoryReport(const QString& locationLabel, BillingRecordSpan<BillingPurchase> purchases,
                          QWidget* parent = nullptr);
};

// One purchase, collapsed at first; a click on its header shows or hides
// its payment, note and lines. Counter purchases are tinted green, all
// others amber. Object names: purchaseTile, purchaseTileHeader,
// purchaseTileTitle, purchaseTileBadge, purchaseTileTotal,
// purchaseTileSubtitle, purchaseTileDetails, purchaseStatusBadge,
// purchaseTileAmounts, purchaseTileDue, purchaseTileNote, and per line
// purchaseLineName, purchaseLineDetail, purchaseLineTotal.
class PurchaseTile : public QFrame
{
    Q_OBJECT
public:
    static constexpr QRgb kDueColor = 0xFFFFA3A3;
    static constexpr QRgb kPaidColor = 0xFF7DD3A8;
    static constexpr QRgb kCounterColor = 0xFF86EFAC;
    static constexpr QRgb kOtherColor = 0xFFFFD27A;

    explicit PurchaseTile(const BillingPurchase& purchase, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // What a click, Enter or Space toggle.
    QWidget* header() const { return header_; }

private:
    QWidget* header_;
    QWidget* details_;
};

} // namespace billing_dashboard_screen
