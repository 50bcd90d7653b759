/*
 * Tests RandomUtil::randomUint32, which returns a value from 0 to max inclusive.
 * CountingRandomizer wraps an MtRandomizer seeded by FixedSeed and counts each generate call,
 * which shows that max 0 draws nothing, the full 32-bit range draws once, and small ranges stay
 * uniform at a bounded cost in draws. The overload without a source is held to the same bounds,
 * and System::getRandomizer is checked to return one instance.
 */
#include "orrin_mt_randomizer.h"
#include "orrin_random_util.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orrin::RandomUtil;
using orrin::smart_ptr;

class FixedSeed : public orrin::RandomSeedGenerator {
public:
    // Returns the constant 99 as the inner generator's seed.
    uint32_t generate() override { return 99; }
};

// Counts the words drawn from an inner generator.
class CountingRandomizer : public orrin::Randomizer {
public:
    using Randomizer::generate;
    // Counts calls, not bytes, then delegates to the inner generator.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        ++draws;
        return inner.generate(buffer, length);
    }
    orrin::MtRandomizer inner{orrin::RandomSeedGeneratorPtr(smart_ptr<FixedSeed>::create())};
    uint32_t draws = 0;
};

TEST(RandomUtilTest, BoundsAndDrawCounts)
{
    CountingRandomizer source;
    // max 0 returns 0 without drawing; max 0xFFFFFFFF needs exactly one draw.
    EXPECT_EQ(RandomUtil::randomUint32(source, 0), 0u);
    EXPECT_EQ(source.draws, 0u);
    RandomUtil::randomUint32(source, 0xFFFFFFFFu);
    EXPECT_EQ(source.draws, 1u);
    // Maxima near powers of two and near the 32-bit limit must never be exceeded.
    for (uint32_t max : {1u, 2u, 5u, 6u, 255u, 256u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
        for (int i = 0; i < 2000; ++i)
            ASSERT_LE(RandomUtil::randomUint32(source, max), max);
    }
}

TEST(RandomUtilTest, SmallRangesAreUniform)
{
    CountingRandomizer source;
    std::vector<uint32_t> counts(6, 0);
    const uint32_t rounds = 60000;
    for (uint32_t i = 0; i < rounds; ++i)
        ++counts[RandomUtil::randomUint32(source, 5)];
    // Each of the 6 values expects 10000 hits in 60000 rounds; the band allows 600 either way.
    for (uint32_t c : counts) {
        EXPECT_GT(c, 9400u);
        EXPECT_LT(c, 10600u);
    }
    // Masked to 7, values 6 and 7 are redrawn: about 4/3 draws per value.
    EXPECT_GT(source.draws, rounds * 5 / 4);
    EXPECT_LT(source.draws, rounds * 3 / 2);
    uint32_t ones = 0;
    // max 1 should give 0s and 1s in roughly equal numbers.
    for (int i = 0; i < 1000; ++i)
        ones += RandomUtil::randomUint32(source, 1);
    EXPECT_GT(ones, 400u);
    EXPECT_LT(ones, 600u);
}

TEST(RandomUtilTest, DrawsFromTheSystemRandomizer)
{
    EXPECT_EQ(RandomUtil::randomUint32(0), 0u);
    uint32_t ones = 0;
    for (int i = 0; i < 1000; ++i) {
        uint32_t value = RandomUtil::randomUint32(1);
        ASSERT_LE(value, 1u);
        ones += value;
    }
    EXPECT_GT(ones, 400u);
    EXPECT_LT(ones, 600u);
    EXPECT_LE(RandomUtil::randomUint32(1000), 1000u);
    EXPECT_FALSE(orrin::System::getRandomizer().isNull());
    // getRandomizer hands back the same instance on each call.
    EXPECT_EQ(orrin::System::getRandomizer().peek(), orrin::System::getRandomizer().peek());
}

} // namespace
