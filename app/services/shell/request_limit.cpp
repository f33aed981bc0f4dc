/*
 * Holds a time limit as a steady-clock deadline and uses the timer only to wake up, so an early
 * timeout cannot end it.
 */
#include "services/shell/request_limit.h"

#include <algorithm>

RequestLimit::RequestLimit(QTimer* timer) : timer_(timer)
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
}

void RequestLimit::start(std::chrono::milliseconds limit)
{
    deadline_ = std::chrono::steady_clock::now() + limit;
    arm();
}

void RequestLimit::stop()
{
    timer_->stop();
}

bool RequestLimit::passed()
{
    if (std::chrono::steady_clock::now() >= deadline_)
        return true;
    arm();
    return false;
}

void RequestLimit::arm()
{
    // Rounded up, as 0.4 ms cut to 0 would fire before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    timer_->start(std::max(left, std::chrono::milliseconds(0)));
}
