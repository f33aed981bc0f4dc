#include "services/pin_attempt_limit.h"

#include "services/preferences/preference_store.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

constexpr std::string_view kAppPinCountKey = "appPinMissCount";
constexpr std::string_view kAppPinLastMissKey = "appPinLastMissAt";
constexpr std::string_view kAdminPinCountKey = "billingAdminPinMissCount";
constexpr std::string_view kAdminPinLastMissKey = "billingAdminPinLastMissAt";

struct TestClock
{
    std::mutex mutex;
    std::function<BillingDateTime()> forTesting;
};

TestClock& testClock()
{
    static TestClock shared;
    return shared;
}

// Milliseconds since the epoch, as the last miss is stored.
std::int64_t nowMillis()
{
    BillingDateTime now = BillingDateTime::now();
    {
        TestClock& shared = testClock();
        std::lock_guard lock(shared.mutex);
        if (shared.forTesting)
            now = shared.forTesting();
    }
    return now.microsecondsSinceEpoch() / 1000;
}

} // namespace

PinAttemptLimit PinAttemptLimit::appPin()
{
    return {kAppPinCountKey, kAppPinLastMissKey};
}

PinAttemptLimit PinAttemptLimit::adminPin()
{
    return {kAdminPinCountKey, kAdminPinLastMissKey};
}

int PinAttemptLimit::misses() const
{
    // A count edited out of range reads as the nearest sensible one.
    const std::int64_t stored = PreferenceStore::instance()->getInt(countKey_).value_or(0);
    return int(std::clamp<std::int64_t>(stored, 0, 1000));
}

std::chrono::seconds PinAttemptLimit::remainingWait() const
{
    const std::chrono::seconds wait = waitAfter(misses());
    if (wait.count() == 0)
        return wait;
    const auto preferences = PreferenceStore::instance();
    const std::int64_t now = nowMillis();
    // A missing time, or one ahead of a clock set back, counts as a miss
    // just now: the wait is neither skipped nor stretched.
    std::int64_t lastMiss = preferences->getInt(lastMissKey_).value_or(now + 1);
    if (lastMiss > now) {
        lastMiss = now;
        preferences->setInt(lastMissKey_, now);
    }
    const std::int64_t leftMillis = wait.count() * 1000 - (now - lastMiss);
    if (leftMillis <= 0)
        return std::chrono::seconds(0);
    return std::chrono::seconds((leftMillis + 999) / 1000);
}

std::string PinAttemptLimit::runningWaitMessage() const
{
    const std::chrono::seconds wait = remainingWait();
    return wait.count() > 0 ? lockedMessage(wait) : std::string();
}

std::chrono::seconds PinAttemptLimit::recordMiss() const
{
    const int count = std::min(misses() + 1, 1000);
    const auto preferences = PreferenceStore::instance();
    // The time first: a count that lands without its time still waits.
    preferences->setInt(lastMissKey_, nowMillis());
    preferences->setInt(countKey_, count);
    return waitAfter(count);
}

void PinAttemptLimit::clear() const
{
    const auto preferences = PreferenceStore::instance();
    preferences->remove(countKey_);
    preferences->remove(lastMissKey_);
}

std::chrono::seconds PinAttemptLimit::waitAfter(int misses)
{
    if (misses < kFreeMisses)
        return std::chrono::seconds(0);
    std::chrono::seconds wait = kFirstWait;
    for (int extra = misses - kFreeMisses; extra > 0 && wait < kLongestWait; --extra)
        wait *= 2;
    return std::min(wait, kLongestWait);
}

std::string PinAttemptLimit::lockedMessage(std::chrono::seconds remaining)
{
    const std::int64_t seconds = std::max<std::int64_t>(remaining.count(), 1);
    std::string wait;
    if (seconds < 60) {
        wait = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    } else {
        const std::int64_t minutes = (seconds + 59) / 60;
        wait = std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
    }
    return "Too many failed attempts. Please try again in " + wait + ".";
}

void PinAttemptLimit::setClockForTesting(std::function<BillingDateTime()> clock)
{
    TestClock& shared = testClock();
    std::lock_guard lock(shared.mutex);
    shared.forTesting = std::move(clock);
}
