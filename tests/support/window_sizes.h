#pragma once

namespace pelmar_test {

struct WindowSize
{
    const char* name;
    int width;
    int height;
};

// The window's inside when it fills each common shop screen less a 40-pixel
// task bar and a 31-pixel title bar, at 100 %.
inline constexpr WindowSize kShopScreens[] = {
    {"1024x768", 1024, 697},
    {"1280x720", 1280, 649},
    {"1366x768", 1366, 697},
    {"1920x1080", 1920, 1009},
};

} // namespace pelmar_test
