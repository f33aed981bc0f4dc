#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QScreen;

namespace pelmar_test {

// A screen of a common shop PC at 100 %: its width, and its height less the
// 40-pixel task bar, which is all a window or dialog may use.
struct ShopScreen
{
    const char* name;
    int width;
    int availableHeight;
};

// 1024 x 768, 1280 x 720, 1366 x 768 and 1920 x 1080.
const std::vector<ShopScreen>& shopScreens();

// The offscreen platform's settings that put the shop screens beside its
// usual 800 x 800 screen, which stays the first: what the tests' main starts
// the offscreen platform with, so a layout test can open windows and dialogs
// on each. A dialog that measures the screen it opens on then measures that
// screen's room.
QByteArray offscreenScreensConfiguration();

// The platform's screen of that shop screen; null when the platform has none
// (the tests run on another platform).
QScreen* shopScreen(const ShopScreen& screen);

} // namespace pelmar_test
