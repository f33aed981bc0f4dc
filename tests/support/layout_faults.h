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

// What a person would see as broken in the visible widgets below `root`:
// controls that reach past their parent, sibling controls that overlap,
// controls squeezed below their least height, and buttons narrower than
// their own text.
std::vector<std::string> layoutFaults(QWidget* root);

// What long texts break in the visible widgets below `root`: a label whose
// text is wider than the label and that neither elides nor wraps it, and a
// control that reaches past the right edge of a scroll area that cannot
// scroll sideways, where no one can see or reach it.
std::vector<std::string> cutContentFaults(QWidget* root);

// For sheets and dialogs whose content scrolls: everything layoutFaults
// finds, and the same checks inside scroll areas, where layoutFaults leaves
// the content alone (being cut by a viewport is how scrolling works); and
// besides, a page wider than a scroll area that scrolls only up and down
// (or a control past its right edge), a control below the end of what its
// scroll area can reach, other buttons (check boxes, switches) narrower than
// their text, and a label whose text is wider than its room, or taller when
// it wraps, so that it is cut without an ellipsis (labels that elide are
// left out).
std::vector<std::string> scrollingLayoutFaults(QWidget* root);

} // namespace pelmar_test
