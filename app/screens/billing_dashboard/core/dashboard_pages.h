#pragma once

#include "screens/billing_dashboard/core/dashboard_icons.h"

#include <QWidget>

#include <string_view>

class BillingDashboardScreen;
class QLabel;
class QScrollArea;

namespace billing_dashboard_screen {
class SlotBoard;
}

// The eight pages of the dashboard, in page order: 0 billing home, 1 bills,
// 2 parties, 3 products, 4 stock, 5 logs, 6 tokens, 7 reports.
struct DashboardPageInfo
{
    int index = 0;
    std::string_view compactLabel;
    std::string_view desktopLabel;
    // Empty for the pages anyone may open.
    std::string_view permissionKey;
    std::string_view actionText;
    billing_dashboard_screen::DashboardIcon icon = billing_dashboard_screen::DashboardIcon::Home;
};

// The page of an index; any index outside 0 to 6 is the reports page.
const DashboardPageInfo& dashboardPage(int index);

// The page for an index, built from the dashboard's state. The billing home
// shows the slot board and the selected slot's bill; the other pages belong to
// parts of billing mode this build does not hold and show their title on an
// empty state.
QWidget* buildDashboardPage(BillingDashboardScreen& dashboard, int index, QWidget* parent);

// The billing home: the slot board beside (or, on narrow windows, above) the
// bill of the selected slot. The compact board shows below kDesktopBoardWidth,
// the desktop board from there on.
class DashboardHomePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDesktopBoardWidth = 1180;

    DashboardHomePage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    // The board of the layout now shown.
    billing_dashboard_screen::SlotBoard* slotBoard() const { return desktopLayout_ ? desktopBoard_ : compactBoard_; }

    // Follows the dashboard's state.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();
    bool wantsDesktopBoard() const;
    void placeAreas(bool desktop);
    void scrollReverseLSlots(int step);

    BillingDashboardScreen& dashboard_;
    billing_dashboard_screen::SlotBoard* compactBoard_;
    billing_dashboard_screen::SlotBoard* desktopBoard_;
    QScrollArea* desktopScroll_;
    bool desktopLayout_ = false;
    QWidget* billArea_;
    QLabel* billTitle_;
    QLabel* billNote_;
    // The reverse-L strip's window; kept only while the page lives.
    int stripStart_ = 0;
    int stripDirection_ = 1;
};
