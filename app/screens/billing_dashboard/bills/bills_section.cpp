#include "screens/billing_dashboard/bills/bills_section.h"

#include "components/key_group.h"
#include "screens/billing_dashboard/bills/billing_history_tile.h"
#include "screens/billing_dashboard/bills/bills_empty_state.h"
#include "screens/billing_dashboard/bills/bills_flow_summary_card.h"
#include "screens/billing_dashboard/bills/bills_guides.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/bills/payment_swap_flow.h"
#include "screens/billing_dashboard/bills/saved_bill_history_tile.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "services/shell/appearance_service.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace billing_bills {

namespace {

using namespace view_kit;
using billing_dashboard_screen::cssColor;
using billing_dashboard_screen::DashboardIcon;

constexpr const char* kPickerHelpText = "Select bill filter date";
// Rows are built ahead while the built ones end less than this far below
// what is in view.
constexpr int kRowsAheadPixels = 600;
// The record a row shows, so the keys find its row again after a rebuild.
constexpr const char* kRowKeyProperty = "historyRowKey";

QString rowKeyOf(const BillingHistoryEntry& entry)
{
    if (entry.gtcTransfer)
        return QStringLiteral("gtc:") + qs(entry.gtcTransfer->id);
    if (entry.collection)
        return QStringLiteral("collection:") + qs(entry.collection->id);
    if (entry.salesReturn)
        return QStringLiteral("return:") + qs(entry.salesReturn->id);
    return QStringLiteral("bill:") + qs(entry.bill->id);
}

// What the keys stop at on a row: the row, then a bill's buttons.
QList<QWidget*> rowKeyItems(QWidget* row)
{
    QList<QWidget*> items{row};
    if (auto* bill = qobject_cast<SavedBillHistoryTile*>(row))
        items.append(bill->buttons());
    return items;
}

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    list.reserve(qsizetype(texts.size()));
    for (const std::string& text : texts)
        list.append(qs(text));
    return list;
}

} // namespace

BillsSection::BillsSection(BillsSectionInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName("billsSection");
    rebuildTimer_ = new QTimer(this);
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(150);
    connect(rebuildTimer_, &QTimer::timeout, this, &BillsSection::scheduleRebuild);
    buildLayout();
    rebuild();
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] {
        applyColors();
        scheduleRebuild();
    });
}

BillsSection::~BillsSection() = default;

void BillsSection::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("billsScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);

    content_ = new QWidget;
    content_->setObjectName("billsContent");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    filled_ = new QWidget(content_);
    auto* filledColumn = new QVBoxLayout(filled_);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    filledColumn->setSpacing(12);

    filterCard_ = new billing_dashboard_screen::DateRangeFilterCard(filled_);
    filledColumn->addWidget(filterCard_);
    connect(filterCard_, &billing_dashboard_screen::DateRangeFilterCard::pickFromRequested, this,
            &BillsSection::pickFromDate);
    connect(filterCard_, &billing_dashboard_screen::DateRangeFilterCard::pickToRequested, this,
            &BillsSection::pickToDate);
    connect(filterCard_, &billing_dashboard_screen::DateRangeFilterCard::clearRequested, this,
            &BillsSection::clearFilter);

    auto* searchCard = new QFrame(filled_);
    searchCard->setObjectName("billsSearchCard");
    searchCard->setAttribute(Qt::WA_StyledBackground);
    auto* searchRow = new QHBoxLayout(searchCard);
    searchRow->setContentsMargins(12, 10, 12, 10);
    search_ = new QLineEdit(searchCard);
    search_->setObjectName("billsSearchField");
    search_->setPlaceholderText(QStringLiteral("Search saved bills by slot, bill number or product name"));
    billing_dashboard_screen::dialog_kit::addSearchIcon(search_);
    searchRow->addWidget(search_, 1);
    clearSearch_ = new QToolButton(searchCard);
    clearSearch_->setObjectName("billsSearchClearButton");
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->setAutoRaise(true);
    clearSearch_->setCursor(Qt::PointingHandCursor);
    clearSearch_->setVisible(false);
    searchRow->addWidget(clearSearch_);
    filledColumn->addWidget(searchCard);
    connect(search_, &QLineEdit::textChanged, this, &BillsSection::setSearchText);
    connect(clearSearch_, &QToolButton::clicked, this, [this] { search_->clear(); });

    flowHost_ = new QVBoxLayout;
    flowHost_->setContentsMargins(0, 0, 0, 0);
    filledColumn->addLayout(flowHost_);

    list_ = new QWidget(filled_);
    list_->setObjectName("billsHistoryList");
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(8);
    filledColumn->addWidget(list_);
    rowKeys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
    rowKeys_->setEntryField(search_);

    column->addWidget(filled_);
    column->addStretch(1);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    // More rows are built as the end of the list comes near.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= scroll_->verticalScrollBar()->maximum() - kRowsAheadPixels)
            appendRows(kRowsPerBatch);
    });
    applyColors();
}

void BillsSection::applyColors()
{
    const auto colors = billing_dashboard_screen::dashboardColors();
    content_->setStyleSheet(
        QStringLiteral("QWidget#billsContent { background-color: %1; }"
                       "QFrame#billsSearchCard { background-color: %2; border: 1px solid %3; border-radius: 12px; }"
                       "QLineEdit#billsSearchField { background-color: %4; color: %5; border: 1px solid %3;"
                       " border-radius: 8px; padding: 7px 10px; }")
            .arg(cssColor(colors.canvas), cssColor(colors.surface), cssColor(colors.sectionBorder),
                 cssColor(colors.surfaceAlt), cssColor(colors.text)));
    clearSearch_->setIcon(billing_dashboard_screen::dashboardIconSet(DashboardIcon::Close, colors.mutedText, 18));
}

void BillsSection::setInputs(BillsSectionInputs inputs)
{
    const bool same = sameRecordsAs(inputs);
    inputs_ = std::move(inputs);
    if (!same)
        scheduleRebuild();
}

void BillsSection::scheduleRebuild()
{
    // A dialog opened from a row may still be on screen (details, swap,
    // return): the row must outlive it, so the list waits until it closes.
    if (QApplication::activeModalWidget()) {
        rebuildTimer_->start();
        return;
    }
    rebuild();
}

bool BillsSection::sameRecordsAs(const BillsSectionInputs& next) const
{
    const BillsRecords& a = inputs_.records;
    const BillsRecords& b = next.records;
    if (a.bills != b.bills || a.salesReturns != b.salesReturns || a.gtcTransfers != b.gtcTransfers
        || a.collections != b.collections || inputs_.slotNames != next.slotNames
        || !(inputs_.activeDate == next.activeDate) || inputs_.guideMode != next.guideMode)
        return false;
    // The open drafts show only while nothing was ever saved.
    if (!b.isEmpty())
        return true;
    const ActiveDraftsSummary before = activeDraftsSummary(inputs_.drafts, inputs_.slotNames);
    const ActiveDraftsSummary after = activeDraftsSummary(next.drafts, next.slotNames);
    return before.line == after.line && before.rows.size() == after.rows.size();
}

void BillsSection::rebuild()
{
    if (inputs_.records.isEmpty()) {
        filled_->hide();
        delete empty_;
        empty_ = new BillsEmptyState(activeDraftsSummary(inputs_.drafts, inputs_.slotNames), inputs_.openBilling,
                                     content_);
        static_cast<QVBoxLayout*>(content_->layout())->insertWidget(0, empty_);
        entries_.clear();
        figures_ = {};
        return;
    }
    delete empty_;
    empty_ = nullptr;
    filled_->show();
    const KeyGroup::Place place = rowKeys_->placeIn(list_, keyRows());

    dueAdjustedByBill_ = billing_returns::salesReturnDueAdjustedByOriginalBillId(
        billing_returns::SalesReturnList(inputs_.records.salesReturns->begin(), inputs_.records.salesReturns->end()));
    const BillsVisibleRecords visible =
        visibleBillsRecords(inputs_.records, filter_, inputs_.activeDate, inputs_.slotNames);
    figures_ = billsFigures(visible);
    entries_ = billingHistoryEntries(visible);

    filterCard_->setState(qs(billsRangeLabel(filter_, inputs_.activeDate)), qs(billsFromLabel(filter_)),
                          qs(billsToLabel(filter_)), toQStringList(billsFilterChips(figures_)), filter_.hasDates());
    clearSearch_->setVisible(!filter_.search.empty());

    delete flowCard_;
    flowCard_ = new BillsFlowSummaryCard(billsFlowTexts(figures_), filled_);
    flowHost_->addWidget(flowCard_);
    rebuildList();
    restoreKeyPlace(place);
}

void BillsSection::rebuildList()
{
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shownRows_ = 0;
    if (entries_.empty()) {
        const BillsEmptyTexts texts = billsEmptyListTexts(filter_, inputs_.activeDate);
        auto* empty = new billing_dashboard_screen::InlineEmptyState(DashboardIcon::Receipt, qs(texts.title),
                                                                     qs(texts.message), list_);
        empty->setObjectName("billsEmptyList");
        listLayout_->addWidget(empty);
        rowKeys_->setItems({});
        return;
    }
    appendRows(kRowsPerBatch);
    fillViewport();
}

void BillsSection::fillViewport()
{
    // Scrolling builds the further rows; a list that ends within sight has
    // nothing to scroll, so it is filled here.
    while (shownRows_ < int(entries_.size())) {
        const int listTop = list_->mapTo(content_, QPoint(0, 0)).y();
        const int built = listTop + listLayout_->sizeHint().height();
        const int seen = scroll_->verticalScrollBar()->value() + scroll_->viewport()->height();
        if (built - seen >= kRowsAheadPixels)
            return;
        appendRows(kRowsPerBatch);
    }
}

bool BillsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fillViewport();
    return QWidget::eventFilter(watched, event);
}

void BillsSection::appendRows(int count)
{
    const int end = std::min<int>(int(entries_.size()), shownRows_ + count);
    QPointer<BillsSection> self(this);
    for (; shownRows_ < end; ++shownRows_) {
        const BillingHistoryEntry& entry = entries_[std::size_t(shownRows_)];
        double due = 0;
        SavedBillActions actions;
        if (entry.bill) {
            due = billing_returns::billOutstandingAfterReturns(*entry.bill, dueAdjustedByBill_);
            const BillingRecordPtr<BillingBill> bill = entry.bill;
            actions.swapPayment = [self, bill] {
                if (self)
                    self->openPaymentSwap(*bill);
            };
            actions.returnItems = [self, bill] {
                if (self && self->inputs_.openSalesReturn)
                    self->inputs_.openSalesReturn(*bill);
            };
            actions.exchangeItems = [self, bill] {
                if (self && self->inputs_.openSalesExchange)
                    self->inputs_.openSalesExchange(*bill);
            };
        }
        QWidget* row = makeBillingHistoryTile(entry, inputs_.slotNames, due, std::move(actions), list_);
        row->setProperty(kRowKeyProperty, rowKeyOf(entry));
        listLayout_->addWidget(row);
    }
    QList<QWidget*> items;
    for (QWidget* row : historyRows())
        items.append(rowKeyItems(row));
    rowKeys_->setItems(items);
}

QList<KeyGroup::Row> BillsSection::keyRows() const
{
    QList<KeyGroup::Row> rows;
    for (QWidget* row : historyRows())
        rows.append({row->property(kRowKeyProperty).toString(), rowKeyItems(row)});
    return rows;
}

void BillsSection::restoreKeyPlace(const KeyGroup::Place& place)
{
    if (place.row < 0)
        return;
    const QList<KeyGroup::Row> rows = keyRows();
    if (rows.isEmpty()) {
        // Nothing left to stand on: the search above the list takes the keys.
        if (place.focused)
            search_->setFocus(Qt::OtherFocusReason);
        return;
    }
    rowKeys_->restorePlace(place, rows);
}

std::vector<QWidget*> BillsSection::historyRows() const
{
    std::vector<QWidget*> rows;
    for (int i = 0; i < listLayout_->count(); ++i)
        if (QWidget* widget = listLayout_->itemAt(i)->widget(); widget && widget->objectName() != "billsEmptyList")
            rows.push_back(widget);
    return rows;
}

void BillsSection::setSearchText(const QString& text)
{
    const std::string next = text.toStdString();
    if (next == filter_.search)
        return;
    filter_.search = next;
    rebuild();
}

bool BillsSection::showGuide(const billing_dashboard_screen::GuideInfo& info)
{
    if (!inputs_.guideMode)
        return false;
    if (inputs_.showGuide)
        inputs_.showGuide(info);
    return true;
}

std::optional<BillingDateTime> BillsSection::pickDay(const BillingDateTime& initial)
{
    const QString helpText = QString::fromLatin1(kPickerHelpText);
    if (inputs_.pickDate)
        return inputs_.pickDate(this, helpText, initial);
    return billing_dashboard_screen::showBillingDateFilterPicker(this, helpText, initial);
}

void BillsSection::pickFromDate()
{
    if (showGuide(billsDateFilterGuide()))
        return;
    if (const std::optional<BillingDateTime> day = pickDay(fromPickerInitialDate(filter_, inputs_.activeDate))) {
        filter_ = withPickedFrom(filter_, *day);
        rebuild();
    }
}

void BillsSection::pickToDate()
{
    if (showGuide(billsDateFilterGuide()))
        return;
    if (const std::optional<BillingDateTime> day = pickDay(toPickerInitialDate(filter_, inputs_.activeDate))) {
        filter_ = withPickedTo(filter_, *day);
        rebuild();
    }
}

void BillsSection::clearFilter()
{
    if (showGuide(billsDateFilterGuide()))
        return;
    filter_.from.reset();
    filter_.to.reset();
    rebuild();
}

void BillsSection::openPaymentSwap(const BillingBill& bill)
{
    PaymentSwapCalls calls;
    calls.guideMode = inputs_.guideMode;
    calls.showGuide = inputs_.showGuide;
    calls.requireStaffPermission = inputs_.requireStaffPermission;
    calls.parties = inputs_.parties;
    calls.updateBill = inputs_.updateBill;
    runPaymentSwap(this, bill, calls);
}

} // namespace billing_bills
