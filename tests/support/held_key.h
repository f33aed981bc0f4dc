#pragma once

// A key held down as a keyboard sends it: the press, the repeats, each to
// whatever has the focus as it comes, and the release when the finger comes
// up, with the window system's times on each.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace pelmar_test {

// How the repeats of a held key come: marked as repeats, as Windows sends
// them, or each as a release and a press of one moment, not marked, as the X
// Window System sends many of them.
enum class KeyRepeats
{
    Marked,
    ReleaseAndPress,
};

inline const char* describeRepeats(KeyRepeats repeats)
{
    return repeats == KeyRepeats::Marked ? "repeats marked as such" : "repeats as a release and a press of one moment";
}

class HeldKey
{
public:
    HeldKey(Qt::Key key, KeyRepeats repeats) : key_(key), repeats_(repeats) {}

    void press(QWidget* widget) { send(widget, QEvent::KeyPress, false); }

    // The keyboard's repeats: the first half a second after the press, then
    // some thirty a second.
    void repeat(int count)
    {
        for (int i = 0; i < count; ++i) {
            time_ += i == 0 ? 500 : 33;
            if (repeats_ == KeyRepeats::ReleaseAndPress)
                send(QApplication::focusWidget(), QEvent::KeyRelease, false);
            send(QApplication::focusWidget(), QEvent::KeyPress, repeats_ == KeyRepeats::Marked);
            QCoreApplication::processEvents();
        }
    }

    void release()
    {
        time_ += 20;
        send(QApplication::focusWidget(), QEvent::KeyRelease, false);
        QCoreApplication::processEvents();
    }

private:
    void send(QWidget* widget, QEvent::Type type, bool autoRepeat)
    {
        if (!widget)
            return;
        // A press asks the shortcuts first, as the window system's does.
        if (type == QEvent::KeyPress
            && qt_sendShortcutOverrideEvent(widget, time_, key_, Qt::NoModifier, QString(), autoRepeat))
            return;
        QKeyEvent event(type, key_, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(time_);
        QApplication::sendEvent(widget, &event);
    }

    Qt::Key key_;
    KeyRepeats repeats_;
    // The window system's clock, in milliseconds.
    quint64 time_ = 1'000'000;
};

} // namespace pelmar_test
