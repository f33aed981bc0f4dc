#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QPainter;
class QRectF;

// Line icons that shared dialogs and every screen draw, so that no icon
// depends on a character the installed fonts may lack. Drawn like the
// dashboard's own set: a 24-unit square, 2-unit round strokes.
enum class LineIcon
{
    Refresh,        // circular arrow
    Check,          // tick
    CheckCircle,    // tick on a filled disc
    Circle,         // empty ring, a choice not taken
    Printer,        // printer, outlined
    PrinterFilled,  // printer, filled
    Info,           // "i" in a circle
    Picture,        // framed landscape
    Grid,           // three by three tiles
    Bolt,           // lightning
    ChevronRight,
    Enter,          // return arrow
    Keyboard,
    Bluetooth,      // the pairing rune
    Plug,           // cable plug
    List,           // three lines, a list of lines
};

void paintLineIcon(QPainter& painter, LineIcon icon, const QColor& color, const QRectF& box);

// The frame every icon set of the program draws in: `paintUnit` draws on a
// 24-unit square, which lands centred in `box` at the box's shorter side.
using UnitIconPainter = std::function<void(QPainter& painter)>;
void paintUnitIcon(QPainter& painter, const QRectF& box, const UnitIconPainter& paintUnit);
// Such an icon as a pixmap of `size` logical pixels, sharp at
// `devicePixelRatio`, and as an icon sharp at ratios 1 and 2.
QPixmap unitIconPixmap(int size, qreal devicePixelRatio, const UnitIconPainter& paintUnit);
QIcon unitIconSet(int size, const UnitIconPainter& paintUnit);

// The icon as a pixmap of `size` logical pixels, sharp at `devicePixelRatio`.
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon lineIconSet(LineIcon icon, const QColor& color, int size = 24);
