#pragma once

#include <QColor>

class QWidget;

namespace app_main {

// The keyboard's place: once installed, while the keyboard is in use (a key
// was pressed since the last click) the control that has the focus, however
// it took it, is outlined by a ring in `color`, a little outside its edge.
// The ring is a widget of its own above the control, so no style sheet of a
// control can hide it; it follows the control as it moves and goes when the
// focus leaves or a click comes. Installing again only changes the colour.
void installFocusRing(const QColor& color);

// A widget drawn in fixed colours whatever the appearance sets this
// property (a QColor) to the ring's colour that shows on it; the ring round
// any control inside it takes that colour.
inline constexpr const char* kFocusRingColorProperty = "focusRingColor";

// The ring shown now, or null (for tests).
QWidget* shownFocusRing();

} // namespace app_main
