/*
 * Combines several seed sources into one seed: addGenerator rejects null generators and appends
 * the rest, and generate XORs a fresh value from every added generator, giving 0 when none were
 * added.
 */
#include "orrin_compound_random_seed_generator.h"

#include "orrin_system.h"

namespace orrin {

void CompoundRandomSeedGenerator::addGenerator(RandomSeedGeneratorPtr generator)
{
    if (generator.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    generators.add(generator);
}

uint32_t CompoundRandomSeedGenerator::generate()
{
    uint32_t seed = 0;
    for (const RandomSeedGeneratorPtr& generator : static_cast<const List<RandomSeedGeneratorPtr>&>(generators))
        seed ^= generator->generate();
    return seed;
}

} // namespace orrin
