#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace pelmar_test {

// Runs the event loop until `done` holds (at most 30 s); returns whether it
// does.
template <typename Condition>
bool waitUntil(Condition done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

} // namespace pelmar_test
