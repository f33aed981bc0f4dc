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

} // namespace pelmar_test
