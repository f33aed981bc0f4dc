#pragma once

#include <QWidget>

#include <functional>

// Pushes a page above the caller on its navigator; onPopped runs when it has
// been popped again. Without a navigator the page is shown as a window of
// its own, and onPopped runs when it closes.
void pushPage(QWidget* context, QWidget* page, std::function<void()> onPopped = {});
// The same, but returns only once the page has been popped or thrown away
// (the caller's own page may be gone by then: check it). onPopped runs
// before the return, and never after it.
void pushPageAndWait(QWidget* context, QWidget* page, std::function<void()> onPopped = {});
