#ifndef ORRIN_TIME_RANDOM_SEED_GENERATOR_H
#define ORRIN_TIME_RANDOM_SEED_GENERATOR_H

#include "orrin_random_seed_generator.h"

namespace orrin {

// Seeds from the calendar time in seconds (the low 32 bits of time()).
class TimeRandomSeedGenerator : public RandomSeedGenerator {
public:
    uint32_t generate() override;
};

} // namespace orrin

#endif
