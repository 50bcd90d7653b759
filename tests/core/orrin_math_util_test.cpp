/*
 * Checks saturating 64-bit addition and subtraction, which pin results at INT64_MIN or INT64_MAX
 * instead of wrapping, and the clamped forms that bound a result to a given range.
 */
#include "orrin_math_util.h"

#include <gtest/gtest.h>

namespace {

using orrin::MathUtil;

TEST(MathUtil, SaturatedAndClampedArithmetic)
{
    struct Case {
        int64_t x, y, sum, difference;
    };
    // For example, 0 minus INT64_MIN would be INT64_MAX + 1, so it saturates to INT64_MAX.
    const Case cases[] = {
        {INT64_MIN, 1, INT64_MIN + 1, INT64_MIN},
        {0, INT64_MIN, INT64_MIN, INT64_MAX},
        {-1, INT64_MIN, INT64_MIN, INT64_MAX},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX - 1},
        {INT64_MAX, INT64_MAX, INT64_MAX, 0},
        {INT64_MIN, INT64_MIN, INT64_MIN, 0},
        {INT64_MIN, INT64_MAX, -1, INT64_MIN},
        {5, -7, -2, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtil::addInt64Saturated(c.x, c.y), c.sum) << c.x << " + " << c.y;
        EXPECT_EQ(MathUtil::subInt64Saturated(c.x, c.y), c.difference) << c.x << " - " << c.y;
    }
    // 5 + 10 = 15 exceeds the upper bound 12 and yields 12, while 5 - 10 = -5 falls below 0 and
    // yields 0.
    EXPECT_EQ(MathUtil::addInt64Clamped(5, 10, 0, 12), 12);
    EXPECT_EQ(MathUtil::addInt64Clamped(5, -10, 0, 12), 0);
    EXPECT_EQ(MathUtil::subInt64Clamped(INT64_MIN, 1, -100, 100), -100);
    EXPECT_EQ(MathUtil::subInt64Clamped(7, 2, 0, 12), 5);
}

} // namespace
