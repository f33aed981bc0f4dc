#pragma once

#include <QColor>

class QWidget;

namespace app_main {

// The keyboard's place: once installed, while the keyboard is in use (from
// the start until the first click, and again once a key is pressed after a
// click) the control that has the focus, however it took it, is outlined by
// a ring in `color`, a little outside its edge. The ring is a widget of its
// own above the control, so no style sheet of a control can hide it; it
// follows the control as it moves and goes when the focus leaves or a click
// comes. Installing again only changes the colour.
void installFocusRing(const QColor& color);

// A program that starts has seen no click: the keyboard counts as in use
// until the first one, so the control that has the keys as the first screen
// appears shows its ring at once, whenever and however the window system
// hands the window the focus, not only after a key. The counter is worked
// from the keys.
void countKeyboardInUseFromStart();

// A widget drawn in fixed colours whatever the appearance sets this
// property (a QColor) to the ring's colour that shows on it; the ring round
// any control inside it takes that colour.
inline constexpr const char* kFocusRingColorProperty = "focusRingColor";

// The ring shown now, or null (for tests).
QWidget* shownFocusRing();

} // namespace app_main
