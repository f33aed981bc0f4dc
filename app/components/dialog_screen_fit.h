#pragma once

// Every dialog of the program fits the screen its window is on, frame and
// title bar included, with its buttons in sight: a dialog that would open
// taller or wider than that screen leaves room for (its own size, or one it
// asked for) opens as large as the room allows, and its content, which keeps
// its least size, scrolls where it has a scrolling body; one that would open
// partly off the screen is moved onto it. A dialog that fits opens as and
// where it would have. A 1024 x 600 netbook leaves a dialog some 500 pixels.
//
// One rule serves the whole application: every dialog, present or later.
// Installing it again does nothing.
void installDialogScreenFit();

class QDialog;

// Fits one dialog now, as the rule does as it opens.
void fitDialogToScreen(QDialog& dialog);
