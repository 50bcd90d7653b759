/*
 * Adds and subtracts 64-bit integers without overflow, either saturating at the type's limits or
 * clamping into a caller's range.
 */
#include "orrin_math_util.h"

#include <cstdint>

namespace orrin {

int64_t MathUtil::addInt64Saturated(int64_t x, int64_t y) noexcept
{
    int64_t sum;
    if (!__builtin_add_overflow(x, y, &sum))
        return sum;
    // Addition overflows only when both operands share a sign, so x's sign picks the limit:
    // INT64_MAX + 1 gives INT64_MAX.
    return x > 0 ? INT64_MAX : INT64_MIN;
}

int64_t MathUtil::subInt64Saturated(int64_t x, int64_t y) noexcept
{
    int64_t difference;
    if (!__builtin_sub_overflow(x, y, &difference))
        return difference;
    // Subtraction overflows only when the signs differ: INT64_MIN - 1 gives INT64_MIN, and 0 -
    // INT64_MIN gives INT64_MAX.
    return x < 0 ? INT64_MIN : INT64_MAX;
}

int64_t MathUtil::addInt64Clamped(int64_t x, int64_t y, int64_t min, int64_t max) noexcept
{
    // Saturating first keeps the comparison on a defined value; x 10, y 5 with range 0 to 12 gives
    // 12.
    int64_t sum = addInt64Saturated(x, y);
    if (sum < min)
        return min;
    return sum > max ? max : sum;
}

int64_t MathUtil::subInt64Clamped(int64_t x, int64_t y, int64_t min, int64_t max) noexcept
{
    int64_t difference = subInt64Saturated(x, y);
    if (difference < min)
        return min;
    return difference > max ? max : difference;
}

} // namespace orrin
