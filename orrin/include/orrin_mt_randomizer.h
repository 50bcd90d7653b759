#ifndef ORRIN_MT_RANDOMIZER_H
#define ORRIN_MT_RANDOMIZER_H

#include "orrin_random_seed_generator.h"
#include "orrin_randomizer.h"

namespace orrin {

// The MT19937 Mersenne Twister, seeded once from a seed generator. For
// traffic fields only: it is predictable from its output and never a source
// of key material. Not locked: an object belongs to one thread at a time
// (StdRandomizer serialises the shared one).
//
// The index starts at 0, not 624, so the first 624 words are the tempered
// seeded state itself and the first twist comes with the 625th word; each
// word is written least significant byte first and a request of n bytes
// consumes ceil(n / 4) words.
class MtRandomizer : public Randomizer {
public:
    static constexpr uint32_t STATE_WORDS = 624;
    // The twist's matrix term, indexed by the low bit.
    static const uint32_t MAGIC[2];

    // Seeds from one call of seed->generate(); an empty pointer raises ErrorCode::ARGUMENT_REQUIRED.
    explicit MtRandomizer(RandomSeedGeneratorPtr seed);

    using Randomizer::generate;
    // A null buffer with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t generate(uint8_t* buffer, uint32_t length) override;

private:
    uint32_t nextWord() noexcept;
    void twist() noexcept;

    uint32_t state[STATE_WORDS];
    uint32_t index;
    RandomSeedGeneratorPtr seedGenerator;
};

} // namespace orrin

#endif
