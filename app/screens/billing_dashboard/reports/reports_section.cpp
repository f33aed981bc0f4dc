/*
 * Runs the reports page by building its whole content anew after each change. The state that
 * survives is the inputs, the date range, the sold-items category and the chosen focus; compute()
 * turns these into data_, and buildContent() and addFocusBoards() turn data_ into widgets.
 * Handlers for dates, category and focus change one part of that state and call rebuild(), which
 * also carries the scroll position and keyboard focus across. New inputs from outside go through
 * rebuildWhenNoDialog() instead, so that boards are not replaced under an open dialog.
 */
#include "screens/billing_dashboard/reports/reports_section.h"

#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/reports/accounts_boards.h"
#include "screens/billing_dashboard/reports/expense_board.h"
#include "screens/billing_dashboard/reports/report_guides.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "screens/billing_dashboard/reports/staff_boards.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/reports/day_close_views.h"
#include "services/billing_reports/billing_accounting_service.h"
#include "services/billing_reports/billing_profitability_service.h"
#include "services/billing_tax/billing_tax_service.h"
#include "models/billing_formatters.h"
#include "components/key_rules.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using namespace billing_dashboard_screen;

namespace billing_reports {

// The scroll area has to exist before rebuild() runs, since that reads its scroll bar and places
// the content in it. The inputs must already hold a usable store, because the first page is
// computed right here.
ReportsSection::ReportsSection(ReportsSectionInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("reportsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("reportsScrollArea"));
    // The content takes the width of the viewport, so with the horizontal bar switched off the
    // boards have to wrap or shorten their text to fit.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    rebuild();
}

// The inputs change at once but the page may follow later. Until the held rebuild runs, data_ and
// the boards still describe the earlier inputs.
void ReportsSection::setInputs(ReportsSectionInputs inputs)
{
    inputs_ = std::move(inputs);
    rebuildWhenNoDialog();
}

void ReportsSection::rebuildWhenNoDialog()
{
    // A dialog opened from a board runs inside that board's click; replacing
    // the boards under it would pull the button from under the click. The
    // page catches up once the dialog has closed: at once when it was one of
    // the page's own, else when it is next looked for.
    if (QApplication::activeModalWidget()) {
        // Two flags with separate jobs: rebuildHeld_ says the page is behind its inputs,
        // rebuildPending_ says a timer is already running. Three calls to setInputs during one
        // dialog thus start one timer and lead to one rebuild.
        rebuildHeld_ = true;
        if (!rebuildPending_) {
            rebuildPending_ = true;
            // Looks again every 150 ms for as long as a modal dialog is up. Passing this as the
            // context makes Qt drop the call if the page is destroyed first.
            QTimer::singleShot(150, this, [this] {
                rebuildPending_ = false;
                // catchUpAfterDialog() may have rebuilt the page before the timer fired; the flag
                // is then clear and this tick does nothing.
                if (rebuildHeld_)
                    rebuildWhenNoDialog();
            });
        }
        return;
    }
    rebuildHeld_ = false;
    rebuild();
}

// Does nothing unless a rebuild was held back. It goes through the same check again, so if another
// modal dialog is still open the rebuild stays held and the timer carries on.
void ReportsSection::catchUpAfterDialog()
{
    if (rebuildHeld_)
        rebuildWhenNoDialog();
}

// True means the caller must stop, since the tap was used for the guide. It is also true when no
// showGuide callback was given, so guide mode holds back the action even if there is no sheet to
// show.
bool ReportsSection::showGuide(const GuideInfo& info)
{
    if (!inputs_.guideMode)
        return false;
    if (inputs_.showGuide)
        inputs_.showGuide(info);
    return true;
}

// A picker supplied in the inputs takes the place of the built-in one. Both give an empty result
// when no date was chosen, which the handlers take as leaving the range alone.
DatePicker ReportsSection::datePicker() const
{
    if (inputs_.pickDate)
        return inputs_.pickDate;
    return [](QWidget* context, const QString& helpText, const BillingDateTime& initial) {
        return showBillingDateFilterPicker(context, helpText, initial);
    };
}

// Refreshes data_ from the present state. It must run before buildContent(), which reads nothing
// but its results and the state itself. The last argument depends on the focus, so a change of
// focus needs a new compute and not just other boards.
void ReportsSection::compute()
{
    data_ = buildReportPageData(inputs_.store, dates_, inputs_.activeDate, category_,
                                openShiftsCountUpTo(inputs_.store, dateWithCurrentTime(inputs_.activeDate),
                                                    BillingDateTime::now()),
                                focus_ == ReportFocus::staff);
    // The builder has the last word on the category. Taking its answer back keeps the filter
    // button and the next rebuild in step with the rows actually listed.
    category_ = data_.category;
}

// Scroll position and focus are read while the old content is still in place, because both are
// lost once it is taken out. The new content is then built, placed, scrolled and given the focus,
// in that order.
void ReportsSection::rebuild()
{
    compute();
    const int scrolled = scroll_->verticalScrollBar()->value();
    // The control the keys were on (a focus tab, the button whose dialog
    // just saved) is built anew with the boards: the keys follow it to its
    // new self, else to the page's first control, never out of the page.
    QWidget* focused = window()->focusWidget();
    // On the very first rebuild there is no content yet, so this is false and the page leaves the
    // keyboard focus where it is.
    const bool keysInside = scroll_->widget() && focused && scroll_->widget()->isAncestorOf(focused);
    // Only the name is kept, as the widget itself is about to go. A control thus keeps the focus
    // across a rebuild if it gets the same object name each time; one without a name falls back to
    // the first control.
    const QString focusedName = keysInside ? focused->objectName() : QString();
    const bool keysOnTabs = keysInside && isReportFocusTab(focused);
    // The old boards may still be running the click that led here.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    QWidget* content = buildContent();
    // The scroll area becomes the owner of the content, which buildContent() made without a
    // parent.
    scroll_->setWidget(content);
    // The bar limits the value to its own range, so a position of 900 on a page that can now
    // scroll just 400 ends at 400.
    scroll_->verticalScrollBar()->setValue(scrolled);
    if (!keysInside)
        return;
    QWidget* again = focusedName.isEmpty() ? nullptr : content->findChild<QWidget*>(focusedName);
    // On the focus tabs the keys go to the chosen one, the tabs' only Tab
    // stop. An arrow there chooses the next tab before it moves the keys,
    // so they were still on the tab left behind, and would stay on it while
    // the boards of the next one showed.
    if (keysOnTabs)
        again = checkedReportFocusTab(content);
    // The control may have come back disabled, for example when the last action left it nothing to
    // do, or may not accept Tab. Giving it the focus then would leave the keys nowhere useful.
    if (again && again->isEnabled() && (again->focusPolicy() & Qt::TabFocus))
        again->setFocus(Qt::TabFocusReason);
    else
        focusFirstControl(content);
}

// Lays out the parts shared by all four focuses, with the boards of the chosen one below them. It
// reads data_ and the state but changes neither. Connections made here end with their widgets, so
// the next rebuild has none to undo.
QWidget* ReportsSection::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportsContent"));
    // Drawn on the canvas of the current appearance; every rebuild (also
    // the one after an appearance change) takes the colours anew.
    applyDashboardPalette(content);
    applyDashboardPalette(scroll_->viewport());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 24);
    column->setSpacing(12);
    const QString label = qs(data_.range.label);

    auto* filter = new DateRangeFilterCard(content);
    filter->setObjectName(QStringLiteral("dateRangeFilterCard"));
    QStringList chips;
    chips << QString::number(data_.figures.billCount) + QStringLiteral(" bills")
          << QStringLiteral("Paid ") + QString::number(data_.figures.paidCount);
    // Adds a chip only for a count above zero: three expenses give "Expenses 3", none gives no
    // chip. The bill and paid counts above bypass this and are shown even at 0.
    const auto chipIf = [&chips](std::size_t count, const char* word) {
        if (count > 0)
            chips << QString::fromLatin1(word) + QString::number(count);
    };
    chipIf(data_.selection.creditBills.size(), "Credit ");
    chipIf(data_.selection.collections.size(), "Collections ");
    chipIf(data_.selection.expenses.size(), "Expenses ");
    chipIf(data_.selection.salesReturns.size(), "Returns ");
    chipIf(data_.selection.purchases.size(), "Purchases ");
    chipIf(data_.selection.purchaseReturns.size(), "Purchase returns ");
    // Bound by reference to data_, which stays unchanged until the next compute().
    if (const std::optional<BillingStaffShift>& shift = data_.activeShift)
        chips << QStringLiteral("Shift ") + qs(shift->staffName);
    if (data_.storedClose)
        chips << QStringLiteral("Closed");
    // The last argument says whether there is anything to clear. It covers both dates and the
    // category, the same three values clearFilter() resets, and "All" has to be spelled alike in
    // both places.
    filter->setState(label,
                     dates_.from ? qs(billing_formatters::formatDateOnly(*dates_.from)) : QStringLiteral("From"),
                     dates_.to ? qs(billing_formatters::formatDateOnly(*dates_.to)) : QStringLiteral("To"), chips,
                     dates_.from || dates_.to || category_ != "All");
    connect(filter, &DateRangeFilterCard::pickFromRequested, this, &ReportsSection::pickFromDate);
    connect(filter, &DateRangeFilterCard::pickToRequested, this, &ReportsSection::pickToDate);
    connect(filter, &DateRangeFilterCard::clearRequested, this, &ReportsSection::clearFilter);
    column->addWidget(filter);

    column->addWidget(reportExportCard(content, label, [this] { exportReportBundle(); }));
    column->addWidget(reportKpiPanel(content, label, data_.figures));
    column->addWidget(reportFocusSelector(content, focus_, [this](ReportFocus focus) { setReportFocus(focus); }));
    addFocusBoards(content, column);
    // Takes up spare height, so a short page keeps its boards at the top instead of spreading them
    // apart.
    column->addStretch(1);
    return content;
}

// Builds the boards of the chosen focus and no others, so the accounting, tax and profit sums are
// not worked out while another focus is showing. Column order is page order. A new ReportFocus
// value needs a case of its own here, or the page would end after the tabs.
void ReportsSection::addFocusBoards(QWidget* content, QVBoxLayout* column)
{
    const QString label = qs(data_.range.label);
    switch (focus_) {
    case ReportFocus::overview: {
        column->addWidget(reportSectionHeader(content, QStringLiteral("Day Close"),
                                              QStringLiteral("Cash drawer reconciliation for one business date")));
        column->addWidget(dayCloseBoard(content, data_.dayCloseSummary, data_.storedClose, label, data_.range.singleDate,
                                        [this] { openDayCloseDialog(); }));
        column->addWidget(reportSectionHeader(content, QStringLiteral("Payment Mix"),
                                              QStringLiteral("Cash and UPI received in the selected date range")));
        // Both cards get a stretch of 1, so they share the width evenly however long their amounts
        // are.
        auto* mix = new QHBoxLayout;
        mix->setSpacing(12);
        mix->addWidget(reportMixCard(content, "reportCashMixCard", QStringLiteral("Cash"), data_.figures.cashNet,
                                     data_.figures.cashShare, kReportGreen),
                       1);
        mix->addWidget(reportMixCard(content, "reportUpiMixCard", QStringLiteral("UPI"), data_.figures.upiNet,
                                     data_.figures.upiShare, kReportBlue),
                       1);
        column->addLayout(mix);
        column->addWidget(reportReceiptBoard(content, data_.figures));
        column->addWidget(reportCreditBoard(content, data_.figures, label));
        column->addWidget(reportDiscountBoard(content, data_.figures));
        break;
    }
    case ReportFocus::accounting: {
        column->addWidget(reportSectionHeader(content, QStringLiteral("Accounting Snapshot"),
                                              QStringLiteral("Derived double-entry view for the selected date range")));
        column->addWidget(accountingSnapshotBoard(
            content, BillingAccountingService::buildSummary({.bills = data_.selection.bills,
                                                             .collections = data_.selection.collections,
                                                             .expenses = data_.selection.expenses,
                                                             .purchaseReturns = data_.selection.purchaseReturns,
                                                             .purchases = data_.selection.purchases,
                                                             .salesReturns = data_.selection.salesReturns,
                                                             .supplierPayments = data_.selection.supplierPayments})));
        column->addWidget(reportSectionHeader(content, QStringLiteral("Expenses"),
                                              QStringLiteral("Rent, salary, electricity and other operating costs")));
        // The board's actions hold a guarded pointer instead of this, so a call that arrives after
        // the page is gone does nothing.
        QPointer<ReportsSection> self(this);
        ExpenseBoardActions actions;
        // A null expense means a new entry; the edit action below passes the address of an
        // existing one.
        actions.add = [self] {
            if (self)
                self->openExpenseDialog(nullptr);
        };
        // The address is that of the board's own expense and holds only as long as that object
        // does. It must not be kept past the call, since a rebuild replaces the boards and their
        // records.
        actions.edit = [self](const BillingExpense& expense) {
            if (self)
                self->openExpenseDialog(&expense);
        };
        actions.remove = [self](const BillingExpense& expense) {
            if (self)
                self->deleteExpense(expense);
        };
        column->addWidget(expenseManagementBoard(content, data_.selection.expenses, data_.figures.expenseTotal, label, actions));
        column->addWidget(reportSectionHeader(content, QStringLiteral("Tax Summary"),
                                              QStringLiteral("Output tax, input credit and net payable for this range")));
        // Uses the same bills, purchases and purchase returns as exportTaxReport(), so the board
        // and the exported files rest on the same records.
        const BillingNetTaxSummary tax =
            BillingTaxService::buildNetSummary(data_.selection.bills, data_.selection.purchaseReturns, data_.selection.purchases);
        column->addWidget(taxSummaryBoard(content, tax, label, [this] { exportTaxReport(); }));
        column->addWidget(reportSectionHeader(content, QStringLiteral("Profit & Stock Value"),
                                              QStringLiteral("Estimated margin using saved product purchase rates")));
        // The profit summary follows the date range through its bills and expenses. The stock
        // valuation does not: it takes the store's present products, so changing the dates leaves
        // it as it was.
        column->addWidget(profitMarginBoard(
            content,
            BillingProfitabilityService::buildSummary(
                {.bills = data_.selection.bills, .expenses = data_.selection.expenses, .products = *inputs_.store.products}),
            BillingProfitabilityService::buildStockValuation(*inputs_.store.products), label));
        break;
    }
    case ReportFocus::staff: {
        column->addWidget(reportSectionHeader(content, QStringLiteral("Staff Shift"),
                                              QStringLiteral("Staff-wise sales and cash drawer reconciliation")));
        const std::optional<BillingStaffShift>& shift = data_.activeShift;
        // Stays empty when the staff report has no row for an active drawer. The board and
        // expectedShiftCash() both receive it as an optional and have to cope with that.
        std::optional<ShiftDrawerFigures> drawer;
        if (const BillingShiftCashDrawerRow* row = activeDrawerRow(data_.staffReport))
            drawer = ShiftDrawerFigures{row->cashIn(), row->cashOut(), row->expectedClosingCash()};
        // Left empty when no shift is open, which tells the board there is nothing to close.
        std::function<void()> onClose;
        if (shift) {
            // The shift and its expected cash are copied into the closure. A rebuild replaces
            // data_, so a reference or pointer into it could dangle while the closing dialog is
            // open.
            onClose = [this, closing = *shift, expected = expectedShiftCash(&*shift, drawer)] {
                openCloseShiftDialog(closing, expected);
            };
        }
        // The shift is passed as a pointer into data_, or null when none is open. It is good until
        // the next compute(), so the board should take what it needs while being built.
        column->addWidget(staffShiftControlBoard(content, shift ? &*shift : nullptr, drawer,
                                                 [this] { openStartShiftDialog(); }, onClose));
        column->addWidget(staffSalesReportBoard(content, data_.staffReport.staffRows(), label));
        column->addWidget(shiftCashDrawerReportBoard(content, data_.staffReport.shiftRows(), label));
        break;
    }
    case ReportFocus::activity: {
        column->addWidget(reportSectionHeader(content, QStringLiteral("Business Pulse"),
                                              QStringLiteral("Totals inside the selected date range")));
        column->addWidget(reportLifetimeBoard(content, data_.figures));
        column->addWidget(reportSectionHeader(content, QStringLiteral("Sold Items"),
                                              QStringLiteral("Paid and credit bill items, sorted by demand quantity")));
        auto* categoryButton = new ProductCategoryFilterButton(content);
        categoryButton->setObjectName(QStringLiteral("soldItemsCategoryFilter"));
        QStringList options;
        for (const std::string& option : data_.categoryOptions)
            options << qs(option);
        // Shows category_ after compute() has settled it, so the button names the category the
        // rows below were filtered by.
        categoryButton->setState(options, qs(category_));
        // Choosing a category rebuilds the page while this button is still sending its signal.
        // That works because rebuild() removes the old content with deleteLater and does not
        // delete it on the spot.
        connect(categoryButton, &ProductCategoryFilterButton::categorySelected, this,
                [this](const QString& option) { setSoldItemsCategory(option.toStdString()); });
        column->addWidget(categoryButton, 0, Qt::AlignLeft);
        column->addWidget(soldItemsReportCard(content, data_.soldRows, data_.soldQuantity, data_.soldAmount, label,
                                              [this] { printSoldItemsReport(); }));
        column->addWidget(reportSectionHeader(content, QStringLiteral("GTC Movement"),
                                              QStringLiteral("Godown to counter transfers in the selected date range")));
        column->addWidget(reportGtcBoard(content, data_.figures.gtcTransferCount, data_.figures.movedQuantity, label));
        break;
    }
    }
}

// --- Filter, focus and category ------------------------------------------------

void ReportsSection::pickFromDate()
{
    if (showGuide(guides::dateFilter()))
        return;
    // The picker runs until the user answers, and the page may be destroyed in that time; self is
    // tested before dates_ is touched.
    QPointer<ReportsSection> self(this);
    // Opens at the present start of the range, or at the active billing date if none is set.
    const std::optional<BillingDateTime> picked =
        datePicker()(this, QStringLiteral("Select report filter from date"), dates_.from.value_or(inputs_.activeDate));
    if (!picked || !self)
        return;
    dates_ = withFromDate(dates_, *picked);
    rebuild();
}

void ReportsSection::pickToDate()
{
    if (showGuide(guides::dateFilter()))
        return;
    QPointer<ReportsSection> self(this);
    // Opens at the end date, else the start date, else the active billing date. With a start of 5
    // March and no end, the picker opens at 5 March, close to where the end is likely to be.
    const std::optional<BillingDateTime> picked = datePicker()(
        this, QStringLiteral("Select report filter to date"), dates_.to.value_or(dates_.from.value_or(inputs_.activeDate)));
    if (!picked || !self)
        return;
    dates_ = withToDate(dates_, *picked);
    rebuild();
}

// Resets the dates and the sold-items category together, since either one marks the filter card as
// active. The chosen focus stays, so the user remains on the same boards.
void ReportsSection::clearFilter()
{
    if (showGuide(guides::dateFilter()))
        return;
    dates_ = {};
    category_ = "All";
    rebuild();
}

// Has no guide check, unlike the handlers around it, so the tabs still switch in guide mode and
// the user can reach the actions of each focus.
void ReportsSection::setReportFocus(ReportFocus focus)
{
    focus_ = focus;
    rebuild();
}

void ReportsSection::setSoldItemsCategory(const std::string& category)
{
    if (showGuide(guides::soldItemsCategory()))
        return;
    // Stored as given; compute() may put another category in its place during the rebuild that
    // follows.
    category_ = category;
    rebuild();
}

} // namespace billing_reports
