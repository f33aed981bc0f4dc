/*
 * Builds the widgets that show the product change log and GTC transfers: two log screens, the
 * tiles that fill them, a tappable history tile with its details dialog, and a summary board. The
 * screens share a base that lays out the app bar, date banner and scrolling panel; a derived
 * constructor passes it the title and heading, then adds a tile per record or an empty state.
 * Texts are formatted into labels during construction, so a later change to a record does not
 * reach a tile already built. The history tile also keeps its record, because its dialog is built
 * on a later tap.
 */
#include "screens/billing_dashboard/shared/catalogue_log_views.h"

#include "components/elided_label.h"
#include "components/key_group.h"
#include "components/navigation/app_navigator.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/active_date_log_banner.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

// GtcHistoryBillTile writes the same colour out by hand in its border, as rgba(94, 53, 177, 0.45):
// 0x5E is 94, 0x35 is 53 and 0xB1 is 177. A change here has to be repeated there.
const QColor kGtcColor(0x5E, 0x35, 0xB1);
// The longest details a log tile shows; the tooltip holds the rest.
constexpr int kDetailLines = 6;

// The object name is what the enclosing widget's QLabel#name rules match, so a renamed label loses
// that styling without any error. Bold is set through the label's own style sheet, which a later
// setStyleSheet on the same label replaces.
QLabel* logLabel(const QString& text, const char* name, QWidget* parent, bool bold = false)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    if (bold)
        result->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return result;
}

// For record texts whose length is not known in advance. Bold is on by default here, the reverse
// of logLabel, so secondary lines have to pass false.
QLabel* elided(const QString& text, const char* name, QWidget* parent, bool bold = true)
{
    return ElidedLabel::make(text, QString::fromLatin1(name), parent, bold);
}

// The icon is drawn in `color` and the square behind it in `tint` at opacity `alpha`; the two
// differ on ReportGtcBoard, which uses a faint white square. tintedIconBadge scales the 22-pixel
// icon down to 21 pixels for a 36-pixel badge, and the fixed size keeps a layout from stretching
// the label.
QLabel* badge(CatalogueIcon icon, const QColor& color, const QColor& tint, double alpha, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setPixmap(tintedIconBadge(catalogueIconPixmap(icon, color, 22), tint, alpha, 36));
    result->setFixedSize(36, 36);
    return result;
}

// Without a default case a compiler can warn about a kind that is not listed. Added leaves the
// switch for the final return, which also covers a value that matches no case.
QPixmap productLogIcon(ProductLogKind kind, const QColor& color)
{
    switch (kind) {
    case ProductLogKind::Deleted:
        return dashboardIconPixmap(DashboardIcon::Delete, color, 20);
    case ProductLogKind::PriceChanged:
        return catalogueIconPixmap(CatalogueIcon::Rupee, color, 20);
    case ProductLogKind::PresetChanged:
        return dashboardIconPixmap(DashboardIcon::Tune, color, 20);
    case ProductLogKind::Imported:
        return catalogueIconPixmap(CatalogueIcon::Upload, color, 20);
    case ProductLogKind::SecurityChanged:
        return dashboardIconPixmap(DashboardIcon::Admin, color, 20);
    case ProductLogKind::Edited:
        return catalogueIconPixmap(CatalogueIcon::Edit, color, 20);
    case ProductLogKind::Added:
        break;
    }
    return catalogueIconPixmap(CatalogueIcon::AddBox, color, 20);
}

} // namespace

// --- Frame -----------------------------------------------------------------------

CatalogueLogScreen::CatalogueLogScreen(const QString& title, const QString& rangeLabel, const QString& heading,
                                       QWidget* parent)
    : QWidget(parent), title_(title)
{
    const DashboardColors c = dashboardColors();
    applyDashboardPalette(this);

    auto* bar = new QFrame(this);
    bar->setObjectName("logScreenAppBar");
    bar->setStyleSheet(QStringLiteral("QFrame#logScreenAppBar { background-color: %1; }"
                                      "QLabel, QToolButton { color: %2; background: transparent; border: none; }")
                           .arg(cssColor(c.pageHeader), cssColor(c.pageHeaderForeground)));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(bar);
    back->setObjectName("logScreenBackButton");
    back->setIcon(dashboardIconSet(DashboardIcon::ArrowBack, c.pageHeaderForeground, 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(QStringLiteral("Back"));
    back->setMinimumSize(40, 40);
    auto* titleLabel = logLabel(title, "logScreenTitle", bar, true);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleLabel->setFont(titleFont);
    barRow->addWidget(back);
    barRow->addWidget(titleLabel, 1);
    // The navigator is looked up at the click and not during construction, so the screen can be
    // built before it is placed under one. Where none is found, the button closes the widget
    // itself.
    connect(back, &QToolButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this))
            navigator->pop();
        else
            close();
    });

    // Created without a parent; it is filled first and handed over through the wrapper and scroll
    // area below.
    auto* content = new QWidget;
    content->setObjectName("logScreenContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* banner = new billing_logs::ActiveDateLogBanner(rangeLabel, content);
    column->addWidget(banner);
    auto* panel = new QFrame(content);
    panel->setObjectName("logScreenPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QFrame#logScreenPanel { %1 } QLabel { color: %2; background: transparent; }")
                             .arg(auditPanelStyle(), cssColor(c.text)));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(14, 14, 14, 14);
    panelColumn->setSpacing(8);
    heading_ = logLabel(heading, "logScreenHeading", panel, true);
    panelColumn->addWidget(heading_);
    panel_ = panel;
    // Starts without items: addEntry collects them and event() hands them over at the first
    // polish.
    entryKeys_ = new KeyGroup(this, KeyGroup::Arrows::List);
    column->addWidget(panel);
    // Takes up the spare height, so a short log keeps its panel at the top instead of stretching
    // it.
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("logScreenScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content's layout is already in place here, as QScrollArea expects when it is given a
    // widget. The scroll area owns the wrapper from now on. The app bar stays outside it and
    // therefore does not scroll away.
    scroll->setWidget(new PcConstrainedBody(content, 1280));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
}

QString CatalogueLogScreen::heading() const
{
    return heading_->text();
}

// Appends the entry below the heading and those added before, so the call order is the display
// order. The panel becomes the entry's parent and owner, which is why the callers here create
// entries without one.
void CatalogueLogScreen::addEntry(QWidget* entry)
{
    entry->setParent(panel_);
    panel_->layout()->addWidget(entry);
    // An entry that reacts to taps must have its TapTarget attached before it gets here, as
    // GtcHistoryBillTile does in its constructor. One attached later would show the entry but
    // leave it out of the key group.
    if (!TapTarget::of(entry))
        return;
    tapEntries_.append(entry);
    // The group is given the complete list again, not just the new entry. Before the first polish
    // this is skipped, so filling a screen with 200 tappable entries costs one setItems call
    // instead of 200.
    if (polished_)
        entryKeys_->setItems(tapEntries_);
}

// Derived constructors add their entries after the base constructor has finished, so the base
// cannot pass them on itself. Qt sends Polish before the widget is first shown, by which time
// those entries are collected.
bool CatalogueLogScreen::event(QEvent* event)
{
    // The flag limits the hand-over to the first Polish event and, from then on, makes addEntry
    // update the group directly.
    if (event->type() == QEvent::Polish && !polished_) {
        polished_ = true;
        entryKeys_->setItems(tapEntries_);
    }
    return QWidget::event(event);
}

// --- Product log --------------------------------------------------------------------

ProductLogScreen::ProductLogScreen(BillingRecordSpan<BillingProductLog> entries,
                                   const QString& rangeLabel, QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("Product & Security Log (%1)").arg(entries.size()), rangeLabel,
                         QStringLiteral("%1 change records").arg(entries.size()), parent)
{
    setObjectName("productLogScreen");
    // The records are shown in the order they arrive, with no sorting here. The pointers are
    // dereferenced unchecked, so none may be null.
    for (const BillingRecordPtr<BillingProductLog>& entry : entries)
        addEntry(new ProductLogTile(*entry));
    // With no records the title still reads "(0)" and the heading "0 change records"; this entry
    // fills the panel in place of tiles.
    if (entries.empty())
        addEntry(new InlineEmptyState(DashboardIcon::Inventory, QStringLiteral("No change logs"),
                                      QStringLiteral("Product additions, edits, price changes, deletions and security "
                                                     "resets for the selected range will appear here.")));
}

// Works on the kind that productLogKind derives from the action text, the same kind that picks the
// icon, so colour and icon of a tile follow one classification.
QColor ProductLogTile::actionColor(const std::string& action)
{
    switch (productLogKind(action)) {
    case ProductLogKind::Deleted:
        return {0xD8, 0x45, 0x2F};
    case ProductLogKind::PriceChanged:
        return {0xE8, 0x79, 0x22};
    case ProductLogKind::Imported:
        return {0x60, 0xA5, 0xFA};
    case ProductLogKind::SecurityChanged:
        return pcAccentColor();
    // Added, Edited and PresetChanged share this green; their icons tell them apart.
    default:
        return {0x2E, 0x7D, 0x32};
    }
}

ProductLogTile::ProductLogTile(const BillingProductLog& entry, QWidget* parent) : QFrame(parent)
{
    setObjectName("productLogTile");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#productLogTile { %1 } QLabel { background: transparent; color: %2; }"
                                 "QLabel#productLogTime { color: %3; font-size: 11px; }")
                      .arg(auditEntryStyle(), cssColor(c.text), cssColor(c.mutedText)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName("productLogIcon");
    icon->setPixmap(productLogIcon(productLogKind(entry.action), actionColor(entry.action)));
    row->addWidget(icon);
    row->addWidget(elided(qs(productLogTitle(entry)), "productLogTitle", this), 1);
    column->addLayout(row);
    column->addWidget(logLabel(qs(billing_formatters::formatDateTime(entry.time)), "productLogTime", this));
    // Trimming serves only the test: details made of blanks get no label and leave no gap, while
    // other details are shown with their spacing untouched.
    if (!text_utils::trim(entry.details).empty()) {
        // Details quote what the shop typed, which may be one long run
        // without a blank: they break anywhere rather than widen the log.
        column->addWidget(ElidedLabel::make(qs(entry.details), QStringLiteral("productLogDetails"), this, false,
                                            kDetailLines));
    }
}

// --- Transfers ------------------------------------------------------------------------

GtcLogScreen::GtcLogScreen(BillingRecordSpan<BillingGtcTransfer> transfers,
                           const QString& rangeLabel, QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("GTC Log (%1)").arg(transfers.size()), rangeLabel, qs(gtcLogHeading(transfers)),
                         parent)
{
    setObjectName("gtcLogScreen");
    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : transfers)
        addEntry(new GtcTransferTile(*transfer));
    if (transfers.empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Warehouse, QStringLiteral("No GTC logs"),
                                           QStringLiteral("Saved GTC transfers for the selected date range will appear "
                                                          "here."));
        // InlineEmptyState is constructed with a DashboardIcon, but the arrow wanted here belongs
        // to the catalogue set, so the pixmap is replaced afterwards. The lookup depends on the
        // label's object name; if it finds nothing, the warehouse icon stays.
        if (auto* icon = empty->findChild<QLabel*>("inlineEmptyStateIcon"))
            icon->setPixmap(catalogueIconPixmap(CatalogueIcon::MoveDown, pcAccentColor(), 40));
        addEntry(empty);
    }
}

namespace {

// Shared by the transfer tile and the details dialog, so both show an item alike. The name takes
// the spare width and is shortened when space runs out, which leaves the quantity readable.
QWidget* gtcProductRow(const BillingGtcItem& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("gtcTransferProductRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(elided(qs(item.productName), "gtcProductName", row), 1);
    auto* quantity = logLabel(qs(stock_quantity::formatStockQty(item.quantity)), "gtcProductQuantity", row);
    // A label's own style sheet wins over its ancestors' rules, so this colour replaces the
    // general QLabel colour set by the tile or dialog.
    quantity->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(cssColor(kGtcColor)));
    layout->addWidget(quantity);
    return row;
}

} // namespace

// Lists every item of the transfer in full and has no tap action, unlike GtcHistoryBillTile, which
// sums the items up in one line and opens a dialog.
GtcTransferTile::GtcTransferTile(const BillingGtcTransfer& transfer, QWidget* parent) : QFrame(parent)
{
    setObjectName("gtcTransferTile");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#gtcTransferTile { %1 } QLabel { background: transparent; color: %2; }"
                                 "QLabel#gtcTransferLine { color: %3; }")
                      .arg(auditEntryStyle(), cssColor(c.text), cssColor(c.mutedText)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(badge(CatalogueIcon::Swap, kGtcColor, kGtcColor, 0.12, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(elided(QStringLiteral("GTC #%1").arg(qs(transfer.id)), "gtcTransferTitle", this));
    texts->addWidget(logLabel(qs(gtcTransferTileLine(transfer)), "gtcTransferLine", this));
    top->addLayout(texts, 1);
    column->addLayout(top);
    for (const BillingGtcItem& item : transfer.items)
        column->addWidget(gtcProductRow(item, this));
}

// The parameter is moved into transfer_ before the body runs, so the code below has to read
// transfer_ and not the moved-from argument.
GtcHistoryBillTile::GtcHistoryBillTile(BillingRecordPtr<BillingGtcTransfer> transfer, QWidget* parent)
    : QFrame(parent), transfer_(std::move(transfer))
{
    setObjectName("gtcHistoryBillTile");
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Attached in the constructor so that a CatalogueLogScreen finds the target when the tile is
    // passed to addEntry.
    TapTarget::attach(this, [this] { openDetails(); });
    const DashboardColors c = dashboardColors();
    // The fill is chosen by theme, while border and pill keep the fixed transfer colour. The
    // fourth argument fills both places marked %4, the pill's text and its border.
    setStyleSheet(QStringLiteral("QFrame#gtcHistoryBillTile { background-color: %1; border: 1px solid rgba(94, 53, "
                                 "177, 0.45); border-radius: 12px; }"
                                 "QLabel { background: transparent; color: %2; }"
                                 "QLabel#gtcHistoryLine, QLabel#gtcHistoryItems { color: %3; }"
                                 "QLabel#gtcTypePill { color: %4; border: 1px solid %4; border-radius: 8px;"
                                 " padding: 1px 8px; font-weight: bold; font-size: 11px; }")
                      .arg(c.light ? QStringLiteral("#F3E8FF") : QStringLiteral("#171229"), cssColor(c.text),
                           cssColor(c.mutedText), cssColor(kGtcColor)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(badge(CatalogueIcon::MoveDown, kGtcColor, kGtcColor, 0.12, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(logLabel(QStringLiteral("GTC Transfer"), "gtcHistoryTitle", this, true));
    titleRow->addWidget(logLabel(QStringLiteral("GTC"), "gtcTypePill", this));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(elided(qs(gtcHistoryTileLine(*transfer_)), "gtcHistoryLine", this, false));
    // A transfer without items gets no items line, so the tile ends after the summary line.
    if (!transfer_->items.empty())
        texts->addWidget(elided(qs(gtcHistoryItemsLine(*transfer_)), "gtcHistoryItems", this, false));
    row->addLayout(texts, 1);
}

// exec() returns once the dialog is closed. Its result is ignored because the dialog only displays
// the transfer and offers no choice.
void GtcHistoryBillTile::openDetails()
{
    GtcTransferDetailsDialog dialog(*transfer_, this);
    dialog.exec();
}

// Reads the transfer only while constructing and keeps no reference to it. The details go into a
// scroll area and the Close button below it, so a long item list cannot push the button out of
// reach.
GtcTransferDetailsDialog::GtcTransferDetailsDialog(const BillingGtcTransfer& transfer, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("gtcTransferDetailsDialog");
    setWindowTitle(QStringLiteral("GTC Transfer"));
    setModal(true);
    setMinimumWidth(380);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QDialog#gtcTransferDetailsDialog { background-color: %1; }"
                                 "QLabel { color: %2; background: transparent; }"
                                 "QLabel#gtcDetailsDate { color: %3; }"
                                 "QFrame#gtcDetailsDivider { background-color: %4; max-height: 1px; }")
                      .arg(cssColor(c.surface), cssColor(c.text), cssColor(c.mutedText), cssColor(c.sectionBorder)));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(6);
    column->addWidget(logLabel(QStringLiteral("GTC Transfer"), "gtcDetailsTitle", content, true));
    column->addWidget(logLabel(QStringLiteral("GTC #%1").arg(qs(transfer.id)), "gtcDetailsId", content, true));
    column->addWidget(logLabel(qs(billing_formatters::formatDateTime(transfer.date)), "gtcDetailsDate", content));
    // Makes a new line at each call, since a widget can sit in a layout only once and the item
    // list needs one above and one below.
    const auto divider = [content] {
        auto* line = new QFrame(content);
        line->setObjectName("gtcDetailsDivider");
        line->setFixedHeight(1);
        return line;
    };
    column->addWidget(divider());
    for (const BillingGtcItem& item : transfer.items)
        column->addWidget(gtcProductRow(item, content));
    column->addWidget(divider());
    auto* total = logLabel(QStringLiteral("Total Qty: %1").arg(qs(stock_quantity::formatStockQty(transfer.totalQuantity()))),
                        "gtcDetailsTotal", content, true);
    total->setAlignment(Qt::AlignRight);
    // Replaces the style sheet logLabel has set, so bold has to be repeated along with the larger
    // size.
    total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    column->addWidget(total);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("gtcDetailsCloseButton");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    layout->addLayout(actions);
}

// Shows the count and quantity exactly as the caller passes them; nothing is added up here, so
// both must already cover the range named in the label.
ReportGtcBoard::ReportGtcBoard(int count, double totalQuantity, const QString& rangeLabel, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("reportGtcBoard");
    setAttribute(Qt::WA_StyledBackground);
    // The background is the same dark colour in either theme, so the text takes the dark-panel
    // colours instead of those from dashboardColors(), which could be dark on dark in the light
    // theme.
    setStyleSheet(QStringLiteral("QFrame#reportGtcBoard { background-color: #171229; border-radius: 12px; }"
                                 "QLabel { background: transparent; color: %1; }"
                                 "QLabel#reportGtcCount { font-size: 18px; font-weight: bold; }"
                                 "QLabel#reportGtcQuantity { color: %2; }")
                      .arg(cssColor(pcDarkPanelTextColor()), cssColor(pcDarkPanelMutedTextColor())));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(badge(CatalogueIcon::MoveDown, kGtcColor, Qt::white, 0.08, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(logLabel(QStringLiteral("%1 GTC transfers").arg(count), "reportGtcCount", this));
    // Both values go into one arg() call, so a percent sign followed by a digit in the range label
    // is not taken for another placeholder.
    auto* quantity = logLabel(QStringLiteral("Qty %1 moved in %2")
                               .arg(qs(stock_quantity::formatStockQty(totalQuantity)), rangeLabel),
                           "reportGtcQuantity", this);
    // The range label can be long; wrapping lets the board grow in height instead of demanding
    // more width.
    quantity->setWordWrap(true);
    texts->addWidget(quantity);
    row->addLayout(texts, 1);
}

} // namespace billing_dashboard_screen
