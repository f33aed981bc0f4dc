/*
 * Checks a time limit that runs on a QTimer it is given: start arms the timer, and the timeout
 * handler has to ask passed() whether the time is really over. A false answer leaves the timer
 * armed for the remainder, so the handler just waits for the next timeout.
 */
#include "services/shell/request_limit.h"

#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace request_limit_test {

namespace {

using namespace std::chrono_literals;

TEST(RequestLimitTest, AnEarlyWakeSleepsAgainForWhatIsLeft)
{
    QTimer timer;
    RequestLimit limit(&timer);
    const auto started = std::chrono::steady_clock::now();
    limit.start(10s);

    // What a timer that fires before its interval does: ask too soon.
    EXPECT_FALSE(limit.passed());

    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);
    // Armed again for all that is left of the ten seconds, however long the
    // steps above took.
    const int remaining = timer.remainingTime();
    const auto since = std::chrono::steady_clock::now() - started;
    // The clock is read after remainingTime, so the elapsed time can only come out larger than
    // what the timer saw. With 3 ms gone the bound is 10000 - 3 - 1 = 9996, the extra one covering
    // rounding to whole milliseconds.
    EXPECT_GE(remaining, 10000 - int(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) - 1);
    EXPECT_LE(remaining, 10000);
}

TEST(RequestLimitTest, TheTimeoutThatCountsComesNoEarlierThanTheLimit)
{
    QTimer timer;
    RequestLimit limit(&timer);
    std::chrono::steady_clock::time_point endedAt{};
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (limit.passed())
            endedAt = std::chrono::steady_clock::now();
    });

    const auto started = std::chrono::steady_clock::now();
    limit.start(400ms);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return endedAt != std::chrono::steady_clock::time_point{}; }));

    EXPECT_GE(endedAt - started, 400ms);
    EXPECT_FALSE(timer.isActive());
}

TEST(RequestLimitTest, StoppedLimitsNeverEnd)
{
    QTimer timer;
    RequestLimit limit(&timer);
    limit.start(50ms);
    limit.stop();

    EXPECT_FALSE(timer.isActive());
}

} // namespace

} // namespace request_limit_test
