/*
 * Checks how long the PIN prompt stays closed after wrong PINs, and that the count and the wait
 * last over a restart. Two tables test the parts that need no stored state: misses to wait, and
 * wait to message. The other tests share a fixture whose temporary file backs the shared
 * PreferenceStore and whose now_ is the clock PinAttemptLimit reads, so that waits pass without
 * sleeping. They record misses, move the clock or restart the store, and then read the count and
 * the wait that are left.
 */
#include "services/pin_attempt_limit.h"

#include "services/preferences/preference_store.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pin_attempt_limit_test {

using namespace std::chrono_literals;
using std::chrono::seconds;

namespace {

// A preference file of its own and a clock the test moves.
class PinAttemptLimitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A path in this test's own folder gives the shared store a new file, so no count carries
        // over from another test.
        PreferenceStore::setInstancePath(prefsPath());
        // The callback reads now_ whenever it is called, so advance() takes effect without setting
        // the clock again.
        PinAttemptLimit::setClockForTesting([this] { return now_; });
    }

    // The callback holds a pointer to this fixture, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { PinAttemptLimit::setClockForTesting({}); }

    std::string prefsPath() const { return (dir_.path() / "shared_preferences.json").string(); }

    // The program starts again: a new preference store reads the file (the
    // same path alone would keep the store there is).
    void restart()
    {
        PreferenceStore::setInstancePath((dir_.path() / "elsewhere.json").string());
        PreferenceStore::setInstancePath(prefsPath());
    }

    // Seconds become microseconds here; a negative value sets the clock back.
    void advance(seconds by) { now_ = now_.addMicroseconds(by.count() * 1'000'000); }

    pelmar_test::TempDir dir_;
    BillingDateTime now_ = BillingDateTime::local(2026, 3, 10, 9, 0);
};

} // namespace

TEST(PinAttemptLimitWaits, FreeMissesThenThirtySecondsDoublingUpToAnHour)
{
    // From the fifth miss the wait is 30 seconds, doubled by each further one: 8 misses give 30 *
    // 2^3 = 240. At 12 the doubling would give 30 * 2^7 = 3840, so the cap of 3600 takes over. The
    // row of 1000 misses holds the cap far beyond the point where plain doubling would overflow an
    // integer.
    const struct
    {
        int misses;
        seconds wait;
    } table[] = {{0, 0s},   {1, 0s},    {4, 0s},    {5, 30s},   {6, 60s},    {7, 120s},   {8, 240s},
                 {9, 480s}, {10, 960s}, {11, 1920s}, {12, 3600s}, {13, 3600s}, {1000, 3600s}};
    for (const auto& row : table)
        EXPECT_EQ(PinAttemptLimit::waitAfter(row.misses), row.wait) << row.misses << " misses";
}

TEST(PinAttemptLimitWaits, TheMessageSaysHowLong)
{
    // From 60 seconds on the text counts minutes, rounded up: 61 seconds reads as 2 minutes, so
    // nobody is told to come back too early.
    const struct
    {
        seconds remaining;
        const char* text;
    } table[] = {
        {1s, "Too many failed attempts. Please try again in 1 second."},
        {30s, "Too many failed attempts. Please try again in 30 seconds."},
        {59s, "Too many failed attempts. Please try again in 59 seconds."},
        {60s, "Too many failed attempts. Please try again in 1 minute."},
        {61s, "Too many failed attempts. Please try again in 2 minutes."},
        {3600s, "Too many failed attempts. Please try again in 60 minutes."},
    };
    for (const auto& row : table)
        EXPECT_EQ(PinAttemptLimit::lockedMessage(row.remaining), row.text);
}

// Misses, waits and a restart, step by step: what the prompt may do after
// each step.
TEST_F(PinAttemptLimitTest, MissesAndWaitsSurviveARestart)
{
    enum class Step
    {
        miss,
        wait,
        restart,
        correct,
    };
    const struct
    {
        const char* what;
        Step step;
        // How far the clock moves; only Step::wait uses it.
        seconds by;
        // After the step.
        int misses;
        // For a miss this is also what recordMiss() itself must return.
        seconds remaining;
    } steps[] = {
        {"first miss is free", Step::miss, 0s, 1, 0s},
        {"second", Step::miss, 0s, 2, 0s},
        {"third", Step::miss, 0s, 3, 0s},
        {"fourth", Step::miss, 0s, 4, 0s},
        {"fifth starts a 30 second wait", Step::miss, 0s, 5, 30s},
        {"the wait counts down", Step::wait, 10s, 5, 20s},
        {"a restart keeps count and wait", Step::restart, 0s, 5, 20s},
        {"the wait ends", Step::wait, 20s, 5, 0s},
        {"the next miss waits twice as long", Step::miss, 0s, 6, 60s},
        {"a restart keeps the longer wait", Step::restart, 0s, 6, 60s},
        {"after it", Step::wait, 60s, 6, 0s},
        {"and twice again", Step::miss, 0s, 7, 120s},
        {"the end of that wait", Step::wait, 120s, 7, 0s},
        {"a correct PIN clears the count", Step::correct, 0s, 0, 0s},
        {"which stays clear over a restart", Step::restart, 0s, 0, 0s},
        {"and the next miss is free again", Step::miss, 0s, 1, 0s},
    };
    const PinAttemptLimit limit = PinAttemptLimit::adminPin();
    for (const auto& row : steps) {
        switch (row.step) {
        case Step::miss:
            EXPECT_EQ(limit.recordMiss(), row.remaining) << row.what;
            break;
        case Step::wait:
            advance(row.by);
            break;
        case Step::restart:
            restart();
            break;
        case Step::correct:
            limit.clear();
            break;
        }
        EXPECT_EQ(limit.misses(), row.misses) << row.what;
        EXPECT_EQ(limit.remainingWait(), row.remaining) << row.what;
    }
}

// Misses the preference file refuses still count for this run: the wait they
// reach holds, and a correct PIN still clears it; only a restart, which
// reads the file, forgets them. With a working file the restart keeps them.
TEST_F(PinAttemptLimitTest, MissesTheFileRefusesStillHoldForThisRun)
{
    const struct
    {
        const char* name;
        bool refused;
        int missesAfterRestart;
        seconds waitAfterRestart;
    } cases[] = {
        {"the file refuses the writes", true, 0, 0s},
        {"the file takes the writes", false, 5, 20s},
    };
    // The same limit object is used across the restarts, so a count it keeps for this run must end
    // with the store that is replaced: in the refused case it gives 0 afterwards.
    const PinAttemptLimit limit = PinAttemptLimit::appPin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(limit.misses(), 0);
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(prefsPath());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(limit.recordMiss(), 0s);
        EXPECT_EQ(limit.recordMiss(), 30s);
        EXPECT_EQ(limit.misses(), 5);
        // Moving on 10 seconds tells a wait that was kept from one begun anew: 20 seconds are left
        // of the old one, a new one would show 30.
        advance(10s);
        EXPECT_EQ(limit.remainingWait(), 20s);
        EXPECT_EQ(limit.runningWaitMessage(), "Too many failed attempts. Please try again in 20 seconds.");

        // The refusal ends before the restart, so what is read next shows what was stored, not
        // whether the file can be reached.
        held.reset();
        restart();
        EXPECT_EQ(limit.misses(), c.missesAfterRestart);
        EXPECT_EQ(limit.remainingWait(), c.waitAfterRestart);
        limit.clear();
    }
}

// A correct PIN clears a count the file refused to store as well.
TEST_F(PinAttemptLimitTest, ACorrectPinClearsMissesTheFileRefused)
{
    const PinAttemptLimit limit = PinAttemptLimit::adminPin();
    for (int i = 0; i < 3; ++i)
        limit.recordMiss();
    // Three misses are stored by now and the next three are refused; the count must join both, 3 +
    // 3 = 6, which makes the wait 60 seconds.
    pelmar_test::FolderInPlace held(prefsPath());
    for (int i = 0; i < 3; ++i)
        limit.recordMiss();
    EXPECT_EQ(limit.misses(), 6);
    EXPECT_EQ(limit.remainingWait(), 60s);
    limit.clear();
    EXPECT_EQ(limit.misses(), 0) << "the file still holds 3; the run does not";
    EXPECT_EQ(limit.remainingWait(), 0s);
    // The refused clear leaves the preference store at 3, so the 0 above comes from what the limit
    // keeps for this run.
    EXPECT_EQ(PreferenceStore::instance()->getInt("billingAdminPinMissCount"), 3);
}

TEST_F(PinAttemptLimitTest, EachPinCountsOnItsOwn)
{
    // The limit is fetched anew for each miss, and the five still add up to one count.
    for (int i = 0; i < 5; ++i)
        PinAttemptLimit::appPin().recordMiss();
    EXPECT_EQ(PinAttemptLimit::appPin().remainingWait(), 30s);
    EXPECT_EQ(PinAttemptLimit::adminPin().misses(), 0);
    EXPECT_EQ(PinAttemptLimit::adminPin().remainingWait(), 0s);
    const auto prefs = PreferenceStore::instance();
    EXPECT_EQ(prefs->getInt("appPinMissCount"), 5);
    EXPECT_TRUE(prefs->getInt("appPinLastMissAt").has_value());
    EXPECT_FALSE(prefs->containsKey("billingAdminPinMissCount"));
}

TEST_F(PinAttemptLimitTest, AClockSetBackRestartsTheWaitInsteadOfStretchingIt)
{
    const PinAttemptLimit limit = PinAttemptLimit::appPin();
    for (int i = 0; i < 5; ++i)
        limit.recordMiss();
    advance(-seconds(24 * 3600));
    // The last miss now lies a day ahead of the clock, and plain subtraction would ask for a day
    // and 30 seconds. This call also has to fix the new start of the wait, since 30 seconds later
    // the clock is still behind the stored miss.
    EXPECT_EQ(limit.remainingWait(), 30s);
    advance(30s);
    EXPECT_EQ(limit.remainingWait(), 0s);
}

TEST_F(PinAttemptLimitTest, RemovingTheMissTimeDoesNotSkipTheWait)
{
    const PinAttemptLimit limit = PinAttemptLimit::appPin();
    for (int i = 0; i < 6; ++i)
        limit.recordMiss();
    // The count of 6 stays, and it alone must be enough to ask for the full 60 seconds. The wait
    // then has to run down from there (60 - 45 = 15) instead of starting over at each call.
    ASSERT_TRUE(PreferenceStore::instance()->remove("appPinLastMissAt"));
    EXPECT_EQ(limit.remainingWait(), 60s);
    advance(45s);
    EXPECT_EQ(limit.remainingWait(), 15s);
    advance(15s);
    EXPECT_EQ(limit.remainingWait(), 0s);
}

} // namespace pin_attempt_limit_test
