/*
 * Checks MtRandomizer, a Mersenne Twister byte generator seeded by a RandomSeedGenerator, against
 * std::mt19937, and checks the seed generators themselves. FixedSeed supplies a repeatable seed.
 * word reassembles output words, and temper applies MT19937's output tempering, so the first
 * output can be predicted from the seed alone.
 */
#include "orrin_compound_random_seed_generator.h"
#include "orrin_exception.h"
#include "orrin_mt_randomizer.h"
#include "orrin_tick_random_seed_generator.h"
#include "orrin_time_random_seed_generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

using orrin::MtRandomizer;
using orrin::RandomSeedGenerator;
using orrin::RandomSeedGeneratorPtr;
using orrin::smart_ptr;

class FixedSeed : public RandomSeedGenerator {
public:
    explicit FixedSeed(uint32_t value) : value(value) {}
    uint32_t generate() override { return value; }

private:
    uint32_t value;
};

RandomSeedGeneratorPtr fixed(uint32_t value)
{
    return RandomSeedGeneratorPtr(smart_ptr<FixedSeed>::create(value));
}

// Reads four bytes as one little-endian 32-bit word, the order in which output bytes are compared
// here.
uint32_t word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
}

// The standard generator twists before its first output while ours hands
// out the tempered seeded state first, so word 624 + k of ours is output k
// of std::mt19937 with the same seed.
TEST(MtRandomizerTest, MatchesStdMt19937AfterTheSeededState)
{
    for (uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 0x12345678u}) {
        MtRandomizer mt(fixed(seed));
        const uint32_t words = 624 * 4;
        std::vector<uint8_t> bytes(words * 4);
        ASSERT_EQ(mt.generate(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
        // MT19937's first state element is the seed itself, so the first output word is the
        // tempered seed.
        EXPECT_EQ(word(&bytes[0]), temper(seed)) << seed;
        std::mt19937 reference(seed);
        for (uint32_t k = 624; k < words; ++k)
            ASSERT_EQ(word(&bytes[4 * k]), reference()) << "seed " << seed << " word " << k;
    }
}

TEST(MtRandomizerTest, PartialWordsConsumeWholeWords)
{
    MtRandomizer a(fixed(42));
    MtRandomizer b(fixed(42));
    uint8_t five[5];
    // Five bytes use up two whole words, with the fifth byte taken from the second word. This
    // leaves a in the same state as b after eight bytes.
    a.generate(five, 5);
    uint8_t eight[8];
    b.generate(eight, 8);
    EXPECT_EQ(0, memcmp(five, eight, 5));
    // Both consumed two words: the next draws agree.
    uint8_t nextA[4], nextB[4];
    a.generate(nextA, 4);
    b.generate(nextB, 4);
    EXPECT_EQ(0, memcmp(nextA, nextB, 4));
    orrin::bytes span(nextA, 4);
    // The span form returns the number of bytes it wrote.
    EXPECT_EQ(a.generate(span), 4u);
    b.generate(nextB, 4);
    EXPECT_EQ(0, memcmp(nextA, nextB, 4));
}

TEST(MtRandomizerTest, ArgumentErrors)
{
    MtRandomizer mt(fixed(1));
    // A zero-length request with a null buffer is allowed and returns 0; any longer request needs
    // a buffer.
    EXPECT_EQ(mt.generate(nullptr, 0), 0u);
    try {
        mt.generate(nullptr, 1);
        FAIL() << "null buffer accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
    try {
        MtRandomizer empty{RandomSeedGeneratorPtr()};
        FAIL() << "empty seed generator accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

TEST(MtRandomizerTest, SeedGenerators)
{
    orrin::CompoundRandomSeedGenerator compound;
    EXPECT_EQ(compound.generate(), 0u);
    compound.addGenerator(fixed(0x0F0F0000u));
    compound.addGenerator(fixed(0x00FF00FFu));
    // Generators are combined by XOR: 0x0F0F0000 ^ 0x00FF00FF = 0x0FF000FF, and with none added
    // the result is 0.
    EXPECT_EQ(compound.generate(), 0x0FF000FFu);
    EXPECT_THROW(compound.addGenerator(RandomSeedGeneratorPtr()), orrin::exception);

    uint32_t before = static_cast<uint32_t>(time(nullptr));
    // The time seed is the clock in seconds and may run up to 5 seconds past the earlier reading.
    // The tick seed stays below one million.
    uint32_t seconds = orrin::TimeRandomSeedGenerator().generate();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, before + 5);
    EXPECT_LT(orrin::TickRandomSeedGenerator().generate(), 1000000u);
}

} // namespace
