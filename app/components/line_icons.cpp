/*
 * Draws each icon as vector shapes on a 24-unit square and lets one shared frame fit that square
 * to its target. paintUnitIcon sets up the transform and calls the drawing function; the pixmap
 * and icon-set functions go through it, so all sizes use the same coordinates. The line icon
 * functions at the end only wrap paintUnit in a lambda for that frame. Painter state changed while
 * drawing is undone by the frame's save and restore.
 */
#include "components/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

void polyline(QPainter& painter, std::initializer_list<QPointF> points)
{
    painter.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// Drawn without a pen, so the shape ends exactly at its points instead of growing by half a
// stroke. The saved state brings back the outline pen for strokes that follow.
void fillPolygon(QPainter& painter, const QColor& color, std::initializer_list<QPointF> points)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF(QList<QPointF>(points)));
    painter.restore();
}

void dot(QPainter& painter, const QColor& color, const QPointF& at, double radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(at, radius, radius);
    painter.restore();
}

// The printer's body with the sheet that comes out of it cut away, so the
// filled printer shows the sheet in whatever lies behind it.
QPainterPath filledPrinterBody()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2.5, 8, 19, 10), 2.2, 2.2);
    // The sheet spans y 12.5 to 21.5 and the body ends at 18, so the cut is a notch 12 wide and
    // 5.5 high, open at the bottom.
    QPainterPath sheet;
    sheet.addRect(QRectF(6, 12.5, 12, 9));
    return body.subtracted(sheet);
}

void paintUnit(QPainter& painter, LineIcon icon, const QColor& color)
{
    // The width is in units and scales with the painter: in a 48-pixel box the stroke is 4 pixels
    // wide.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    switch (icon) {
    case LineIcon::Refresh:
        // Clockwise, with the gap on the right and the head at its end.
        painter.drawArc(QRectF(5, 5, 14, 14), 45 * 16, 290 * 16);
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock. The arc
        // runs from 45 to 335 degrees, leaving a gap of 70, and this head sits at the 45-degree
        // end.
        fillPolygon(painter, color, {QPointF(14.3, 9.7), QPointF(19.6, 4.4), QPointF(19.9, 10.3)});
        break;
    case LineIcon::Check:
        polyline(painter, {QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)});
        break;
    case LineIcon::CheckCircle:
        dot(painter, color, QPointF(12, 12), 10);
        // The tick is white whatever the colour asked for. The painter holds its own copy of the
        // pen, so the changed pen must be set again.
        pen.setColor(Qt::white);
        painter.setPen(pen);
        polyline(painter, {QPointF(7.6, 12.2), QPointF(10.6, 15.2), QPointF(16.4, 9.2)});
        break;
    case LineIcon::Circle:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        break;
    case LineIcon::Printer:
        painter.drawRect(QRectF(7, 3.5, 10, 4.5));
        painter.drawRoundedRect(QRectF(3, 8, 18, 9.5), 2, 2);
        painter.drawRect(QRectF(7, 13.5, 10, 7));
        dot(painter, color, QPointF(17.5, 11), 1);
        break;
    case LineIcon::PrinterFilled:
        painter.drawRect(QRectF(7, 3.5, 10, 4.5));
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(filledPrinterBody());
        painter.restore();
        // Needs the outline pen that restore brought back. With its stroke of 2 the sheet reaches
        // from 6 to 18 across and from 12.5 to 21.5 down, exactly the area cut from the body.
        painter.drawRect(QRectF(7, 13.5, 10, 7));
        break;
    case LineIcon::Info:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        dot(painter, color, QPointF(12, 7.6), 1.25);
        break;
    case LineIcon::Picture:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
        polyline(painter, {QPointF(4, 17.5), QPointF(9, 12), QPointF(13, 16), QPointF(15.5, 13.5), QPointF(20, 18)});
        dot(painter, color, QPointF(15.5, 9), 1.6);
        break;
    case LineIcon::Grid:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Tiles start at 3.5, 9.5 and 15.5 and are 5 wide, which leaves gaps of 1 and an equal
        // border of 3.5 on both sides.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawRoundedRect(QRectF(3.5 + column * 6, 3.5 + row * 6, 5, 5), 1, 1);
        break;
    case LineIcon::Bolt:
        fillPolygon(painter, color,
                    {QPointF(13.5, 2.5), QPointF(5, 13.5), QPointF(11.2, 13.5), QPointF(10.2, 21.5),
                     QPointF(19, 10.2), QPointF(12.8, 10.2)});
        break;
    case LineIcon::ChevronRight:
        polyline(painter, {QPointF(9, 5.5), QPointF(15.5, 12), QPointF(9, 18.5)});
        break;
    case LineIcon::Enter:
        polyline(painter, {QPointF(19, 4.5), QPointF(19, 14), QPointF(5.5, 14)});
        polyline(painter, {QPointF(9.5, 10), QPointF(5.5, 14), QPointF(9.5, 18)});
        break;
    case LineIcon::Keyboard:
        painter.drawRoundedRect(QRectF(2.5, 6, 19, 12.5), 2, 2);
        for (const double y : {9.8, 12.8})
            for (const double x : {6.5, 9.8, 13.1, 16.4})
                dot(painter, color, QPointF(x + 0.5, y), 0.95);
        painter.drawLine(QPointF(8.5, 15.5), QPointF(15.5, 15.5));
        break;
    case LineIcon::Bluetooth:
        // One unbroken stroke: a diagonal down, the lower point, the spine from 21 up to 3, then
        // the upper point and the other diagonal.
        polyline(painter, {QPointF(6.5, 7.5), QPointF(17, 16.5), QPointF(12, 21), QPointF(12, 3), QPointF(17, 7.5),
                           QPointF(6.5, 16.5)});
        break;
    case LineIcon::Plug:
        painter.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 6.5));
        painter.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 6.5));
        painter.drawRoundedRect(QRectF(6, 6.5, 12, 7.5), 2, 2);
        painter.drawLine(QPointF(12, 14), QPointF(12, 21.5));
        break;
    case LineIcon::List:
        for (const double y : {7.0, 12.0, 17.0}) {
            painter.drawLine(QPointF(9, y), QPointF(20, y));
            dot(painter, color, QPointF(5, y), 1.3);
        }
        break;
    }
}

} // namespace

void paintUnitIcon(QPainter& painter, const QRectF& box, const UnitIconPainter& paintUnit)
{
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved before scaling, so the offset is in the caller's units. A box of 100 by 48 at the
    // origin gives side 48, offset (26, 0) and scale 2, and the unit centre (12, 12) lands on (50,
    // 24).
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // This is the parameter, which hides the function of the same name above.
    paintUnit(painter);
    painter.restore();
}

QPixmap unitIconPixmap(int size, qreal devicePixelRatio, const UnitIconPainter& paintUnit)
{
    // Ratios below 1 count as 1. Size 24 at ratio 2 makes 48 by 48 device pixels, still painted in
    // 24 logical ones because the ratio is set before the painter starts.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintUnitIcon(painter, QRectF(0, 0, size, size), paintUnit);
    return pixmap;
}

QIcon unitIconSet(int size, const UnitIconPainter& paintUnit)
{
    QIcon set;
    set.addPixmap(unitIconPixmap(size, 1.0, paintUnit));
    set.addPixmap(unitIconPixmap(size, 2.0, paintUnit));
    return set;
}

void paintLineIcon(QPainter& painter, LineIcon icon, const QColor& color, const QRectF& box)
{
    // Capturing by reference is enough, since the frame calls the lambda before it returns.
    paintUnitIcon(painter, box, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}

QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return unitIconPixmap(size, devicePixelRatio, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}

QIcon lineIconSet(LineIcon icon, const QColor& color, int size)
{
    return unitIconSet(size, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}
