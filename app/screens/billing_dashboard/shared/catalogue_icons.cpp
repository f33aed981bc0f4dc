/*
 * Draws line icons as vector shapes in code and turns them into pixmaps or QIcons of a requested
 * size and colour. Both icon functions hand the same drawing routine to a shared unit-square
 * renderer as a callback, so a shape is described once and serves for any size. A third function
 * takes a finished pixmap and centres it on a tinted rounded square. No state is kept here between
 * calls.
 */
#include "screens/billing_dashboard/shared/catalogue_icons.h"

#include "components/line_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// Coordinates are units of the 24-unit square, not pixels, with y growing downwards. There is no
// default case: an enum value without its own case would come out as a blank icon.
void paintIcon(QPainter& p, CatalogueIcon icon, const QColor& color)
{
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case CatalogueIcon::Search:
    case CatalogueIcon::SearchOff:
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        // The handle starts just outside the lens: the rim's lower right point is at 10 + 5.5 *
        // 0.707 = 13.9 on both axes.
        p.drawLine(QPointF(14, 14), QPointF(20, 20));
        if (icon == CatalogueIcon::SearchOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20 - 8));
        break;
    case CatalogueIcon::Barcode:
        // Pairs of left edge and width. The first is spelled as std::pair because the list's
        // element type is deduced from it; the braced ones then convert to it. fillRect ignores
        // the pen, so the bars keep exactly these widths.
        for (const auto& [x, w] : {std::pair{4.0, 1.6}, {7.0, 0.9}, {9.2, 2.0}, {12.6, 0.9}, {14.6, 1.6},
                                   {17.4, 0.9}, {19.2, 1.2}}) {
            p.fillRect(QRectF(x, 5, w, 14), color);
        }
        break;
    case CatalogueIcon::Edit: {
        QPainterPath path;
        path.moveTo(5, 19);
        path.lineTo(5.8, 15.2);
        path.lineTo(15.5, 5.5);
        path.lineTo(18.5, 8.5);
        path.lineTo(8.8, 18.2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case CatalogueIcon::Rupee:
        p.drawLine(QPointF(7, 5), QPointF(17, 5));
        p.drawLine(QPointF(7, 9.5), QPointF(17, 9.5));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at -90 and sweeping 180 gives the right half of the ellipse, from (8, 14) up to
        // (8, 5); the leg below continues from that lower end.
        p.drawArc(QRectF(3, 5, 10, 9), -90 * 16, 180 * 16);
        p.drawLine(QPointF(8, 14), QPointF(15, 20));
        break;
    case CatalogueIcon::AddBox:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case CatalogueIcon::Upload:
        p.drawLine(QPointF(12, 16), QPointF(12, 4.5));
        p.drawPolyline(QPolygonF({QPointF(7.5, 9), QPointF(12, 4.5), QPointF(16.5, 9)}));
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(5, 19.5), QPointF(19, 19.5), QPointF(19, 15)}));
        break;
    case CatalogueIcon::Swap:
        p.drawLine(QPointF(5, 8), QPointF(18, 8));
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(18, 8), QPointF(15, 11)}));
        p.drawLine(QPointF(19, 16), QPointF(6, 16));
        p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(6, 16), QPointF(9, 19)}));
        break;
    case CatalogueIcon::MoveDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 16));
        p.drawPolyline(QPolygonF({QPointF(7.5, 11.5), QPointF(12, 16), QPointF(16.5, 11.5)}));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
        break;
    case CatalogueIcon::Camera:
        p.drawRoundedRect(QRectF(3.5, 7, 17, 12), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(8.5, 7), QPointF(10, 4.5), QPointF(14, 4.5), QPointF(15.5, 7)}));
        p.drawEllipse(QPointF(12, 13), 3.4, 3.4);
        break;
    case CatalogueIcon::Category:
        p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(16.5, 10.5), QPointF(7.5, 10.5)}));
        p.drawEllipse(QPointF(16.5, 16.5), 3.5, 3.5);
        p.drawRect(QRectF(4, 13, 7, 7));
        break;
    case CatalogueIcon::Wallet:
        p.drawRoundedRect(QRectF(3.5, 6.5, 17, 13), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(5, 6.5), QPointF(15, 3.5), QPointF(16.5, 6.5)}));
        p.drawRoundedRect(QRectF(14, 11, 6.5, 4.5), 1.5, 1.5);
        break;
    case CatalogueIcon::Payments:
        p.drawRoundedRect(QRectF(2.5, 6, 16, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(10.5, 11), 2.4, 2.4);
        p.drawPolyline(QPolygonF({QPointF(5.5, 19), QPointF(21.5, 19), QPointF(21.5, 9)}));
        break;
    case CatalogueIcon::AssignmentReturn:
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(4.5, 9.5), QPointF(9, 14)}));
        p.drawLine(QPointF(4.5, 9.5), QPointF(15, 9.5));
        // The negative sweep runs clockwise, from (15, 9.5) round the right side to (15, 19.5), so
        // both ends meet the straight lines.
        p.drawArc(QRectF(10, 9.5, 10, 10), 90 * 16, -180 * 16);
        p.drawLine(QPointF(15, 19.5), QPointF(8, 19.5));
        break;
    case CatalogueIcon::Exchange:
        // Two 150-degree arcs of one circle leave 30-degree gaps. The second arrow head is the
        // first turned half round about (12, 12): (16.5, 4.5) becomes (7.5, 19.5).
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(16.5, 4.5), QPointF(18.8, 8.3), QPointF(14.8, 9.2)}));
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(7.5, 19.5), QPointF(5.2, 15.7), QPointF(9.2, 14.8)}));
        break;
    case CatalogueIcon::Share:
        p.drawEllipse(QPointF(17.5, 6), 2.5, 2.5);
        p.drawEllipse(QPointF(6.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(17.5, 18), 2.5, 2.5);
        // The lines end on the circles' rims: (8.7, 10.8) is 2.2 and 1.2 units from the centre
        // (6.5, 12), a distance of 2.5.
        p.drawLine(QPointF(8.7, 10.8), QPointF(15.3, 7.2));
        p.drawLine(QPointF(8.7, 13.2), QPointF(15.3, 16.8));
        break;
    }
}

} // namespace

QPixmap catalogueIconPixmap(CatalogueIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return unitIconPixmap(size, devicePixelRatio, [&](QPainter& unit) { paintIcon(unit, icon, color); });
}

QIcon catalogueIconSet(CatalogueIcon icon, const QColor& color, int size)
{
    return unitIconSet(size, [&](QPainter& unit) { paintIcon(unit, icon, color); });
}

QPixmap tintedIconBadge(const QPixmap& icon, const QColor& color, double tint, int size)
{
    QPixmap badge(QSize(size, size) * 2);
    // Set before the painter opens, so that everything below is drawn in logical pixels on the
    // doubled pixmap.
    badge.setDevicePixelRatio(2);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(tint);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 8, 8);
    // Integer arithmetic: a size of 36 gives 216 / 10 = 21 and an offset of 15 / 2 = 7. The icon
    // is scaled to this square whatever its own size.
    const int inner = size * 6 / 10;
    painter.drawPixmap(QRect((size - inner) / 2, (size - inner) / 2, inner, inner), icon);
    return badge;
}

} // namespace billing_dashboard_screen
