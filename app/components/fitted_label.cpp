#include "components/fitted_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

QFont fontFittingWidth(QFont font, const QString& text, int preferredPixels, int minimumPixels, qreal width)
{
    for (int size = preferredPixels; size > minimumPixels; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(std::max(1, std::min(minimumPixels, preferredPixels)));
    return font;
}

FittedLabel::FittedLabel(const QString& text, QWidget* parent, int minimumPixels)
    : QLabel(parent), minimumPixels_(minimumPixels)
{
    // Figures are built from stored values: never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void FittedLabel::setMinimumPixels(int pixels)
{
    if (minimumPixels_ == pixels)
        return;
    minimumPixels_ = pixels;
    updateGeometry();
    update();
}

int FittedLabel::preferredPixels() const
{
    return QFontInfo(font()).pixelSize();
}

QFont FittedLabel::shownFont() const
{
    return fontFittingWidth(font(), text(), preferredPixels(), minimumPixels_, contentsRect().width());
}

bool FittedLabel::showsWholeText() const
{
    return QFontMetricsF(shownFont()).horizontalAdvance(text()) <= contentsRect().width();
}

QSize FittedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

QSize FittedLabel::minimumSizeHint() const
{
    QFont smallest = font();
    smallest.setPixelSize(std::max(1, std::min(minimumPixels_, preferredPixels())));
    const QMargins m = contentsMargins();
    return {int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(text()))) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont shown = shownFont();
    painter.setFont(shown);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QString line = QFontMetricsF(shown).elidedText(text(), Qt::ElideRight, area.width());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), line);
}
