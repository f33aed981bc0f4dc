#pragma once

#include "support/hang_limit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtCore/qtestsupport_core.h>

namespace pelmar_test {

// Runs the event loop until `done` holds, at most until a hang (objects
// deleted later are deleted meanwhile); returns whether it holds.
template <typename Condition>
bool waitUntil(Condition done)
{
    return QTest::qWaitFor(done, kHangLimitMs);
}

// Handles every event that is waiting, and those they post in turn, until
// none is left: what a short fixed wait was meant for, however slow the
// machine. Timers that are not due yet are left to run later.
inline void settle()
{
    QDeadlineTimer deadline(kHangLimitMs);
    // Deleting an object may post further events, which the next rounds see.
    for (int quietRounds = 0; quietRounds < 3 && !deadline.hasExpired();) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const bool handled = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quietRounds = handled ? 0 : quietRounds + 1;
    }
}

} // namespace pelmar_test
