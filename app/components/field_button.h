#pragma once

class QAction;
class QLineEdit;
class QToolButton;

// A button drawn inside a text field for one of its actions (show the
// password, clear the search) is a Tab stop right after the field, so Enter
// or Space work it as a click does; Qt leaves such buttons to the mouse.
// Returns the button, or null when the field shows none for the action.
QToolButton* letTabReachFieldButton(QLineEdit* field, QAction* action);
