/*
 * Draws uniform integers in 0..max inclusive: four random bytes are masked to the bit length of
 * max, and any value above max is rejected and drawn again.
 */
#include "orrin_random_util.h"

#include "orrin_bits_util.h"
#include "orrin_randomizer.h"
#include "orrin_system.h"

namespace orrin {

namespace {

uint32_t drawWord(Randomizer& source)
{
    uint8_t bytes[4];
    source.generate(bytes, 4);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

uint32_t RandomUtil::randomUint32(uint32_t max)
{
    if (max == 0)
        return 0;
    RandomizerPtr source = System::getRandomizer();
    return randomUint32(*source, max);
}

uint32_t RandomUtil::randomUint32(Randomizer& source, uint32_t max)
{
    if (max == 0)
        return 0;
    if (max == 0xFFFFFFFFu)
        return drawWord(source);
    uint32_t length = BitsUtil::bitLength32(max);
    // Example: if max is 10 and its bit length is 4, the mask is 15; draws of 11 to 15 are
    // retried, so 0 to 10 stay equally likely. The 32 case avoids shifting by 32.
    uint32_t mask = length == 32 ? 0xFFFFFFFFu : (1u << length) - 1;
    for (;;) {
        uint32_t value = drawWord(source) & mask;
        if (value <= max)
            return value;
    }
}

} // namespace orrin
