/*
 * Supplies random bytes through an MtRandomizer seeded by a compound of a time-based and a
 * tick-based seed generator, with each call serialised by a lock.
 */
#include "orrin_std_randomizer.h"

#include "orrin_compound_random_seed_generator.h"
#include "orrin_mt_randomizer.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"
#include "orrin_tick_random_seed_generator.h"
#include "orrin_time_random_seed_generator.h"

namespace orrin {

StdRandomizer::StdRandomizer()
{
    smart_ptr<CompoundRandomSeedGenerator> seed = smart_ptr<CompoundRandomSeedGenerator>::create();
    seed->addGenerator(RandomSeedGeneratorPtr(smart_ptr<TimeRandomSeedGenerator>::create()));
    seed->addGenerator(RandomSeedGeneratorPtr(smart_ptr<TickRandomSeedGenerator>::create()));
    inner = RandomizerPtr(smart_ptr<MtRandomizer>::create(RandomSeedGeneratorPtr(seed)));
}

uint32_t StdRandomizer::generate(uint8_t* buffer, uint32_t length)
{
    // A null buffer is allowed only when no bytes are requested.
    if (buffer == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    Randomizer* source = inner.get();
    // The lock keeps concurrent callers from reaching the shared inner randomizer at the same
    // time.
    ScopedLock guard(lock);
    return source->generate(buffer, length);
}

} // namespace orrin
