/*
 * Turns light or dark mode into a set of colours, spreads them over a screen as a palette and a
 * style sheet, and draws line glyphs in a given colour and size. A screen hands its redraw
 * function to followAppearance, which runs it at once and on each later change; that function is
 * expected to fetch currentColors, pass them to applyTheme and redraw its glyphs. No colours are
 * kept here, so a pixmap made earlier keeps its old colour until the caller makes a new one.
 */
#include "screens/setup_screen_style.h"

#include <QLabel>

#include "services/shell/appearance_service.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace setup_screen_style {

// Both branches fill in all twelve fields. A field added to Colors needs a value in each, since a
// default QColor is invalid and would enter the sheet as #000000.
Colors colorsFor(bool lightMode)
{
    Colors c;
    if (lightMode) {
        c.primary = QColor("#0F766E");
        c.onPrimary = QColor("#FFFFFF");
        c.primaryWash = QColor("#E3F2F0");
        c.surface = QColor("#FFFFFF");
        c.text = QColor("#101820");
        c.muted = QColor("#485865");
        c.outline = QColor("#425466");
        c.appBar = QColor("#FFFFFF");
        c.page = QColor("#F4F7F8");
        c.fieldFill = QColor("#EFF4F6");
        c.error = QColor("#C93A26");
        c.errorStrong = QColor("#A61B1B");
    } else {
        c.primary = QColor("#14B8A6");
        c.onPrimary = QColor("#04201D");
        c.primaryWash = QColor("#10302D");
        c.surface = QColor("#111820");
        c.text = QColor("#EAF2F0");
        c.muted = QColor("#9AA8A4");
        c.outline = QColor("#34414D");
        c.appBar = QColor("#05080D");
        c.page = QColor("#070B10");
        c.fieldFill = QColor("#17212B");
        c.error = QColor("#FF7B66");
        c.errorStrong = QColor("#FF6B6B");
    }
    return c;
}

Colors currentColors()
{
    // Read at call time, so a set fetched before an appearance change is out of date after it.
    return colorsFor(AppearanceService::instance().isLightMode());
}

// Fills the %name tokens of the template with the colours of c. The values written in contain no
// percent sign, so a later replacement cannot hit the result of an earlier one.
QString styleSheet(const Colors& c)
{
    // Drops the alpha channel: the sheet gets six hex digits, such as #0f766e.
    const auto hex = [](const QColor& color) { return color.name(QColor::HexRgb); };
    QColor primaryDisabled = c.primary;
    primaryDisabled.setAlphaF(0.55);
    // 140 of 255 is about 55 percent opacity, so a disabled primary button lets the card show
    // through. In light mode this gives rgba(15, 118, 110, 140).
    const QString disabledPrimary = QStringLiteral("rgba(%1, %2, %3, 140)")
                                        .arg(primaryDisabled.red())
                                        .arg(primaryDisabled.green())
                                        .arg(primaryDisabled.blue());

    // A focused field's border grows from 1 to 2 pixels while its padding shrinks from 8 and 10 to
    // 7 and 9, so its text stays put. In the replacements after the template, longer tokens go
    // before their prefixes: with %primary first, %primaryHover would turn into a colour followed
    // by "Hover". For the same reason %errorStrong goes before %error. A new token that extends an
    // existing name has to be placed by this rule.
    return QStringLiteral(R"(
QWidget#storeSetupScreen, QWidget#pinSetupScreen { background: %page; }
QScrollArea#responsiveScrollFrame { background: %page; border: none; }
QScrollArea#responsiveScrollFrame > QWidget, QWidget#responsiveScrollContent { background: %page; }
QFrame[role="appBar"] { background: %appBar; border: none; border-bottom: 1px solid %outline; }
QFrame[role="card"] { background: %surface; border: 1px solid %outline; border-radius: 14px; }
QLabel { color: %text; background: transparent; font-size: 14px; }
QLabel[role="appBarTitle"] { font-size: 20px; font-weight: 600; }
QLabel[role="heading"] { font-size: 22px; font-weight: 700; }
QLabel[role="title"] { font-size: 24px; font-weight: 700; }
QLabel[role="subtitle"] { font-size: 16px; color: %muted; }
QLabel[role="caption"] { font-size: 13px; color: %muted; font-weight: 600; }
QLabel[role="muted"] { font-size: 12px; color: %muted; }
QLabel[role="body"] { font-size: 14px; }
QLabel[role="error"] { font-size: 14px; color: %error; }
QLabel[role="warningNote"] { font-size: 12px; color: %errorStrong; font-weight: 500; }
QLabel:disabled { color: %muted; }
QLineEdit {
    background: %fieldFill; color: %text; font-size: 14px;
    border: 1px solid %outline; border-radius: 8px; padding: 8px 10px; min-height: 22px;
    selection-background-color: %primary; selection-color: %onPrimary;
}
QLineEdit:focus { border: 2px solid %primary; padding: 7px 9px; }
QLineEdit:disabled { color: %muted; }
QLineEdit[role="pin"] { lineedit-password-character: 8226; font-size: 18px; letter-spacing: 4px; }
QPushButton[role="primary"] {
    background: %primary; color: %onPrimary; border: none; border-radius: 8px;
    font-size: 15px; font-weight: 600; min-height: 44px; padding: 0 18px;
}
QPushButton[role="primary"]:hover { background: %primaryHover; }
QPushButton[role="primary"]:disabled { background: %primaryDisabled; }
QPushButton[role="link"] {
    background: transparent; border: none; color: %primary; font-size: 14px; font-weight: 600;
    padding: 2px 2px;
}
QPushButton[role="link"]:hover { text-decoration: underline; }
QPushButton[role="link"]:disabled { color: %muted; }
QPushButton[role="chip"] {
    background: transparent; color: %text; border: 1px solid %outline; border-radius: 16px;
    font-size: 13px; min-height: 30px; padding: 0 12px;
}
QPushButton[role="chip"]:hover { border-color: %primary; }
QPushButton[role="chip"]:checked {
    background: %primaryWash; color: %primary; border: 2px solid %primary; font-weight: 700;
}
QPushButton[role="chip"]:disabled { color: %muted; }
QCheckBox { color: %text; font-size: 14px; spacing: 8px; background: transparent; }
QCheckBox:disabled { color: %muted; }
QGroupBox {
    color: %text; font-size: 14px; font-weight: 600; background: transparent;
    border: 1px solid %outline; border-radius: 10px; margin-top: 10px; padding: 14px 12px 12px 12px;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 6px; background: %surface; }
QTabBar { background: transparent; }
QTabBar::tab {
    background: transparent; color: %muted; font-size: 15px; font-weight: 600;
    min-width: 150px; padding: 10px 18px; border: none; border-bottom: 3px solid transparent;
}
QTabBar::tab:selected { color: %primary; border-bottom: 3px solid %primary; }
QTabBar::tab:hover:!selected { color: %text; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; border: none; }
QScrollBar::handle:vertical { background: %outline; border-radius: 4px; min-height: 40px; }
QScrollBar::handle:vertical:hover { background: %muted; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QToolTip { color: %text; background: %surface; border: 1px solid %outline; }
)")
        .replace("%primaryDisabled", disabledPrimary)
        .replace("%primaryHover", hex(c.primary.lighter(112)))
        .replace("%primaryWash", hex(c.primaryWash))
        .replace("%primary", hex(c.primary))
        .replace("%onPrimary", hex(c.onPrimary))
        .replace("%surface", hex(c.surface))
        .replace("%text", hex(c.text))
        .replace("%muted", hex(c.muted))
        .replace("%outline", hex(c.outline))
        .replace("%appBar", hex(c.appBar))
        .replace("%page", hex(c.page))
        .replace("%fieldFill", hex(c.fieldFill))
        .replace("%errorStrong", hex(c.errorStrong))
        .replace("%error", hex(c.error));
}

// Sets both because some drawing follows the palette alone: SetupCheckBox takes its box, mark and
// text colours from there. Each call replaces the whole sheet, so it can be repeated with other
// colours.
void applyTheme(QWidget* screen, const Colors& c)
{
    // Starts from the screen's own palette, so roles not named below keep their values.
    QPalette palette = screen->palette();
    // Active and Inactive get the same colours, so the screen looks the same when its window loses
    // focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, c.page);
        palette.setColor(group, QPalette::WindowText, c.text);
        palette.setColor(group, QPalette::Base, c.fieldFill);
        palette.setColor(group, QPalette::AlternateBase, c.surface);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::Button, c.surface);
        palette.setColor(group, QPalette::ButtonText, c.text);
        palette.setColor(group, QPalette::Highlight, c.primary);
        palette.setColor(group, QPalette::HighlightedText, c.onPrimary);
        palette.setColor(group, QPalette::PlaceholderText, c.muted);
        palette.setColor(group, QPalette::ToolTipBase, c.surface);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::Link, c.primary);
    }
    // Highlight and PlaceholderText are not set for the disabled group; SetupCheckBox reads the
    // Active ones and fades them itself.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.muted);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.fieldFill);
    palette.setColor(QPalette::Disabled, QPalette::Window, c.page);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.surface);
    screen->setPalette(palette);
    screen->setStyleSheet(styleSheet(c));
}

namespace {

// Glyphs are drawn on a 24 by 24 grid and scaled.
void drawGlyph(QPainter& p, Glyph glyph)
{
    // The pen, the empty brush and the scale are already set on the painter, so each case gives
    // only its strokes in grid units.
    switch (glyph) {
    case Glyph::Store: {
        // Awning with scallops over a shop front with a door.
        p.drawLine(QPointF(4.5, 3.5), QPointF(19.5, 3.5));
        // The path leaves its top edge open; the separate line before it draws that edge.
        QPainterPath awning;
        awning.moveTo(4.5, 3.5);
        awning.lineTo(2.5, 9);
        for (int i = 0; i < 4; ++i) {
            // The four scallops start at x = 2.5, 7.25, 12 and 16.75, and the last ends at 21.5.
            const double left = 2.5 + i * 4.75;
            // Starts at the left end and sweeps counter-clockwise through the bottom. The ellipse
            // is centred on y = 9, where the previous stroke ended, so no joining segment appears.
            awning.arcTo(QRectF(left, 7, 4.75, 4), 180, 180);
        }
        awning.lineTo(19.5, 3.5);
        p.drawPath(awning);
        p.drawLine(QPointF(4, 11), QPointF(4, 20.5));
        p.drawLine(QPointF(20, 11), QPointF(20, 20.5));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        p.drawRect(QRectF(10, 14.5, 4, 6));
        p.drawRect(QRectF(6.5, 13.5, 2.5, 2.5));
        p.drawRect(QRectF(15, 13.5, 2.5, 2.5));
        break;
    }
    case Glyph::Lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // drawArc counts in sixteenths of a degree, unlike arcTo. This is the upper half of the
        // ellipse, from (16, 9) to (8, 9); the two short lines take its ends down to the body at
        // 10.5.
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
        p.drawLine(QPointF(12, 14.5), QPointF(12, 17));
        break;
    case Glyph::Shield: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(19.5, 5.5);
        shield.lineTo(19.5, 11);
        shield.cubicTo(19.5, 16, 16.2, 19.6, 12, 21.5);
        // Mirrors the curve above about x = 12: control point 16.2 becomes 7.8 and 19.5 becomes
        // 4.5.
        shield.cubicTo(7.8, 19.6, 4.5, 16, 4.5, 11);
        shield.lineTo(4.5, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPolyline(QList<QPointF>{{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        break;
    }
    case Glyph::Mail:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
        p.drawPolyline(QList<QPointF>{{3.5, 6.5}, {12, 12.5}, {20.5, 6.5}});
        break;
    case Glyph::Eye:
    case Glyph::EyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // At its middle a quadratic curve gets only halfway to its control point, so the lids peak
        // at y = 7.5 and 16.5 and clear the pupil, which spans 9 to 15.
        eye.quadTo(12, 3, 22, 12);
        eye.quadTo(12, 21, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == Glyph::EyeOff)
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        break;
    }
    }
}

} // namespace

QPixmap glyphPixmap(Glyph glyph, const QColor& color, int size)
{
    // Uses at least two device pixels for each logical one, even on an ordinary screen: size 18
    // gives a pixmap of 36 by 36.
    const qreal ratio = qMax<qreal>(2.0, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid to logical pixels. The pen scales along with it: 1.7 becomes about 4.5
    // at size 64 and 1.3 at size 18.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    // Painting has to be over before the pixmap is handed on.
    painter.end();
    return pixmap;
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size)
{
    QIcon icon(glyphPixmap(glyph, color, size));
    // Disabled fields show their icons faded rather than in the style's grey.
    QColor faded = color;
    // The same factor by which a disabled SetupCheckBox fades its box.
    faded.setAlphaF(0.45);
    icon.addPixmap(glyphPixmap(glyph, faded, size), QIcon::Disabled);
    return icon;
}

void setRole(QWidget* widget, const char* role)
{
    // Qt does not restyle a widget when a property named in a selector changes after the sheet has
    // been applied, so roles are best set while building, before applyTheme.
    widget->setProperty("role", QString::fromLatin1(role));
}

QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text, const char* role,
                  Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    setRole(label, role);
    return label;
}

void followAppearance(QWidget* screen, const std::function<void()>& apply)
{
    // Runs inside this call, so whatever apply touches must exist by now.
    apply();
    // With the screen as context object the connection ends when the screen is destroyed, so apply
    // may hold a pointer to it.
    QObject::connect(&AppearanceService::instance(), &AppearanceService::changed, screen, apply);
}

} // namespace setup_screen_style
