/*
 * Counts wrong PINs and turns the count into a wait, keeping both count and time in the shared
 * PreferenceStore. Reads look first at the counts held in memory, which store() fills when a write
 * is refused and drops once one succeeds, so a held count outranks the file. recordMiss() does not
 * check for a running wait, so a caller has to ask remainingWait() before trying a PIN, then
 * report the result with recordMiss() or clear(). PreferenceStore::setInstancePath() must have run
 * before, as instance() throws without it.
 */
#include "services/pin_attempt_limit.h"

#include "services/preferences/preference_store.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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
        // The test clock runs while this lock is held, so it must not call setClockForTesting()
        // itself.
        TestClock& shared = testClock();
        std::lock_guard lock(shared.mutex);
        if (shared.forTesting)
            now = shared.forTesting();
    }
    return now.microsecondsSinceEpoch() / 1000;
}

// A count the preference file refused, with the time of its last miss.
struct HeldCount
{
    int misses = 0;
    std::optional<std::int64_t> lastMissMillis;
};

// The counts held in memory, by preference store (this run's) and count key.
using HeldKey = std::pair<std::weak_ptr<PreferenceStore>, std::string>;

// Orders keys by the store's ownership, not its address. That order stays the same after a store
// is gone, so the map remains sorted, and counts held for one store are not found under another
// that replaces it.
struct HeldKeyOrder
{
    bool operator()(const HeldKey& a, const HeldKey& b) const
    {
        if (a.first.owner_before(b.first))
            return true;
        if (b.first.owner_before(a.first))
            return false;
        return a.second < b.second;
    }
};

struct HeldCounts
{
    std::mutex mutex;
    std::map<HeldKey, HeldCount, HeldKeyOrder> byKey;
};

HeldCounts& heldCounts()
{
    static HeldCounts shared;
    return shared;
}

HeldKey heldKey(const std::shared_ptr<PreferenceStore>& preferences, std::string_view countKey)
{
    return {preferences, std::string(countKey)};
}

// Gives a copy, so the caller can use it after the lock is released.
std::optional<HeldCount> heldCount(const std::shared_ptr<PreferenceStore>& preferences, std::string_view countKey)
{
    HeldCounts& held = heldCounts();
    std::lock_guard lock(held.mutex);
    const auto found = held.byKey.find(heldKey(preferences, countKey));
    if (found == held.byKey.end())
        return std::nullopt;
    return found->second;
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
    const auto preferences = PreferenceStore::instance();
    if (const std::optional<HeldCount> held = heldCount(preferences, countKey_))
        return held->misses;
    // A count edited out of range reads as the nearest sensible one.
    const std::int64_t stored = preferences->getInt(countKey_).value_or(0);
    // Clamped before narrowing to int: -5 reads as 0, and 5000000000 as 1000 instead of a cut-off
    // value.
    return int(std::clamp<std::int64_t>(stored, 0, 1000));
}

std::optional<std::int64_t> PinAttemptLimit::lastMissMillis() const
{
    const auto preferences = PreferenceStore::instance();
    if (const std::optional<HeldCount> held = heldCount(preferences, countKey_))
        return held->lastMissMillis;
    return preferences->getInt(lastMissKey_);
}

void PinAttemptLimit::store(int count, std::optional<std::int64_t> lastMissMillis) const
{
    // Fetched once, so the write and the held entry concern the same store even if the instance is
    // replaced in between.
    const auto preferences = PreferenceStore::instance();
    // A null value tells setValues() to remove the key.
    const BillingJson countValue = count > 0 ? BillingJson(count) : BillingJson();
    const BillingJson timeValue = lastMissMillis ? BillingJson(*lastMissMillis) : BillingJson();
    const bool written = preferences->setValues({{countKey_, countValue}, {lastMissKey_, timeValue}});
    HeldCounts& held = heldCounts();
    std::lock_guard lock(held.mutex);
    if (written)
        held.byKey.erase(heldKey(preferences, countKey_));
    else
        held.byKey[heldKey(preferences, countKey_)] = {count, lastMissMillis};
}

std::chrono::seconds PinAttemptLimit::remainingWait() const
{
    const std::chrono::seconds wait = waitAfter(misses());
    // Below the free misses neither the clock nor the stored time matters.
    if (wait.count() == 0)
        return wait;
    const std::int64_t now = nowMillis();
    // A missing time, or one ahead of a clock set back, counts as a miss
    // just now: the wait is neither skipped nor stretched.
    std::int64_t lastMiss = lastMissMillis().value_or(now + 1);
    if (lastMiss > now) {
        lastMiss = now;
        // The corrected time must be stored for the wait to run down; otherwise the next call
        // would find the time missing or ahead again and start the full wait over.
        store(misses(), now);
    }
    const std::int64_t leftMillis = wait.count() * 1000 - (now - lastMiss);
    if (leftMillis <= 0)
        return std::chrono::seconds(0);
    // Rounded up, so a wait with 1 ms left reads as 1 second and not as over; 29001 ms gives 30
    // seconds.
    return std::chrono::seconds((leftMillis + 999) / 1000);
}

std::string PinAttemptLimit::runningWaitMessage() const
{
    const std::chrono::seconds wait = remainingWait();
    return wait.count() > 0 ? lockedMessage(wait) : std::string();
}

std::chrono::seconds PinAttemptLimit::recordMiss() const
{
    // Stops at the same 1000 that misses() allows.
    const int count = std::min(misses() + 1, 1000);
    store(count, nowMillis());
    return waitAfter(count);
}

void PinAttemptLimit::clear() const
{
    // Nothing to clear writes nothing: the store writes no removal of keys
    // that are not there.
    store(0, std::nullopt);
}

std::chrono::seconds PinAttemptLimit::waitAfter(int misses)
{
    if (misses < kFreeMisses)
        return std::chrono::seconds(0);
    std::chrono::seconds wait = kFirstWait;
    // Five misses give 30 seconds, six 60, eleven 1920; twelve reach 3840, cut to 3600 below.
    // Stopping at the longest wait also keeps a count of 1000 from overflowing the doubling.
    for (int extra = misses - kFreeMisses; extra > 0 && wait < kLongestWait; --extra)
        wait *= 2;
    return std::min(wait, kLongestWait);
}

std::string PinAttemptLimit::lockedMessage(std::chrono::seconds remaining)
{
    // Zero or less is worded as 1 second.
    const std::int64_t seconds = std::max<std::int64_t>(remaining.count(), 1);
    std::string wait;
    if (seconds < 60) {
        wait = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    } else {
        // 60 seconds give 1 minute, 61 give 2, so the message does not promise a try too early.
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
