#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// The application's two themes. Widgets take their colours from the
// application palette and style sheet that applyPelmarTheme installs, so a
// change of appearance restyles every open screen and dialog at once. The
// sheet holds the rules of both appearances and is set once; the windows
// carry the appearance (see appearance_sheets.h).
//
// Style-sheet hooks a screen may use:
// - QFrame with the property card=true: a flat card in the surface colour
//   with a border in the outline colour;
// - a widget with appBar=true: the flat app bar;
// - QPushButton with variant="filled" (the default button of a dialog is
//   filled too) or variant="text";
// - QLabel with role="muted": muted text;
// - a text field with error=true: the error border.
namespace app_main {

struct PelmarTheme
{
    bool light = false;
    QColor primary;
    // Text and icons on the primary colour.
    QColor onPrimary;
    QColor secondary;
    // Cards, dialogs, bottom sheets, popup menus.
    QColor surface;
    // Text on surfaces, dialog titles and texts, app bar text.
    QColor onSurface;
    // Field labels, hints, field icons.
    QColor muted;
    // Card, dialog and field borders, dividers, outlined buttons.
    QColor outline;
    QColor appBar;
    QColor background;
    QColor fieldFill;
    QColor error;
    // The ring around the control the keyboard is on: the text colour, which
    // stands out from every surface and from the filled buttons beside it.
    QColor focusRing;

    QPalette palette() const;
    QString styleSheet() const;
};

// The light theme for true, the dark one for false.
PelmarTheme pelmarTheme(bool light);

// Style rules that keep the arrow of the drop-downs `selector` names inside
// their rounded frame, in the muted text colour of the appearance. Without
// them a style sheet that rounds a drop-down's frame leaves the arrow on a
// square button drawn over the frame's right edge and cut by the rounding.
QString dropDownArrowRules(const QString& selector, bool light);

// Installs the theme on the whole application (the Fusion style, so the
// palette is honoured the same on every platform) and the keyboard's focus
// ring in its colour; marks every window with the appearance, which
// restyles each widget once.
void applyPelmarTheme(bool light);

// applyPelmarTheme, while the old look of `view` fades out over the new one
// for `fadeMs` (at once when `view` is not shown). Both looks are pictures
// drawn over the view, so the widgets under them are drawn once, when the
// fade ends, not at each step of it.
void fadeToPelmarTheme(QWidget* view, bool light, int fadeMs);

} // namespace app_main
