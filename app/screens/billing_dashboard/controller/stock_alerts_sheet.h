#pragma once

#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"

#include <QFrame>
#include <QString>
#include <QToolButton>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace billing_dashboard_screen {

using billing_dashboard::BillingAlert;

// The text of the alerts badge: empty below 1, the count below 100, "99+"
// from 100 on.
QString alertBadgeText(int count);
// "3 active alerts", "1 active alert", or "No active alerts right now.".
QString activeAlertsText(int count);

// The alerts button of the app bar: an empty bell without alerts, a ringing
// bell with a red pill badge otherwise. Its tooltip is "Alerts" or
// "<count> active alerts".
class AlertBellButton : public QToolButton
{
    Q_OBJECT
public:
    explicit AlertBellButton(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }
    QString badgeText() const { return alertBadgeText(count_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
};

// One low-stock warning: its icon in its colour, the bold title, the detail
// in the alert's colour and the hint in muted text. It has no action.
class BillingAlertTile : public QFrame
{
    Q_OBJECT
public:
    explicit BillingAlertTile(const BillingAlert& alert, QWidget* parent = nullptr);
};

// One folder of alerts ("Counter" or "Godown"): folder icon, title, summary
// line and count badge; it starts collapsed and a click on its header
// expands or collapses the list of its alerts.
class BillingAlertSectionCard : public QFrame
{
    Q_OBJECT
public:
    // `folder` is "counter" or "godown"; only the alerts of that folder are kept.
    BillingAlertSectionCard(const QString& folder, const std::vector<BillingAlert>& alerts, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!expanded_); }

    int alertCount() const { return int(alerts_.size()); }
    QString summaryText() const;
    // The tiles now listed (none while collapsed).
    int shownTileCount() const;

private:
    void rebuildList();

    QString folder_;
    std::vector<BillingAlert> alerts_;
    QColor color_;
    bool expanded_ = false;
    QPushButton* header_;
    QLabel* folderIcon_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
};

// The alerts as they were when it opened: header with the count and a close
// button, then the Counter and Godown folders, or the "No alerts" empty state.
// 78% of the window height.
class BillingAlertsSheet : public DashboardBottomSheet
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.78;

    BillingAlertsSheet(QWidget* context, std::vector<BillingAlert> alerts);

    const std::vector<BillingAlert>& alerts() const { return alerts_; }

private:
    std::vector<BillingAlert> alerts_;
};

// Opens the sheet without waiting; onClosed runs when it has closed.
BillingAlertsSheet* showBillingAlertsSheet(QWidget* context, std::vector<BillingAlert> alerts,
                                           std::function<void()> onClosed = {});

} // namespace billing_dashboard_screen
