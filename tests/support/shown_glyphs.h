#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace pelmar_test {

// The characters of `text` that neither `font` nor any font Qt falls back
// to can draw: each would show as an empty box. Line breaks and tabs are
// layout, not characters, and are left out.
QString undrawableCharacters(const QString& text, const QFont& font);

// An icon written as a character: a pictograph, dingbat, geometric shape,
// arrow or emoji. The program draws its icons as images, so no shown text
// holds one; figures, currency signs, punctuation (bullets, guillemets,
// the ellipsis) and the minus sign are text.
bool isIconCharacter(char32_t character);

// What a person would see drawn wrong in the texts below `root`: in labels,
// buttons, field texts and placeholders, drop-down choices, list and table
// rows, tab titles and group titles, shown now or waiting in a hidden part
// to be shown: a character no font draws, and an icon written as a
// character. Each fault names the widget and the character's code point.
std::vector<std::string> glyphFaults(QWidget* root);

} // namespace pelmar_test
