#pragma once

#include <array>
#include <cstddef>

namespace pelmar_test {

// What the task bar takes from the bottom of a shop screen.
inline constexpr int kTaskBarHeight = 40;

// A screen of a common shop PC at 100 %: its width, and its height less the
// task bar, which is all a window or dialog may use.
struct ShopScreen
{
    const char* name;
    int width;
    int availableHeight;
};

// 1024 x 768, 1280 x 720, 1366 x 768 and 1920 x 1080.
inline constexpr std::array<ShopScreen, 4> kShopScreens = {{
    {"1024x768", 1024, 768 - kTaskBarHeight},
    {"1280x720", 1280, 720 - kTaskBarHeight},
    {"1366x768", 1366, 768 - kTaskBarHeight},
    {"1920x1080", 1920, 1080 - kTaskBarHeight},
}};

// A netbook's 1024 x 600 screen, the least room a shop's screen leaves:
// every dialog fits it too, its buttons in sight.
inline constexpr ShopScreen kNetbookScreen = {"1024x600", 1024, 600 - kTaskBarHeight};

// What a window's title bar takes from a screen, and a dialog's from the
// room it opens in.
inline constexpr int kTitleBarHeight = 31;

struct WindowSize
{
    const char* name;
    int width;
    int height;
};

// The window's inside when it fills the screen.
constexpr WindowSize filledWindow(const ShopScreen& screen)
{
    return {screen.name, screen.width, screen.availableHeight - kTitleBarHeight};
}

// The window's inside when it fills each common shop screen.
inline constexpr std::array<WindowSize, kShopScreens.size()> kShopWindows = [] {
    std::array<WindowSize, kShopScreens.size()> windows{};
    for (std::size_t i = 0; i < kShopScreens.size(); ++i)
        windows[i] = filledWindow(kShopScreens[i]);
    return windows;
}();

// A 1280 x 720 window on a larger screen, which leaves it more height than
// the 1280 x 720 screen filled.
inline constexpr WindowSize kWindowOfALargerScreen = {"window-1280x720", 1280, 720 - kTitleBarHeight};

} // namespace pelmar_test
