#pragma once

// Lays out now whatever has asked to be laid out, and whatever that asks in
// turn, until no layout is left waiting. A layout that changes its widget's
// least size asks its parent's layout only for the next turn of the event
// loop, and a scroll area learns its page's size a turn after that: a view
// that moves to a widget just added or grown reads the places the next paint
// shows only once every level has had its turn. Only what waited anyway is
// laid out; nothing is laid out twice.
void settleLayouts();

class QWidget;

// Shows or hides `widget` and leaves the layouts around it to the next turn
// of the event loop, as a hidden widget does anyway; a shown one would lay
// its parents out at once. So a widget shown and hidden again within one
// turn (the status line while a scanner's code is typed and added) moves
// nothing around it, and whatever changed in between is laid out once.
void setVisibleLaidOutLater(QWidget* widget, bool visible);
