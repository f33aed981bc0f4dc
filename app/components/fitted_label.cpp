/*
 * Shrinks one line of text pixel by pixel until it fits the label, and elides it only when the
 * least size is still too wide. The size hints come from measure() and the drawn line from
 * paintEvent, each keeping its results until something they depend on changes.
 */
#include "components/fitted_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

QFont fontFittingWidth(QFont font, const QString& text, int preferredPixels, int minimumPixels, qreal width)
{
    // With 20 preferred and 12 least, sizes 20 down to 13 are measured; 12 is then returned
    // unmeasured, so the text may still be too wide.
    for (int size = preferredPixels; size > minimumPixels; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    // A preferred size below the minimum is kept, not enlarged, and never drops under 1, since Qt
    // refuses a pixel size of zero or less.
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
    // The least width depends on this size, so the layout has to ask again.
    updateGeometry();
    update();
}

int FittedLabel::preferredPixels() const
{
    // QFont::pixelSize() is -1 for a font set in points; QFontInfo gives the size in use.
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

void FittedLabel::measure() const
{
    if (measured_ && measuredText_ == text() && measuredFont_ == font() && measuredPixels_ == minimumPixels_)
        return;
    measured_ = true;
    measuredText_ = text();
    measuredFont_ = font();
    measuredPixels_ = minimumPixels_;
    // Rounded up: a text 40.3 wide given 40 pixels would shrink needlessly.
    fullWidth_ = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    QFont smallest = font();
    smallest.setPixelSize(std::max(1, std::min(minimumPixels_, preferredPixels())));
    leastWidth_ = int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(text())));
}

QSize FittedLabel::sizeHint() const
{
    measure();
    const QMargins m = contentsMargins();
    // The height is that of the full-size font, so a shrunken text does not change the height of
    // its row.
    return {fullWidth_ + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize FittedLabel::minimumSizeHint() const
{
    measure();
    const QMargins m = contentsMargins();
    return {leastWidth_ + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    // Fitting measures the text once per size tried, so repaints reuse the line until text, font,
    // width or least size changes.
    if (drawnText_ != text() || drawnFont_ != font() || drawnWidth_ != area.width() || drawnPixels_ != minimumPixels_) {
        drawnText_ = text();
        drawnFont_ = font();
        drawnWidth_ = area.width();
        drawnPixels_ = minimumPixels_;
        shownFont_ = shownFont();
        shownLine_ = QFontMetricsF(shownFont_).elidedText(text(), Qt::ElideRight, area.width());
    }
    QPainter painter(this);
    painter.setFont(shownFont_);
    painter.setPen(palette().color(foregroundRole()));
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), shownLine_);
}
