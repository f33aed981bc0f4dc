/*
 * Lets a test answer dialogs and menus that block it in their own event loop: timers set
 * beforehand fire inside that loop, find the widget and hand it to the test's callback.
 * whenShown() answers once and gives up at a deadline, whenMenuShows() waits on one given menu,
 * and AnswerWhileAlive keeps answering until it is destroyed. Dialogs are looked up by object name
 * through visibleTopLevel(), as windows first and then as overlays.
 */
#include "support/dialog_driver.h"

#include "support/hang_limit.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelmar_test {

QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    // Overlays drawn inside a window stand directly on it. One that has just
    // closed may wait there, hidden, to be deleted: the shown one counts,
    // and of several the one on top.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QList<QWidget*> overlays = window->findChildren<QWidget*>(objectName, Qt::FindDirectChildrenOnly);
        // Children are kept in stacking order with the topmost last, hence the walk from the back.
        for (auto it = overlays.crbegin(); it != overlays.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
    }
    return nullptr;
}

QList<QWidget*> visibleWindowsAndOverlays()
{
    QList<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        shown.append(window);
        // An empty name matches every direct child, so each window is followed by all its visible
        // ones.
        for (QWidget* overlay : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (overlay->isVisible())
                shown.append(overlay);
    }
    return shown;
}

QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mnemonic mark and takes the next character as it is: "&Save" gives "Save" and
        // "R&&D" gives "R&D". A lone "&" at the end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

namespace {

void pollFor(const QString& objectName, std::function<void(QWidget*)> drive, QDeadlineTimer deadline, int delayMs)
{
    // Everything is captured by value because the timer fires after the caller has returned. The
    // deadline is passed on unchanged, so looking again does not extend the wait.
    QTimer::singleShot(delayMs, [objectName, drive, deadline] {
        if (QWidget* dialog = visibleTopLevel(objectName)) {
            drive(dialog);
            return;
        }
        if (!deadline.hasExpired()) {
            pollFor(objectName, drive, deadline, 10);
            return;
        }
        ADD_FAILURE() << objectName.toStdString() << " did not show";
        // Rejecting the open dialogs ends their exec(), so the test fails instead of hanging.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
}

} // namespace

void whenShown(const QString& objectName, std::function<void(QWidget*)> drive)
{
    // The first look comes when an event loop next runs, so call this before the call that opens
    // the dialog.
    pollFor(objectName, std::move(drive), QDeadlineTimer(kHangLimitMs), 0);
}

void whenMenuShows(QMenu* menu, std::function<void(QMenu*)> act)
{
    // The menu owns the timer, so polling ends with the menu if it never shows.
    auto* timer = new QTimer(menu);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, menu, [menu, timer, act = std::move(act)] {
        if (!menu->isVisible())
            return;
        // Stopped first, since `act` may run an event loop in which another tick would call it
        // again. deleteLater() keeps the running callback alive until it returns.
        timer->stop();
        timer->deleteLater();
        settle();
        act(menu);
    });
    timer->start();
}

std::vector<std::string> labelTexts(QWidget* dialog, const QString& prefix)
{
    std::vector<std::string> texts;
    for (int i = 0;; ++i) {
        auto* label = dialog->findChild<QLabel*>(prefix + QString::number(i));
        // Numbering starts at 0 and the first gap ends the list.
        if (!label)
            return texts;
        texts.push_back(label->text().toStdString());
    }
}

AnswerWhileAlive::AnswerWhileAlive(const QString& objectName, std::function<void(QWidget*)> drive)
    : timer_(std::make_unique<QTimer>())
{
    QObject::connect(timer_.get(), &QTimer::timeout, [this, objectName, drive = std::move(drive)] {
        if (QWidget* dialog = visibleTopLevel(objectName)) {
            // Counts ticks that found the dialog: one that `drive` leaves open is driven and
            // counted again.
            ++shown_;
            drive(dialog);
        }
    });
    timer_->start(5);
}

// Destroying the timer ends the callbacks, which hold `this`.
AnswerWhileAlive::~AnswerWhileAlive() = default;

} // namespace pelmar_test
