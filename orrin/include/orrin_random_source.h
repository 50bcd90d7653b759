#ifndef ORRIN_RANDOM_SOURCE_H
#define ORRIN_RANDOM_SOURCE_H

#include <cstdint>

namespace orrin {

// A source of random bytes as the big integers and the prime search draw
// them: a fill function with its context. `system()` is the kernel's
// cryptographic generator (getrandom), the default for key material.
struct RandomSource {
    void* context;
    void (*fill)(void* context, uint8_t* buffer, uint32_t length);

    void generate(uint8_t* buffer, uint32_t length) const { fill(context, buffer, length); }

    // getrandom, retried on EINTR and continued after short reads; a failure
    // raises 0x8C035.
    static const RandomSource& system();
};

} // namespace orrin

#endif
