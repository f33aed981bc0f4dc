#pragma once

#include "components/rounded_panel.h"

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// The dashboard's named colour roles. Every getter reads the appearance at the
// moment it is called and nothing is cached, so a view built after the
// appearance changes takes the other palette. Build colours while building a
// view (or in a rebuild on AppearanceService::changed()), never keep them in
// statics.
namespace billing_dashboard_screen {

// True for the light appearance, false for the dark one (the default).
bool pcLightMode();

QColor pcCanvasColor();
QColor pcSurfaceColor();
QColor pcSurfaceAltColor();
QColor pcHeaderColor();
QColor pcPageHeaderColor();
QColor pcPageHeaderForegroundColor();
QColor pcTextColor();
QColor pcMutedTextColor();
QColor pcAccentColor();
QColor pcAccentStrongColor();
QColor pcSectionBorderColor();
QColor pcSlotBorderColor();
QColor pcBorrowerPanelColor();
QColor pcBorrowerAccentColor();
QColor pcBorrowerTextColor();
QColor pcSupplierPanelColor();
QColor pcSupplierAccentColor();
QColor pcSupplierTextColor();
// The report panels that look the same in both appearances.
QColor pcDarkPanelTextColor();
QColor pcDarkPanelMutedTextColor();
QColor pcDarkPanelWarningTextColor();
QColor pcDarkPanelDangerTextColor();

// All roles of one appearance at once, for code that builds a style sheet.
struct DashboardColors
{
    bool light = false;
    QColor canvas;
    QColor surface;
    QColor surfaceAlt;
    QColor header;
    QColor pageHeader;
    QColor pageHeaderForeground;
    QColor text;
    QColor mutedText;
    QColor accent;
    QColor accentStrong;
    QColor sectionBorder;
    QColor slotBorder;
    QColor borrowerPanel;
    QColor borrowerAccent;
    QColor borrowerText;
    QColor supplierPanel;
    QColor supplierAccent;
    QColor supplierText;
    QColor darkPanelText;
    QColor darkPanelMutedText;
    QColor darkPanelWarningText;
    QColor darkPanelDangerText;
};

// The roles of the given appearance.
DashboardColors dashboardColorsFor(bool lightMode);
// The roles of the current appearance.
DashboardColors dashboardColors();

// The dashboard's cards (the entry card, the bill, the checkout bar, the
// slot board): the surface inside a thin border of the section colour.
rounded_panel::Look dashboardCardLook(qreal radius = 12);

// "#RRGGBB" for style sheets (all roles are opaque).
QString cssColor(const QColor& color);
// The colour at `alpha` opacity, as #AARRGGBB for style sheets.
QString cssColorWithAlpha(QColor color, double alpha);

// Style rules for a thin vertical scroll bar with no arrow buttons and a
// rounded `handle`, for the scroll bars under `scope` (a selector such as
// "#sheetScrollArea"). A rule that reaches a scroll area's children by
// position alone also reaches its scroll bars and draws them half styled:
// give them these rules after it.
QString thinScrollBarRules(const QString& scope, const QColor& handle);

// Gives the widget a palette from the current roles (window = canvas,
// base = surface alt, text = text, highlight = accent strong, ...) and
// auto-fills its background, so plain child widgets follow the dashboard's
// appearance without a style sheet of their own.
void applyDashboardPalette(QWidget* widget);

// Gives `widget` the style sheet that `sheetFor` builds from the roles of
// each appearance, both at once: a change of appearance then restyles the
// widget with the rest of the window, and the sheet is not set again (see
// app_main::setAppearanceStyleSheet). Nothing is set when the widget has it.
void setDashboardStyleSheet(QWidget* widget, const std::function<QString(const DashboardColors&)>& sheetFor);

// The audit-log box decorations as style-sheet bodies for a QFrame:
// surface fill, 1-pixel section border and radius 12 for the outer panel;
// alternate surface fill, same border and radius 10 for one entry.
QString auditPanelStyle();
QString auditEntryStyle();

} // namespace billing_dashboard_screen
