#ifndef ORRIN_CONST_TIME_UTIL_H
#define ORRIN_CONST_TIME_UTIL_H

#include <cstdint>

namespace orrin {

// Branch-free building blocks for code that must not let secret values
// steer its control flow: padding checks of decrypted blocks and the
// comparison of MACs and signature encodings. A mask is all ones when its
// condition holds, else zero; callers combine masks with & and | and decide
// once, at the end. Every mask passes through a value barrier that hides it
// from the optimiser, so that the compiler cannot recognise the 0 / all-ones
// pattern and turn the arithmetic back into branches.
class ConstTimeUtil {
public:
    // The value unchanged, but opaque to the optimiser.
    static uint32_t valueBarrier(uint32_t value);

    // All ones when value is zero.
    static uint32_t maskIfZero(uint32_t value);
    // All ones when a equals b.
    static uint32_t maskIfEqual(uint32_t a, uint32_t b);
    // All ones when a < b; both must be below 2^31.
    static uint32_t maskIfLess(uint32_t a, uint32_t b);
    // a where the mask has ones, b where it has zeros.
    static uint32_t select(uint32_t mask, uint32_t a, uint32_t b);

    // Whether the length bytes at a and at b are equal, reading every byte
    // of both whatever they hold. Either pointer may be null for length 0.
    static bool equals(const uint8_t* a, const uint8_t* b, uint32_t length);
};

} // namespace orrin

#endif
