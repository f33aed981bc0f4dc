#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pelmar_test {

// The visible top-level window with this object name, or null.
QWidget* visibleTopLevel(const QString& objectName);

// Runs `drive` on the dialog named `objectName` as soon as it shows, so a test
// can answer a modal dialog that blocks the code under test. A dialog that
// never shows fails the test and closes whatever is open, so the test ends
// instead of waiting.
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive, int triesLeft = 400);

} // namespace pelmar_test
