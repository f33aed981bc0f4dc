#include "components/elided_label.h"

#include "components/text_lines.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, int maxLines)
    : QLabel(parent), maxLines_(qMax(1, maxLines))
{
    // Texts come from stored records: never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

ElidedLabel* ElidedLabel::make(const QString& text, const QString& objectName, QWidget* parent, bool bold,
                               int maxLines)
{
    auto* label = new ElidedLabel(text, parent, maxLines);
    label->setObjectName(objectName);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

void ElidedLabel::setWholeText(const QString& text)
{
    if (text == this->text() && text == toolTip())
        return;
    setText(text);
    setToolTip(text);
}

QStringList ElidedLabel::visibleLines(int width) const
{
    return text_lines::elidedLines(text(), font(), width, maxLines_);
}

int ElidedLabel::lineHeight(const QString& line) const
{
    // A script drawn in another font (Devanagari) can need more than this
    // font's own line.
    return qMax(fontMetrics().lineSpacing(), text_lines::lineHeight(line, font()));
}

int ElidedLabel::linesHeight(const QStringList& lines) const
{
    int height = 0;
    for (const QString& line : lines)
        height += lineHeight(line);
    return height;
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int height = maxLines_ == 1 ? lineHeight(text())
                                      : linesHeight(visibleLines(qMax(width(), 200) - m.left() - m.right()));
    // The advance rounded up: cut to whole pixels it can fall short of the
    // width the ellipsis rule measures, and "Tea" would show as "T…".
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {textWidth + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {0, lineHeight(text()) + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return linesHeight(visibleLines(width - m.left() - m.right())) + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QStringList lines = visibleLines(area.width());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    int top = lines.size() == 1 ? area.top() + (area.height() - lineHeight(lines.front())) / 2 : area.top();
    for (const QString& line : lines) {
        const int height = lineHeight(line);
        painter.drawText(QRect(area.left(), top, area.width(), height), int(horizontal | Qt::AlignVCenter), line);
        top += height;
    }
}
