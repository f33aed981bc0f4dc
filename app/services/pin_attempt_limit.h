#pragma once

#include "models/billing_date_time.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Wrong guesses of one PIN (the app PIN or the admin PIN), counted across
// dialogs and restarts in the preference file, so a 4-digit PIN cannot be
// tried out by hand. The first five misses are free; from the fifth on, each
// miss refuses further tries for a wait that starts at 30 seconds and doubles
// with every miss, up to an hour. A correct PIN, or a new PIN stored after
// the owner proved the account, clears the count.
//
// Every call reads the shared preference store, unless its last change could
// not be written there: then the count and time this run reached hold in
// memory until a write succeeds, so a wait that cannot be stored is still
// kept for this run, and a PIN typed correctly still clears it. The count
// and its time are written together, in one write.
class PinAttemptLimit
{
public:
    static constexpr int kFreeMisses = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{3600};

    // The app PIN's count ("appPinMissCount", "appPinLastMissAt") and the
    // admin PIN's ("billingAdminPinMissCount", "billingAdminPinLastMissAt").
    static PinAttemptLimit appPin();
    static PinAttemptLimit adminPin();

    // Misses counted so far.
    int misses() const;

    // How long tries are still refused; zero when one may be made. A clock
    // set back behind the last miss restarts that miss's wait from now
    // rather than stretching it.
    std::chrono::seconds remainingWait() const;

    // The message of a wait still running; empty when a PIN may be tried.
    std::string runningWaitMessage() const;
    // Counts a wrong PIN and gives the wait that now applies (zero while
    // free misses remain).
    std::chrono::seconds recordMiss() const;

    // Clears the count.
    void clear() const;

    // The wait after `misses` misses: none below five, then 30 seconds
    // doubling with each further miss, never above an hour.
    static std::chrono::seconds waitAfter(int misses);

    // "Too many failed attempts. Please try again in 30 seconds." (or
    // "in 1 minute", "in 8 minutes": minutes from a minute on, rounded up).
    static std::string lockedMessage(std::chrono::seconds remaining);

    // Replaces the clock; an empty function restores the real one.
    static void setClockForTesting(std::function<BillingDateTime()> clock);

private:
    PinAttemptLimit(std::string_view countKey, std::string_view lastMissKey)
        : countKey_(countKey), lastMissKey_(lastMissKey)
    {
    }

    // The time of the last miss, in milliseconds since the epoch.
    std::optional<std::int64_t> lastMissMillis() const;
    // Stores the count (none at zero) with its time; what the file refuses
    // holds in memory.
    void store(int count, std::optional<std::int64_t> lastMissMillis) const;

    std::string_view countKey_;
    std::string_view lastMissKey_;
};
