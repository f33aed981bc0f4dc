#pragma once

#include <QString>

class QWidget;

// The short message at the bottom of a window that reports an outcome. A new
// message replaces the one on screen. Four seconds unless a caller needs
// otherwise.
void showSnackBar(QWidget* context, const QString& message, int durationMs = 4000);

// The text of the snack bar now shown in the context's window, empty when
// none (for tests and for callers that must not stack messages).
QString currentSnackBarText(QWidget* context);
