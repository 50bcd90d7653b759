#ifndef ORRIN_TICK_RANDOM_SEED_GENERATOR_H
#define ORRIN_TICK_RANDOM_SEED_GENERATOR_H

#include "orrin_random_seed_generator.h"

namespace orrin {

// Seeds from the microseconds of the current second (0 to 999999).
class TickRandomSeedGenerator : public RandomSeedGenerator {
public:
    uint32_t generate() override;
};

} // namespace orrin

#endif
