#pragma once

#include <QString>

// The text for a button, menu entry or tab that must show as written: each
// "&" doubled, so "Bills & Returns" keeps its ampersand instead of turning the
// next letter into an underlined shortcut. Labels show text as written
// already and need no such care.
QString literalButtonText(const QString& text);
