/*
 * Shows products as painted rows and turns clicks and keys on them into requests to edit or
 * delete. setProducts() hands the list to the model, and both the delegate and the event handlers
 * then read the records from there by row number. The delete icon's place comes from deleteRect()
 * when a row is painted and again when a click is tested, so the two must keep sharing it. Edits
 * go through TapRows, whose callback emits editRequested, while deletions are emitted by the mouse
 * and key handlers themselves.
 */
#include "screens/billing_dashboard/catalogue/product_list_view.h"

#include "components/tap_rows.h"
#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "models/billing_formatters.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace billing_dashboard_screen {

namespace {
const QColor kDeleteRed(0xD8, 0x45, 0x2F);
}

class ProductListView::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A valid parent is a row, and rows have no children; the products hang from the invalid root
    // index.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(products.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(products.size()))
            return {};
        const BillingProduct& product = *products[std::size_t(index.row())];
        // The delegate paints the name by itself, so this text serves screen readers and the
        // view's keyboard search.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::fromStdString(product.name);
        // Gives the whole subtitle, which the painted row may cut short.
        if (role == Qt::ToolTipRole)
            return QString::fromStdString(productTileSubtitle(product));
        return {};
    }

    void reset(std::vector<BillingRecordPtr<BillingProduct>> list)
    {
        // The swap must sit between these two calls: they make the view drop its old indexes.
        // Persistent ones turn invalid too, so a press made before a reset no longer counts
        // towards a click.
        beginResetModel();
        products = std::move(list);
        endResetModel();
    }

    std::vector<BillingRecordPtr<BillingProduct>> products;
};

class ProductListView::TileDelegate : public QStyledItemDelegate
{
public:
    TileDelegate(Model* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height must stay the same for every row, as the view is told that its items are
        // uniform.
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() >= int(model_->products.size()))
            return;
        const BillingProduct& product = *model_->products[std::size_t(index.row())];
        const DashboardColors colors = dashboardColors();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Insets of 3.5 above and below leave 7 pixels between neighbouring cards, and the half
        // pixels put a 1 pixel outline on whole pixels.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 3.5, -0.5, -3.5);
        const bool hover = option.state & QStyle::State_MouseOver;
        // The current row of the focused list is where Enter, Space and
        // Delete act.
        const bool current = option.state & QStyle::State_HasFocus;
        painter->setPen(QPen(hover || current ? colors.accentStrong : colors.sectionBorder, current ? 2 : 1));
        painter->setBrush(colors.surface);
        // The 2 pixel outline is moved in by another half pixel, so its outer edge stays where the
        // thin one's was.
        painter->drawRoundedRect(current ? card.adjusted(0.5, 0.5, -0.5, -0.5) : card, 10, 10);

        const QRect remove = deleteRect(option.rect);
        // The picture is 24 pixels wide inside the 40 pixel square that takes the click.
        paintDashboardIcon(*painter, DashboardIcon::Delete, kDeleteRed, QRectF(remove).adjusted(8, 8, -8, -8));

        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        // The price is measured first because it is never shortened; the name and subtitle get
        // what width is left.
        const QString price = QString::fromStdString(billing_formatters::formatRupees(product.salePrice));
        const int priceWidth = boldMetrics.horizontalAdvance(price);
        const int right = remove.left() - 8;
        painter->setFont(bold);
        painter->setPen(colors.text);
        painter->drawText(QRect(right - priceWidth, option.rect.top(), priceWidth, option.rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight, price);

        const int left = option.rect.left() + 14;
        // In a row 400 wide starting at 0, the icon's square starts at 351 and the price ends by
        // 343; a price 60 wide then leaves 343 - 60 - 16 - 14 = 253 for the text.
        const int textWidth = right - priceWidth - 16 - left;
        const QRect titleRect(left, option.rect.top() + 10, textWidth, boldMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(QString::fromStdString(product.name), Qt::ElideRight, textWidth));
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        const QFontMetrics smallMetrics(small);
        painter->setFont(small);
        painter->setPen(colors.mutedText);
        const QRect subtitleRect(left, titleRect.bottom() + 4, textWidth, smallMetrics.height());
        painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(QString::fromStdString(productTileSubtitle(product)),
                                                  Qt::ElideRight, textWidth));
        painter->restore();
    }

private:
    // Borrowed: the view is the parent of both the model and the delegate.
    Model* model_;
};

ProductListView::ProductListView(QWidget* parent) : QListView(parent), model_(new Model(this))
{
    setObjectName("productList");
    setModel(model_);
    setItemDelegate(new TileDelegate(model_, this));
    // Lets the view measure one row for all of them, which keeps long lists quick to lay out.
    setUniformItemSizes(true);
    // Keys act on the current row, so no selection is needed.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QListView#productList { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // The one place that emits editRequested; mouse clicks reach it through choose() in
    // mouseReleaseEvent().
    TapRows::attach(this, [this](const QModelIndex& index) {
        if (index.row() < int(model_->products.size()))
            emit editRequested(model_->products[std::size_t(index.row())]);
    });
}

void ProductListView::setProducts(std::vector<BillingRecordPtr<BillingProduct>> products)
{
    model_->reset(std::move(products));
}

const std::vector<BillingRecordPtr<BillingProduct>>& ProductListView::products() const
{
    return model_->products;
}

// A row outside the list gives an empty rectangle; one scrolled out of sight gives a place outside
// the viewport.
QRect ProductListView::rowRect(int row) const
{
    return visualRect(model_->index(row));
}

QRect ProductListView::deleteRect(const QRect& rowRect)
{
    // QRect::right() is the last pixel inside, so a row 400 by 66 at 0,0 gives a square at x 351,
    // y 13.
    const int size = 40;
    return {rowRect.right() - 8 - size, rowRect.top() + (rowRect.height() - size) / 2, size, size};
}

void ProductListView::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space stores an invalid index, which no release can match.
    pressedRow_ = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void ProductListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Persistent, so that it follows its row, or turns invalid, if the model changes during the
    // base call.
    const QPersistentModelIndex index = indexAt(at);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressedRow_
                       && index.row() < int(model_->products.size());
    pressedRow_ = QPersistentModelIndex();
    {
        // The click is answered once the view is done with the release: the
        // editor's save may rebuild the page under it.
        const QSignalBlocker answeredBelow(this);
        // With signals blocked, the view's own clicked() and activated() reach nobody from here,
        // leaving one answer per click.
        QListView::mouseReleaseEvent(event);
    }
    if (!click)
        return;
    // The delete icon asks to delete, and only that; elsewhere the row's own
    // click edits, as Enter and Space do.
    if (deleteRect(visualRect(index)).contains(at))
        emit deleteRequested(model_->products[std::size_t(index.row())]);
    else if (TapRows* rows = TapRows::of(this))
        rows->choose(index);
}

void ProductListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex index = currentIndex();
    // The keypad flag is masked out so that the number pad's Delete works too; Delete with Shift
    // or Ctrl goes to the base class.
    if (event->key() != Qt::Key_Delete || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
        || !index.isValid() || index.row() >= int(model_->products.size())) {
        QListView::keyPressEvent(event);
        return;
    }
    // Repeats are accepted as well, so a held key is not passed on to the parent.
    event->accept();
    // A held key asks once.
    if (!event->isAutoRepeat())
        emit deleteRequested(model_->products[std::size_t(index.row())]);
}

} // namespace billing_dashboard_screen
