#include "orrin_const_time_util.h"

namespace orrin {

uint32_t ConstTimeUtil::valueBarrier(uint32_t value)
{
    // An empty instruction that claims to read and rewrite the register:
    // the compiler must assume any value comes out.
    __asm__("" : "+r"(value));
    return value;
}

uint32_t ConstTimeUtil::maskIfZero(uint32_t value)
{
    // value - 1 borrows from the high word only when value is zero.
    return valueBarrier(uint32_t((uint64_t(valueBarrier(value)) - 1) >> 32));
}

uint32_t ConstTimeUtil::maskIfEqual(uint32_t a, uint32_t b)
{
    return maskIfZero(a ^ b);
}

uint32_t ConstTimeUtil::maskIfLess(uint32_t a, uint32_t b)
{
    // Below 2^31 both, a - b has its top bit set exactly when a < b.
    return valueBarrier(uint32_t(0) - ((valueBarrier(a) - b) >> 31));
}

uint32_t ConstTimeUtil::select(uint32_t mask, uint32_t a, uint32_t b)
{
    const uint32_t m = valueBarrier(mask);
    return (m & a) | (~m & b);
}

bool ConstTimeUtil::equals(const uint8_t* a, const uint8_t* b, uint32_t length)
{
    uint32_t difference = 0;
    for (uint32_t i = 0; i < length; ++i) {
        difference |= valueBarrier(uint32_t(a[i] ^ b[i]));
    }
    return maskIfZero(difference) != 0;
}

} // namespace orrin
