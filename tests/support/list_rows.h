#pragma once

#include <QString>

#include <string>
#include <vector>

class QListView;

namespace pelmar_test {

// What a row of a list of names is expected to show: the name, and a text
// the line of detail under it holds (empty when the row has none), for its
// scripts and its least length.
struct ListRow
{
    QString name;
    QString detail;
};

// What a person would see as broken in the rows of `view`, which shows
// `rows` in this order, as Qt's list views paint them (the widget checks
// cannot see inside a view):
// - a row wider than the view, whose name runs out of sight;
// - a row whose room for text is lower than its name's line over its
//   detail's lines at the row's fonts, so a line is cut or left out (a line
//   of Devanagari is taller than one of Latin letters);
// - a name painted wider than its row, or cut without an ellipsis;
// - a name cut without its whole text in the row's tooltip.
std::vector<std::string> listRowFaults(QListView& view, const std::vector<ListRow>& rows);

} // namespace pelmar_test
