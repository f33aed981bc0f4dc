/*
 * Shows products as painted rows of one fixed height and glides the list to a wanted row. Each
 * setRows call hands products, highlight and selection to the model together, and the delegate
 * draws a row purely from what the model answers for its roles. The view's own selection and focus
 * are switched off, so the marks on screen change only when new rows are set. Painting and
 * scrolling share kRowHeight, so a row's position is a plain multiplication.
 */
#include "screens/billing_dashboard/returns/exchange_product_list.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "models/billing_formatters.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The model answers these roles and the delegate asks for them. Starting above Qt::UserRole keeps
// them clear of the roles Qt uses itself.
enum RowRole
{
    subtitleRole = Qt::UserRole + 1,
    priceRole,
    // 2 selected, 1 highlighted, 0 plain.
    markRole,
};

// `over` laid on `base` at `amount` (0 to 1), as one solid colour.
QColor blend(const QColor& base, const QColor& over, double amount)
{
    // The fraction is dropped, not rounded: from 100 to 201 at 0.5 is 150.5 and gives 150.
    const auto mix = [amount](int a, int b) { return int(a + (b - a) * amount); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

} // namespace

class ExchangeProductList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<ProductPtr> products, std::optional<std::size_t> highlight, const ProductPtr& selected)
    {
        // All three fields change between begin and end, because the view may still hold indexes
        // into the old rows. The reset makes it drop them and ask for the data again.
        beginResetModel();
        products_ = std::move(products);
        highlight_ = highlight;
        selected_ = selected;
        endResetModel();
    }

    std::size_t size() const { return products_.size(); }

    int rowCount(const QModelIndex& parent) const override
    {
        // Only the invalid root index has rows. Giving 0 for a real row keeps the list flat,
        // without children.
        return parent.isValid() ? 0 : int(products_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An index past the current rows gets an empty value instead of a read beyond the vector.
        // The product pointer is not tested, so the rows passed in must not hold null.
        if (!index.isValid() || std::size_t(index.row()) >= products_.size())
            return {};
        const BillingProduct& product = *products_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(product.name);
        case subtitleRole:
            return QString::fromStdString(billing_dashboard_screen::normalizeProductCategory(product.category)
                                          + " | Counter "
                                          + billing_dashboard_screen::formatProductStockQty(product,
                                                                                            product.counterStock));
        case priceRole:
            return QString::fromStdString(billing_formatters::formatRupees(product.salePrice));
        case markRole:
            // Compared by id, not by pointer, so another record object of the same product still
            // shows as selected. Selection is tested first and wins when the row is also
            // highlighted.
            if (selected_ && selected_->id == product.id)
                return 2;
            return highlight_ && *highlight_ == std::size_t(index.row()) ? 1 : 0;
        default:
            return {};
        }
    }

private:
    std::vector<ProductPtr> products_;
    // A position in products_, not a product id, so it has meaning only with the rows set in the
    // same call.
    std::optional<std::size_t> highlight_;
    ProductPtr selected_;
};

class ExchangeProductList::Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // scrollRowIntoView multiplies by this same height; a different height here would make it
        // stop at the wrong place.
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        using namespace billing_dashboard_screen;
        // The same painter goes on to draw other rows, so pen, brush, font and render hint are put
        // back at the end.
        painter->save();
        // Cutting 3 pixels above and below turns a 72 pixel row into a 66 pixel box and leaves a 6
        // pixel gap between neighbours.
        const QRect box = option.rect.adjusted(2, 3, -2, -3);
        const int mark = index.data(markRole).toInt();
        const QColor ground = mark > 0 ? blend(pcSurfaceAltColor(), pcAccentColor(), mark == 2 ? 0.35 : 0.14)
                                       : pcSurfaceAltColor();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(mark == 2 ? pcAccentColor() : pcSectionBorderColor());
        painter->setBrush(ground);
        painter->drawRoundedRect(box, 10, 10);

        const QRect text = box.adjusted(12, 8, -12, -8);
        const QString price = index.data(priceRole).toString();
        QFont bold = option.font;
        bold.setBold(true);
        // Measured in the bold font because the price is drawn in bold. A price 60 pixels wide
        // takes 68 from the name, so a long name is elided before it reaches the price.
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(price) + 8;
        painter->setFont(bold);
        painter->setPen(pcTextColor());
        painter->drawText(text, Qt::AlignRight | Qt::AlignTop, price);
        const QRect left = text.adjusted(0, 0, -priceWidth, 0);
        const QString name = QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           left.width());
        painter->drawText(left, Qt::AlignLeft | Qt::AlignTop, name);
        painter->setFont(option.font);
        painter->setPen(pcMutedTextColor());
        const QString subtitle = option.fontMetrics.elidedText(index.data(subtitleRole).toString(), Qt::ElideRight,
                                                               left.width());
        painter->drawText(left, Qt::AlignLeft | Qt::AlignBottom, subtitle);
        painter->restore();
    }
};

// Model, delegate and animation get the list as their parent, so Qt deletes them with it and the
// raw pointers need no cleanup.
ExchangeProductList::ExchangeProductList(QWidget* parent)
    : QListView(parent), model_(new Model(this)), scroll_(new QPropertyAnimation(this))
{
    setModel(model_);
    setItemDelegate(new Delegate(this));
    // Holds because sizeHint gives each row the same height; the view can then measure one row
    // instead of the whole catalogue.
    setUniformItemSizes(true);
    // Makes the scroll bar count pixels, the unit scrollRowIntoView works in.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // The highlighted row scrolls into view over 120 ms (scrollRowIntoView),
    // not at a jump as its row becomes current.
    setAutoScroll(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    scroll_->setTargetObject(verticalScrollBar());
    scroll_->setPropertyName("value");
    scroll_->setDuration(120);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
}

ExchangeProductList::~ExchangeProductList() = default;

void ExchangeProductList::setRows(std::vector<ProductPtr> products, std::optional<std::size_t> highlight,
                                  const ProductPtr& selected)
{
    model_->setRows(std::move(products), highlight, selected);
}

std::size_t ExchangeProductList::rowCount() const
{
    return model_->size();
}

// With a 300 pixel viewport at position 0, row 5 spans 360 to 432, so the list moves to 132. Row 2
// spans 144 to 216, is already whole and causes no movement.
void ExchangeProductList::scrollRowIntoView(std::size_t row)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = int(row) * kRowHeight;
    const int bottom = top + kRowHeight;
    const int height = viewport()->height();
    // During a running scroll the comparison uses where it will end, so quick key presses build on
    // the last target and a repeated request does not restart the animation.
    const int current = scroll_->state() == QAbstractAnimation::Running ? scroll_->endValue().toInt() : bar->value();
    int target = current;
    if (top < current)
        target = top;
    else if (bottom > current + height)
        target = std::max(0, bottom - height);
    if (target == current)
        return;
    scroll_->stop();
    // Starting from the bar's present position lets a redirected scroll carry on without a jump.
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}
