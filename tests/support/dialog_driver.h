#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QTimer;
class QWidget;

namespace pelmar_test {

// The visible top-level window with this object name, or the visible overlay
// of that name standing directly on a visible window; null when neither.
QWidget* visibleTopLevel(const QString& objectName);

// The visible top-level windows and the visible overlays standing directly
// on them (sheets, guides), for tests that look for one by its type.
QList<QWidget*> visibleWindowsAndOverlays();

// The text a button, menu entry or tab with this text shows: a single "&"
// marks the next letter as a shortcut and is not shown, "&&" shows one "&".
QString shownText(const QString& text);

// The texts of the labels `prefix`0, `prefix`1, ... of a dialog, up to the
// first number it has no label of.
std::vector<std::string> labelTexts(QWidget* dialog, const QString& prefix);

// Runs `drive` on the dialog named `objectName` as soon as it shows, so a test
// can answer a modal dialog that blocks the code under test. A dialog that
// does not show before a hang would fails the test and closes whatever is
// open, so the test ends instead of waiting.
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive);

// Runs `act` on the menu once it shows (a menu runs its own event loop, so
// a test that opens one by a key acts on it from here).
void whenMenuShows(QMenu* menu, std::function<void(QMenu*)> act);

// Answers the dialog named `objectName` with `drive` whenever it shows, for
// as long as this lives, and counts how often it showed; unlike whenShown, a
// dialog that never shows is no failure.
class AnswerWhileAlive
{
public:
    AnswerWhileAlive(const QString& objectName, std::function<void(QWidget*)> drive);
    ~AnswerWhileAlive();
    AnswerWhileAlive(const AnswerWhileAlive&) = delete;
    AnswerWhileAlive& operator=(const AnswerWhileAlive&) = delete;

    int shown() const { return shown_; }

private:
    std::unique_ptr<QTimer> timer_;
    int shown_ = 0;
};

} // namespace pelmar_test
