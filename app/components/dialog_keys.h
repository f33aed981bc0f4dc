#pragma once

// The keys of every dialog and sheet, as a cashier expects them: Enter and
// Space press the button that has the focus (the one outlined), whatever the
// dialog's primary button is; Enter in a text field presses the dialog's
// primary (default) button; Escape cancels. Qt leaves Enter on a focused
// button that is not "auto default" to the dialog, which presses its default
// button instead: the focused Cancel would go ahead. Check boxes, radio
// buttons and switches keep Enter for the dialog's primary button, as
// Windows does. A dialog that does not choose where its focus starts opens
// with it in its first text field, else on its primary button, so Enter
// right away does what it did before: never a Cancel by surprise.
//
// One rule serves the whole application: every dialog and sheet, present or
// later. Installing it again does nothing.
void installDialogKeys();

class QKeyEvent;

// Return or the keypad's Enter, with no modifier but the keypad's own.
bool isPlainEnter(const QKeyEvent& key);
