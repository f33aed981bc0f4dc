#pragma once

#include <QMargins>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <functional>

// Frames that keep a page readable on wide windows: the content stays in a
// column no wider than a maximum, at the top centre of the space it is given.

// A page body that does not scroll: the child, with the inner margin around
// it, in a box at most `maxWidth` wide (margin included), at the top centre.
// The child is given the full height.
class ResponsivePageFrame : public QWidget
{
    Q_OBJECT
public:
    ResponsivePageFrame(QWidget* child, int maxWidth, const QMargins& innerMargin, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

// A page that scrolls vertically, with the inner margin inside the scrolling
// area and the child in a box at most `maxWidth` wide at the top centre. With
// `centreVertically`, short content sits in the middle of the visible height;
// content taller than that scrolls from the top without extra space.
class ResponsiveScrollFrame : public QScrollArea
{
    Q_OBJECT
public:
    ResponsiveScrollFrame(QWidget* child, int maxWidth, const QMargins& innerMargin, bool centreVertically = false,
                          QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

// The narrow icon button of app bars: exactly 38 wide and 56 tall, no space
// around the icon. Without an action it shows disabled.
class CompactAppBarIcon : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 56;

    CompactAppBarIcon(const QString& tooltip, const QIcon& icon, std::function<void()> onPressed,
                      QWidget* parent = nullptr);

    // Replaces the action; none disables the button.
    void setOnPressed(std::function<void()> onPressed);

private:
    std::function<void()> onPressed_;
};
