#pragma once

#include <QString>

class QWidget;

// A short message floating at the top of the application window, above any
// open dialog, for validation and result messages. At most one exists: a new
// one replaces the old at once. It lets clicks pass through and goes after
// 2.6 seconds; a blank message shows nothing and leaves the current one.
void showOverlayMessage(QWidget* context, const QString& message);

// The message now on screen, empty when none.
QString currentOverlayMessage();
