#pragma once

// Works a dialog or sheet from the keyboard alone, as a cashier does: Tab to
// a control, then Enter, Space or Escape, and records which buttons that
// pressed.

#include <QList>
#include <QtGlobal>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QDialog;
class QWidget;

namespace pelmar_test {

// Where the keys are, told in a failure.
std::string keysAt();
// Where a keyboard's key goes: the open menu, else the focused control,
// else the window in front.
QWidget* keyTarget();
// A key pressed as a keyboard sends it: to what has the keys, shortcuts
// first. A failure when no window takes it.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The shown dialog or sheet in front, with the keys inside it.
void inFront(QWidget* opened);

// Types `text` into `target` as a keyboard of any script sends it: one key
// press and release per character, carrying the character as its text
// (QTest::keyClicks takes Latin letters only).
void typeText(QWidget* target, const QString& text);

// The buttons of `dialog` that Tab reaches, in Tab order: push, tool and chip
// buttons (not check boxes, radio buttons or switches), shown and enabled.
std::vector<QAbstractButton*> tabButtons(QWidget* dialog);

// The text fields (line edits and spin boxes) of `dialog` that Tab reaches,
// in Tab order.
std::vector<QWidget*> tabFields(QWidget* dialog);

// Presses Tab on the focused control until `target` has the focus, as a
// person would; false when Tab never reaches it. A button of an exclusive
// choice (segments, radio buttons) is reached as Windows does: Tab to the
// choice, then the arrow keys.
bool tabTo(QWidget* dialog, QWidget* target);

// Whether Enter presses the button: a push, tool or chip button, not a check
// box, radio button or switch, which hold a state of their own and leave
// Enter to the dialog's primary button, as on Windows.
bool isPressable(const QAbstractButton* button);

// The buttons of the exclusive choice `button` belongs to, which the arrows
// move through once Tab reached one of them; none when it stands alone.
QList<QAbstractButton*> choiceOf(QAbstractButton* button);

// How a button shows in a message: its object name and its text.
QString describeButton(const QAbstractButton* button);

// Records every button of `dialog` pressed while it lives. A press is what
// a key or a click starts: a button whose action deletes it, or opens its
// menu, is pressed but may never report a click.
class PressLog
{
public:
    explicit PressLog(QWidget* dialog);
    ~PressLog();
    PressLog(const PressLog&) = delete;
    PressLog& operator=(const PressLog&) = delete;

    // The buttons pressed, described, in order.
    const std::vector<std::string>& pressed() const { return pressed_; }

private:
    std::vector<std::string> pressed_;
    QList<QMetaObject::Connection> connections_;
};

// While it lives, closes (as a cancel) every dialog, sheet and menu that
// opens after it was made, so a button that asks something more never blocks
// the test; with `everySurface`, also every other window and overlay that
// takes the keys (a guide, a picture shown large).
class NewWindowCloser
{
public:
    explicit NewWindowCloser(bool everySurface = false);
    ~NewWindowCloser();
    NewWindowCloser(const NewWindowCloser&) = delete;
    NewWindowCloser& operator=(const NewWindowCloser&) = delete;

    // Closes what opened since, at once.
    void closeNewWindows();

private:
    bool everySurface_;
    QList<QPointer<QWidget>> before_;
    QTimer timer_;
};

// What a dialog's keys must do, for checkDialogKeys.
struct DialogKeys
{
    // The button Enter in a text field presses; none where Enter in a field
    // presses no button.
    const char* primary = nullptr;
    // Fields whose Enter is their own (a scanner's end of code, a search that
    // adds or picks, a field that moves on to the next): it presses no button.
    std::function<bool(const QWidget* field)> ownEnter = {};
    // Whether closing by Escape answers as a cancel (rejected); a dialog whose
    // close reports what it did answers otherwise.
    bool escapeRejects = true;
};

// Opens the dialog afresh, runs the step on it and closes it after.
using WithDialog = std::function<void(const std::function<void(QDialog&)>& step)>;

// Works a dialog from the keyboard alone, opening it afresh for each step:
// each button Tab reaches, pressed by Enter and by Space, presses that
// button alone; Enter in each text field presses the primary button (or none);
// Escape, pressed where the focus is (again while a field clears itself),
// closes it and presses nothing.
void checkDialogKeys(const WithDialog& withDialog, const DialogKeys& keys);

} // namespace pelmar_test
