#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QKeyEvent;
class QWidget;

// The keys of one window held back while a control waits for an answer it
// needs to act on a key (a search of the catalogue running on a worker),
// then handed out again in the order they came, each to whatever has the
// focus when its turn comes, through the window's shortcuts first, as the
// window system hands keys out. A barcode scanner types the next code at
// once: its characters must not reach the field before the Enter ahead of
// them has acted.
//
// While keys are held no shortcut of the window acts either; keys meant for
// other windows (a dialog) pass.
class KeysOnHold : public QObject
{
public:
    explicit KeysOnHold(QWidget* inWindowOf);

    // Holds `first` and every key after it until release().
    void hold(const QKeyEvent& first);
    // Keys are held, or not all handed out yet.
    bool busy() const { return holding_ || handingOut_; }
    // Hands the held keys out, one at a time with what each of them posts
    // handled before the next; a key that holds the keys anew keeps the
    // rest behind it.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handOutNext();
    bool inWindow(QObject* receiver) const;

    QPointer<QWidget> inWindowOf_;
    std::deque<std::unique_ptr<QKeyEvent>> held_;
    // Keys are held, or handed out: either way a new key waits its turn.
    bool holding_ = false;
    bool handingOut_ = false;
    // The key being handed out passes the filter.
    bool passing_ = false;
    bool filtering_ = false;
};
