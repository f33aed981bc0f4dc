/*
 * Paints stock report rows from a flat model and reports which row's ledger icon was pressed.
 * setRows moves the rows and their location into the model and fixes the view's height to fit
 * them; the delegate then reads those rows directly when it measures and paints. Painting, clicks
 * and tooltips share one rectangle for the icon, so what is drawn is also what reacts. Mouse and
 * keyboard both end in ledgerRequested with the row's index, which is valid for the rows last set.
 * When the current row moves, the view scrolls the surrounding page, because it does not scroll
 * itself.
 */
#include "screens/billing_dashboard/stock/stock_report_list.h"

#include "components/key_rules.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"

#include <QAbstractListModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace billing_dashboard_screen {

namespace {

// The row tints are fixed and dark in every theme, so rows on them use the light text colours
// below instead of the theme's own.
const QColor kNegativeBackground(0x4A, 0x10, 0x10);
const QColor kLowBackground(0x45, 0x32, 0x08);
const QColor kStockAmber(0xF5, 0x9E, 0x0B);
const QColor kPillText(0x1F, 0x13, 0x00);
const QColor kLightText(0xF8, 0xFA, 0xFC);
const QColor kLightMutedText(0xE2, 0xE8, 0xF0);

QString qty(const BillingProduct& product, double quantity)
{
    return QString::fromStdString(formatProductStockQty(product, quantity));
}

} // namespace

class StockReportList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A valid parent means a question about the children of a row; a flat list has none.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        // The name is given for accessibility and for views that ask by role; the delegate paints
        // from rows and does not go through here.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::fromStdString(rows[std::size_t(index.row())].product->name);
        return {};
    }

    void reset(std::vector<billing_stock::StockReportRow> list, std::string shownLocation)
    {
        // Rows and location change inside one model reset, so the view never paints new rows with
        // the old location's labels. The reset also drops the current row.
        beginResetModel();
        rows = std::move(list);
        location = std::move(shownLocation);
        endResetModel();
    }

    std::vector<billing_stock::StockReportRow> rows;
    std::string location;
};

class StockReportList::RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(Model* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Must give the same heights as fitHeight, otherwise the fixed height of the view would
        // cut off rows or leave a gap. The range test keeps an index past the end from reading
        // outside rows.
        const bool low = index.row() < int(model_->rows.size()) && model_->rows[std::size_t(index.row())].isLow();
        return {option.rect.width(), low ? kLowRowHeight : kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() >= int(model_->rows.size()))
            return;
        const billing_stock::StockReportRow& row = model_->rows[std::size_t(index.row())];
        const BillingProduct& product = *row.product;
        const DashboardColors colors = dashboardColors();
        QColor text = colors.text;
        QColor muted = colors.mutedText;
        QColor closing = colors.accent;
        // Negative is tested first, so a row that is both negative and low takes the negative
        // colours. Its height and the pill depend on isLow alone and are not affected.
        if (row.isNegative()) {
            painter->fillRect(option.rect, kNegativeBackground);
            text = kLightText;
            muted = kLightMutedText;
            closing = colors.darkPanelDangerText;
        } else if (row.isLow()) {
            painter->fillRect(option.rect, kLowBackground);
            text = kLightText;
            muted = kLightMutedText;
            closing = kStockAmber;
        }
        // The painter is shared with the other rows, so pen, brush, font and antialiasing are put
        // back by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors.sectionBorder, 1));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());

        const QRect ledger = ledgerRect(option.rect);
        // The current row of the focused list, and its ledger icon that
        // Enter and Space press.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(colors.accentStrong, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 2, -1, -1), 8, 8);
            painter->setPen(Qt::NoPen);
            QColor halo = colors.accentStrong;
            halo.setAlphaF(0.22);
            painter->setBrush(halo);
            painter->drawEllipse(QRectF(ledger).adjusted(2, 2, -2, -2));
        }
        // The inset of 9 on each side draws a 22 pixel icon inside the 40 pixel area that takes
        // clicks.
        paintDashboardIcon(*painter, DashboardIcon::Printer, text, QRectF(ledger).adjusted(9, 9, -9, -9));

        QFont bold = option.font;
        bold.setBold(true);
        QFont big = bold;
        big.setPointSizeF(big.pointSizeF() * 1.15);
        const QFontMetrics bigMetrics(big);
        const QString closingText = qty(product, row.closing);
        // The closing figure is measured first because it is drawn in full; the texts on the left
        // get what remains and are elided.
        const int closingWidth = bigMetrics.horizontalAdvance(closingText);
        const int right = ledger.left() - 8;
        painter->setFont(big);
        painter->setPen(closing);
        painter->drawText(QRect(right - closingWidth, option.rect.top(), closingWidth, option.rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight, closingText);

        const int left = option.rect.left() + 14;
        // In a row 400 wide starting at 0, the icon begins at 353 and the figure ends at 345. A
        // closing text 50 wide then starts at 295, and the left column gets 345 - 50 - 16 - 14 =
        // 265.
        const int width = right - closingWidth - 16 - left;
        const QFontMetrics boldMetrics(bold);
        int y = option.rect.top() + 8;
        painter->setFont(bold);
        painter->setPen(text);
        painter->drawText(QRect(left, y, width, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(QString::fromStdString(product.name), Qt::ElideRight, width));
        y += boldMetrics.height() + 2;

        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        const QFontMetrics smallMetrics(small);
        if (row.isLow()) {
            QFont pillFont = small;
            pillFont.setBold(true);
            const QFontMetrics pillMetrics(pillFont);
            const QString pill = QStringLiteral("LOW STOCK");
            const QRect pillRect(left, y + 1, pillMetrics.horizontalAdvance(pill) + 12, pillMetrics.height() + 2);
            painter->setPen(Qt::NoPen);
            painter->setBrush(kStockAmber);
            painter->drawRoundedRect(pillRect, 6, 6);
            painter->setFont(pillFont);
            painter->setPen(kPillText);
            painter->drawText(pillRect, Qt::AlignCenter, pill);
            // The pill pushes the category and figures down, which is what the extra 20 pixels of
            // kLowRowHeight are for.
            y = pillRect.bottom() + 4;
        }
        painter->setFont(small);
        painter->setPen(muted);
        const QString category = QString::fromStdString(row.category + " | " + product.unit);
        painter->drawText(QRect(left, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(category, Qt::ElideRight, width));
        y += smallMetrics.height() + 2;
        const QString metrics = metricPairs(row, model_->location).join(QStringLiteral("   "));
        painter->drawText(QRect(left, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(metrics, Qt::ElideRight, width));
        painter->restore();
    }

private:
    Model* model_;
};

// Opening and received are listed even at zero, and so is the sale at the counter. Transfers and
// returns appear only when not zero, and the minimum only when above zero. Any location other than
// the counter shows GTC Out and no sale.
QStringList StockReportList::metricPairs(const billing_stock::StockReportRow& row, const std::string& location)
{
    const BillingProduct& product = *row.product;
    const bool counter = location == billing_stock::kCounterLocation;
    QStringList pairs{QStringLiteral("O ") + qty(product, row.opening), QStringLiteral("R ") + qty(product, row.received)};
    const double gtc = counter ? row.gtcIn : row.gtcOut;
    if (gtc != 0)
        pairs << (counter ? QStringLiteral("GTC In ") : QStringLiteral("GTC Out ")) + qty(product, gtc);
    if (row.returned != 0)
        pairs << QStringLiteral("Return ") + qty(product, row.returned);
    if (counter)
        pairs << QStringLiteral("S ") + qty(product, row.sale);
    if (row.minimum > 0)
        pairs << QStringLiteral("Min ") + qty(product, row.minimum);
    return pairs;
}

StockReportList::StockReportList(QWidget* parent) : QListView(parent), model_(new Model(this))
{
    setObjectName("stockReportList");
    setModel(model_);
    setItemDelegate(new RowDelegate(model_, this));
    // Without selection the view still has a current row, and that is what the keyboard handling
    // and the focus outline use.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // The view is as tall as its rows, so its own scroll bars would have nothing to do.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListView#stockReportList { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

void StockReportList::setRows(std::vector<billing_stock::StockReportRow> rows, std::string location)
{
    // Both arguments are moved into the model, so fitHeight must read the rows from there.
    model_->reset(std::move(rows), std::move(location));
    fitHeight();
}

const std::vector<billing_stock::StockReportRow>& StockReportList::rows() const
{
    return model_->rows;
}

void StockReportList::fitHeight()
{
    // Two plain rows and one low row give 66 + 66 + 86 = 218, plus the frame on both edges. No
    // rows give just the frame.
    int height = 0;
    for (const billing_stock::StockReportRow& row : model_->rows)
        height += row.isLow() ? kLowRowHeight : kRowHeight;
    setFixedHeight(height + 2 * frameWidth());
}

QRect StockReportList::rowRect(int row) const
{
    return visualRect(model_->index(row));
}

QRect StockReportList::ledgerRect(const QRect& rowRect)
{
    // For a row 400 wide at the origin, right() is 399 and the box starts at x = 399 - 6 - 40 =
    // 353. Its top offset is 13 in a 66 pixel row and 23 in an 86 pixel one.
    const int size = 40;
    return {rowRect.right() - 6 - size, rowRect.top() + (rowRect.height() - size) / 2, size, size};
}

void StockReportList::mouseReleaseEvent(QMouseEvent* event)
{
    // The base view finishes its own handling first, and the signal comes last, so the list does
    // no more work after its listeners have run.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && ledgerRect(visualRect(index)).contains(event->position().toPoint()))
        emit ledgerRequested(index.row());
}

void StockReportList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex index = currentIndex();
    // Arrows and other keys go to the base view, as do Enter and Space while no row is current.
    if ((!isPlainEnter(*event) && !isPlainSpace(*event)) || !index.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    // Accepted before the repeat test, so the repeats of a held key are swallowed here too and do
    // not reach the widgets around the list.
    event->accept();
    // A held key prints once.
    if (!event->isAutoRepeat())
        emit ledgerRequested(index.row());
}

void StockReportList::keyReleaseEvent(QKeyEvent* event)
{
    // Swallows the release that belongs to a press handled above, so the parents do not see half
    // of a key stroke.
    if ((isPlainEnter(*event) || isPlainSpace(*event)) && currentIndex().isValid()) {
        event->accept();
        return;
    }
    QListView::keyReleaseEvent(event);
}

void StockReportList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Without focus a change of the current row leaves the page where it is.
    if (!current.isValid() || !hasFocus())
        return;
    // The list is as tall as its rows: the page around it scrolls.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        // Only a scroll area whose content holds this list will do: mapTo below needs an ancestor
        // of the viewport.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect row = visualRect(current);
        const QPoint centre = viewport()->mapTo(area->widget(), row.center());
        // The margin is counted from the row's centre: 66 / 2 + 8 = 41 pixels up and down shows
        // the whole row with 8 to spare.
        area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
        break;
    }
}

bool StockReportList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && ledgerRect(visualRect(index)).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Print ledger"), viewport());
        else
            QToolTip::hideText();
        // The event counts as handled in both cases, so the base view shows no tooltip of its own.
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace billing_dashboard_screen
