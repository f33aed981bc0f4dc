#pragma once

#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <string>

class QToolButton;

// The small pieces the bills page's rows, cards and dialogs are built from.
// Internal to the bills page.
namespace billing_bills::view_kit {

using billing_dashboard_screen::CatalogueIcon;

// The colours that carry a meaning on the bills page.
inline constexpr QRgb kCreditColor = 0xFFC45A1D;
inline constexpr QRgb kBillColor = 0xFF0F7B5F;
inline constexpr QRgb kCollectionColor = 0xFF0B7A6F;
inline constexpr QRgb kReturnColor = 0xFFD8452F;

QString qs(const std::string& text);

// A plain label, bold on request, with a colour when given.
QLabel* label(const QString& text, const char* objectName, QWidget* parent, bool bold = false,
              const QColor& color = QColor(), int pointSizeDelta = 0);

// The square tile in front of a row: the icon on a tint of its colour.
// Rows come into sight many a second while the keys run through a long day,
// so each drawing of a tile's or a row button's icon is made once.
QLabel* iconTile(CatalogueIcon icon, const QColor& color, QWidget* parent, int size = 40);
QLabel* iconTile(billing_dashboard_screen::DashboardIcon icon, const QColor& color, QWidget* parent, int size = 40);
QLabel* iconTile(const QPixmap& icon, const QColor& color, QWidget* parent, int size = 40);

// A compact icon button of a row, named and with its tooltip.
QToolButton* rowIconButton(CatalogueIcon icon, const QColor& color, const QString& tooltip, const char* objectName,
                           QWidget* parent);

// A total line: bold, larger, at the right.
QLabel* totalLabel(const QString& text, const char* objectName, QWidget* parent);

// A thin horizontal rule in the section border colour.
QWidget* divider(QWidget* parent);

} // namespace billing_bills::view_kit
