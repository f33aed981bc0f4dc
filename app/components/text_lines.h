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

// `text` with a chance to break after every character of a run without a
// blank longer than `longestRun` characters, for a word-wrapping label, which
// otherwise cannot break inside a word and grows as wide as its longest one.
// The chance is a zero-width space, between whole characters only (a
// Devanagari syllable stays one); shorter runs, blanks and line breaks stay
// as they are.
QString breakableRuns(const QString& text, int longestRun);

} // namespace text_lines
