#pragma once

class QLabel;

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

// The look the two first-run screens (store setup and PIN setup) share: the
// application's light and dark colours, one style sheet built from them and
// a few line icons drawn here so they look the same whatever icon theme the
// system has.
namespace setup_screen_style {

struct Colors
{
    QColor primary;
    QColor onPrimary;
    // Chips and the selected tab sit on a faint wash of the primary colour.
    QColor primaryWash;
    QColor surface;
    QColor text;
    QColor muted;
    QColor outline;
    QColor appBar;
    QColor page;
    QColor fieldFill;
    QColor error;
    // The stronger red of warnings that are notes rather than errors.
    QColor errorStrong;
};

Colors colorsFor(bool lightMode);
// The colours of the appearance now in effect.
Colors currentColors();

// The sheet every setup screen applies to itself. It styles by object name
// and by the "role" property (primary, link, chip, muted, heading, error,
// card, appBar) so a screen only tags its widgets.
QString styleSheet(const Colors& colors);

// Gives `screen` the palette and the sheet of `colors`, so that what the
// sheet leaves to the style (check marks, scroll bars, tool tips) matches.
void applyTheme(QWidget* screen, const Colors& colors);

enum class Glyph { Store, Lock, Shield, Mail, Eye, EyeOff };

// The glyph drawn in `color` on a square of `size` logical pixels, sharp on
// high-density screens.
QPixmap glyphPixmap(Glyph glyph, const QColor& color, int size);
QIcon glyphIcon(Glyph glyph, const QColor& color, int size = 20);

// Sets the "role" property that the sheet keys on.
void setRole(QWidget* widget, const char* role);

// A wrapping label styled by its role.
QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text, const char* role,
                  Qt::Alignment alignment = Qt::AlignLeft);

// Calls `apply` now and again whenever the appearance changes, for as long
// as `screen` lives.
void followAppearance(QWidget* screen, const std::function<void()>& apply);

} // namespace setup_screen_style
