/*
 * Builds the logs page: a date filter card on top, then a card per audit trail with the number of
 * entries in the chosen range. A static table describes the cards, and rebuild() filters the
 * records into lists_, which feeds the chips, the counts and the screens that openLog() creates. A
 * new filter or new inputs therefore have to be followed by rebuild(), or the page and the opened
 * screens would show the old range. The user's actions ask showGuide() first, which in guide mode
 * explains the action instead of letting it run.
 */
#include "screens/billing_dashboard/logs/logs_section.h"

#include "components/key_group.h"
#include "components/line_icons.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/status_badge.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/logs/kot_cancel_log_screen.h"
#include "screens/billing_dashboard/logs/log_entry_parts.h"
#include "screens/billing_dashboard/logs/purchase_return_log_screen.h"
#include "screens/billing_dashboard/shared/tappable_frame.h"
#include "models/billing_formatters.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_logs {

using namespace billing_dashboard_screen;
using namespace log_entry_parts;

namespace {

// One row of the card table. The type ties the row to its count in countOf() and its screen in
// logScreen(). The icon is a function, not a ready pixmap, because a QPixmap needs a running
// application and a static table could outlive it.
struct LogCardKind
{
    LogType type;
    // Serves as the widget's name and as the id in the card's style sheet, so it must be plain
    // Latin-1, valid as a selector and different for each card.
    const char* objectName;
    QString title;
    // "{range}" stands for the range text.
    QString description;
    // Drawn in the accent colour.
    QPixmap (*icon)(const QColor& color);
    // Laid out as 0xAARRGGBB: 0xFFE87922 is opaque, with red E8, green 79 and blue 22.
    QRgb accent;
    // Shown in place of the log screen when the card is tapped in guide mode.
    GuideInfo guide;
};

// The icon functions below share this signature so that the table can hold a plain pointer to
// each. They fix the icon and its size and leave the colour to the card.
QPixmap swapIcon(const QColor& color)
{
    return catalogueIconPixmap(CatalogueIcon::Swap, color, 22);
}

QPixmap receiptIcon(const QColor& color)
{
    return dashboardIconPixmap(DashboardIcon::Receipt, color, 22);
}

QPixmap warehouseIcon(const QColor& color)
{
    return dashboardIconPixmap(DashboardIcon::Warehouse, color, 22);
}

QPixmap inventoryIcon(const QColor& color)
{
    return dashboardIconPixmap(DashboardIcon::Inventory, color, 22);
}

QPixmap cancelIcon(const QColor& color)
{
    return dashboardIconPixmap(DashboardIcon::Close, color, 22);
}

QPixmap transferIcon(const QColor& color)
{
    return catalogueIconPixmap(CatalogueIcon::MoveDown, color, 22);
}

// The table is built on the first call and shared afterwards, so callers must copy a text before
// changing it. Row order is card order. A new trail needs a row here and a case in both countOf()
// and logScreen(), since both fall back to the GTC transfers.
const std::vector<LogCardKind>& logCards()
{
    // The rows are filled by position, so reordering the fields of LogCardKind means reordering
    // every row too.
    static const std::vector<LogCardKind> cards = {
        {LogType::BillSwap, "billSwapLogCard", QStringLiteral("Bill Swap Log"),
         QStringLiteral("Payment type corrections made in {range} only."), swapIcon, 0xFFE87922,
         {QStringLiteral("Bill Swap Log"),
          QStringLiteral("Shows saved bill payment corrections like Cash to UPI or Credit to Paid."),
          {QStringLiteral("Every swap keeps old and new payment values."),
           QStringLiteral("Use this to audit staff corrections.")}}},
        {LogType::SalesReturn, "salesReturnLogCard", QStringLiteral("Sales Return Log"),
         QStringLiteral("Returned stock items and refund modes recorded in {range}."), receiptIcon,
         0xFFD8452F,
         {QStringLiteral("Sales Return Log"),
          QStringLiteral("Shows stock items returned from saved bills with refund details."),
          {QStringLiteral("Only stock-returnable bill items can be returned."),
           QStringLiteral("Each log shows item quantities, refund mode and refund amount."),
           QStringLiteral("Use this to audit stock coming back to counter stock.")}}},
        {LogType::PurchaseReturn, "purchaseReturnLogCard", QStringLiteral("Purchase Return Log"),
         QStringLiteral("Supplier stock returns and refund modes recorded in {range}."), warehouseIcon,
         0xFFC45A1D,
         {QStringLiteral("Purchase Return Log"),
          QStringLiteral("Shows stock returned to suppliers with refund or due adjustment details."),
          {QStringLiteral("Each return reduces stock from the original purchase location."),
           QStringLiteral("Due adjustment returns reduce supplier payable balance."),
           QStringLiteral("Cash or UPI refund returns are visible in accounting reports.")}}},
        {LogType::Product, "productLogCard", QStringLiteral("Product & Security Log"),
         QStringLiteral("Product edits, imports and security changes in {range}."), inventoryIcon,
         0xFF2E7D32,
         {QStringLiteral("Product Change Log"),
          QStringLiteral("Shows products added, edited, deleted, imported, preset changes and security resets."),
          {QStringLiteral("Useful for checking price and stock-setting changes."),
           QStringLiteral("Helps detect accidental product edits.")}}},
        {LogType::KotCancel, "kotCancelLogCard", QStringLiteral("Kitchen KOT Cancel Log"),
         QStringLiteral("Kitchen cancellations in {range}, split by KOT generated and not generated."),
         cancelIcon, 0xFFD8452F,
         {QStringLiteral("Kitchen KOT Cancel Log"),
          QStringLiteral("Shows Kitchen KOT items reduced or removed from active bills."),
          {QStringLiteral("Generated KOT items were already sent to kitchen."),
           QStringLiteral("Not generated KOT items were removed before KOT print."),
           QStringLiteral("This helps detect kitchen/bar item manipulation.")}}},
        {LogType::Gtc, "gtcLogCard", QStringLiteral("GTC Transfer Log"),
         QStringLiteral("Godown to counter transfers made in {range} only."), transferIcon, 0xFF5E35B1,
         {QStringLiteral("GTC Transfer Log"), QStringLiteral("Shows godown to counter stock transfer records."),
          {QStringLiteral("Use it to audit stock moved from godown to counter."),
           QStringLiteral("GTC also appears in Bills with clear GTC color and name.")}}},
    };
    return cards;
}

const GuideInfo kPageGuide{
    QStringLiteral("Logs Guide"),
    QStringLiteral("This screen stores audit trails for important billing changes."),
    {QStringLiteral("Bill swap logs show corrected payment type changes."),
     QStringLiteral("Sales return logs show returned stock items and refund mode."),
     QStringLiteral("Purchase return logs show stock sent back to suppliers."),
     QStringLiteral("Product logs show product/security changes."),
     QStringLiteral("Kitchen logs show KOT generated and not-generated item cancellations.")}};

// Shared by the three filter actions: picking From, picking To and clearing.
const GuideInfo kDateGuide{QStringLiteral("Logs Date Filter"),
                           QStringLiteral("Filters audit logs by active date or selected date range."),
                           {QStringLiteral("Logs are usually reviewed for the active billing date."),
                            QStringLiteral("Use From/To to inspect older changes."),
                            QStringLiteral("Counts on this screen follow the selected date filter.")}};

// The switch has no default, so a compiler can warn about a LogType without a case. Gtc leaves the
// switch for the last return, which also gives the function a result on every path.
std::size_t countOf(const AuditLogLists& lists, LogType type)
{
    switch (type) {
    case LogType::BillSwap:
        return lists.swaps.size();
    case LogType::SalesReturn:
        return lists.salesReturns.size();
    case LogType::PurchaseReturn:
        return lists.purchaseReturns.size();
    case LogType::Product:
        return lists.productLogs.size();
    case LogType::KotCancel:
        return lists.kotCancelLogs.size();
    case LogType::Gtc:
        break;
    }
    return lists.gtcTransfers.size();
}

// The card of one trail: icon on a tinted square, title with its count
// badge, the description, and a chevron.
QFrame* logTypeCard(const LogCardKind& kind, std::size_t count, const QString& rangeText, std::function<void()> onTap,
                    QWidget* parent)
{
    // fromRgba keeps the alpha byte of the accent; the plain QColor constructor would ignore it
    // and make the colour opaque.
    const QColor accent = QColor::fromRgba(kind.accent);
    const DashboardColors c = dashboardColors();
    auto* card = new billing_parties::TappableFrame(std::move(onTap), parent);
    // Must come before the style sheet, which reads the name back to build its selector, for
    // example "QFrame#billSwapLogCard".
    card->setObjectName(QString::fromLatin1(kind.objectName));
    // QLabel is itself a QFrame, so a rule for plain QFrame would draw the border and background
    // around every label as well. The id limits the first rule to the card, and the second clears
    // the labels inside it.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }"
                                       "QFrame#%1 QLabel { background: transparent; border: none; color: %4; }")
                            .arg(card->objectName(), cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setObjectName("logTypeCardIcon");
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(kind.icon(accent));
    // A widget's own style sheet wins over its ancestors' sheets, so this tint shows although the
    // card's sheet makes its labels transparent.
    icon->setStyleSheet(QStringLiteral("QLabel#logTypeCardIcon { background-color: %1; border-radius: 10px; }")
                            .arg(cssColorWithAlpha(accent, 0.08)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    // The stretch gives the title the spare width and pushes the badge to the right edge.
    titleRow->addWidget(boldLabel(kind.title.toStdString(), "logTypeCardTitle", card), 1);
    titleRow->addWidget(
        makeStatusBadge(qs(std::to_string(count) + " logs"), QStringLiteral("logTypeCardCount"), accent, card, 0.10));
    texts->addLayout(titleRow);
    // Works on a copy, because kind belongs to the shared table. With the range "01 Mar 2025 - 05
    // Mar 2025" the GTC text becomes "Godown to counter transfers made in 01 Mar 2025 - 05 Mar
    // 2025 only."
    QString description = kind.description;
    description.replace(QStringLiteral("{range}"), rangeText);
    texts->addWidget(mutedLabel(description.toStdString(), "logTypeCardDescription", card));
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(lineIconPixmap(LineIcon::ChevronRight, c.mutedText, 20));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

} // namespace

GuideInfo logsPageGuide()
{
    return kPageGuide;
}

// Creates the parts that stay for the life of the page; rebuild() fills in the rest. column_,
// dateCard_ and cardKeys_ have to exist before that call, as it uses all three.
LogsSection::LogsSection(LogsSectionInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName("logsSection");
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto* content = new QWidget;
    content->setObjectName("logsContent");
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(12);
    dateCard_ = new DateRangeFilterCard(content);
    dateCard_->setObjectName("dateRangeFilterCard");
    column_->addWidget(dateCard_);
    connect(dateCard_, &DateRangeFilterCard::pickFromRequested, this, &LogsSection::pickFromDate);
    connect(dateCard_, &DateRangeFilterCard::pickToRequested, this, &LogsSection::pickToDate);
    connect(dateCard_, &DateRangeFilterCard::clearRequested, this, &LogsSection::clearFilter);
    // Stays last in the column and takes the spare height, so the cards keep to the top. rebuild()
    // inserts the cards above it.
    column_->addStretch(1);
    cardKeys_ = new KeyGroup(this, KeyGroup::Arrows::List);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("logsScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    content->setStyleSheet(QStringLiteral("QWidget#logsContent { background-color: %1; }")
                               .arg(cssColor(dashboardColors().canvas)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // cards_ is still null here, so the delete in this first run does nothing.
    rebuild();
}

// Replaces the inputs but leaves filter_ alone, so dates the user has picked survive a dashboard
// rebuild.
void LogsSection::setInputs(LogsSectionInputs inputs)
{
    inputs_ = std::move(inputs);
    rebuild();
}

// Uses the same filter and active date as the span in rebuild(), so the text describes the entries
// held in lists_.
std::string LogsSection::rangeText() const
{
    return dateRangeText(filter_, inputs_.activeDate);
}

// Brings everything that depends on the filter or the inputs up to date. The cards are replaced
// rather than updated, so the key position and focus are noted before the old ones are deleted and
// restored on the new ones.
void LogsSection::rebuild()
{
    // Comes first: the chips and the card counts below are read from lists_.
    lists_ = auditLogLists(inputs_.records, dateRangeSpan(filter_, inputs_.activeDate));
    const QString range = qs(rangeText());
    QStringList chips;
    for (const std::string& chip : auditLogChips(lists_))
        chips << qs(chip);
    using billing_formatters::formatDateOnly;
    dateCard_->setState(range, filter_.fromDate ? qs(formatDateOnly(*filter_.fromDate)) : QStringLiteral("From"),
                        filter_.toDate ? qs(formatDateOnly(*filter_.toDate)) : QStringLiteral("To"), chips,
                        filter_.isFiltered());

    // The cards are made anew; the keys stay on the card of the same log.
    const QList<QWidget*> oldCards = cardKeys_->items();
    // Kept as an index because the old card pointers die below. It is -1 when there is no current
    // card.
    const auto current = oldCards.indexOf(cardKeys_->current());
    QWidget* focused = QApplication::focusWidget();
    // Has to be asked before the delete, since destroying a focused widget takes the focus away
    // from it.
    const bool focusOnCard = focused && oldCards.contains(focused);
    // Destroys the old cards at once, and Qt drops the deleted widget from the column, so no stale
    // entry stays in the layout.
    delete cards_;
    // The parent is the scrolled content widget, the same one that holds the date card.
    cards_ = new QWidget(dateCard_->parentWidget());
    cards_->setObjectName("logTypeCards");
    auto* cardColumn = new QVBoxLayout(cards_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(10);
    QList<QWidget*> cards;
    for (const LogCardKind& kind : logCards()) {
        const LogType type = kind.type;
        // The handler may capture this because the card is a descendant of the section and is
        // destroyed with it.
        cards.append(logTypeCard(kind, countOf(lists_, type), range, [this, type] { openLog(type); }, cards_));
        cardColumn->addWidget(cards.last());
    }
    // The date card is at index 0, so the cards go in at 1, between it and the stretch.
    column_->insertWidget(column_->indexOf(dateCard_) + 1, cards_);
    // Shown at once, so the keys can stand on a card right away.
    cards_->show();
    // Relies on the fixed card order: with the keys on the third card, index 2 picks the new third
    // card. For -1, value() returns a null pointer instead of reading out of range.
    cardKeys_->setItems(cards, cards.value(current));
    // Focus returns to a card only if one had it before, so a rebuild does not pull it from
    // another widget.
    if (focusOnCard)
        cardKeys_->keepFocusOn(cardKeys_->current());
}

// Returns true when guide mode has taken over the action, and the caller must then stop. That
// holds even without a showGuide callback: the action is still held back, just with nothing shown.
bool LogsSection::showGuide(const GuideInfo& info)
{
    if (!inputs_.guideMode)
        return false;
    if (inputs_.showGuide)
        inputs_.showGuide(info);
    return true;
}

// The picker runs its own event loop, in which a layout change may rebuild
// the dashboard's page and take this section with it.
void LogsSection::pickFromDate()
{
    if (showGuide(kDateGuide))
        return;
    const QString help = QStringLiteral("Select log filter from date");
    const BillingDateTime initial = filter_.fromDate.value_or(inputs_.activeDate);
    // Turns null if the section is destroyed while the picker is open. Until it is checked, the
    // code after the picker may use only local variables.
    QPointer<LogsSection> self(this);
    // A copy: new inputs may arrive while the picker is up.
    const auto pick = inputs_.pickDate;
    const auto picked = pick ? pick(this, help, initial) : showBillingDateFilterPicker(this, help, initial);
    // An empty result leaves the filter as it was and skips the rebuild.
    if (!self || !picked)
        return;
    pickFilterFromDate(filter_, *picked);
    rebuild();
}

void LogsSection::pickToDate()
{
    if (showGuide(kDateGuide))
        return;
    const QString help = QStringLiteral("Select log filter to date");
    // Tries the To date, then the From date, then the active date. With From at 01 Mar 2025 and no
    // To, the picker starts at 01 Mar 2025.
    const BillingDateTime initial = filter_.toDate.value_or(filter_.fromDate.value_or(inputs_.activeDate));
    QPointer<LogsSection> self(this);
    // A copy: new inputs may arrive while the picker is up.
    const auto pick = inputs_.pickDate;
    const auto picked = pick ? pick(this, help, initial) : showBillingDateFilterPicker(this, help, initial);
    // Members such as filter_ may be touched only once self is known to be alive.
    if (!self || !picked)
        return;
    pickFilterToDate(filter_, *picked);
    rebuild();
}

void LogsSection::clearFilter()
{
    if (showGuide(kDateGuide))
        return;
    // Drops both dates together, so the range falls back to the active date.
    filter_ = {};
    rebuild();
}

// Opens the screen of one trail, or shows the guide of its card in guide mode. The type is
// compared first, so showGuide() runs for the matching row only; outside guide mode it returns
// false and the loop simply finishes.
void LogsSection::openLog(LogType type)
{
    for (const LogCardKind& kind : logCards())
        if (kind.type == type && showGuide(kind.guide))
            return;
    // The new screen has no parent, so one of the two branches below has to settle who deletes it.
    QWidget* screen = logScreen(type);
    // From here the callback is responsible for the screen; nothing in this class keeps or deletes
    // it.
    if (inputs_.openScreen) {
        inputs_.openScreen(screen);
        return;
    }
    // A window without a parent has no owner to free it, so it deletes itself when closed.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Matches the size of the top-level window that contains the page.
    screen->resize(window()->size());
    screen->show();
}

// Makes a fresh screen on each call from the lists of the last rebuild, so it lists the same
// entries that the card counted.
QWidget* LogsSection::logScreen(LogType type) const
{
    const QString range = qs(rangeText());
    switch (type) {
    case LogType::BillSwap:
        return new BillSwapLogScreen(lists_.swaps, range, inputs_.openBillDetails);
    case LogType::SalesReturn:
        return new SalesReturnLogScreen(lists_.salesReturns, range, inputs_.salesReturnHooks);
    case LogType::PurchaseReturn:
        return new PurchaseReturnLogScreen(lists_.purchaseReturns, range);
    case LogType::Product:
        return new ProductLogScreen(lists_.productLogs, range);
    case LogType::KotCancel:
        return new KotCancelLogScreen(lists_.kotCancelLogs, range);
    case LogType::Gtc:
        break;
    }
    return new GtcLogScreen(lists_.gtcTransfers, range);
}

} // namespace billing_logs
