/*
 * Produces pseudo-random 32-bit words from a table of STATE_WORDS words seeded once from a
 * RandomSeedGenerator. When the table is used up, twist regenerates all of it, and temper
 * scrambles each word on output; generate packs those words into a byte buffer.
 */
#include "orrin_mt_randomizer.h"

#include "orrin_system.h"

namespace orrin {

namespace {

constexpr uint32_t SHIFT_M = 397;
constexpr uint32_t UPPER_MASK = 0x80000000u;
constexpr uint32_t LOWER_MASK = 0x7FFFFFFFu;

inline uint32_t temper(uint32_t y) noexcept
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace

const uint32_t MtRandomizer::MAGIC[2] = {0, 0x9908B0DFu};

MtRandomizer::MtRandomizer(RandomSeedGeneratorPtr seed) : state{}, index(0), seedGenerator(seed)
{
    if (seedGenerator.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Only the first word comes from the seed generator; the rest follow from it by the
    // recurrence, so equal seeds give equal streams.
    state[0] = seedGenerator->generate();
    for (uint32_t i = 1; i < STATE_WORDS; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
}

void MtRandomizer::twist() noexcept
{
    // Indices wrap modulo STATE_WORDS and words are replaced in place, so late values of k read
    // words already updated in this pass.
    for (uint32_t k = 0; k < STATE_WORDS; ++k) {
        uint32_t y = (state[k] & UPPER_MASK) | (state[(k + 1) % STATE_WORDS] & LOWER_MASK);
        state[k] = state[(k + SHIFT_M) % STATE_WORDS] ^ (y >> 1) ^ MAGIC[y & 1u];
    }
}

uint32_t MtRandomizer::nextWord() noexcept
{
    if (index >= STATE_WORDS) {
        twist();
        // index starts at 0, so the first STATE_WORDS outputs come from the seeded table before
        // any twist.
        index = 0;
    }
    return temper(state[index++]);
}

uint32_t MtRandomizer::generate(uint8_t* buffer, uint32_t length)
{
    if (buffer == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t pos = 0;
    while (pos < length) {
        uint32_t word = nextWord();
        // Bytes are taken low byte first, and the unused bytes of a final partial word are
        // dropped; e.g. length 6 uses two words and discards the top two bytes of the second.
        for (uint32_t b = 0; b < 4 && pos < length; ++b, ++pos)
            buffer[pos] = static_cast<uint8_t>(word >> (8 * b));
    }
    return length;
}

} // namespace orrin
