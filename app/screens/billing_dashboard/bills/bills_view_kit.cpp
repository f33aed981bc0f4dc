/*
 * Builds the small labels, tiles, buttons and rules that the widgets of the bills page share.
 * Icons named by an enum value are drawn through drawnOnce(), which keeps them in Qt's
 * application-wide QPixmapCache under a key made by iconKey(). The widgets themselves are new on
 * each call and belong to the parent passed in, so only the pictures are shared.
 */
#include "screens/billing_dashboard/bills/bills_view_kit.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QFrame>
#include <QPixmapCache>
#include <QToolButton>

namespace billing_bills::view_kit {

using billing_dashboard_screen::dashboardColors;

namespace {

// Draws only on a miss. The cache may drop entries when it is full, and the next call then simply
// draws again. Nothing but the key is compared, so it must name everything the drawing depends on.
template <class Draw>
QPixmap drawnOnce(const QString& key, Draw draw)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw();
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// Both icon enums arrive as a plain int, so the kind keeps equal numbers apart. Catalogue icon 3
// in 0xFF0F7B5F at size 40 gives billsIcon:catalogueTile:3:4279204703:40.
QString iconKey(const char* kind, int icon, const QColor& color, int size)
{
    return QStringLiteral("billsIcon:%1:%2:%3:%4").arg(QLatin1String(kind)).arg(icon).arg(color.rgba()).arg(size);
}

QLabel* badgeLabel(const QPixmap& badge, QWidget* parent, int size)
{
    auto* result = new QLabel(parent);
    result->setObjectName(QStringLiteral("historyIconTile"));
    result->setPixmap(badge);
    result->setFixedSize(size, size);
    return result;
}

// Takes a callable and not a finished icon, so a cached tile costs neither the icon drawing nor
// the tinting.
template <class DrawIcon>
QLabel* tileDrawnOnce(const QString& key, const QColor& color, QWidget* parent, int size, DrawIcon drawIcon)
{
    return badgeLabel(
        drawnOnce(key, [&] { return billing_dashboard_screen::tintedIconBadge(drawIcon(), color, 0.14, size); }),
        parent, size);
}

} // namespace

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* label(const QString& text, const char* objectName, QWidget* parent, bool bold, const QColor& color,
              int pointSizeDelta)
{
    auto* result = new QLabel(parent);
    // Plain text keeps characters such as < in a saved name from being read as markup.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setObjectName(QString::fromLatin1(objectName));
    QFont font = result->font();
    font.setBold(bold);
    // A negative delta cannot go below 6 points: a 9 point font with a delta of -5 gets 6 and not
    // 4.
    if (pointSizeDelta != 0)
        font.setPointSize(std::max(6, font.pointSize() + pointSizeDelta));
    result->setFont(font);
    // The default QColor() is invalid, and the label then keeps the colour it inherits.
    if (color.isValid())
        result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return result;
}

QLabel* iconTile(const QPixmap& icon, const QColor& color, QWidget* parent, int size)
{
    // A finished pixmap brings no icon number to make a key from, so this badge is tinted anew on
    // each call.
    return badgeLabel(billing_dashboard_screen::tintedIconBadge(icon, color, 0.14, size), parent, size);
}

QLabel* iconTile(CatalogueIcon icon, const QColor& color, QWidget* parent, int size)
{
    return tileDrawnOnce(iconKey("catalogueTile", int(icon), color, size), color, parent, size,
                         [&] { return billing_dashboard_screen::catalogueIconPixmap(icon, color, size); });
}

QLabel* iconTile(billing_dashboard_screen::DashboardIcon icon, const QColor& color, QWidget* parent, int size)
{
    return tileDrawnOnce(iconKey("dashboardTile", int(icon), color, size), color, parent, size,
                         [&] { return billing_dashboard_screen::dashboardIconPixmap(icon, color, size); });
}

QToolButton* rowIconButton(CatalogueIcon icon, const QColor& color, const QString& tooltip, const char* objectName,
                           QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip also serves as its name for screen readers.
    button->setAccessibleName(tooltip);
    button->setIcon(QIcon(drawnOnce(iconKey("button", int(icon), color, 20),
                                    [&] { return billing_dashboard_screen::catalogueIconPixmap(icon, color, 20); })));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    return button;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("billsDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                            .arg(billing_dashboard_screen::cssColor(dashboardColors().sectionBorder)));
    return line;
}

QLabel* totalLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* total = label(text, objectName, parent, true, QColor(), 4);
    total->setAlignment(Qt::AlignRight);
    return total;
}

} // namespace billing_bills::view_kit
