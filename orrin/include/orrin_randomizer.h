#ifndef ORRIN_RANDOMIZER_H
#define ORRIN_RANDOMIZER_H

#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// A source of random bytes. Which source a caller needs matters: the
// Mersenne Twister behind the System randomizer is for traffic fields
// (ports, sequence numbers, payloads); key material, primes, padding, nonces
// and serials come from SecureRandomizer.
class Randomizer {
public:
    Randomizer() = default;
    virtual ~Randomizer() = default;

    // Fills length bytes of buffer and returns length.
    virtual uint32_t generate(uint8_t* buffer, uint32_t length) = 0;
    // Fills the span.
    virtual uint32_t generate(bytes& span) { return generate(span.data, span.length); }
};

using RandomizerPtr = smart_ptr<Randomizer>;

} // namespace orrin

#endif
