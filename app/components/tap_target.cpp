/*
 * Turns key and mouse events on a widget into calls of two stored actions. An event filter on the
 * widget recognises the input and hands it to tap() or longPress(), which emit their signal and
 * then run a copy of the action. The object is a child of the widget under a fixed name, by which
 * a second attach finds it.
 */
#include "components/tap_target.h"

#include "components/key_rules.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr const char* kTapTargetName = "tapTarget";

// The keyboard's stand-in for a long press or a right click.
bool isContextKey(const QKeyEvent& key)
{
    // The keypad flag is masked out, so Shift+F10 matches with or without it, while Ctrl+Shift+F10
    // does not.
    return (key.key() == Qt::Key_Menu && hasNoModifier(key))
           || (key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

} // namespace

TapTarget::TapTarget(QWidget* widget, std::function<void()> onTap, Clicks clicks)
    : QObject(widget), widget_(widget), onTap_(std::move(onTap)), clicks_(clicks)
{
    setObjectName(kTapTargetName);
    widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() | Qt::TabFocus));
    widget->installEventFilter(this);
}

TapTarget* TapTarget::attach(QWidget* widget, std::function<void()> onTap, Clicks clicks)
{
    if (TapTarget* existing = of(widget)) {
        // A second target would filter the same events and act twice. A long-press action set
        // earlier stays.
        existing->onTap_ = std::move(onTap);
        existing->clicks_ = clicks;
        return existing;
    }
    return new TapTarget(widget, std::move(onTap), clicks);
}

TapTarget* TapTarget::of(const QWidget* widget)
{
    return widget ? widget->findChild<TapTarget*>(QLatin1String(kTapTargetName), Qt::FindDirectChildrenOnly) : nullptr;
}

void TapTarget::setOnLongPress(std::function<void()> onLongPress)
{
    onLongPress_ = std::move(onLongPress);
}

void TapTarget::tap()
{
    // The action may take the widget, and this target with it, away.
    const std::function<void()> action = onTap_;
    emit tapped();
    if (action)
        action();
}

void TapTarget::longPress()
{
    const std::function<void()> action = onLongPress_;
    emit longPressed();
    if (action)
        action();
}

bool TapTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = isPlainEnter(*key) || isPlainSpace(*key);
        // Without a long-press action the context key is left to the widget.
        const bool context = onLongPress_ && isContextKey(*key);
        if (!press && !context)
            return false;
        // Taken even when a repeat or a disabled widget runs nothing, so the key does not go on to
        // a parent.
        key->accept();
        // A held key runs the action once.
        if (key->isAutoRepeat() || !widget_->isEnabled())
            return true;
        if (press)
            tap();
        else
            longPress();
        return true;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isPlainEnter(*key) || isPlainSpace(*key)) {
            // The press was taken, so the widget must not see its release alone.
            key->accept();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        if (clicks_ == Clicks::Taken && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressed_ = true;
        return false;
    case QEvent::MouseButtonRelease: {
        if (clicks_ != Clicks::Taken)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressed_)
            return false;
        // Cleared before the bounds check: a release outside the widget ends the press without a
        // tap.
        pressed_ = false;
        if (!widget_->rect().contains(mouse->position().toPoint()) || !widget_->isEnabled())
            return false;
        // The release is the tap's alone: the widget may be gone after it.
        tap();
        return true;
    }
    default:
        return false;
    }
}
