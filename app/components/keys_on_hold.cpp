#include "components/keys_on_hold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeysOnHold::KeysOnHold(QWidget* inWindowOf) : QObject(inWindowOf), inWindowOf_(inWindowOf) {}

void KeysOnHold::hold(const QKeyEvent& first)
{
    auto kept = std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(first.clone()));
    // A key handed out that must wait again goes back before the keys that
    // came after it.
    if (passing_)
        held_.push_front(std::move(kept));
    else
        held_.push_back(std::move(kept));
    holding_ = true;
    if (!filtering_) {
        // Installed last, so it sees a key before the window's other
        // filters (the page's shortcuts) do.
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void KeysOnHold::release()
{
    if (!holding_)
        return;
    holding_ = false;
    handingOut_ = true;
    QMetaObject::invokeMethod(this, &KeysOnHold::handOutNext, Qt::QueuedConnection);
}

void KeysOnHold::handOutNext()
{
    if (holding_)
        return;
    if (held_.empty()) {
        handingOut_ = false;
        if (filtering_) {
            qApp->removeEventFilter(this);
            filtering_ = false;
        }
        return;
    }
    std::unique_ptr<QKeyEvent> key = std::move(held_.front());
    held_.pop_front();
    if (QWidget* focus = QApplication::focusWidget()) {
        key->setAccepted(true);
        passing_ = true;
        // Sent, not posted: a key press sent this way asks the shortcuts
        // first, as one from the window system does.
        QApplication::sendEvent(focus, key.get());
        passing_ = false;
    }
    if (!holding_)
        QMetaObject::invokeMethod(this, &KeysOnHold::handOutNext, Qt::QueuedConnection);
}

bool KeysOnHold::inWindow(QObject* receiver) const
{
    return inWindowOf_ && receiver->isWidgetType()
        && static_cast<QWidget*>(receiver)->window() == inWindowOf_->window();
}

bool KeysOnHold::eventFilter(QObject* watched, QEvent* event)
{
    if (passing_ || !(holding_ || handingOut_))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (!inWindow(watched))
            return false;
        // Taken by the field: no shortcut acts on a key that waits.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (!inWindow(watched))
            return false;
        held_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
        return true;
    default:
        return false;
    }
}
