#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace pelmar_test {

// The widget's path of object names (class names where it has none) below
// its window, with the start of its text when it is a button or a label.
QString describeWidget(const QWidget* widget);

// Whether the widget is shown through a scroll area's viewport, where being
// cut by the viewport is how scrolling works.
bool shownThroughScrollArea(const QWidget* widget);

// What a person would see as broken in the visible widgets below `root`,
// inside scroll areas as much as outside them:
// - where things stand: a widget that reaches past its parent (a scroll
//   area's page is cut by its viewport as scrolling goes and is left out), a
//   control squeezed below its least height, and sibling controls, or
//   siblings in one layout, that cover each other;
// - what scrolling cannot reach: a page, list or text box that scrolls
//   sideways (only a strip that cannot scroll up and down may), a page wider
//   than its viewport, a control past the viewport's right edge, and a
//   control below the end of what its scroll area's bar reaches;
// - texts cut without an ellipsis: a button narrower than its text, a label
//   whose text is wider than its room, or taller, unless it elides, a figure
//   too narrow for its text even in its smallest type, a checkout button
//   that draws its label row cut or too small to read, and a drop-down
//   narrower than the choice it shows.
// Layouts and scroll areas settle over a few turns of the event loop and the
// repaints between them, so faults are looked for again until none is left,
// for as long as only a hang would take: a busy machine settles late, and a
// screen with a fault keeps its test waiting that long.
// Faults the screens are known to have today are left out, each for its
// widget and kind alone (the list is in layout_faults.cpp): mend the screen,
// then drop its line.
std::vector<std::string> layoutFaults(QWidget* root);

} // namespace pelmar_test
