/*
 * Builds the widgets of the reports page from finished figures; it formats and colours them but
 * works out no totals. The framed boards share one path: boardFrame makes the frame and its
 * column, labels, metrics or tiles go into that column, and the frame is handed back, owned by the
 * parent passed in. Nothing is kept between calls, so new figures or a new range mean building the
 * widget again. The focus selector is tied to its two lookups by an object name alone. Clicks
 * leave through the callbacks for focus, export and print.
 */
#include "screens/billing_dashboard/reports/report_boards.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <array>

using namespace billing_dashboard_screen;

namespace billing_reports {

namespace {

QString rupees(double amount)
{
    return qs(wholeRupees(amount));
}

// Set by reportFocusSelector and searched for by both lookups; if the spellings differed,
// isReportFocusTab would answer false and checkedReportFocusTab null, with no error to show why.
constexpr const char* kFocusSelectorName = "reportFocusSelector";

// Drops spaces and slashes from the joined text, so "reportKpi_" with "Net Sales" gives
// reportKpi_NetSales. The name follows the visible label: rewording a tile or tab also renames its
// widget for whoever looks it up.
QString objectNameFor(const char* prefix, const QString& label)
{
    QString name = QString::fromLatin1(prefix) + label;
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('/'));
    return name;
}

// `parent` owns the labels while `column` places them, so both must belong to the same board. Call
// it before adding other content, since the column shows things in the order they were added. The
// result is `parent` again.
QWidget* titledColumn(QWidget* parent, QVBoxLayout* column, const QString& title, const QString& subtitle,
                      const char* titleName)
{
    column->addWidget(textLabel(parent, title, titleName, 13, true));
    if (!subtitle.isEmpty())
        column->addWidget(mutedLabel(parent, subtitle, "boardSubtitle"));
    return parent;
}

} // namespace

QString reportFocusLabel(ReportFocus focus)
{
    // Without a default, a compiler can warn when a new enumerator has no label. Activity leaves
    // the switch and shares the final return with values outside the enumeration, so each path
    // returns a text.
    switch (focus) {
    case ReportFocus::overview:
        return QStringLiteral("Overview");
    case ReportFocus::accounting:
        return QStringLiteral("Accounts");
    case ReportFocus::staff:
        return QStringLiteral("Staff");
    case ReportFocus::activity:
        break;
    }
    return QStringLiteral("Activity");
}

QWidget* reportKpiPanel(QWidget* parent, const QString& rangeLabel, const ReportFigures& figures)
{
    QVBoxLayout* column = nullptr;
    QFrame* panel = boardFrame(parent, "reportKpiPanel", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(panel, DashboardIcon::Reports, pcAccentColor(), 20));
    auto* label = textLabel(panel, rangeLabel, "reportKpiRangeLabel", 0, true);
    head->addWidget(label, 1);
    column->addLayout(head);

    // Orange marks money still owed, however little; zero or a negative balance turns the tile
    // green.
    const QColor receivableColor = figures.receivable > 0 ? kReportOrange : kReportGreen;
    const std::array<MetricData, 4> metrics = {{
        {QStringLiteral("Net Sales"), rupees(figures.netSales),
         QString::number(figures.billCount) + QStringLiteral(" saved bills"), DashboardIcon::Receipt,
         kReportDarkGreen},
        {QStringLiteral("Received"), rupees(figures.received), QStringLiteral("sales + collections"),
         DashboardIcon::PointOfSale, kReportGreen},
        {QStringLiteral("Receivable"), rupees(figures.receivable),
         QString::number(figures.creditBillCount) + QStringLiteral(" credit bills"), DashboardIcon::People,
         receivableColor},
        {QStringLiteral("Avg Bill"), rupees(figures.averageBill), QStringLiteral("net sales / bills"),
         DashboardIcon::Reports, kReportBlue},
    }};
    std::vector<QWidget*> tiles;
    for (const MetricData& metric : metrics) {
        QWidget* tile = metricTile(panel, metric, MetricStyle::outlined);
        tile->setObjectName(objectNameFor("reportKpi_", metric.label));
        tiles.push_back(tile);
    }
    // The function turns a width into a tile count per row: 640 gives 2 and 641 gives 4, so the
    // four tiles form either two rows or one.
    column->addWidget(new TileGrid(tiles, [](int width) { return width > 640 ? 4 : 2; }, 104, panel));
    return panel;
}

// The tabs are wired for `current` as it is at this moment. After onChange reports another focus
// the caller has to build a new selector, because the tab that was current here has no click
// handler and could not lead back.
QWidget* reportFocusSelector(QWidget* parent, ReportFocus current, std::function<void(ReportFocus)> onChange)
{
    auto* selector = new QWidget(parent);
    selector->setObjectName(QLatin1String(kFocusSelectorName));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const DashboardColors colors = dashboardColors();
    // The exclusive group unchecks the old tab when another is clicked, and keeps a click on the
    // checked tab from clearing it.
    auto* tabs = new QButtonGroup(selector);
    tabs->setExclusive(true);
    for (ReportFocus focus : {ReportFocus::overview, ReportFocus::accounting, ReportFocus::staff, ReportFocus::activity}) {
        auto* button = new QPushButton(reportFocusLabel(focus), selector);
        button->setObjectName(objectNameFor("reportFocus_", reportFocusLabel(focus)));
        const bool selected = focus == current;
        button->setCheckable(true);
        // setChecked emits toggled but not clicked, so marking the current tab while building
        // cannot call onChange.
        button->setChecked(selected);
        // The chosen tab stays a Tab stop, so the keys stay on it once the
        // boards under it are built anew.
        tabs->addButton(button);
        button->setMinimumHeight(36);
        // %4 stands twice, so accentStrong becomes both the fill and the border of the checked
        // tab. The :disabled:checked part keeps the chosen tab in those colours while the buttons
        // are disabled. The colours are copied into the text, so a changed theme shows only after
        // a rebuild.
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background-color: %2; border: 1px solid %3; border-radius: 10px;"
                           " font-weight: bold; }"
                           "QPushButton:checked, QPushButton:disabled:checked { color: white; background-color: %4;"
                           " border-color: %4; }")
                .arg(cssColor(colors.text), cssColor(colors.surface), cssColor(colors.sectionBorder),
                     cssColor(colors.accentStrong)));
        // Leaving the current tab unwired means clicking it triggers no rebuild. The callback and
        // the focus are captured by value because the handler runs after this loop has ended.
        if (!selected)
            QObject::connect(button, &QPushButton::clicked, selector, [onChange, focus] { onChange(focus); });
        row->addWidget(button, 1);
    }
    return selector;
}

// Knows a tab by its type and its parent's object name, not by a stored pointer, so the answer
// also holds for a selector built anew. The null test must come first because parentWidget() is
// called on `widget` afterwards.
bool isReportFocusTab(const QWidget* widget)
{
    return widget && qobject_cast<const QPushButton*>(widget) && widget->parentWidget()
           && widget->parentWidget()->objectName() == QLatin1String(kFocusSelectorName);
}

// Searches all levels below `page` for the selector, then only its direct children, where
// reportFocusSelector puts the tabs. findChild settles on one match, so a page should hold one
// selector at a time. A null page, no selector or no checked tab gives null.
QWidget* checkedReportFocusTab(const QWidget* page)
{
    const auto* selector = page ? page->findChild<QWidget*>(QLatin1String(kFocusSelectorName)) : nullptr;
    if (!selector)
        return nullptr;
    for (QPushButton* tab : selector->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (tab->isChecked())
            return tab;
    return nullptr;
}

// onExport is copied into the click handler, which outlives this call. It is called without a
// test, so it must hold a function: an empty std::function throws on the click.
QWidget* reportExportCard(QWidget* parent, const QString& rangeLabel, std::function<void()> onExport)
{
    QVBoxLayout* column = nullptr;
    QFrame* card = boardFrame(parent, "reportExportCard", &column);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(card, DashboardIcon::Backup, pcAccentColor(), 24));
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(card, QStringLiteral("Report Export"), "reportExportTitle", 0, true));
    texts->addWidget(mutedLabel(card, QStringLiteral("PDF + CSV for ") + rangeLabel, "reportExportRange"));
    row->addLayout(texts, 1);
    auto* button = new QPushButton(QStringLiteral("Export"), card);
    button->setObjectName(QStringLiteral("reportExportButton"));
    button->setStyleSheet(filledButtonStyle());
    QObject::connect(button, &QPushButton::clicked, card, [onExport] { onExport(); });
    row->addWidget(button);
    column->addLayout(row);
    return card;
}

// `share` is a fraction of one, not a percentage, and is limited to 0 to 1 for the text and the
// bar alike, while `amount` is shown as given. A share of 0.25 passes 25 to the label and 250 to
// the bar; 1.2 is treated as 1 and a negative share as 0.
QWidget* reportMixCard(QWidget* parent, const char* objectName, const QString& label, double amount, double share,
                       const QColor& color)
{
    QVBoxLayout* column = nullptr;
    QFrame* card = boardFrame(parent, objectName, &column);
    const double clamped = std::clamp(share, 0.0, 1.0);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(card, DashboardIcon::PointOfSale, color, 20));
    head->addStretch(1);
    head->addWidget(textLabel(card, qs(wholeAmount(clamped * 100)) + QStringLiteral("%"), "mixShare", 14, true, color));
    column->addLayout(head);
    column->addWidget(textLabel(card, label, "mixLabel", 0, true, color));
    column->addWidget(textLabel(card, rupees(amount), "mixAmount", 15, true, color));
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("mixBar"));
    // A thousand steps let the bar move in tenths of a percent. The cast below cuts off the rest,
    // so a share of 0.3337 sets 333.
    bar->setRange(0, 1000);
    bar->setValue(int(clamped * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                           .arg(cssColor(pcSurfaceAltColor()), cssColor(color)));
    column->addWidget(bar);
    return card;
}

namespace {

// Prints `net` under the lines exactly as passed; nothing is added up here, so the caller must
// give a net that agrees with the lines. `refunds` is expected as a positive amount.
QWidget* receiptColumn(QWidget* parent, const char* objectName, const QString& title, double bills, double refunds,
                       double collections, double net, const QColor& color)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(textLabel(box, title, "receiptColumnTitle", 0, true, color));
    const auto line = [&](const QString& label, double amount) {
        auto* row = new QHBoxLayout;
        row->addWidget(mutedLabel(box, label, "receiptLineLabel"));
        row->addStretch(1);
        row->addWidget(textLabel(box, rupees(amount), "receiptLineAmount"));
        column->addLayout(row);
    };
    line(QStringLiteral("Bills"), bills);
    // The sign is turned for display: refunds of 100 are shown as minus 100 between bills and
    // collections. Zero refunds get no line at all.
    if (refunds > 0)
        line(QStringLiteral("Refunds"), -refunds);
    line(QStringLiteral("Collections"), collections);
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcSectionBorderColor())));
    column->addWidget(divider);
    column->addWidget(textLabel(box, rupees(net), "receiptColumnNet", 15, true, color));
    return box;
}

} // namespace

// The heading takes `received` as it comes and does not sum the two columns, so the figures
// themselves have to agree. Equal stretch gives both columns the same share of the width.
QWidget* reportReceiptBoard(QWidget* parent, const ReportFigures& f)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "reportReceiptBoard", &column);
    titledColumn(board, column, QStringLiteral("Receipt Reconciliation"),
                 QStringLiteral("Total received ") + rupees(f.received), "receiptBoardTitle");
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // Collections are added to cashNet because it is taken to leave them out. With bills 1000,
    // refunds 100 and collections 50, the column adds up when cashNet is 900: 900 + 50 = 950. The
    // UPI column follows the same rule.
    row->addWidget(receiptColumn(board, "receiptCashColumn", QStringLiteral("Cash"), f.cashSales, f.cashRefunds,
                                 f.cashCollections, f.cashNet + f.cashCollections, kReportGreen),
                   1);
    row->addWidget(receiptColumn(board, "receiptUpiColumn", QStringLiteral("UPI"), f.upiSales, f.upiRefunds,
                                 f.upiCollections, f.upiNet + f.upiCollections, kReportBlue),
                   1);
    column->addLayout(row);
    return board;
}

// collectionsTotal appears twice on purpose of form: as short money text in the metric and with
// two decimals in the sentence below. Both read the same field, so they cannot drift apart.
QWidget* reportCreditBoard(QWidget* parent, const ReportFigures& f, const QString& rangeLabel)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "reportCreditBoard", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(board, QStringLiteral("Credit Control"), "creditBoardTitle", 13, true), 1);
    head->addWidget(dayCloseChip(board, QString::number(f.creditBillCount) + QStringLiteral(" bills")));
    column->addLayout(head);
    auto* metrics = new QHBoxLayout;
    metrics->addWidget(reportSmallMetric(board, QStringLiteral("Pending"), rupees(f.receivable), kReportOrange,
                                         "creditPendingMetric"),
                       1);
    metrics->addWidget(reportSmallMetric(board, QStringLiteral("Collected"), rupees(f.collectionsTotal), kReportGreen,
                                         "creditCollectedMetric"),
                       1);
    column->addLayout(metrics);
    column->addWidget(mutedLabel(board,
                                 rangeLabel + QStringLiteral(" collections: Rs ")
                                     + qs(billing_formatters::formatTwoDecimals(f.collectionsTotal))
                                     + QStringLiteral(" from ") + QString::number(f.collectionCount)
                                     + QStringLiteral(" entries"),
                                 "creditSentence"));
    return board;
}

// Gross, discount and net are separate fields shown as they come. The equation in the subtitle
// holds only if the figures keep to it, as with 1000, 100 and 900. averageDiscount also arrives
// finished, so a range without discounted bills must be settled where the figures are made.
QWidget* reportDiscountBoard(QWidget* parent, const ReportFigures& f)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "reportDiscountBoard", &column);
    titledColumn(board, column, QStringLiteral("Discount Tracking"),
                 QStringLiteral("Gross sales minus discounts equals net sales"), "discountBoardTitle");
    auto* metrics = new QHBoxLayout;
    metrics->addWidget(reportSmallMetric(board, QStringLiteral("Gross"), rupees(f.gross), pcTextColor()), 1);
    metrics->addWidget(reportSmallMetric(board, QStringLiteral("Discount"), rupees(f.discountTotal), kReportOrange), 1);
    metrics->addWidget(reportSmallMetric(board, QStringLiteral("Net"), rupees(f.netSales), kReportGreen), 1);
    column->addLayout(metrics);
    column->addWidget(mutedLabel(board,
                                 QString::number(f.discountedBillCount)
                                     + QStringLiteral(" discounted bills | Avg discount ")
                                     + rupees(f.averageDiscount),
                                 "discountLine"));
    return board;
}

// In spite of the name, the tiles show the figures of the selected range. This board is a plain
// widget without a frame, and its zero margins let the tiles reach its edges. Net Credit stays
// orange even at zero, unlike the Receivable tile of the key figure panel.
QWidget* reportLifetimeBoard(QWidget* parent, const ReportFigures& f)
{
    auto* board = new QWidget(parent);
    board->setObjectName(QStringLiteral("reportLifetimeBoard"));
    auto* column = new QVBoxLayout(board);
    column->setContentsMargins(0, 0, 0, 0);
    const std::array<MetricData, 5> tiles = {{
        {QStringLiteral("Range Sales"), rupees(f.netSales),
         QString::number(f.billCount) + QStringLiteral(" bills after discount"), DashboardIcon::Receipt,
         kReportDarkGreen},
        {QStringLiteral("Discounts"), rupees(f.discountTotal),
         QString::number(f.discountedBillCount) + QStringLiteral(" discounted bills"), DashboardIcon::Tune,
         kReportOrange},
        {QStringLiteral("Net Credit"), rupees(f.receivable),
         QString::number(f.creditBillCount) + QStringLiteral(" pending bills"), DashboardIcon::People, kReportOrange},
        {QStringLiteral("Collected"), rupees(f.collectionsTotal), QStringLiteral("selected range"),
         DashboardIcon::PointOfSale, kReportGreen},
        {QStringLiteral("Waiter Tips"), rupees(f.waiterTips), QStringLiteral("kept outside sales"),
         DashboardIcon::Token, kReportBlue},
    }};
    std::vector<QWidget*> widgets;
    for (const MetricData& tile : tiles) {
        QWidget* widget = metricTile(board, tile, MetricStyle::tinted);
        widget->setObjectName(objectNameFor("reportMini_", tile.label));
        widgets.push_back(widget);
    }
    // With 3 per row above a width of 520 and 2 otherwise, the five tiles fall into rows of 3 and
    // 2, or of 2, 2 and 1.
    column->addWidget(new TileGrid(widgets, [](int width) { return width > 520 ? 3 : 2; }, 104, board));
    return board;
}

// Has no empty state: zero transfers are shown as a count of 0. The quantity goes through the
// stock formatter, as the sold-item quantities do, and not through a money one.
QWidget* reportGtcBoard(QWidget* parent, int transferCount, double movedQuantity, const QString& rangeLabel)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "reportGtcBoard", &column);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(board, DashboardIcon::Warehouse, pcAccentColor(), 24));
    auto* texts = new QVBoxLayout;
    texts->addWidget(
        textLabel(board, QString::number(transferCount) + QStringLiteral(" GTC transfers"), "gtcCount", 14, true));
    texts->addWidget(mutedLabel(board,
                                QStringLiteral("Qty ") + qs(stock_quantity::formatStockQty(movedQuantity))
                                    + QStringLiteral(" moved in ") + rangeLabel,
                                "gtcMoved"));
    row->addLayout(texts, 1);
    column->addLayout(row);
    return board;
}

// `rows` must already be ranked, since the first is announced as the most demanded and the tiles
// keep the given order. The sold totals are passed in and not summed here, so they must cover the
// same rows. Without rows the empty state is returned before a card exists, so there is no print
// button and onPrint is not kept.
QWidget* soldItemsReportCard(QWidget* parent, const std::vector<SoldItemReportRow>& rows, double soldQuantity,
                             double soldAmount, const QString& rangeLabel, std::function<void()> onPrint)
{
    if (rows.empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Inbox, QStringLiteral("No sold items"),
                                           QStringLiteral("Saved paid or credit bills will create sold item reports."),
                                           parent);
        empty->setObjectName(QStringLiteral("soldItemsEmptyState"));
        return empty;
    }
    QVBoxLayout* column = nullptr;
    QFrame* card = boardFrame(parent, "soldItemsReportCard", &column);
    const SoldItemReportRow& top = rows.front();
    auto* head = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(oneLineLabel(card, QStringLiteral("Most demanded: ") + qs(top.name), "soldItemsHeading", 13, true));
    QLabel* line = mutedLabel(card,
                              QStringLiteral("Qty ") + qs(stock_quantity::formatStockQty(top.quantity))
                                  + QStringLiteral(" | Rs ") + qs(wholeAmount(top.amount)) + QStringLiteral(" | ")
                                  + rangeLabel,
                              "soldItemsTopLine");
    line->setWordWrap(true);
    texts->addWidget(line);
    head->addLayout(texts, 1);
    auto* print = new QToolButton(card);
    print->setObjectName(QStringLiteral("printSoldItemsButton"));
    print->setToolTip(QStringLiteral("Print sold items report"));
    print->setIcon(dashboardIconSet(DashboardIcon::Printer, pcAccentColor(), 22));
    print->setIconSize(QSize(22, 22));
    // The handler hands over no rows, so the callback must bring its own. By the note at the
    // bottom, its report includes the items that get no tile here.
    QObject::connect(print, &QToolButton::clicked, card, [onPrint] { onPrint(); });
    head->addWidget(print, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* metrics = new QHBoxLayout;
    metrics->addWidget(reportSmallMetric(card, QStringLiteral("Sold Qty"), qs(stock_quantity::formatStockQty(soldQuantity)),
                                         pcTextColor(), "soldQtyMetric"),
                       1);
    metrics->addWidget(reportSmallMetric(card, QStringLiteral("Sold Amount"), rupees(soldAmount), kReportGreen,
                                         "soldAmountMetric"),
                       1);
    column->addLayout(metrics);

    // Limits the tiles, not the data: 13 rows give ten tiles and a note of +3, while exactly ten
    // give no note.
    constexpr std::size_t kShownRows = 10;
    for (std::size_t i = 0; i < std::min(kShownRows, rows.size()); ++i) {
        const SoldItemReportRow& row = rows[i];
        auto* tile = new QFrame(card);
        tile->setObjectName(QStringLiteral("soldItemTile"));
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(0, 4, 0, 4);
        // Goes by the stored rank, not the position, so a row left at the default rank 0 would get
        // the pale badge even in first place.
        const bool first = row.rank == 1;
        auto* badge = new QLabel(QStringLiteral("#") + QString::number(row.rank), tile);
        badge->setObjectName(QStringLiteral("soldItemRank"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(40, 32);
        badge->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px; font-weight: bold;")
                                 .arg(first ? QStringLiteral("#E1A94A") : QStringLiteral("#FFF4D6"),
                                      first ? QStringLiteral("white") : QStringLiteral("#7A4B00")));
        tileRow->addWidget(badge);
        auto* middle = new QVBoxLayout;
        middle->addWidget(oneLineLabel(tile, qs(row.name), "soldItemName", 0, true));
        middle->addWidget(oneLineLabel(tile,
                                       qs(row.category) + QStringLiteral(" | Qty ")
                                           + qs(stock_quantity::formatStockQty(row.quantity)) + QStringLiteral(" | ")
                                           + QString::number(row.billCount) + QStringLiteral(" bills"),
                                       "soldItemDetail", 0, false, pcMutedTextColor()));
        tileRow->addLayout(middle, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(textLabel(tile, rupees(row.amount), "soldItemAmount", 0, true), 0, Qt::AlignRight);
        // Amount over quantity is the mean rate before the bill discount: 2 sold at 100 and 1 at
        // 130 give 330 / 3 = 110. The test prevents a division by zero, and a negative quantity
        // shows 0 as well.
        const QString average = row.quantity > 0 ? qs(wholeAmount(row.amount / row.quantity)) : QStringLiteral("0");
        right->addWidget(mutedLabel(tile, QStringLiteral("Avg Rs ") + average, "soldItemAverage"), 0, Qt::AlignRight);
        tileRow->addLayout(right);
        column->addWidget(tile);
    }
    // The subtraction in the note is unsigned and would wrap to a huge number for fewer than ten
    // rows, so it depends on this test.
    if (rows.size() > kShownRows)
        column->addWidget(mutedLabel(card,
                                     QStringLiteral("+") + QString::number(rows.size() - kShownRows)
                                         + QStringLiteral(" more items included in print report."),
                                     "soldItemsMoreNote"));
    return card;
}

} // namespace billing_reports
