#ifndef ORRIN_RANDOM_UTIL_H
#define ORRIN_RANDOM_UTIL_H

#include <cstdint>

namespace orrin {

class Randomizer;

// Uniform random integers for traffic fields (ports, identifiers), not for
// secrets.
class RandomUtil {
public:
    // A uniform value from 0 to max inclusive from the System randomizer.
    static uint32_t randomUint32(uint32_t max);
    // The same from the given source: max 0 gives 0 without drawing, max
    // 0xFFFFFFFF one draw; otherwise 4-byte draws (least significant byte
    // first) masked to the next power of two above max, repeated while the
    // value exceeds max.
    static uint32_t randomUint32(Randomizer& source, uint32_t max);
};

} // namespace orrin

#endif
