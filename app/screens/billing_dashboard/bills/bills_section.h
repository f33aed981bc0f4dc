#pragma once

#include "components/key_group.h"
#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

class LazyRowList;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace billing_dashboard_screen {
class DateRangeFilterCard;
}

namespace billing_bills {

// What the dashboard gives the bills page at every rebuild: its record
// lists and the operations that change the store.
struct BillsSectionInputs
{
    BillsRecords records;
    std::vector<BillingParty> parties;
    billing_home::BillDraftMap drafts;
    billing_dashboard_screen::SlotNames slotNames;
    BillingDateTime activeDate;
    bool guideMode = false;
    std::function<void(const billing_dashboard_screen::GuideInfo&)> showGuide;
    // Replaces the stored bill of the same id, storing with it a borrower
    // new to the store; false when refused.
    std::function<QFuture<bool>(const BillingBill&, const std::optional<BillingParty>& newBorrower)> updateBill;
    std::function<void(const BillingBill&)> openSalesReturn;
    std::function<void(const BillingBill&)> openSalesExchange;
    // Switches the dashboard to the billing home.
    std::function<void()> openBilling;
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    // The date picker ("Select bill filter date"); the dashboard's own when
    // not given.
    std::function<std::optional<BillingDateTime>(QWidget* parent, const QString& helpText,
                                                 const BillingDateTime& initialDate)>
        pickDate;
};

// Page 1 of the dashboard, "Bills & Returns": for a date range (the active
// business date unless From or To is set) the saved bills, transfers,
// collections and returns in one history, newest first, under the date
// filter with its totals, the bill search and the "Bill Flow" summary. A
// store with none of these at all shows the open drafts instead.
//
// The page only reads; its From, To and search survive setInputs().
//
// The history is one Tab stop: Up and Down move from row to row, PageUp and
// PageDown a view's height with the view, Home and End to the first and the
// last row, Left and Right between a bill's row and its three buttons, Enter
// or Space press what is current, and Down in the search field enters the
// list. The place in the list outlives a rebuild (after a swap, a return, a
// search). Only the rows in sight are built, so a day of many thousand
// records answers every key as fast as a short one.
//
// Object names: billsSection, dateRangeFilterCard (the shared date filter card),
// billsSearchField, billsSearchClearButton, billsFlowSummaryCard,
// billsHistoryList, billsEmptyList (an InlineEmptyState), billsEmptyState.
class BillsSection : public QWidget
{
    Q_OBJECT
public:
    explicit BillsSection(BillsSectionInputs inputs, QWidget* parent = nullptr);
    ~BillsSection() override;

    void setInputs(BillsSectionInputs inputs);

    const BillsFilter& filter() const { return filter_; }
    const BillsFigures& figures() const { return figures_; }
    const std::vector<BillingHistoryEntry>& historyEntries() const { return entries_; }
    billing_dashboard_screen::DateRangeFilterCard* filterCard() const { return filterCard_; }
    QLineEdit* searchField() const { return search_; }
    // The rows built, in list order: those in sight and a little around,
    // and the one the keys stand on.
    std::vector<QWidget*> historyRows() const;
    // The list's keys: its rows and their buttons, one Tab stop.
    KeyGroup* rowKeys() const { return rowKeys_; }

    // The date actions; in guide mode each only shows the date filter guide.
    void pickFromDate();
    void pickToDate();
    void clearFilter();
    // Shows the guide in guide mode and answers true.
    bool showGuide(const billing_dashboard_screen::GuideInfo& info);
    void openPaymentSwap(const BillingBill& bill);

private:
    void buildLayout();
    void rebuild();
    void scheduleRebuild();
    std::optional<BillingDateTime> pickDay(const BillingDateTime& initial);
    void rebuildList();
    QWidget* makeRow(int index, QWidget* parent);
    void updateRowKeys();
    // Where a key of the list goes from `item`.
    QWidget* stepFrom(QWidget* item, int key);
    void setSearchText(const QString& text);
    void applyColors();
    bool sameRecordsAs(const BillsSectionInputs& next) const;
    // The rows built as the list's keys see them.
    QList<KeyGroup::Row> keyRows() const;
    // `entryBefore`: the place's row in the list before it was built anew.
    void restoreKeyPlace(const KeyGroup::Place& place, int entryBefore);

    BillsSectionInputs inputs_;
    BillsFilter filter_;
    BillsFigures figures_;
    std::vector<BillingHistoryEntry> entries_;
    // The returned totals of all returns by bill id, for the rows' due.
    billing_returns::DueAdjustedByBillId dueAdjustedByBill_;
    QTimer* rebuildTimer_ = nullptr;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* filled_ = nullptr;
    QWidget* empty_ = nullptr;
    billing_dashboard_screen::DateRangeFilterCard* filterCard_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QVBoxLayout* flowHost_ = nullptr;
    QWidget* flowCard_ = nullptr;
    LazyRowList* list_ = nullptr;
    QWidget* emptyList_ = nullptr;
    KeyGroup* rowKeys_ = nullptr;
};

} // namespace billing_bills
