#pragma once

#include <QStackedWidget>

// A stack of pages that never asks its window for more room than the stack
// has been given. A page's least size (its fixed parts, a list shown in the
// middle of its layout, a text that wraps) would otherwise reach the top-level
// window, which Qt then makes as large as that least size: past the bottom of
// a laptop's screen, and never smaller again. Here a page that needs more
// than the room there is gets the room there is and copes inside it, its
// lists scrolling and its flexible parts taking less; the window keeps the
// size it was given, by the program or by the user.
//
// While the room suffices, the stack's least size is its page's, so the user
// still cannot make the window smaller than what the page needs.
class RoomBoundedStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit RoomBoundedStack(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // A page's height for a width is its own affair inside the room the
    // stack has; asked from outside, it would bring back the page's least
    // height at the window's least width.
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;
};
