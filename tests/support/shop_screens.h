#pragma once

#include "support/window_sizes.h"

#include <QByteArray>

class QScreen;

namespace pelmar_test {

// The offscreen platform's settings that put the shop screens (and the
// netbook's) beside its
// usual 800 x 800 screen, which stays the first: what the tests' main starts
// the offscreen platform with, so a layout test can open windows and dialogs
// on each. A dialog that measures the screen it opens on then measures that
// screen's room.
QByteArray offscreenScreensConfiguration();

// The platform's screen of that shop screen; null when the platform has none
// (the tests run on another platform).
QScreen* shopScreen(const ShopScreen& screen);

} // namespace pelmar_test
