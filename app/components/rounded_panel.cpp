/*
 * Draws rounded shapes by rendering the costly antialiased parts into pixmaps and copying those on
 * later paints. Panels and outlines share one helper that keeps a corner picture in the
 * application-wide QPixmapCache; a panel then fills its straight parts as plain rectangles, while
 * an outline stretches the picture's middle row and column. A rect too small for its corners
 * bypasses the cache and is painted directly. Glyph faces are cached whole in the same cache and
 * are built on the panel drawing. Grounds stay outside it: each KeptGround holds its own picture
 * and rebuilds it during painting when its measurements no longer match.
 */
#include "components/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <cmath>

namespace rounded_panel {

namespace {

// Fills the whole rect first and strokes over it, so a translucent border blends with the fill
// beneath it. The caller sets antialiasing and restores the pen and brush changed here.
void paintPanel(QPainter& painter, const QRectF& rect, const Look& look)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawRoundedRect(rect, look.radius, look.radius);
    if (look.borderWidth <= 0 || look.border.alpha() == 0)
        return;
    // A pen is centred on its path, so the path moves inwards by half the width to keep the stroke
    // inside the rect. With radius 8 and width 2 the path is inset by 1 and gets radius 7, which
    // puts the stroke's outer edge back on radius 8.
    const qreal half = look.borderWidth / 2;
    const qreal radius = std::max(look.radius - half, 0.0);
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
}

// The picture of side 2 * corner + 1 that `paintCorners` draws, kept for
// `key` at the painter's pixel ratio.
QPixmap keptCorners(QPainter& painter, int corner, const QString& key,
                    const std::function<void(QPainter&, const QRectF&)>& paintCorners)
{
    // The extra pixel between the corners is a straight piece of edge, which drawOutline stretches
    // along the sides.
    const int side = 2 * corner + 1;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Ratio and corner size join the caller's key, so a window moved to a screen of another scale
    // gets its own picture.
    const QString keptKey = key + QStringLiteral("@%1:%2").arg(ratio).arg(corner);
    QPixmap corners;
    if (QPixmapCache::find(keptKey, &corners))
        return corners;
    // Rounded up so that a fractional scale cuts nothing off: side 19 at ratio 1.5 needs 28.5
    // pixels and gets 29.
    corners = QPixmap(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))));
    corners.setDevicePixelRatio(ratio);
    corners.fill(Qt::transparent);
    QPainter shape(&corners);
    shape.setRenderHint(QPainter::Antialiasing);
    paintCorners(shape, QRectF(0, 0, side, side));
    shape.end();
    // The cache may drop the picture at any time; the copy returned here stays valid, and a later
    // miss only draws it again.
    QPixmapCache::insert(keptKey, corners);
    return corners;
}

} // namespace

void draw(QPainter& painter, const QRect& rect, const Look& look)
{
    const int border = int(std::ceil(std::max(look.borderWidth, 0.0)));
    // The corner square covers the curve and the border, leaving straight edges outside it. Radius
    // 8 with border 1 gives corner 9 and side 19.
    const int corner = int(std::ceil(look.radius)) + border;
    const int side = 2 * corner + 1;
    const auto paintShape = [&look](QPainter& shape, const QRectF& area) { paintPanel(shape, area, look); };
    // A whole border's pixels are straight lines and the middle one colour:
    // only the corners are pictures.
    if (border != look.borderWidth || rect.width() < side || rect.height() < side) {
        // A fractional border, such as 1.5 against its rounded 2, also comes this way, because
        // whole-pixel strips could not reproduce it.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintShape(painter, QRectF(rect));
        painter.restore();
        return;
    }
    const QString key = QStringLiteral("roundedPanel:%1:%2:%3:%4")
                            .arg(look.fill.rgba())
                            .arg(look.border.rgba())
                            .arg(look.borderWidth)
                            .arg(look.radius);
    const QPixmap corners = keptCorners(painter, corner, key, paintShape);
    const int x = rect.left();
    const int y = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    const qreal ratio = corners.devicePixelRatio();
    // Source rectangles are in the picture's own pixels, targets in logical units. For corner 9 at
    // ratio 2 the near corner spans 0 to 18 and the far one 20 to 38, skipping the middle pixel.
    const qreal c = corner * ratio;
    const qreal end = (corner + 1) * ratio;
    painter.drawPixmap(QRectF(x, y, corner, corner), corners, QRectF(0, 0, c, c));
    painter.drawPixmap(QRectF(x + w - corner, y, corner, corner), corners, QRectF(end, 0, c, c));
    painter.drawPixmap(QRectF(x, y + h - corner, corner, corner), corners, QRectF(0, end, c, c));
    painter.drawPixmap(QRectF(x + w - corner, y + h - corner, corner, corner), corners, QRectF(end, end, c, c));
    // The three fills meet the corner pictures without overlapping, so a translucent fill is never
    // blended twice. A 100 by 40 panel with corner 9 gets an 82 by 40 middle and two 9 by 22
    // sides.
    painter.fillRect(QRect(x + corner, y, w - 2 * corner, h), look.fill);
    painter.fillRect(QRect(x, y + corner, corner, h - 2 * corner), look.fill);
    painter.fillRect(QRect(x + w - corner, y + corner, corner, h - 2 * corner), look.fill);
    if (border > 0 && look.border.alpha() > 0) {
        painter.fillRect(QRect(x + corner, y, w - 2 * corner, border), look.border);
        painter.fillRect(QRect(x + corner, y + h - border, w - 2 * corner, border), look.border);
        painter.fillRect(QRect(x, y + corner, border, h - 2 * corner), look.border);
        painter.fillRect(QRect(x + w - border, y + corner, border, h - 2 * corner), look.border);
    }
}

void paintOn(QWidget& widget, const Look& look)
{
    QPainter painter(&widget);
    draw(painter, widget.rect(), look);
}

void paintGlyphFace(QWidget& button, const QString& glyph, const Look& look, const QColor& glyphColor)
{
    const qreal ratio = button.devicePixelRatioF();
    // Everything the face depends on is in the key, font and size included; a new input to the
    // drawing has to be added here, or an old face would be shown for it.
    const QString key = QStringLiteral("glyphFace:%1:%2:%3:%4:%5:%6:%7x%8:%9:%10")
                            .arg(glyph)
                            .arg(look.fill.rgba())
                            .arg(look.border.rgba())
                            .arg(look.borderWidth)
                            .arg(look.radius)
                            .arg(glyphColor.rgba())
                            .arg(button.width())
                            .arg(button.height())
                            .arg(ratio)
                            .arg(button.font().key());
    QPixmap face;
    if (!QPixmapCache::find(key, &face)) {
        face = QPixmap((QSizeF(button.size()) * ratio).toSize());
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        QPainter painter(&face);
        // The painter's device is the face itself, which already carries the button's ratio, so
        // the corners are fetched at that same ratio.
        draw(painter, button.rect(), look);
        painter.setFont(button.font());
        painter.setPen(glyphColor);
        painter.drawText(button.rect(), Qt::AlignCenter, glyph);
        painter.end();
        QPixmapCache::insert(key, face);
    }
    QPainter(&button).drawPixmap(0, 0, face);
}

// On a cache hit `paintCorners` is not called, so `key` must tell apart every colour, width or
// other value it draws with. The cache is shared, so the key must also differ from those of other
// pictures.
void drawOutline(QPainter& painter, const QRect& rect, int corner, const QString& key,
                 const std::function<void(QPainter&, const QRectF&)>& paintCorners)
{
    const int side = 2 * corner + 1;
    if (rect.width() < side || rect.height() < side) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintCorners(painter, QRectF(rect));
        painter.restore();
        return;
    }
    const QPixmap corners = keptCorners(painter, corner, key, paintCorners);
    const qreal ratio = corners.devicePixelRatio();
    // Columns and rows of the target and of the picture (in its pixels):
    // the corner, the stretched middle, the corner.
    const qreal c = corner;
    // The far edge is left plus width, since QRect::right() is one less. With left 0, width 100
    // and corner 9 the columns are 0, 9, 91 and 100, and the picture's single middle column is
    // stretched over 82.
    const qreal xs[] = {qreal(rect.left()), rect.left() + c, rect.left() + rect.width() - c,
                        qreal(rect.left() + rect.width())};
    const qreal ys[] = {qreal(rect.top()), rect.top() + c, rect.top() + rect.height() - c,
                        qreal(rect.top() + rect.height())};
    const qreal from[] = {0, c * ratio, (c + 1) * ratio, side * ratio};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            // Targets are empty when the corner is 0, leaving nothing to copy there.
            if (target.isEmpty() || (row == 1 && column == 1))
                continue;
            painter.drawPixmap(target, corners,
                               QRectF(QPointF(from[column], from[row]), QPointF(from[column + 1], from[row + 1])));
        }
}

QPixmap groundPicture(QSize size, qreal ratio, const QBrush& brush, const Corners& corners)
{
    QPixmap ground((QSizeF(size) * ratio).toSize());
    ground.setDevicePixelRatio(ratio);
    ground.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // The path runs clockwise from the end of the top left curve. Arc angles count anticlockwise
    // from three o'clock, so each sweep is -90. For width 100 and a top right radius of 8, the
    // line stops at 92 and the arc ends at (100, 8). A radius of 0 adds no arc and leaves a square
    // corner.
    QPainterPath shape;
    shape.moveTo(area.left() + corners.topLeft, area.top());
    shape.lineTo(area.right() - corners.topRight, area.top());
    shape.arcTo(QRectF(area.right() - 2 * corners.topRight, area.top(), 2 * corners.topRight, 2 * corners.topRight), 90,
                -90);
    shape.lineTo(area.right(), area.bottom() - corners.bottomRight);
    shape.arcTo(QRectF(area.right() - 2 * corners.bottomRight, area.bottom() - 2 * corners.bottomRight,
                       2 * corners.bottomRight, 2 * corners.bottomRight),
                0, -90);
    shape.lineTo(area.left() + corners.bottomLeft, area.bottom());
    shape.arcTo(QRectF(area.left(), area.bottom() - 2 * corners.bottomLeft, 2 * corners.bottomLeft,
                       2 * corners.bottomLeft),
                270, -90);
    shape.lineTo(area.left(), area.top() + corners.topLeft);
    shape.arcTo(QRectF(area.left(), area.top(), 2 * corners.topLeft, 2 * corners.topLeft), 180, -90);
    shape.closeSubpath();
    QPainter fill(&ground);
    fill.setRenderHint(QPainter::Antialiasing);
    fill.fillPath(shape, brush);
    fill.end();
    return ground;
}

void KeptGround::paintOn(QWidget& widget, const QBrush& brush, const Corners& corners)
{
    const qreal ratio = widget.devicePixelRatioF();
    // The size is compared after rounding, because the picture has whole pixels: width 101 at
    // ratio 1.25 gives 126 pixels, which read back as 100.8 and round to 101. The brush is not
    // compared, so a new brush alone keeps the old picture.
    if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != widget.size()
        || picture_.devicePixelRatio() != ratio || !(corners == corners_)) {
        corners_ = corners;
        picture_ = groundPicture(widget.size(), ratio, brush, corners);
    }
    QPainter painter(&widget);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace rounded_panel
