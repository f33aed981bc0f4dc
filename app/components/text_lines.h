#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace text_lines {

// `text` in lines at most `width` wide, at most `maxLines` of them: lines
// break between words, and inside a word too long for a line of its own (a
// name without a blank, a run of Devanagari); the last line ends in an
// ellipsis when the text goes on. One line, elided, when `maxLines` is 1.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

// The height of `text` laid out on one line: the tallest of the fonts its
// scripts are drawn in, which for Devanagari is more than the font's own.
int lineHeight(const QString& text, const QFont& font);

} // namespace text_lines
