/*
 * Supplies the billing dashboard's colours for the light and the dark appearance, and the style
 * sheets, palette and card look made from them. dashboardColorsFor holds the two sets of values;
 * dashboardColors picks one by asking AppearanceService at the time of the call, and the
 * single-colour getters read their field from that. What is built from the current appearance is a
 * snapshot, so callers build it again after a change. setDashboardStyleSheet differs: it hands
 * over the sheets of both appearances together.
 */
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include "components/theme/appearance_sheets.h"
#include "services/shell/appearance_service.h"

#include <QPalette>
#include <QWidget>

namespace billing_dashboard_screen {

bool pcLightMode()
{
    return AppearanceService::instance().isLightMode();
}

DashboardColors dashboardColorsFor(bool lightMode)
{
    // QColor::fromRgb ignores the alpha byte and makes the colour opaque, so the leading FF of
    // these values has no effect. A translucent shade goes through cssColorWithAlpha instead.
    auto pick = [lightMode](QRgb light, QRgb dark) { return QColor::fromRgb(lightMode ? light : dark); };
    DashboardColors c;
    c.light = lightMode;
    c.canvas = pick(0xFFF4F7F8, 0xFF070B10);
    c.surface = pick(0xFFFFFFFF, 0xFF111820);
    c.surfaceAlt = pick(0xFFEFF4F6, 0xFF17212B);
    c.header = pick(0xFFFFFFFF, 0xFF05080D);
    c.text = pick(0xFF101820, 0xFFEAF2F0);
    // In light the page header reuses header and text, so both must be assigned before this point.
    // The dark one has its own pair, a green band with white text.
    c.pageHeader = lightMode ? c.header : QColor::fromRgb(0xFF063B35);
    c.pageHeaderForeground = lightMode ? c.text : QColor::fromRgb(0xFFFFFFFF);
    c.mutedText = pick(0xFF485865, 0xFF9AA8A4);
    c.accent = pick(0xFF0F766E, 0xFF2DD4BF);
    c.accentStrong = pick(0xFF0F766E, 0xFF14B8A6);
    c.sectionBorder = pick(0xFF425466, 0xFF34414D);
    c.slotBorder = pick(0xFF425466, 0xFF40505D);
    c.borrowerPanel = pick(0xFFEAF6FF, 0xFF082033);
    c.borrowerAccent = pick(0xFF0369A1, 0xFF38BDF8);
    c.borrowerText = pick(0xFF0C4A6E, 0xFFBDEBFF);
    c.supplierPanel = pick(0xFFFFF4DF, 0xFF241B0A);
    c.supplierAccent = pick(0xFFB45309, 0xFFE5A443);
    c.supplierText = pick(0xFF78350F, 0xFFFFD27A);
    c.darkPanelText = QColor::fromRgb(0xFFF8FAFC);
    c.darkPanelMutedText = QColor::fromRgb(0xFFDDE7EE);
    c.darkPanelWarningText = QColor::fromRgb(0xFFFFD27A);
    c.darkPanelDangerText = QColor::fromRgb(0xFFFFA3A3);
    return c;
}

DashboardColors dashboardColors()
{
    return dashboardColorsFor(pcLightMode());
}

rounded_panel::Look dashboardCardLook(qreal radius)
{
    const DashboardColors colors = dashboardColors();
    return {colors.surface, colors.sectionBorder, 1, radius};
}

// Each of these getters builds a full DashboardColors to return one field. Code that needs several
// roles can call dashboardColors() once and read them from there.
QColor pcCanvasColor() { return dashboardColors().canvas; }
QColor pcSurfaceColor() { return dashboardColors().surface; }
QColor pcSurfaceAltColor() { return dashboardColors().surfaceAlt; }
QColor pcHeaderColor() { return dashboardColors().header; }
QColor pcPageHeaderColor() { return dashboardColors().pageHeader; }
QColor pcPageHeaderForegroundColor() { return dashboardColors().pageHeaderForeground; }
QColor pcTextColor() { return dashboardColors().text; }
QColor pcMutedTextColor() { return dashboardColors().mutedText; }
QColor pcAccentColor() { return dashboardColors().accent; }
QColor pcAccentStrongColor() { return dashboardColors().accentStrong; }
QColor pcSectionBorderColor() { return dashboardColors().sectionBorder; }
QColor pcSlotBorderColor() { return dashboardColors().slotBorder; }
QColor pcBorrowerPanelColor() { return dashboardColors().borrowerPanel; }
QColor pcBorrowerAccentColor() { return dashboardColors().borrowerAccent; }
QColor pcBorrowerTextColor() { return dashboardColors().borrowerText; }
QColor pcSupplierPanelColor() { return dashboardColors().supplierPanel; }
QColor pcSupplierAccentColor() { return dashboardColors().supplierAccent; }
QColor pcSupplierTextColor() { return dashboardColors().supplierText; }
QColor pcDarkPanelTextColor() { return dashboardColors().darkPanelText; }
QColor pcDarkPanelMutedTextColor() { return dashboardColors().darkPanelMutedText; }
QColor pcDarkPanelWarningTextColor() { return dashboardColors().darkPanelWarningText; }
QColor pcDarkPanelDangerTextColor() { return dashboardColors().darkPanelDangerText; }

// HexRgb leaves the alpha out, so a translucent colour comes out opaque here.
QString cssColor(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper();
}

// Takes the colour by value, so the caller's own keeps its alpha. #0F766E at 0.5 becomes
// #800f766e: alpha comes first, and alpha itself runs from 0.0 to 1.0.
QString cssColorWithAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color.name(QColor::HexArgb);
}

QString thinScrollBarRules(const QString& scope, const QColor& handle)
{
    // The scope is repeated before both selectors of a comma list, since each selector there
    // stands alone. For the same reason scope must be a single selector: with "#a, #b" the rules
    // would style #a itself instead of its scroll bars. The radius of 4 is half the width of 8,
    // which rounds the handle's ends fully.
    return QStringLiteral("%1 QScrollBar:vertical { background: transparent; width: 8px; margin: 0; border: none; }"
                          "%1 QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 32px; }"
                          "%1 QScrollBar::add-line:vertical, %1 QScrollBar::sub-line:vertical { height: 0; }"
                          "%1 QScrollBar::add-page:vertical, %1 QScrollBar::sub-page:vertical"
                          " { background: transparent; }")
        .arg(scope, cssColor(handle));
}

// Calls sheetFor twice, in no guaranteed order, before it returns. sheetFor must take its colours
// from the argument: the pc getters would put the current appearance into both sheets.
void setDashboardStyleSheet(QWidget* widget, const std::function<QString(const DashboardColors&)>& sheetFor)
{
    app_main::setAppearanceStyleSheet(widget, sheetFor(dashboardColorsFor(false)), sheetFor(dashboardColorsFor(true)));
}

// Starts from the widget's own palette, so roles not set here stay as they were. The colours do
// not follow a later change of appearance; call this again then. A null widget is ignored.
void applyDashboardPalette(QWidget* widget)
{
    if (!widget)
        return;
    const DashboardColors c = dashboardColors();
    QPalette p = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, c.canvas);
        p.setColor(group, QPalette::WindowText, c.text);
        p.setColor(group, QPalette::Base, c.surfaceAlt);
        p.setColor(group, QPalette::AlternateBase, c.surface);
        p.setColor(group, QPalette::Text, c.text);
        p.setColor(group, QPalette::Button, c.surfaceAlt);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::PlaceholderText, c.mutedText);
        p.setColor(group, QPalette::Highlight, c.accentStrong);
        // The highlight is a dark teal in light and a brighter one in dark, so the text on it
        // switches from white to near black.
        p.setColor(group, QPalette::HighlightedText, c.light ? QColor(Qt::white) : QColor::fromRgb(0xFF05080D));
        p.setColor(group, QPalette::ToolTipBase, c.surface);
        p.setColor(group, QPalette::ToolTipText, c.text);
        p.setColor(group, QPalette::Link, c.accent);
        p.setColor(group, QPalette::Mid, c.sectionBorder);
    }
    // Disabled widgets keep the same backgrounds and differ by their muted text.
    p.setColor(QPalette::Disabled, QPalette::Window, c.canvas);
    p.setColor(QPalette::Disabled, QPalette::Base, c.surfaceAlt);
    p.setColor(QPalette::Disabled, QPalette::Button, c.surfaceAlt);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::Text, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.mutedText);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// Gives bare declarations without a selector. Set as a widget's whole sheet they reach its
// children too; a selector with braces around them limits that.
QString auditPanelStyle()
{
    return QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
        .arg(cssColor(pcSurfaceColor()), cssColor(pcSectionBorderColor()));
}

QString auditEntryStyle()
{
    return QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;")
        .arg(cssColor(pcSurfaceAltColor()), cssColor(pcSectionBorderColor()));
}

} // namespace billing_dashboard_screen
