#pragma once

#include <QString>

class QWidget;

// The short message at the bottom of a window that reports an outcome. A new
// message replaces the one on screen. Four seconds unless a caller needs
// otherwise.
void showSnackBar(QWidget* context, const QString& message, int durationMs = 4000);

// While `widget` shows, the snack bars of its window stand above it: a bar
// at the bottom of a screen that must stay in sight (a checkout's total and
// its buttons, used while the next items are scanned) is never covered by a
// message. Registering it again does nothing; it is forgotten as it goes.
void keepSnackBarsAbove(QWidget* widget);

// The text of the snack bar now shown in the context's window, empty when
// none (for tests and for callers that must not stack messages).
QString currentSnackBarText(QWidget* context);
