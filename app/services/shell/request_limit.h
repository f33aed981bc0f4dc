#pragma once

#include <QTimer>

#include <chrono>

// A single-shot time limit that never ends before its time: a precise timer,
// put back to sleep for what is left whenever it wakes early (a timer may fire
// a little before its interval). Connect the timer's timeout to a slot that
// asks passed() first.
class RequestLimit
{
public:
    // `timer` (owned by the caller) becomes single-shot and precise.
    explicit RequestLimit(QTimer* timer);

    // (Re)starts the limit from now.
    void start(std::chrono::milliseconds limit);
    void stop();

    // On the timer's timeout: true when the limit has really passed; else the
    // timer is armed again for the rest.
    bool passed();

private:
    void arm();

    QTimer* timer_;
    std::chrono::steady_clock::time_point deadline_;
};
