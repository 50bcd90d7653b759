/*
 * Produces a seed from the current calendar time in seconds, cut to 32 bits.
 */
#include "orrin_time_random_seed_generator.h"

#include <ctime>

namespace orrin {

uint32_t TimeRandomSeedGenerator::generate()
{
    return static_cast<uint32_t>(time(nullptr));
}

} // namespace orrin
