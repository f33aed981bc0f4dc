#pragma once

// A wheel turn over a scrolling page scrolls the page, even where the
// pointer rests on a dropdown, a spin box or a slider, so scrolling past it
// never changes (and stores) its value. A closed dropdown never takes the
// wheel there, focused or not (its keys and its open list still choose); a
// spin box or a slider takes it only while the user has focused it. Nor do
// these controls take the focus from a wheel turn; a click or Tab gives it
// to them.
//
// One guard serves the whole application: every scroll area, in every page,
// sheet and dialog, present or later. Installing it again does nothing.
void installScrollWheelGuard();
