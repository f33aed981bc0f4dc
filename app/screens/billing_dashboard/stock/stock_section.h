#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/stock/logic/stock_ledger.h"
#include "screens/billing_dashboard/shared/logic/stock_report.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QAction;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace billing_dashboard_screen {

class DateRangeFilterCard;
class ProductCategoryFilterButton;
class StockChoiceCard;
class StockHealthStrip;
class StockReportList;

// What the dashboard hands the stock page on every rebuild.
struct StockSectionInputs
{
    using Parties = std::vector<BillingRecordPtr<BillingParty>>;

    // Products, bills, returns, purchases, transfers, the open drafts and the
    // business date.
    billing_stock::StockReportRecords records;
    // The parties of type "supplier".
    Parties suppliers;
    bool guideMode = false;
    std::function<void(const GuideInfo&)> showGuide;
    // Asked with the key and the action text; never remembered for the
    // session.
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    // The dashboard's purchase action: its permission and checks, the
    // purchase bill entry as a full page and the save of its purchase.
    // Without one the page makes the same checks itself and says that the
    // entry is not available.
    std::function<void()> openPurchaseEntry;
    // The print service's stock report and ledger prints; each answers
    // whether the job went out and reports a missing printer itself.
    std::function<QFuture<bool>(const std::string& rangeLabel, const std::vector<BillingStockPrintRow>& rows,
                                const std::string& title)>
        printStockReport;
    std::function<QFuture<bool>(const billing_stock::ProductLedgerPrint& ledger, const std::string& title,
                                const std::string& debitLabel, const std::string& creditLabel)>
        printLedger;
    // The date filter picker; the dashboard's picker when not given.
    std::function<std::optional<BillingDateTime>(QWidget* context, const QString& helpText,
                                                 const BillingDateTime& initial)>
        pickDate;
};

// The "Stock Guide" sheet, shown by the page's guide-mode banner.
GuideInfo stockPageGuide();

// Page 4 of the dashboard: counter and godown stock over a date span with its
// health figures, low-stock banner, report and prints (Stock panel), and the
// purchases into the location with the purchase entry (Purchase panel). It
// stores nothing: its filters live as long as the page, and every change of
// data goes through the hooks of its inputs.
//
// Object names: stockSection, stockPanelChoice, purchasePanelChoice,
// stockPanelBadge, counterLocationCard, godownLocationCard, stockHealthStrip,
// dateRangeFilterCard, stockSearchField (clear action clearStockSearchAction),
// stockAlertBanner, stockCategoryFilter, hideZeroStockSwitch,
// stockReportHeading, printStockReportButton, stockReportList, stockEmptyState,
// purchaseActionCard with purchaseActionButton, purchaseHistoryReport.
class StockSection : public QWidget
{
    Q_OBJECT
public:
    explicit StockSection(StockSectionInputs inputs, QWidget* parent = nullptr);

    void setInputs(StockSectionInputs inputs);

    const billing_stock::StockReportFilter& filter() const { return filter_; }
    const std::string& panel() const { return panel_; }
    const std::vector<billing_stock::StockReportRow>& rows() const { return rows_; }
    const std::vector<BillingRecordPtr<BillingPurchase>>& listedPurchases() const { return purchases_; }
    // Whether the date card offers "Clear".
    bool filterActive() const;

    // The page's actions, each behind its guide.
    void selectPanel(const std::string& panel);
    void selectLocation(const std::string& location);
    void selectCategory(const QString& category);
    void setHideZeroStock(bool on);
    void setSearchText(const QString& text);
    void pickFromDate();
    void pickToDate();
    void clearFilter();
    void openPurchaseDialog();
    void printStockReport();
    void printProductLedger(int rowIndex);

private:
    void buildHeader(QVBoxLayout* layout);
    void rebuild();
    void rebuildStockBody(QVBoxLayout* body);
    void rebuildPurchaseBody(QVBoxLayout* body);
    void applyColors();
    // Shows the guide in guide mode and answers true; the caller then stops.
    bool showGuide(const GuideInfo& info);
    std::string searchQuery() const;

    StockSectionInputs inputs_;
    billing_stock::StockReportFilter filter_;
    std::string panel_ = "stock";
    std::vector<billing_stock::StockReportRow> rows_;
    std::vector<BillingRecordPtr<BillingPurchase>> purchases_;
    std::vector<std::string> categoryOptions_;

    QLabel* panelBadge_;
    StockChoiceCard* stockChoice_;
    StockChoiceCard* purchaseChoice_;
    StockChoiceCard* counterCard_;
    StockChoiceCard* godownCard_;
    StockHealthStrip* health_;
    DateRangeFilterCard* dateCard_;
    QLineEdit* searchField_;
    QAction* clearSearch_;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyHolder_;
};

} // namespace billing_dashboard_screen
