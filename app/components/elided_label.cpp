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

const ElidedLabel::Laid& ElidedLabel::laidOut(int width) const
{
    const QString& whole = text();
    for (const Laid& laid : laid_)
        if (laid.width == width && laid.text == whole)
            return laid;
    Laid& laid = laid_[std::size_t(nextLaid_)];
    nextLaid_ = (nextLaid_ + 1) % kKeptLayouts;
    laid.text = whole;
    laid.width = width;
    laid.lines = text_lines::elidedLines(whole, font(), width, maxLines_);
    laid.heights.clear();
    laid.height = 0;
    for (const QString& line : laid.lines) {
        laid.heights << lineHeight(line);
        laid.height += laid.heights.back();
    }
    return laid;
}

int ElidedLabel::lineHeight(const QString& line) const
{
    // A script drawn in another font (Devanagari) can need more than this
    // font's own line.
    return qMax(fontMetrics().lineSpacing(), text_lines::lineHeight(line, font()));
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Another font (or a style that may bring one) lays every text out anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        laid_ = {};
        oneLineHeight_ = -1;
    }
}

void ElidedLabel::measureOneLine() const
{
    if (oneLineHeight_ >= 0 && oneLineText_ == text())
        return;
    oneLineText_ = text();
    oneLineHeight_ = lineHeight(oneLineText_);
    // The advance rounded up: cut to whole pixels it can fall short of the
    // width the ellipsis rule measures, and "Tea" would show as "T…".
    oneLineWidth_ = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneLineText_)));
}

int ElidedLabel::oneLineHeight() const
{
    measureOneLine();
    return oneLineHeight_;
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int height = maxLines_ == 1 ? oneLineHeight() : laidOut(qMax(width(), 200) - m.left() - m.right()).height;
    // Asked for at every layout of its row: measured once per text.
    measureOneLine();
    return {oneLineWidth_ + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {0, oneLineHeight() + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return laidOut(width - m.left() - m.right()).height + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const Laid& laid = laidOut(area.width());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    int top = laid.lines.size() == 1 ? area.top() + (area.height() - laid.heights.front()) / 2 : area.top();
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const int height = laid.heights[i];
        painter.drawText(QRect(area.left(), top, area.width(), height), int(horizontal | Qt::AlignVCenter),
                         laid.lines[i]);
        top += height;
    }
}
