#ifndef ORRIN_COMPOUND_RANDOM_SEED_GENERATOR_H
#define ORRIN_COMPOUND_RANDOM_SEED_GENERATOR_H

#include "orrin_list.h"
#include "orrin_random_seed_generator.h"

namespace orrin {

// The exclusive or of the seeds of a list of generators. Belongs to one
// thread at a time.
class CompoundRandomSeedGenerator : public RandomSeedGenerator {
public:
    CompoundRandomSeedGenerator() = default;

    // Appends a generator; an empty pointer raises ErrorCode::ARGUMENT_REQUIRED.
    void addGenerator(RandomSeedGeneratorPtr generator);
    // 0 exclusive-or every listed generator's seed in list order (0 for an
    // empty list).
    uint32_t generate() override;

private:
    List<RandomSeedGeneratorPtr> generators;
};

} // namespace orrin

#endif
