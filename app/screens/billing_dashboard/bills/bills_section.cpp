/*
 * Turns the dashboard's record lists into a filtered history that is driven by keys as well as the
 * mouse. Date picks, search text and new inputs all lead to rebuild(), which derives the visible
 * records, figures and entries from inputs_ and filter_ and then renews the filter card, the
 * summary card and the row list. The list calls back into makeRow() for the rows it needs, and
 * makeRow() looks its record up in entries_ by index. Input and appearance changes go through
 * scheduleRebuild(), which waits while a modal dialog is open, whereas the page's own filter
 * actions rebuild at once.
 */
#include "screens/billing_dashboard/bills/bills_section.h"

#include "components/key_group.h"
#include "components/lazy_row_list.h"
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
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace billing_bills {

namespace {

using namespace view_kit;
using billing_dashboard_screen::cssColor;
using billing_dashboard_screen::DashboardIcon;

constexpr const char* kPickerHelpText = "Select bill filter date";
// The record a row shows, so the keys find its row again after a rebuild.
constexpr const char* kRowKeyProperty = "historyRowKey";

// The prefix keeps records of different kinds apart when their ids are equal: a collection and a
// bill that both have id 7 become collection:7 and bill:7. The bill is the fallback and is
// dereferenced without a check, so an entry must hold one of the four records.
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
    // The row itself has to stay at position 0: rebuild() takes controls.first() for the row, and
    // stepFrom() uses the positions in this list as columns.
    QList<QWidget*> items{row};
    if (auto* bill = qobject_cast<SavedBillHistoryTile*>(row))
        items.append(bill->buttons());
    return items;
}

// Rows of a kind are alike in height.
int rowKindOf(const BillingHistoryEntry& entry)
{
    // Tests the records in the same order as rowKeyOf(), with a bill as kind 0. The numbers only
    // tell the kinds apart.
    return entry.gtcTransfer ? 1 : entry.collection ? 2 : entry.salesReturn ? 3 : 0;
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
    // Each timeout runs scheduleRebuild() again, which either rebuilds or starts the timer once
    // more, so the page looks every 150 ms until the dialog is closed. Starting a timer that
    // already runs only restarts it, so several requests in the meantime end in one rebuild.
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(150);
    connect(rebuildTimer_, &QTimer::timeout, this, &BillsSection::scheduleRebuild);
    // The order matters: rebuild() fills widgets that buildLayout() creates.
    buildLayout();
    rebuild();
    // applyColors() restyles only the page's own frame, search field and clear button. The rows
    // and cards are therefore built anew, which may have to wait for a dialog.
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

    // Created without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    content_ = new QWidget;
    content_->setObjectName("billsContent");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Holds everything that is shown while there are records, so rebuild() can hide it in one step
    // and put the empty state in the same column.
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
    // Clearing the field emits textChanged, so the button takes the same way through
    // setSearchText() as typing does.
    connect(clearSearch_, &QToolButton::clicked, this, [this] { search_->clear(); });

    // A layout of its own keeps the summary card's place between the search and the list, since
    // rebuild() deletes the card and adds a new one.
    flowHost_ = new QVBoxLayout;
    flowHost_->setContentsMargins(0, 0, 0, 0);
    filledColumn->addLayout(flowHost_);

    column->addWidget(filled_);
    // Takes up the spare height, so that a short history stays at the top of the view.
    column->addStretch(1);
    scroll_->setWidget(content_);

    list_ = new LazyRowList(scroll_, filled_);
    list_->setObjectName("billsHistoryList");
    list_->setSpacing(8);
    filledColumn->addWidget(list_);
    rowKeys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
    rowKeys_->setEntryField(search_);
    rowKeys_->setSteps([this](QWidget* item, int key) { return stepFrom(item, key); });
    // The row the keys stand on stays built out of sight: Tab comes back to it.
    list_->setKeep([this](const QWidget* row) {
        const QWidget* current = rowKeys_->current();
        return current && (current == row || row->isAncestorOf(current));
    });
    list_->setRowsChanged([this] { updateRowKeys(); });
    applyColors();
}

void BillsSection::applyColors()
{
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The borders of the card and of the field share %3. The selectors match the object names set
    // in buildLayout(), so renaming a widget there without changing it here loses its style.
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
    // Compared before the move, while inputs_ still holds the old values. The new inputs are
    // stored even when the records are the same, because the callbacks and parties are not part of
    // the comparison and later actions read them from inputs_.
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
    // Slot names, active date and guide mode count as well as the records, so a change in one of
    // them rebuilds the page although no record changed.
    if (a.bills != b.bills || a.salesReturns != b.salesReturns || a.gtcTransfers != b.gtcTransfers
        || a.collections != b.collections || inputs_.slotNames != next.slotNames
        || !(inputs_.activeDate == next.activeDate) || inputs_.guideMode != next.guideMode)
        return false;
    // The open drafts show only while nothing was ever saved.
    if (!b.isEmpty())
        return true;
    // With no records before or after, the empty state is what is on screen, so the summary of the
    // drafts decides whether it has to be drawn again.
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
        // The cast relies on the QVBoxLayout that buildLayout() gave content_. Position 0 puts the
        // empty state above the hidden filled_ and the stretch.
        static_cast<QVBoxLayout*>(content_->layout())->insertWidget(0, empty_);
        entries_.clear();
        figures_ = {};
        return;
    }
    delete empty_;
    empty_ = nullptr;
    filled_->show();
    // The place of the keys is read before anything changes, while rows and entries_ still belong
    // to the old list. place.row counts among the built rows only, and entryBefore turns it into
    // an index of the whole list: with rows 40 to 60 built and the keys on the third of them,
    // place.row is 2 and entryBefore is 42.
    const QList<KeyGroup::Row> rowsBefore = keyRows();
    const KeyGroup::Place place = rowKeys_->placeIn(list_, rowsBefore);
    const int entryBefore = place.row < 0 ? -1 : list_->indexOf(rowsBefore.at(place.row).controls.first());

    // Taken from all returns and not just the visible ones, so a return outside the date range
    // still counts towards the due of a bill inside it.
    dueAdjustedByBill_ = billing_returns::salesReturnDueAdjustedByOriginalBillId(
        billing_returns::SalesReturnList(inputs_.records.salesReturns->begin(), inputs_.records.salesReturns->end()));
    const BillsVisibleRecords visible =
        visibleBillsRecords(inputs_.records, filter_, inputs_.activeDate, inputs_.slotNames);
    figures_ = billsFigures(visible);
    entries_ = billingHistoryEntries(visible);

    filterCard_->setState(qs(billsRangeLabel(filter_, inputs_.activeDate)), qs(billsFromLabel(filter_)),
                          qs(billsToLabel(filter_)), toQStringList(billsFilterChips(figures_)), filter_.hasDates());
    clearSearch_->setVisible(!filter_.search.empty());

    // Deleting the old card also takes it out of flowHost_, so the layout holds a single card
    // after each rebuild.
    delete flowCard_;
    flowCard_ = new BillsFlowSummaryCard(billsFlowTexts(figures_), filled_);
    flowHost_->addWidget(flowCard_);
    // Runs once entries_ and dueAdjustedByBill_ are new, since makeRow() reads both. The key place
    // comes last because it needs rows of the new list.
    rebuildList();
    restoreKeyPlace(place, entryBefore);
}

void BillsSection::rebuildList()
{
    delete emptyList_;
    emptyList_ = nullptr;
    if (entries_.empty()) {
        // Takes away the rows of the previous filter, so that only the message below is left.
        list_->setRows(0, {});
        const BillsEmptyTexts texts = billsEmptyListTexts(filter_, inputs_.activeDate);
        emptyList_ = new billing_dashboard_screen::InlineEmptyState(DashboardIcon::Receipt, qs(texts.title),
                                                                    qs(texts.message), filled_);
        emptyList_->setObjectName("billsEmptyList");
        filled_->layout()->addWidget(emptyList_);
        return;
    }
    // Both callbacks get a bare index and look it up in entries_, also later when scrolling brings
    // up further rows. The count given here must therefore be the size of entries_.
    list_->setRows(
        int(entries_.size()), [this](int index, QWidget* parent) { return makeRow(index, parent); },
        [this](int index) { return rowKindOf(entries_[std::size_t(index)]); });
}

QWidget* BillsSection::makeRow(int index, QWidget* parent)
{
    const BillingHistoryEntry& entry = entries_[std::size_t(index)];
    // The actions can run long after this call. The QPointer becomes null when the page is
    // destroyed, and they then do nothing.
    QPointer<BillsSection> self(this);
    double due = 0;
    SavedBillActions actions;
    // Only a bill has a due and actions. Rows of the other kinds are made with a due of 0 and no
    // action set.
    if (entry.bill) {
        due = billing_returns::billOutstandingAfterReturns(*entry.bill, dueAdjustedByBill_);
        // The actions hold their own copy of the record pointer instead of the reference into
        // entries_, which the next rebuild replaces.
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
    QWidget* row = makeBillingHistoryTile(entry, inputs_.slotNames, due, std::move(actions), parent);
    row->setProperty(kRowKeyProperty, rowKeyOf(entry));
    return row;
}

void BillsSection::updateRowKeys()
{
    // Gives the key group the rows built at this moment, each followed by its buttons. It runs on
    // every change of the built rows, as the group would otherwise keep items of rows that are no
    // longer there.
    QList<QWidget*> items;
    for (QWidget* row : list_->builtRows())
        items.append(rowKeyItems(row));
    rowKeys_->setItems(items);
}

QWidget* BillsSection::stepFrom(QWidget* item, int key)
{
    // Climbs from the item, which may be a button inside a tile, to the widget directly under the
    // list, which is the row.
    QWidget* row = item;
    while (row && row->parentWidget() != list_)
        row = row->parentWidget();
    const int index = list_->indexOf(row);
    if (index < 0)
        return nullptr;
    const int last = list_->count() - 1;
    QWidget* next = nullptr;
    // Targets are asked for by list index because the next row may not be built yet, and the key
    // group knows built rows only. At the first or last row Up or Down finds no target and the
    // function returns null.
    switch (key) {
    case Qt::Key_Up:
        next = index > 0 ? list_->bringIntoSight(index - 1) : nullptr;
        break;
    case Qt::Key_Down:
        next = index < last ? list_->bringIntoSight(index + 1) : nullptr;
        break;
    case Qt::Key_PageUp:
        next = list_->turnPage(index, -1);
        break;
    case Qt::Key_PageDown:
        next = list_->turnPage(index, 1);
        break;
    case Qt::Key_Home:
        // Home and End go to the row itself, whichever of its controls the
        // keys were on.
        return list_->bringIntoSight(0);
    case Qt::Key_End:
        return list_->bringIntoSight(last);
    default:
        return nullptr;
    }
    if (!next)
        return nullptr;
    // Up and down keep to the column the keys were in: a button to the same
    // button of the next bill, else to its row.
    const QList<QWidget*> controls = rowKeyItems(next);
    // Position 0 is the row and its buttons follow. From a bill's third button, position 3, down
    // to a collection, which has only its row, the minimum of 3 and 0 gives 0 and the keys land on
    // the row.
    return controls.at(std::min(rowKeyItems(row).indexOf(item), controls.size() - 1));
}

QList<KeyGroup::Row> BillsSection::keyRows() const
{
    // Covers the built rows only, so a position in this result is not an index into entries_.
    QList<KeyGroup::Row> rows;
    for (QWidget* row : historyRows())
        rows.append({row->property(kRowKeyProperty).toString(), rowKeyItems(row)});
    return rows;
}

void BillsSection::restoreKeyPlace(const KeyGroup::Place& place, int entryBefore)
{
    // A negative row means the keys had no place in the old list, so there is nothing to bring
    // back.
    if (place.row < 0)
        return;
    if (entries_.empty()) {
        // Nothing left to stand on: the search above the list takes the keys.
        if (place.focused)
            search_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The same record, else the row now at its place; built, and in sight
    // when the keys were in the list.
    int index = std::clamp(entryBefore, 0, int(entries_.size()) - 1);
    // The record is searched by key because a new filter can move it to another index. Without a
    // match the clamped index stays: keys on index 9 with 5 entries left go to index 4. The clamp
    // needs at least one entry, which the early return above ensures.
    for (std::size_t at = 0; at < entries_.size(); ++at) {
        if (rowKeyOf(entries_[at]) == place.record) {
            index = int(at);
            break;
        }
    }
    QWidget* row = place.focused ? list_->bringIntoSight(index) : list_->buildRow(index);
    // Keeps the rest of the old place but names the record of the row chosen here, as the old
    // record may be gone from the list.
    KeyGroup::Place there = place;
    there.record = row->property(kRowKeyProperty).toString();
    rowKeys_->restorePlace(there, keyRows());
}

std::vector<QWidget*> BillsSection::historyRows() const
{
    const QList<QWidget*> rows = list_->builtRows();
    return std::vector<QWidget*>(rows.begin(), rows.end());
}

void BillsSection::setSearchText(const QString& text)
{
    const std::string next = text.toStdString();
    // An unchanged text ends here and saves a rebuild; a changed one rebuilds at once, without a
    // delay for further typing.
    if (next == filter_.search)
        return;
    filter_.search = next;
    rebuild();
}

bool BillsSection::showGuide(const billing_dashboard_screen::GuideInfo& info)
{
    // True tells the caller to stop, because the guide takes the place of the action. The answer
    // is also true when no showGuide callback was given, so the date actions stay blocked in guide
    // mode either way.
    if (!inputs_.guideMode)
        return false;
    if (inputs_.showGuide)
        inputs_.showGuide(info);
    return true;
}

// An empty result means no day was chosen, and the callers then leave the filter and the list as
// they are. The inputs' own picker goes before the dashboard's.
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
    // Only the dates are reset. The search text stays, so the list can still be narrowed after
    // Clear.
    filter_.from.reset();
    filter_.to.reset();
    rebuild();
}

void BillsSection::openPaymentSwap(const BillingBill& bill)
{
    // Guide mode is not checked here, unlike in the date actions: the flag and the guide callback
    // go to runPaymentSwap() together with the permission check, the parties and the store
    // operation.
    PaymentSwapCalls calls;
    calls.guideMode = inputs_.guideMode;
    calls.showGuide = inputs_.showGuide;
    calls.requireStaffPermission = inputs_.requireStaffPermission;
    calls.parties = inputs_.parties;
    calls.updateBill = inputs_.updateBill;
    runPaymentSwap(this, bill, calls);
}

} // namespace billing_bills
