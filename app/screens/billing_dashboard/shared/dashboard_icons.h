#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// The dashboard's line icons, drawn here so pages look the same whatever
// icon theme the system has. Each is drawn on a 24-unit square and scales
// to any size.
namespace billing_dashboard_screen {

enum class DashboardIcon
{
    Help,             // question mark in a circle, outlined
    HelpFilled,       // the same on a filled disc
    Bell,             // empty bell
    BellRinging,      // bell with ringing strokes
    Warning,          // triangle with an exclamation mark
    Warehouse,        // building with shelves
    Folder,
    FolderOpen,
    Verified,         // seal with a tick
    CheckCircle,      // filled disc with a tick
    Close,            // cross
    Info,             // "i" in a circle
    Inbox,            // empty tray, for lists with nothing to show
    Delete,           // bin
    Calendar,
    CalendarOff,      // calendar struck through
    Printer,
    Backup,           // cloud with an up arrow
    Admin,            // shield, outlined
    AdminFilled,      // shield, filled
    PointOfSale,      // till
    Tune,             // sliders
    LightMode,        // sun
    DarkMode,         // moon
    DropDown,         // small down arrow
    Home,
    Receipt,
    People,
    Inventory,        // box
    History,          // clock with a back arrow
    Token,            // ticket
    Reports,          // bar chart
    ArrowBack,        // arrow pointing left
    // The checkout bar's buttons.
    Payments,         // banknotes, one behind the other
    PersonAdd,        // person with a plus
    Wallet,           // wallet with its clasp
    RestaurantMenu,   // fork and knife
    LongReceipt,      // long receipt curling at its foot
    SwapHorizontal,   // two arrows, right over left
    Merge,            // two paths joining into one
};

// Draws the icon in `color` filling `box` (square or not: it is centred in
// the largest square that fits).
void paintDashboardIcon(QPainter& painter, DashboardIcon icon, const QColor& color, const QRectF& box);

// The icon as a pixmap of `size` logical pixels, sharp at `devicePixelRatio`.
QPixmap dashboardIconPixmap(DashboardIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon dashboardIconSet(DashboardIcon icon, const QColor& color, int size = 24);

} // namespace billing_dashboard_screen
