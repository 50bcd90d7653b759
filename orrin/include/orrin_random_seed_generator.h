#ifndef ORRIN_RANDOM_SEED_GENERATOR_H
#define ORRIN_RANDOM_SEED_GENERATOR_H

#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// A source of 32-bit seeds for the pseudo-random generators.
class RandomSeedGenerator {
public:
    RandomSeedGenerator() = default;
    virtual ~RandomSeedGenerator() = default;

    virtual uint32_t generate() = 0;
};

using RandomSeedGeneratorPtr = smart_ptr<RandomSeedGenerator>;

} // namespace orrin

#endif
