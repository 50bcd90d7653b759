/*
 * Checks that getSystemClock always returns the same instance, that its readings follow the
 * platform's monotonic microsecond counter, and that sleep runs its full length while a
 * SignalStorm keeps delivering signals.
 */
#include "../core/orrin_signal_storm.h"
#include "orrin_monotonic_clock.h"
#include "orrin_platform.h"

#include <gtest/gtest.h>

using orrin::MonotonicClock;

TEST(MonotonicClock, SystemClockIsTheRawMonotonicClockAndOneInstance)
{
    const orrin::MonotonicClockPtr clock = MonotonicClock::getSystemClock();
    EXPECT_EQ(clock.peek(), MonotonicClock::getSystemClock().peek());
    const uint64_t before = orrin::Platform::getMonotonicUsec();
    const uint64_t usec = clock->getUsec();
    const uint64_t msec = clock->getMsec();
    EXPECT_GE(usec, before);
    // getMsec is read after getUsec, so it cannot be less than usec / 1000.
    EXPECT_GE(msec, usec / 1000);
}

TEST(MonotonicClock, SleepLastsItsFullLengthThroughSignals)
{
    // Response intervals and throttle waits sleep on this clock; a signal
    // must not shorten them.
    orrin_test::SignalStorm storm;
    storm.start(5, [] {});
    const orrin::MonotonicClockPtr clock = MonotonicClock::getSystemClock();
    const uint64_t start = clock->getUsec();
    clock->sleep(200);
    const uint64_t elapsed = clock->getUsec() - start;
    EXPECT_GE(elapsed, 200000u);
    // Shows that signals really arrived during the 200 ms (200000 us) sleep.
    EXPECT_GT(orrin_test::signalsCaught().load(), 0);
}
