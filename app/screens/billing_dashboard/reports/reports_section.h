#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/reports/logic/report_page_data.h"
#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"
#include "screens/billing_dashboard/reports/report_boards.h"
#include "screens/billing_dashboard/reports/report_dialogs.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/printer_service/billing_print_profile.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QScrollArea;

namespace billing_reports {

// What the dashboard hands the reports page on every rebuild: the store's
// lists, the business date, the print profile, guide mode and the
// controller's operations. The page writes nothing itself.
struct ReportsSectionInputs
{
    BillingStoreSnapshot store;
    BillingDateTime activeDate;
    BillingPrintProfile printProfile;
    bool guideMode = false;
    std::function<void(const billing_dashboard_screen::GuideInfo&)> showGuide;
    // Asked with the key and the action text; never remembered for the
    // session.
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    // The saves of the page's forms, which stay open over a refused save:
    // its failure's what() is the words the user was told. Those answering
    // a flag end with true once stored, false when a guard refused.
    std::function<QFuture<void>(const BillingDayClose&)> saveDayClose;
    std::function<QFuture<bool>(const BillingExpense&)> saveExpense;
    std::function<QFuture<bool>(const BillingStaffShift&)> startStaffShift;
    std::function<QFuture<bool>(const BillingStaffShift&)> closeStaffShift;
    // True once deleted; false when refused or when the save failed.
    std::function<QFuture<bool>(const BillingExpense&)> deleteExpense;
    // The print service's sold-items report; answers whether the job went
    // out and reports a missing printer itself.
    std::function<QFuture<bool>(const std::string& periodLabel, const std::vector<BillingSalesPrintRow>& rows,
                                double totalAmount, double totalQuantity)>
        printSoldItems;
    // The date filter picker; the dashboard's picker when not given.
    DatePicker pickDate;
};

// Page 7 of the dashboard: for a date range, the filter card, the export
// card, four key figures, the focus selector and the boards of the focus.
// Its filter, focus and sold-items category live as long as the page.
//
// Object names: reportsSection, reportsScrollArea, dateRangeFilterCard,
// reportExportCard, reportKpiPanel, reportFocusSelector, soldItemsCategoryFilter,
// and those of the boards.
class ReportsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsSection(ReportsSectionInputs inputs, QWidget* parent = nullptr);

    // New lists and hooks from the dashboard; the view state stays.
    void setInputs(ReportsSectionInputs inputs);

    const ReportRange& range() const { return data_.range; }
    const ReportFigures& figures() const { return data_.figures; }
    const ReportSelection& selection() const { return data_.selection; }
    const std::vector<SoldItemReportRow>& soldItemRows() const { return data_.soldRows; }
    ReportFocus focus() const { return focus_; }
    const std::string& soldItemsCategory() const { return category_; }
    const ReportDates& dates() const { return dates_; }

    // The page's actions, as its buttons run them.
    void pickFromDate();
    void pickToDate();
    void clearFilter();
    void setReportFocus(ReportFocus focus);
    void setSoldItemsCategory(const std::string& category);
    void printSoldItemsReport();
    void openExpenseDialog(const BillingExpense* expense);
    void deleteExpense(const BillingExpense& expense);
    void openStartShiftDialog();
    void openCloseShiftDialog(const BillingStaffShift& shift, double expectedCash);
    void openDayCloseDialog();
    void exportReportBundle();
    void exportTaxReport();

    const BillingDayCloseSummary& dayCloseSummary() const { return data_.dayCloseSummary; }
    const BillingStaffShiftReportSummary& staffReport() const { return data_.staffReport; }

private:
    bool showGuide(const billing_dashboard_screen::GuideInfo& info);
    DatePicker datePicker() const;
    void compute();
    void rebuild();
    void rebuildWhenNoDialog();
    // Rebuilds now when a change came while one of the page's dialogs was
    // open: called once it has closed.
    void catchUpAfterDialog();
    QWidget* buildContent();
    void addFocusBoards(QWidget* content, class QVBoxLayout* column);

    ReportsSectionInputs inputs_;
    ReportDates dates_;
    ReportFocus focus_ = ReportFocus::overview;
    std::string category_ = "All";

    ReportPageData data_;

    bool rebuildPending_ = false;
    bool rebuildHeld_ = false;
    QScrollArea* scroll_;
};

} // namespace billing_reports
