/*
 * Returns the microsecond part of the current wall-clock time, 0 to 999999, as a seed.
 */
#include "orrin_tick_random_seed_generator.h"

#include <sys/time.h>

namespace orrin {

uint32_t TickRandomSeedGenerator::generate()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint32_t>(now.tv_usec);
}

} // namespace orrin
