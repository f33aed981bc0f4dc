/*
 * Checks what a list view really shows against the names and details a test expects, and returns
 * each mismatch as a line of text. For a row it works out the room the style leaves for text,
 * measures the expected texts on its own, and compares the two. It then looks at painted pixels,
 * the tooltip and the lines the delegate reports, so a fault in painting shows even where the
 * measurements fit. The view must be laid out and scrolled to a row before that row is measured,
 * since the later steps work in viewport coordinates.
 */
#include "support/list_rows.h"

#include "components/name_row_delegate.h"


#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace pelmar_test {

namespace {

// The height of `text` laid out at `width` (on one line when `width` is 0),
// breaking anywhere as a row would: the sum of its lines, each as tall as
// the fonts its scripts take.
int laidOutHeight(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping the line still needs a width, so it gets one far beyond what a row's
        // text takes.
        line.setLineWidth(width > 0 ? width : 1e6);
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so a part of a pixel counts as needed room: two lines of 14.4 make 28.8 and need
    // 29.
    return int(std::ceil(height));
}

QString start(const QString& text)
{
    return text.size() > 24 ? text.left(24) + QStringLiteral("...") : text;
}

// The room the view's style gives a row's texts.
QRect textRoom(const QListView& view, const QModelIndex& index, const QFont& font)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    // Set after initFrom, which fills in the whole view's rectangle and would overwrite the row's.
    option.rect = view.visualRect(index);
    option.font = font;
    option.text = index.data(Qt::DisplayRole).toString();
    option.features = QStyleOptionViewItem::HasDisplay;
    // The room the texts may take, not the size of the one text the style
    // would lay out.
    option.showDecorationSelected = true;
    option.decorationSize = view.iconSize().isValid()
                                ? view.iconSize()
                                : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view),
                                        view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view));
    // With this feature set the style keeps space for the icon, which narrows the text's room; a
    // row without an icon keeps the full width.
    if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    return view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
}

// How many pixel rows of `room` in `shot` hold ink, from the first to the
// last: what the row's painted texts span. Ink is what stands out from the
// row's most common colour.
int inkSpan(const QImage& shot, const QRect& room)
{
    // `room` must lie inside `shot`, as its corners are used directly as pixel positions. An empty
    // room counts nothing and gives a span of 0.
    QHash<QRgb, int> counts;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int first = -1;
    int last = -1;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            // The three channel differences are summed, so faint shading is not ink: on white, a
            // grey of 235 differs by 60 and is passed over, while 234 differs by 63 and counts.
            if (std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
                    + std::abs(qBlue(pixel) - qBlue(background))
                > 60) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    // Blank pixel rows between two lines of text are part of the span: ink first at 4 and last at
    // 17 gives 14.
    return first < 0 ? 0 : last - first + 1;
}

// The tooltip the row shows when a person rests the pointer on it.
QString tooltipOf(QListView& view, const QModelIndex& index)
{
    QToolTip::hideText();
    const QPoint at = view.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

} // namespace

// Rows are matched to `rows` by position, and an empty result means no fault was found. The view
// needs a model, and is left scrolled to wherever the last checked row put it.
std::vector<std::string> listRowFaults(QListView& view, const std::vector<ListRow>& rows)
{
    std::vector<std::string> faults;
    // Name and message go in with one arg call, so a name that itself holds "%4" is not taken for
    // a placeholder.
    auto fault = [&](int row, const QString& name, const QString& what) {
        faults.push_back(QStringLiteral("%1 row %2 (\"%3\"): %4")
                             .arg(view.objectName())
                             .arg(row)
                             .arg(start(name), what)
                             .toStdString());
    };
    // Carries out any layout still pending, so the rectangles read below belong to the rows the
    // model has now.
    view.doItemsLayout();
    if (view.model()->rowCount() != int(rows.size()))
        faults.push_back(QStringLiteral("%1 shows %2 rows, not %3")
                             .arg(view.objectName())
                             .arg(view.model()->rowCount())
                             .arg(rows.size())
                             .toStdString());
    const QFont detailFont = view.font();
    // After a wrong count the rows both sides have are still checked: with 5 shown and 7 expected,
    // rows 0 to 4.
    for (int row = 0; row < std::min(view.model()->rowCount(), int(rows.size())); ++row) {
        const ListRow& expected = rows[std::size_t(row)];
        const QModelIndex index = view.model()->index(row, 0);
        const QVariant fontData = index.data(Qt::FontRole);
        const QFont nameFont = fontData.isValid() ? fontData.value<QFont>() : view.font();
        view.scrollTo(index, QAbstractItemView::EnsureVisible);
        const QRect rect = view.visualRect(index);
        if (rect.width() > view.viewport()->width())
            fault(row, expected.name, QStringLiteral("%1 wide in a view %2 wide: its name runs out of sight")
                                          .arg(rect.width())
                                          .arg(view.viewport()->width()));
        // The texts break at what the view shows of the room.
        const QRect whole = textRoom(view, index, nameFont);
        // A room 400 wide starting at 10 in a viewport 300 wide is cut to 290, and the detail has
        // to wrap within that. Height is still judged by `whole`, so a row partly scrolled out of
        // sight is not taken for one that cuts a line.
        const QRect room = whole & view.viewport()->rect();
        const int nameHeight = laidOutHeight(expected.name, nameFont, 0);
        const int detailHeight = expected.detail.isEmpty() ? 0 : laidOutHeight(expected.detail, detailFont, room.width());
        if (whole.height() < nameHeight + detailHeight)
            fault(row, expected.name, QStringLiteral("%1 high for texts of %2 (name %3, detail %4): a line is cut")
                                          .arg(whole.height())
                                          .arg(nameHeight + detailHeight)
                                          .arg(nameHeight)
                                          .arg(detailHeight));
        // A second line is painted: the texts span more than the name's line.
        if (!expected.detail.isEmpty() && room.height() == whole.height()) {
            // The viewport is grabbed, not the view, so that the picture and `room` share an
            // origin. Only a row visible to its full height gets here, as a clipped one could hide
            // its second line.
            const int span = inkSpan(view.viewport()->grab().toImage(), room);
            if (span <= nameHeight)
                fault(row, expected.name,
                      QStringLiteral("its texts are painted %1 high, the name's line alone: its detail is left out").arg(span));
        }
        // The tooltip is asked for only when the name is wider than the room; a name that fits
        // needs none.
        const bool cut = QFontMetrics(nameFont).horizontalAdvance(expected.name) > room.width();
        if (cut && !tooltipOf(view, index).contains(expected.name))
            fault(row, expected.name, QStringLiteral("its name is cut and the tooltip does not show it whole"));

        // The checks above hold for any delegate, but those below need the lines that only this
        // type can report.
        auto* rowDelegate = qobject_cast<NameRowDelegate*>(view.itemDelegateForIndex(index));
        if (!rowDelegate) {
            fault(row, expected.name, QStringLiteral("painted by a delegate that does not elide its name"));
            continue;
        }
        const NameRowDelegate::Lines shown = rowDelegate->shownLines(view, index);
        const int shownWidth = QFontMetrics(nameFont).horizontalAdvance(shown.name);
        if (shownWidth > room.width())
            fault(row, expected.name, QStringLiteral("its name is painted %1 wide in %2").arg(shownWidth).arg(room.width()));
        // Runs of spaces may be painted as one, so the name is compared in simplified form. A
        // shortened name passes only if it ends in the single ellipsis character; three full stops
        // do not count.
        if (shown.name != expected.name.simplified() && !shown.name.endsWith(QChar(0x2026)))
            fault(row, expected.name, QStringLiteral("its name is cut without an ellipsis: \"%1\"").arg(start(shown.name)));
    }
    return faults;
}

} // namespace pelmar_test
