#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QWidget>

#include <optional>
#include <string_view>

class BillingDashboardScreen;
namespace billing_dashboard_screen {
class BusinessPresetCard;
class ProductsSection;
class StockSection;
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

// The page for an index, built from the dashboard's state: the billing home
// (BillingHomePage), the products page, and for the parts of billing mode this
// build does not hold yet their title on an empty state.
QWidget* buildDashboardPage(BillingDashboardScreen& dashboard, int index, QWidget* parent);

// The bills page (BillsSection) fed from the dashboard's store and hooks,
// following every change of them. Object names: dashboardPage1, billsSection.
QWidget* buildDashboardBillsPage(BillingDashboardScreen& dashboard, QWidget* parent);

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
