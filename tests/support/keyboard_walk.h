#pragma once

// Works a screen from the keyboard alone, as a cashier without a mouse does,
// and finds what a mouse can use and the keys cannot.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace pelmar_test {

struct KeyboardWalk
{
    // Puts the screen back as it was before a control was pressed: what the
    // press opened is closed (as a cancel) before this runs. Runs after
    // every press; none where pressing changes nothing that needs undoing.
    std::function<void()> restore = {};
    // Whether to press every control found (Enter, Space and a click) or
    // only to check that the keyboard reaches it.
    bool press = true;
};

// The faults of the shown controls below `root` (a window, a page, a dialog
// or a sheet), each told as the control's path and text:
// - a control a mouse can act on (a button, and a tile, card, row or frame
//   that answers a click) that neither Tab nor the arrows of the list or
//   board it stands in reach, or that answers a click and no key;
// - a Tab stop that shows no ring round it, or that is an empty frame (a
//   window, a scroll area or a plain frame that does nothing);
// - a control on which Enter or Space does not do what a click does: a
//   button is clicked once, a tile, card or row runs its tap once.
std::vector<std::string> keyboardFaults(QWidget* root, const KeyboardWalk& walk = {});

// Opens the screen afresh, runs the step on it and closes it after.
using WithScreen = std::function<void(const std::function<void(QWidget&)>& step)>;

// The same for a screen that closes as it answers (a dialog, a sheet, a page
// over the dashboard): it is walked once, then opened afresh for each press.
// Buttons are pressed only with `pressButtons`: checkDialogKeys presses
// those of dialogs and sheets one by one already.
std::vector<std::string> keyboardFaultsOf(const WithScreen& withScreen, bool pressButtons);

} // namespace pelmar_test
