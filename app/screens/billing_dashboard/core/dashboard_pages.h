#pragma once

#include "screens/billing_dashboard/core/dashboard_icons.h"

#include <QWidget>

#include <optional>
#include <string_view>

class BillingDashboardScreen;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace billing_dashboard_screen {
class BusinessPresetCard;
class ProductsSection;
class StockSection;
class SlotBoard;
class SlotSideRail;
} // namespace billing_dashboard_screen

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
// the desktop board from there on; on narrow windows with the reverse-L
// setting and more than four slots the side rail continues the board's strip
// down the right-hand side.
class DashboardHomePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDesktopBoardWidth = 1180;
    // The billing home passes this minimum slot count to the side rail.
    static constexpr int kRailMinimumSlotCount = 5;

    DashboardHomePage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    // The board of the layout now shown.
    billing_dashboard_screen::SlotBoard* slotBoard() const
    {
        return arrangement_ == Arrangement::Desktop ? desktopBoard_ : compactBoard_;
    }
    billing_dashboard_screen::SlotSideRail* sideRail() const { return rail_; }

    // Follows the dashboard's state.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Arrangement
    {
        Desktop,
        Compact,
        // The compact board with the side rail under its right-hand end.
        CompactReverseL,
    };

    void applyColors();
    bool wantsDesktopBoard() const;
    void placeAreas(Arrangement arrangement);
    void scrollReverseLSlots(int step);
    void refreshBillArea();
    void runSlotOperation(bool merge);

    BillingDashboardScreen& dashboard_;
    QGridLayout* grid_;
    billing_dashboard_screen::SlotBoard* compactBoard_;
    billing_dashboard_screen::SlotBoard* desktopBoard_;
    billing_dashboard_screen::SlotSideRail* rail_;
    QScrollArea* desktopScroll_;
    std::optional<Arrangement> arrangement_;
    QWidget* billColumn_;
    QWidget* billArea_;
    QLabel* billTitle_;
    QLabel* billNote_;
    QWidget* slotActions_;
    QPushButton* mergeButton_;
    QPushButton* shiftButton_;
    // The reverse-L strip's window; kept only while the page lives.
    int stripStart_ = 0;
    int stripDirection_ = 1;
};

// The products page: the catalogue section fed from the dashboard's store and
// hooks. Object names: dashboardPage3, productsSection, businessPresetCard.
class DashboardProductsPage : public QWidget
{
    Q_OBJECT
public:
    DashboardProductsPage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    billing_dashboard_screen::BusinessPresetCard* presetCard() const;
    billing_dashboard_screen::ProductsSection* section() const { return section_; }

    // Follows the dashboard's catalogue, preset and guide mode.
    void refresh();

private:
    BillingDashboardScreen& dashboard_;
    billing_dashboard_screen::ProductsSection* section_;
};

// The stock page: counter and godown stock over a date span, its prints and
// the purchases, fed from the dashboard's store and hooks. Object names:
// dashboardPage4, stockSection.
class DashboardStockPage : public QWidget
{
    Q_OBJECT
public:
    DashboardStockPage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    billing_dashboard_screen::StockSection* section() const { return section_; }

    // Follows the dashboard's store, drafts, business date and guide mode.
    void refresh();

private:
    BillingDashboardScreen& dashboard_;
    billing_dashboard_screen::StockSection* section_;
};
