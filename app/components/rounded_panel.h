#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

class QBrush;
class QPainter;
class QSize;
class QWidget;

// Rounded panels and outlines drawn from small kept pictures of their
// corners. A style sheet's rounded background fills its whole rounded shape
// again for every change inside it, however small (a label's new figure, a
// focus ring moving past), and the shape of a large card costs as much as
// the card is tall; the corners drawn once and the edges and the middle
// stretched from them cost what the change covers.
namespace rounded_panel {

struct Look
{
    // Qt::transparent for an outline alone.
    QColor fill;
    QColor border;
    qreal borderWidth = 1;
    qreal radius = 0;
};

// The panel of `look` over `rect`: the fill inside the rounded outline, the
// outline inside `rect`.
void draw(QPainter& painter, const QRect& rect, const Look& look);
// The panel of `look` over the whole of `widget`, from its paintEvent.
void paintOn(QWidget& widget, const Look& look);

// A small button's face over the whole of `button`, from its paintEvent: an
// outline of `look` and `glyph` centred in `glyphColor` in the button's font,
// drawn once as a picture for each look and copied. A button's style sheet
// would stroke its round border and shape its glyph anew in every frame that
// crossed it.
void paintGlyphFace(QWidget& button, const QString& glyph, const Look& look, const QColor& glyphColor);

// An outline that `paintCorners` draws on a clear square of side
// 2 * corner + 1 (once for `key` and the painter's pixel ratio), stretched
// over `rect`: the square's corners at the corners, its middle row and
// column along the edges; the middle is left as it is. A rect too small for
// the corners is drawn at its size.
void drawOutline(QPainter& painter, const QRect& rect, int corner, const QString& key,
                 const std::function<void(QPainter&, const QRectF&)>& paintCorners);

// The radii of a ground's four corners.
struct Corners
{
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    bool operator==(const Corners&) const = default;
};

// A rounded ground of `size` filled with `brush` (a gradient in object
// bounding mode is laid over the whole of it, as a style sheet lays it), at
// the pixel `ratio`. A widget keeps it for its size and draws it in its
// paintEvent: a change inside the ground draws the part of the picture it
// covers, not the whole gradient shape again.
QPixmap groundPicture(QSize size, qreal ratio, const QBrush& brush, const Corners& corners);

// A widget's rounded ground (see groundPicture), kept for its size.
class KeptGround
{
public:
    // Draws the ground over the whole of `widget`, from its paintEvent; it
    // is drawn anew when the widget's size or pixel ratio or the corners
    // changed.
    void paintOn(QWidget& widget, const QBrush& brush, const Corners& corners);

private:
    QPixmap picture_;
    Corners corners_;
};

} // namespace rounded_panel
