#ifndef ORRIN_MATH_UTIL_H
#define ORRIN_MATH_UTIL_H

#include <cstdint>

namespace orrin {

// Signed 64-bit arithmetic that stops at the limits instead of wrapping.
class MathUtil {
public:
    // x + y; INT64_MAX / INT64_MIN where the sum overflows / underflows.
    static int64_t addInt64Saturated(int64_t x, int64_t y) noexcept;
    // x - y; INT64_MIN / INT64_MAX where the difference underflows / overflows.
    static int64_t subInt64Saturated(int64_t x, int64_t y) noexcept;
    // The saturated result, raised to min if below it, else lowered to max.
    static int64_t addInt64Clamped(int64_t x, int64_t y, int64_t min, int64_t max) noexcept;
    static int64_t subInt64Clamped(int64_t x, int64_t y, int64_t min, int64_t max) noexcept;
};

} // namespace orrin

#endif
