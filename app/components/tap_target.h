#pragma once

#include <QObject>

#include <functional>

class QWidget;

// A tile, card or row that answers a click answers the keyboard the same
// way: Tab (or the arrows of the list or board it stands in) reaches it, and
// Enter or Space on it runs the one action its click runs. A held key runs it
// once. Where the mouse has a second gesture (a long press, a right click),
// the keyboard's context key (Menu, or Shift+F10) runs that one.
//
// The target belongs to its widget and goes with it.
class TapTarget : public QObject
{
    Q_OBJECT
public:
    // Who takes the widget's left clicks: the target (a click inside the
    // widget, pressed and released on it, taps), or the widget itself, which
    // calls tap() from its own mouse handling (a long press, a drag).
    enum class Clicks
    {
        Taken,
        Own,
    };

    // Makes `widget` a Tab stop whose click, Enter and Space run `onTap`.
    static TapTarget* attach(QWidget* widget, std::function<void()> onTap, Clicks clicks = Clicks::Taken);
    // The target of `widget`, or null when it has none.
    static TapTarget* of(const QWidget* widget);

    void setOnLongPress(std::function<void()> onLongPress);
    bool hasLongPress() const { return bool(onLongPress_); }

    // What a click, Enter and Space do.
    void tap();
    // What a long press, a right click and the context key do.
    void longPress();

signals:
    void tapped();
    void longPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapTarget(QWidget* widget, std::function<void()> onTap, Clicks clicks);

    QWidget* widget_;
    std::function<void()> onTap_;
    std::function<void()> onLongPress_;
    Clicks clicks_;
    bool pressed_ = false;
};
