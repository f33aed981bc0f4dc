#pragma once

#include <functional>

class QWidget;

// How a screen deep in the page stack (a logout, a finished setup) goes back
// to the root home, which resolves the start-up state again. The root view
// registers itself here, so the screens that ask need nothing of app/main.
namespace app_main {

// The root view registers itself and how it builds a fresh root home.
// Registering again replaces the earlier registration.
void registerAppHome(QWidget* root, std::function<void()> rebuildHome);
// Throws away everything the root shows and builds a fresh root home that
// resolves the start-up state again. Does nothing when the calling screen
// is gone or no longer inside the root view. Returns at once; the rebuild
// runs from the event loop, after the caller's own step has ended.
void restartToAppHome(QWidget* context);

} // namespace app_main
