#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "screens/billing_dashboard/logs/bill_swap_log_screen.h"
#include "screens/billing_dashboard/logs/sales_return_log_screen.h"

#include <QWidget>

#include <functional>
#include <optional>

class KeyGroup;
class QVBoxLayout;

namespace billing_dashboard_screen {
class DateRangeFilterCard;
}

namespace billing_logs {

// What the dashboard hands the logs page on every rebuild.
struct LogsSectionInputs
{
    AuditLogRecords records;
    // The business date.
    BillingDateTime activeDate = BillingDateTime::now();
    bool guideMode = false;
    std::function<void(const billing_dashboard_screen::GuideInfo&)> showGuide;
    // Shows a log screen above the dashboard; without one it opens as a
    // window of its own.
    std::function<void(QWidget* screen)> openScreen;
    OpenBillDetails openBillDetails;
    SalesReturnLogHooks salesReturnHooks;
    // The date filter picker; the dashboard's picker when not given.
    std::function<std::optional<BillingDateTime>(QWidget* context, const QString& helpText,
                                                 const BillingDateTime& initial)>
        pickDate;
};

// The six trails of the page, in card order.
enum class LogType
{
    BillSwap,
    SalesReturn,
    PurchaseReturn,
    Product,
    KotCancel,
    Gtc,
};

// The "Logs Guide" sheet, shown by the page's guide-mode banner.
billing_dashboard_screen::GuideInfo logsPageGuide();

// Page 5 of the dashboard: the audit trails of one date range, with one
// card per trail that opens its log screen. It stores nothing; its From and
// To dates live as long as the page.
//
// The six cards are one Tab stop, as a list is: Up and Down move among them
// and Enter or Space open the current one. A rebuild keeps the card the
// keys are on.
//
// Object names: logsSection, dateRangeFilterCard, and one
// card per trail: billSwapLogCard, salesReturnLogCard, purchaseReturnLogCard,
// productLogCard, kotCancelLogCard, gtcLogCard (each with its
// logTypeCardCount badge).
class LogsSection : public QWidget
{
    Q_OBJECT
public:
    explicit LogsSection(LogsSectionInputs inputs, QWidget* parent = nullptr);

    void setInputs(LogsSectionInputs inputs);

    const billing_dashboard_screen::DateRangeFilter& filter() const { return filter_; }
    const AuditLogLists& lists() const { return lists_; }
    // "05 Mar 2025 active date" or "01 Mar 2025 - 05 Mar 2025".
    std::string rangeText() const;
    // The six cards, in order, as the keys move among them.
    KeyGroup* cardKeys() const { return cardKeys_; }

    // The page's actions, each behind its guide.
    void pickFromDate();
    void pickToDate();
    void clearFilter();
    void openLog(LogType type);

private:
    void rebuild();
    bool showGuide(const billing_dashboard_screen::GuideInfo& info);
    QWidget* logScreen(LogType type) const;

    LogsSectionInputs inputs_;
    billing_dashboard_screen::DateRangeFilter filter_;
    AuditLogLists lists_;
    billing_dashboard_screen::DateRangeFilterCard* dateCard_;
    QWidget* cards_ = nullptr;
    KeyGroup* cardKeys_;
    QVBoxLayout* column_;
};

} // namespace billing_logs
