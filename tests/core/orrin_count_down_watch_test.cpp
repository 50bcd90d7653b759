/*
 * Checks that CountDownWatch's remaining time in milliseconds stays within the duration it was
 * given and is zero for a zero duration, and that getCurrentTime is the wall clock in
 * milliseconds.
 */
#include "orrin_count_down_watch.h"

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

TEST(CountDownWatch, RemainingNeverExceedsTheDurationAndEndsAtZero)
{
    orrin::CountDownWatch none(0);
    EXPECT_EQ(none.getRemaining(), 0u);
    orrin::CountDownWatch hour(3600000);
    EXPECT_LE(hour.getRemaining(), 3600000u);
    EXPECT_GT(hour.getRemaining(), 0u);
    hour.restart(0);
    EXPECT_EQ(hour.getRemaining(), 0u);
}

TEST(CountDownWatch, CurrentTimeIsTheWallClockInMilliseconds)
{
    struct timeval before;
    gettimeofday(&before, nullptr);
    int64_t now = orrin::CountDownWatch::getCurrentTime();
    // Converts the earlier reading to milliseconds as seconds*1000 + microseconds/1000.
    EXPECT_GE(now, static_cast<int64_t>(before.tv_sec) * 1000 + before.tv_usec / 1000);
}

} // namespace
