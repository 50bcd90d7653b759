#ifndef ORRIN_STD_RANDOMIZER_H
#define ORRIN_STD_RANDOMIZER_H

#include "orrin_primitive_mutex.h"
#include "orrin_randomizer.h"

namespace orrin {

// The process's default randomizer for traffic fields: a Mersenne Twister
// seeded once with time-in-seconds XOR microseconds. Every draw holds the
// object's lock, so threads sharing it get consecutive words of the one
// sequence and never corrupt the state. Not for key material
// (SecureRandomizer).
class StdRandomizer : public Randomizer {
public:
    StdRandomizer();

    using Randomizer::generate;
    // A null buffer with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t generate(uint8_t* buffer, uint32_t length) override;

private:
    PrimitiveMutex lock;
    RandomizerPtr inner;
};

} // namespace orrin

#endif
