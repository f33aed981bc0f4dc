/*
 * Draws every dashboard icon as vector shapes in one shared coordinate square, centred on (12,
 * 12). The three public functions differ only in their target: each wraps paintUnit in a lambda
 * and hands it to a helper from line_icons, which supplies the painter to draw with. paintUnit
 * sets a round pen and an empty brush, then the case for the icon adds its strokes and fills,
 * borrowing the path helpers for shapes that are shared or cut out. Cases change pen and brush as
 * they go, so the order of calls inside a case matters. Nothing is kept between calls.
 */
#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include "components/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>

namespace billing_dashboard_screen {
namespace {

// Symmetrical about x = 12. The outline stops at y = 18.5, and closeSubpath draws the left flare
// from (4.5, 18.5) back to (6, 17). The clapper is not part of it; paintUnit adds that below.
QPainterPath bellPath()
{
    QPainterPath p;
    p.moveTo(6, 17);
    p.lineTo(6, 11);
    p.cubicTo(6, 7.2, 8.6, 4.6, 12, 4.6);
    p.cubicTo(15.4, 4.6, 18, 7.2, 18, 11);
    p.lineTo(18, 17);
    p.lineTo(19.5, 18.5);
    p.lineTo(4.5, 18.5);
    p.closeSubpath();
    return p;
}

// Only the outline, so the same path serves the outlined and the filled shield; the caller's pen
// and brush decide which one appears.
QPainterPath shieldPath()
{
    QPainterPath p;
    p.moveTo(12, 2.8);
    p.lineTo(19.5, 5.6);
    p.lineTo(19.5, 11);
    p.cubicTo(19.5, 15.8, 16.3, 19.6, 12, 21.2);
    p.cubicTo(7.7, 19.6, 4.5, 15.8, 4.5, 11);
    p.lineTo(4.5, 5.6);
    p.closeSubpath();
    return p;
}

QPainterPath sealPath()
{
    // A rosette of twelve soft points around the centre.
    QPainterPath p;
    const int points = 12;
    // Two steps per point, outer then inner, 15 degrees apart. The last step, i = 24, lands on the
    // first point again after a full turn, so closing the path adds no visible edge.
    for (int i = 0; i <= points * 2; ++i) {
        // The quarter turn taken off puts the first point at the top, because y grows downwards: i
        // = 0 gives (12, 2), and i = 1 gives the first notch at about (14.2, 3.9).
        const double angle = M_PI * i / points - M_PI / 2;
        const double radius = (i % 2 == 0) ? 10.0 : 8.4;
        const QPointF at(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            p.moveTo(at);
        else
            p.lineTo(at);
    }
    p.closeSubpath();
    return p;
}

// Strokes an open corner a-b-c with the painter's current pen; it also serves as an arrowhead with
// its tip at b. The brush must be empty, since drawPath would fill the open corner as if it were
// closed.
void tick(QPainter& painter, const QPointF& a, const QPointF& b, const QPointF& c)
{
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    painter.drawPath(p);
}

// A filled badge with its tick cut out of it, so the tick shows what lies
// under the icon: a white badge on a coloured button keeps its tick.
void badgeWithTick(QPainter& painter, const QPainterPath& badge, const QColor& color, const QPen& pen,
                   const QPointF& a, const QPointF& b, const QPointF& c)
{
    QPainterPath mark;
    mark.moveTo(a);
    mark.lineTo(b);
    mark.lineTo(c);
    // Without a pen the badge keeps exactly its path's size; a stroke would add half its width all
    // round and also run along the edges of the cut.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The stroker takes width, caps and joins from the pen and turns the bare line into an area,
    // which is what subtracted() needs. The cut therefore has the same weight as a tick drawn with
    // that pen.
    painter.drawPath(badge.subtracted(QPainterPathStroker(pen).createStroke(mark)));
}

// The frame, header line and two rings shared by both calendar icons. It uses the pen and brush as
// they are, so it must run while the brush is still empty.
void calendar(QPainter& painter)
{
    painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
    painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
    painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
}

// Draws one icon in unit coordinates. It sets its own pen and brush first, so the painter's
// earlier ones do not matter, but leaves them as the last shape needed them. Strokes reach one
// unit beyond their coordinates, so a shape should keep that margin inside the square.
void paintUnit(QPainter& painter, DashboardIcon icon, const QColor& color)
{
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // There is no default, so a compiler that checks enum switches can point out an icon without a
    // case; such a value would draw nothing. A case that declares a path needs its own braces,
    // because C++ does not allow a jump to a later label past an initialised local.
    switch (icon) {
    case DashboardIcon::Help:
    case DashboardIcon::HelpFilled: {
        const bool filled = icon == DashboardIcon::HelpFilled;
        if (filled) {
            painter.setBrush(color);
            painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            // The brush is emptied again, or the open curve of the question mark would be filled
            // too.
            painter.setBrush(Qt::NoBrush);
            // The painter holds its own copy of the pen, so a change to the local one takes effect
            // only after setPen.
            pen.setColor(Qt::white);
            painter.setPen(pen);
        } else {
            painter.drawEllipse(QPointF(12, 12), 9, 9);
        }
        QPainterPath q;
        q.moveTo(9.3, 9.6);
        q.cubicTo(9.3, 6.4, 14.8, 6.2, 14.8, 9.4);
        q.cubicTo(14.8, 11.6, 12, 11.6, 12, 14);
        painter.drawPath(q);
        // Takes the pen's colour rather than `color`, so the dot matches the curve above it: white
        // on the filled disc, the icon's colour on the outlined one.
        painter.setBrush(pen.color());
        // Dots are filled without a pen; with it, this one would grow from a radius of 1.2 to 2.2.
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
        break;
    }
    case DashboardIcon::Bell:
    case DashboardIcon::BellRinging: {
        painter.drawPath(bellPath());
        painter.drawLine(QPointF(10, 21), QPointF(14, 21));
        if (icon == DashboardIcon::BellRinging) {
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This
            // stroke runs from 100 to 170 degrees, at the upper left of the bell; the next runs
            // from 10 to 80 and mirrors it about x = 12.
            painter.drawArc(QRectF(1.5, 4.5, 6, 10), 100 * 16, 70 * 16);
            painter.drawArc(QRectF(16.5, 4.5, 6, 10), 10 * 16, 70 * 16);
        }
        break;
    }
    case DashboardIcon::Warning: {
        QPainterPath t;
        t.moveTo(12, 3.5);
        t.lineTo(21.5, 20);
        t.lineTo(2.5, 20);
        t.closeSubpath();
        painter.drawPath(t);
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 13.8));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 16.8), 1.2, 1.2);
        break;
    }
    case DashboardIcon::Warehouse: {
        QPainterPath roof;
        roof.moveTo(2.5, 20.5);
        roof.lineTo(2.5, 8.5);
        roof.lineTo(12, 3.5);
        roof.lineTo(21.5, 8.5);
        roof.lineTo(21.5, 20.5);
        painter.drawPath(roof);
        painter.drawRect(QRectF(7, 11.5, 10, 9));
        painter.drawLine(QPointF(7, 14.5), QPointF(17, 14.5));
        painter.drawLine(QPointF(7, 17.5), QPointF(17, 17.5));
        break;
    }
    case DashboardIcon::Folder: {
        QPainterPath f;
        f.moveTo(2.5, 18.5);
        f.lineTo(2.5, 6);
        f.lineTo(9, 6);
        f.lineTo(11, 8);
        f.lineTo(21.5, 8);
        f.lineTo(21.5, 18.5);
        f.closeSubpath();
        // The pen stays on, so the fill gets a stroke of the same colour that rounds its corners
        // and makes it one unit larger on each side.
        painter.setBrush(color);
        painter.drawPath(f);
        break;
    }
    case DashboardIcon::FolderOpen: {
        QPainterPath back;
        back.moveTo(2.5, 18.5);
        back.lineTo(2.5, 6);
        back.lineTo(9, 6);
        back.lineTo(11, 8);
        back.lineTo(19, 8);
        back.lineTo(19, 10.5);
        // Drawn while the brush is still empty, so the back stays an outline. It ends at (19,
        // 10.5), on the top edge of the front, which is filled afterwards.
        painter.drawPath(back);
        QPainterPath front;
        front.moveTo(2.5, 18.5);
        front.lineTo(6, 10.5);
        front.lineTo(22, 10.5);
        front.lineTo(18.5, 18.5);
        front.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(front);
        break;
    }
    case DashboardIcon::Verified:
        badgeWithTick(painter, sealPath(), color, pen, {8, 12.2}, {10.8, 15}, {16.2, 9.4});
        break;
    case DashboardIcon::CheckCircle: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 9.5, 9.5);
        badgeWithTick(painter, circle, color, pen, {7.8, 12.2}, {10.6, 15}, {16.2, 9.2});
        break;
    }
    case DashboardIcon::Close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case DashboardIcon::Info: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 7.6), 1.2, 1.2);
        break;
    }
    case DashboardIcon::Inbox: {
        painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        QPainterPath tray;
        tray.moveTo(3.5, 13.5);
        tray.lineTo(8.5, 13.5);
        tray.cubicTo(8.5, 15.5, 10, 16.5, 12, 16.5);
        tray.cubicTo(14, 16.5, 15.5, 15.5, 15.5, 13.5);
        tray.lineTo(20.5, 13.5);
        painter.drawPath(tray);
        break;
    }
    case DashboardIcon::Delete: {
        painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.8));
        painter.drawLine(QPointF(10, 3.8), QPointF(14, 3.8));
        painter.drawLine(QPointF(14, 3.8), QPointF(14.5, 6.5));
        // Left open at the top, where the lid line at y = 6.5 already closes it.
        QPainterPath bin;
        bin.moveTo(6, 6.5);
        bin.lineTo(7, 20.5);
        bin.lineTo(17, 20.5);
        bin.lineTo(18, 6.5);
        painter.drawPath(bin);
        painter.drawLine(QPointF(10, 10), QPointF(10, 17));
        painter.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    }
    case DashboardIcon::Calendar:
        calendar(painter);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Six day marks, three across and two down, all below the header line at y = 9.5.
        for (double x : {8.0, 12.0, 16.0})
            for (double y : {13.2, 17.0})
                painter.drawEllipse(QPointF(x, y), 1.1, 1.1);
        break;
    case DashboardIcon::CalendarOff:
        calendar(painter);
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case DashboardIcon::Printer:
        painter.drawRect(QRectF(7, 3.5, 10, 5));
        painter.drawRoundedRect(QRectF(3, 8.5, 18, 9), 2, 2);
        painter.drawRect(QRectF(7, 13.5, 10, 7));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(17.5, 11.5), 1, 1);
        break;
    case DashboardIcon::Backup: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        cloud.cubicTo(3.5, 19, 2, 16.8, 2, 14.6);
        cloud.cubicTo(2, 12.2, 4, 10.6, 6.2, 10.6);
        cloud.cubicTo(6.8, 7.2, 9.2, 5, 12.4, 5);
        cloud.cubicTo(15.8, 5, 18, 7.6, 18.2, 10.4);
        cloud.cubicTo(20.4, 10.6, 22, 12.4, 22, 14.8);
        cloud.cubicTo(22, 17.2, 20.2, 19, 17.6, 19);
        // Draws the flat base, from (17.6, 19) back to (7, 19).
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(QPointF(12, 16.5), QPointF(12, 10.5));
        tick(painter, {9.5, 13}, {12, 10.5}, {14.5, 13});
        break;
    }
    case DashboardIcon::Admin:
    case DashboardIcon::AdminFilled:
        if (icon == DashboardIcon::AdminFilled) {
            painter.setBrush(color);
            painter.drawPath(shieldPath());
            // The shield is already painted in the icon's colour, so only the tick turns white.
            // The brush must be emptied before tick() as well.
            pen.setColor(Qt::white);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.drawPath(shieldPath());
        }
        tick(painter, {8.6, 11.8}, {11.2, 14.4}, {15.6, 9.6});
        break;
    case DashboardIcon::PointOfSale:
        painter.drawRoundedRect(QRectF(3, 12, 18, 8.5), 1.5, 1.5);
        painter.drawRect(QRectF(6, 3.5, 12, 5.5));
        // Joins the display's lower edge (3.5 + 5.5 = 9) to the top of the till at 12.
        painter.drawLine(QPointF(12, 9), QPointF(12, 12));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        for (double x : {7.5, 12.0, 16.5})
            painter.drawEllipse(QPointF(x, 15.5), 1, 1);
        break;
    case DashboardIcon::Tune:
        painter.drawLine(QPointF(3.5, 6.5), QPointF(20.5, 6.5));
        painter.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        painter.drawLine(QPointF(3.5, 17.5), QPointF(20.5, 17.5));
        // The knobs keep the pen, so a radius of 2 shows as 3 and they stand out from the lines,
        // which are 2 wide.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 6.5), 2, 2);
        painter.drawEllipse(QPointF(15.5, 12), 2, 2);
        painter.drawEllipse(QPointF(10, 17.5), 2, 2);
        break;
    case DashboardIcon::LightMode:
        painter.drawEllipse(QPointF(12, 12), 4, 4);
        // Eight rays, 45 degrees apart. With its stroke the disc reaches a radius of 5, and the
        // rays' round caps begin at 6, which leaves one unit of gap.
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI / 4 * i;
            painter.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                             QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case DashboardIcon::DarkMode: {
        QPainterPath moon;
        moon.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 8), 7, 7);
        // The bite's centre lies up and to the right, and its circle passes the moon's edge there,
        // so a crescent open at the upper right remains. The brush is empty, so only its outline
        // shows.
        painter.drawPath(moon.subtracted(bite));
        break;
    }
    case DashboardIcon::DropDown: {
        QPainterPath a;
        a.moveTo(7, 10);
        a.lineTo(17, 10);
        a.lineTo(12, 15);
        a.closeSubpath();
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawPath(a);
        break;
    }
    case DashboardIcon::Home: {
        QPainterPath h;
        h.moveTo(3, 11);
        h.lineTo(12, 3.5);
        h.lineTo(21, 11);
        painter.drawPath(h);
        QPainterPath body;
        // The walls start at y = 9.5, inside the roof's stroke, whose middle is at about 8.9
        // there, so no gap shows under the eaves.
        body.moveTo(5.5, 9.5);
        body.lineTo(5.5, 20.5);
        body.lineTo(18.5, 20.5);
        body.lineTo(18.5, 9.5);
        painter.drawPath(body);
        painter.drawRect(QRectF(10, 14, 4, 6.5));
        break;
    }
    case DashboardIcon::Receipt: {
        QPainterPath r;
        r.moveTo(5, 21);
        r.lineTo(5, 3);
        r.lineTo(19, 3);
        r.lineTo(19, 21);
        // The torn foot zigzags between y = 21 and 19.5; closeSubpath draws the last tooth, from
        // (7.3, 19.5) to (5, 21).
        r.lineTo(16.7, 19.5);
        r.lineTo(14.3, 21);
        r.lineTo(12, 19.5);
        r.lineTo(9.7, 21);
        r.lineTo(7.3, 19.5);
        r.closeSubpath();
        painter.drawPath(r);
        painter.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        painter.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        painter.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    }
    case DashboardIcon::People:
        painter.drawEllipse(QPointF(9, 8), 3.3, 3.3);
        // Only the upper half of the ellipse is drawn, ending at y = 20, so it does not matter
        // that its box reaches down to 26.
        painter.drawArc(QRectF(2.5, 14, 13, 12), 0, 180 * 16);
        painter.drawEllipse(QPointF(16.8, 8.8), 2.6, 2.6);
        // Stops at 120 degrees. A full half would end at x = 14, inside the front person's
        // shoulders, which reach 15.5.
        painter.drawArc(QRectF(14, 14.5, 8.5, 10), 0, 120 * 16);
        break;
    case DashboardIcon::Inventory:
        painter.drawRect(QRectF(3.5, 4, 17, 5));
        painter.drawRect(QRectF(5, 9, 14, 11.5));
        painter.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
        break;
    case DashboardIcon::History: {
        // The negative span runs clockwise, from 200 degrees round to 240, leaving a gap of 40
        // degrees at the lower left. The arrowhead sits just above the arc's start.
        painter.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -320 * 16);
        tick(painter, {2.5, 9}, {4.2, 12.6}, {7.6, 10.6});
        QPainterPath hands;
        hands.moveTo(12, 7.5);
        hands.lineTo(12, 12);
        hands.lineTo(15, 14);
        painter.drawPath(hands);
        break;
    }
    case DashboardIcon::Token: {
        QPainterPath t;
        t.moveTo(3, 6);
        t.lineTo(21, 6);
        t.lineTo(21, 9.5);
        // A half circle round (21, 12), from its top through (18.5, 12) to its bottom, so it bites
        // into the ticket. It starts at the current point, (21, 9.5), so arcTo adds no joining
        // line. The left notch does the same from bottom to top, bulging right to 5.5.
        t.arcTo(QRectF(18.5, 9.5, 5, 5), 90, 180);
        t.lineTo(21, 18);
        t.lineTo(3, 18);
        t.lineTo(3, 14.5);
        t.arcTo(QRectF(0.5, 9.5, 5, 5), -90, 180);
        t.closeSubpath();
        painter.drawPath(t);
        // A thinner, dotted copy of the pen for the perforation; the ticket's outline is already
        // drawn with the full one.
        QPen dashed = pen;
        dashed.setWidthF(1.5);
        dashed.setStyle(Qt::DotLine);
        painter.setPen(dashed);
        painter.drawLine(QPointF(9, 7.5), QPointF(9, 16.5));
        break;
    }
    case DashboardIcon::Reports:
        painter.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        painter.setBrush(color);
        // Each bar ends at y = 19, and the base line's stroke begins at 19.5. Stroked bars would
        // grow by one unit and close that gap.
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(5, 12, 3.5, 7), 0.8, 0.8);
        painter.drawRoundedRect(QRectF(10.25, 6, 3.5, 13), 0.8, 0.8);
        painter.drawRoundedRect(QRectF(15.5, 9, 3.5, 10), 0.8, 0.8);
        break;
    case DashboardIcon::ArrowBack:
        painter.drawLine(QPointF(19.5, 12), QPointF(5, 12));
        painter.drawLine(QPointF(11, 6), QPointF(5, 12));
        painter.drawLine(QPointF(11, 18), QPointF(5, 12));
        break;
    case DashboardIcon::Payments: {
        painter.drawRoundedRect(QRectF(2.5, 5, 16, 10.5), 1.5, 1.5);
        painter.drawEllipse(QPointF(10.5, 10.25), 2.4, 2.4);
        // The note behind shows only its bottom and right edges. The front note is not filled, so
        // a whole rectangle would show through it.
        QPainterPath back;
        back.moveTo(5.5, 19);
        back.lineTo(21.5, 19);
        back.lineTo(21.5, 8.5);
        painter.drawPath(back);
        break;
    }
    case DashboardIcon::PersonAdd:
        painter.drawEllipse(QPointF(9.5, 8), 3.5, 3.5);
        painter.drawArc(QRectF(3, 14.5, 13, 11), 0, 180 * 16);
        painter.drawLine(QPointF(19, 7), QPointF(19, 13));
        painter.drawLine(QPointF(16, 10), QPointF(22, 10));
        break;
    case DashboardIcon::Wallet: {
        painter.drawRoundedRect(QRectF(3, 5.5, 17, 14), 2.5, 2.5);
        painter.drawRoundedRect(QRectF(13.5, 10, 7.5, 5), 1.5, 1.5);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(16.5, 12.5), 1.1, 1.1);
        break;
    }
    case DashboardIcon::RestaurantMenu: {
        // The fork's prongs and handle.
        for (double x : {5.0, 8.0, 11.0})
            painter.drawLine(QPointF(x, 3), QPointF(x, 7.5));
        QPainterPath cup;
        cup.moveTo(5, 7.5);
        cup.cubicTo(5, 10, 6.5, 11, 8, 11);
        cup.cubicTo(9.5, 11, 11, 10, 11, 7.5);
        painter.drawPath(cup);
        painter.drawLine(QPointF(8, 11), QPointF(8, 21));
        // The knife: a blade on its handle.
        painter.drawLine(QPointF(18, 13), QPointF(18, 21));
        QPainterPath blade;
        blade.moveTo(18, 3);
        blade.cubicTo(15.5, 4.5, 14.5, 8.5, 15, 13);
        blade.lineTo(18, 13);
        // Closes the blade with its straight back, from (18, 13) up to (18, 3).
        blade.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(blade);
        break;
    }
    case DashboardIcon::LongReceipt: {
        // A long slip whose foot curls round a roll on the right.
        QPainterPath slip;
        slip.moveTo(16.5, 16.5);
        slip.lineTo(16.5, 3);
        slip.lineTo(4.5, 3);
        slip.lineTo(4.5, 18.5);
        slip.cubicTo(4.5, 20, 5.5, 21, 7, 21);
        slip.lineTo(18.5, 21);
        slip.cubicTo(20, 21, 21, 20, 21, 18.5);
        slip.lineTo(21, 16.5);
        // The lower edge runs back left through the slip's starting point at (16.5, 16.5), which
        // joins the right side to the roll. The path then ends at (7, 21), where the foot's first
        // curve ended.
        slip.lineTo(9.5, 16.5);
        slip.lineTo(9.5, 18.5);
        slip.cubicTo(9.5, 20, 8.5, 21, 7, 21);
        painter.drawPath(slip);
        painter.drawLine(QPointF(8, 7), QPointF(13, 7));
        painter.drawLine(QPointF(8, 10.5), QPointF(13, 10.5));
        painter.drawLine(QPointF(8, 14), QPointF(11, 14));
        break;
    }
    case DashboardIcon::SwapHorizontal:
        painter.drawLine(QPointF(4, 8), QPointF(19, 8));
        tick(painter, {15.5, 4.5}, {19, 8}, {15.5, 11.5});
        // The upper arrow turned by half a turn about the centre: (4, 8) becomes (20, 16), and the
        // tip at (19, 8) becomes (5, 16).
        painter.drawLine(QPointF(20, 16), QPointF(5, 16));
        tick(painter, {8.5, 12.5}, {5, 16}, {8.5, 19.5});
        break;
    case DashboardIcon::Merge: {
        QPainterPath paths;
        paths.moveTo(5, 3);
        paths.cubicTo(5, 8, 12, 8.5, 12, 13);
        // A new subpath, so no line links the two upper ends. Both curves finish at (12, 13), and
        // the common stem continues from there.
        paths.moveTo(19, 3);
        paths.cubicTo(19, 8, 12, 8.5, 12, 13);
        paths.lineTo(12, 20.5);
        painter.drawPath(paths);
        tick(painter, {8.5, 17}, {12, 20.5}, {15.5, 17});
        break;
    }
    }
}

} // namespace

// The lambda holds references to this call's arguments, so it may be run only while the call
// lasts; the same goes for the two functions below.
void paintDashboardIcon(QPainter& painter, DashboardIcon icon, const QColor& color, const QRectF& box)
{
    paintUnitIcon(painter, box, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}

QPixmap dashboardIconPixmap(DashboardIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return unitIconPixmap(size, devicePixelRatio, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}

// Unlike the pixmap function it passes no pixel ratio: only the size and the drawing go to
// unitIconSet.
QIcon dashboardIconSet(DashboardIcon icon, const QColor& color, int size)
{
    return unitIconSet(size, [&](QPainter& unit) { paintUnit(unit, icon, color); });
}

} // namespace billing_dashboard_screen
