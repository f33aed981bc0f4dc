#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The few line icons the catalogue and bills views need beyond the dashboard's
// own set,
// drawn the same way (24-unit square, 1.8-unit strokes) so they sit
// beside them unnoticed.
namespace billing_dashboard_screen {

enum class CatalogueIcon
{
    Search,
    SearchOff,
    Barcode,
    Edit,
    Rupee,
    AddBox,
    Upload,
    Swap,
    MoveDown,
    Camera,
    Category,
    Wallet,
    Payments,
    AssignmentReturn,
    Exchange,
    Share,
};

QPixmap catalogueIconPixmap(CatalogueIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
// The icon sharp at pixel ratios 1 and 2, for buttons.
QIcon catalogueIconSet(CatalogueIcon icon, const QColor& color, int size);

// An icon centred on a rounded square of `color` at opacity `tint`, `size`
// logical pixels wide: the badge in front of log and history rows.
QPixmap tintedIconBadge(const QPixmap& icon, const QColor& color, double tint, int size);

} // namespace billing_dashboard_screen
