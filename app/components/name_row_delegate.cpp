#include "components/name_row_delegate.h"

#include "components/text_lines.h"

#include <QApplication>
#include <QHelpEvent>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPainter>
#include <QToolTip>

namespace {

// A row is measured in a rect this tall to find how much of it the style
// keeps for its padding, border and margins.
constexpr int kProbeHeight = 10000;
// Between the name and the detail, and between the name and its tag.
constexpr int kLineGap = 2;
constexpr int kTagGap = 8;
constexpr int kTagPadding = 6;
// The most row sizes a delegate keeps before it measures afresh.
constexpr int kKnownSizes = 20000;

QStyle* styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The rect the style leaves for the texts, less the margin it keeps at
// their sides.
QRect textArea(const QStyleOptionViewItem& option)
{
    QStyle* style = styleOf(option);
    QStyleOptionViewItem room = option;
    // The whole room beside the icon, not the size of the text the style
    // would lay out there.
    room.showDecorationSelected = true;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &room, option.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return area.adjusted(margin, 0, -margin, 0);
}

// The width of a row of `option`'s view: its viewport's, as the rows of a
// list take it.
int rowWidth(const QStyleOptionViewItem& option)
{
    if (const auto* list = qobject_cast<const QListView*>(option.widget))
        return list->viewport()->width() - 2 * list->spacing();
    return option.rect.width();
}

QFont tagFont(const QFont& nameFont)
{
    QFont font = nameFont;
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else
        font.setPixelSize(qMax(1, font.pixelSize() * 85 / 100));
    return font;
}

} // namespace

struct NameRowDelegate::Row
{
    QRect area;
    QFont nameFont;
    QFont detailFont;
    Lines lines;
    int nameHeight = 0;
    QList<int> detailHeights;
    QString tag;
    QSize tagSize;

    int textHeight() const
    {
        int height = nameHeight;
        for (const int line : detailHeights)
            height += kLineGap + line;
        return height;
    }
};

NameRowDelegate::NameRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

NameRowDelegate* NameRowDelegate::install(QListView* view)
{
    auto* delegate = new NameRowDelegate(view);
    view->setItemDelegate(delegate);
    view->installEventFilter(delegate);
    // Rows differ in height with their script and the lines their detail
    // takes, and the detail's lines follow the view's width.
    view->setUniformItemSizes(false);
    view->setResizeMode(QListView::Adjust);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return delegate;
}

QListWidgetItem* NameRowDelegate::addRow(QListWidget* list, const QString& name, const QString& detail,
                                         const QIcon& icon)
{
    auto* item = new QListWidgetItem(icon, name, list);
    if (!detail.isEmpty())
        item->setData(DetailRole, detail);
    return item;
}

NameRowDelegate::Row NameRowDelegate::layOut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Row row;
    row.area = textArea(option);
    row.nameFont = option.font;
    // The detail is never bold, whatever the name is.
    row.detailFont = option.widget ? option.widget->font() : option.font;
    row.detailFont.setBold(false);

    const QString name = option.text.simplified();
    row.tag = index.data(TagRole).toString();
    int nameRoom = row.area.width();
    if (!row.tag.isEmpty()) {
        const QFontMetrics tagMetrics(tagFont(row.nameFont));
        row.tagSize = QSize(tagMetrics.horizontalAdvance(row.tag) + 2 * kTagPadding, tagMetrics.height() + 4);
        nameRoom -= row.tagSize.width() + kTagGap;
    }
    row.lines.name = QFontMetrics(row.nameFont).elidedText(name, Qt::ElideRight, qMax(nameRoom, 0));
    row.lines.cut = row.lines.name != name;
    // The whole name sets the height, so a row keeps its height at any width.
    row.nameHeight = qMax(text_lines::lineHeight(name, row.nameFont), row.tagSize.height());

    const QString detail = index.data(DetailRole).toString().simplified();
    if (!detail.isEmpty()) {
        row.lines.detail = text_lines::elidedLines(detail, row.detailFont, row.area.width(), kDetailLines);
        if (row.lines.detail.size() == kDetailLines && !detail.endsWith(row.lines.detail.last()))
            row.lines.cut = true;
        for (const QString& line : row.lines.detail)
            row.detailHeights << text_lines::lineHeight(line, row.detailFont);
    }
    return row;
}

NameRowDelegate::Lines NameRowDelegate::shownLines(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return layOut(opt, index).lines;
}

NameRowDelegate::Lines NameRowDelegate::shownLines(const QAbstractItemView& view, const QModelIndex& index) const
{
    // The option the view paints the row with, as far as its texts go.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = view.visualRect(index);
    option.font = view.font();
    const int small = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(small, small);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return shownLines(option, index);
}

QSize NameRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int width = rowWidth(opt);
    // A list is laid out whole on every change, and a catalogue's rows come
    // back with the same texts: each size is measured once.
    const QString key = QStringList{opt.text,
                                    index.data(DetailRole).toString(),
                                    index.data(TagRole).toString(),
                                    opt.font.key(),
                                    QString::number(width),
                                    QString::number(int(opt.state)),
                                    QString::number(int(opt.features)),
                                    QString::number(opt.decorationSize.height())}
                            .join(QChar(0x1F));
    if (const auto known = sizes_.constFind(key); known != sizes_.cend())
        return *known;
    if (sizes_.size() > kKnownSizes)
        sizes_.clear();
    opt.rect = QRect(0, 0, width, kProbeHeight);
    const Row row = layOut(opt, index);
    const int chrome = kProbeHeight - row.area.height();
    int content = row.textHeight();
    if (opt.features & QStyleOptionViewItem::HasDecoration)
        content = qMax(content, opt.decorationSize.height() + 2);
    // No wider than the view: the name is elided, never scrolled to.
    const QSize size(qMax(width, 0), content + chrome);
    sizes_.insert(key, size);
    return size;
}

bool NameRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The base class takes what it watches for an editor; the view is not.
    if (!qobject_cast<QAbstractItemView*>(watched))
        return QStyledItemDelegate::eventFilter(watched, event);
    // A new style sheet or font measures rows anew.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        sizes_.clear();
        break;
    default:
        break;
    }
    return false;
}

void NameRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Row row = layOut(opt, index);

    // The background, selection, icon and focus as the view's style draws
    // them; the texts are drawn here.
    QStyleOptionViewItem frame = opt;
    frame.text.clear();
    styleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &frame, painter, opt.widget);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const QColor color = opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    const Qt::Alignment horizontal = QStyle::visualAlignment(opt.direction, Qt::AlignLeft);

    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(color);
    const QRect area = row.area;
    int top = area.top() + qMax(0, (area.height() - row.textHeight()) / 2);
    const QRect nameLine(area.left(), top, area.width(), row.nameHeight);
    painter->setFont(row.nameFont);
    painter->drawText(nameLine, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), row.lines.name);
    if (!row.tag.isEmpty()) {
        QRect box(QPoint(0, 0), row.tagSize);
        box.moveCenter(nameLine.center());
        box.moveRight(nameLine.right());
        if (opt.direction == Qt::RightToLeft)
            box.moveLeft(nameLine.left());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter->setFont(tagFont(row.nameFont));
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, row.tag);
    }
    top += row.nameHeight;
    painter->setFont(row.detailFont);
    for (int i = 0; i < row.lines.detail.size(); ++i) {
        top += kLineGap;
        const QRect line(area.left(), top, area.width(), row.detailHeights[i]);
        painter->drawText(line, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), row.lines.detail[i]);
        top += row.detailHeights[i];
    }
    painter->restore();
}

bool NameRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (!shownLines(option, index).cut) {
        QToolTip::hideText();
        return true;
    }
    const QString detail = index.data(DetailRole).toString();
    const QString whole = index.data(Qt::DisplayRole).toString();
    QToolTip::showText(event->globalPos(), detail.isEmpty() ? whole : whole + QLatin1Char('\n') + detail, view);
    return true;
}
