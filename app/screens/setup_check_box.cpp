/*
 * Paints a check box from the widget's palette and sizes it to match. The size hint and the
 * painting share the same measures: a focus margin, the box and a gap before the text. Painting
 * reads the checked, hover, focus and enabled state afresh each time, so nothing is kept between
 * paints.
 */
#include "screens/setup_check_box.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBoxSize = 18;
constexpr int kSpacing = 8;
constexpr int kFocusMargin = 3;

} // namespace

SetupCheckBox::SetupCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // Repaints when the mouse enters or leaves, which paintEvent needs because the outline turns
    // primary under the mouse.
    setAttribute(Qt::WA_Hover);
}

QSize SetupCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : kSpacing + metrics.horizontalAdvance(text());
    return {kFocusMargin + kBoxSize + textWidth + kFocusMargin,
            qMax(kBoxSize + 2 * kFocusMargin, metrics.height() + 4)};
}

bool SetupCheckBox::hitButton(const QPoint& pos) const
{
    // The text and the margins toggle the box too, not just the square.
    return rect().contains(pos);
}

void SetupCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool enabled = isEnabled();
    const qreal fade = enabled ? 1.0 : 0.45;

    // Inset by 1 so the 2-wide outline stays within the 18-pixel square: the rectangle starts at x
    // = 4 and the stroke covers 3 to 21.
    const QRectF box(kFocusMargin + 1, (height() - kBoxSize) / 2.0 + 1, kBoxSize - 2, kBoxSize - 2);
    QColor primary = colors.color(QPalette::Active, QPalette::Highlight);
    primary.setAlphaF(fade);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawRoundedRect(box, 3.5, 3.5);
        QColor mark = colors.color(QPalette::Active, QPalette::HighlightedText);
        mark.setAlphaF(fade);
        painter.setPen(QPen(mark, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF origin = box.topLeft();
        const qreal unit = box.width() / 16.0;
        painter.drawPolyline(QList<QPointF>{origin + QPointF(3.5 * unit, 8.5 * unit),
                                            origin + QPointF(6.5 * unit, 11.5 * unit),
                                            origin + QPointF(12.5 * unit, 4.5 * unit)});
    } else {
        QColor border = (underMouse() && enabled) ? primary
                                                  : colors.color(QPalette::Active, QPalette::PlaceholderText);
        border.setAlphaF(fade);
        painter.setPen(QPen(border, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 3.5, 3.5);
    }
    if (hasFocus()) {
        QColor ring = primary;
        ring.setAlphaF(0.35);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring's outer edge lies at 4 - 2.5 - 1 = 0.5, just inside the widget; a smaller focus
        // margin would clip it.
        painter.drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 5, 5);
    }

    painter.setPen(colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect textRect(kFocusMargin + kBoxSize + kSpacing, 0, width(), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}
