#pragma once

// The keys of the whole program, as a cashier expects them:
// - Enter and Space press the button that has the focus (the one outlined),
//   on a page as in a dialog, whatever the dialog's primary button is. Qt
//   leaves Enter on a focused button that is not "auto default" to the
//   dialog, which presses its default button instead (the focused Cancel
//   would go ahead), and outside dialogs Enter did nothing. Check boxes,
//   radio buttons and switches keep Enter for the dialog's primary button,
//   as Windows does.
// - Enter in a text field of a dialog presses its primary (default) button;
//   Escape cancels. A field whose Enter means something of its own keeps it.
// - A dialog that does not choose where its focus starts opens with it in
//   its first text field, else on its primary button, so Enter right away
//   does what it did before: never a Cancel by surprise.
// - A key that was already down when a dialog or sheet opened, when a
//   window came back to the front, or when the focus moved to another
//   control, does nothing there: not its repeats, not its release. A held
//   Enter that answered one dialog would otherwise answer the next one too,
//   with whatever its fields held, and one that chose a product would add
//   it from the quantity field it moved to. Tab and the arrows, whose work
//   is to move the focus, go on repeating. A fresh press works at once; a
//   press at the very moment its key was let go is a repeat, as the X
//   Window System sends many of them.
//
// One rule serves the whole application: every window, dialog and sheet,
// present or later. Installing it again does nothing.
void installKeyRules();

// A widget that is a place of its own for the keys, like a dialog, sets this
// property to true: Tab stays inside it, and a key held down as it shows or
// comes to the front does nothing there.
inline constexpr const char* kKeyScopeProperty = "keyScope";

class QKeyEvent;
class QWidget;

// Gives the keys to the control of `area` that had them last, else to its
// first Tab stop (the first control inside a scroll area, not the area):
// never to the area itself, which would outline all of it. With no control
// in the area, the focus leaves whatever had it in the window.
void focusFirstControl(QWidget* area);

// Every scroll area around `control` brings it into sight, the inner ones
// first.
void showInScrollAreas(QWidget* control);

// No modifier is held but the keypad's own, which only says where the key is.
bool hasNoModifier(const QKeyEvent& key);

// Return or the keypad's Enter, with no modifier but the keypad's own.
bool isPlainEnter(const QKeyEvent& key);

// Space with no modifier but the keypad's own.
bool isPlainSpace(const QKeyEvent& key);
