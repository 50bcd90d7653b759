/*
 * Tests an input stream that never ends and takes its bytes from a Randomizer. CountingRandomizer
 * writes a counting byte sequence and logs each draw size. The log shows that skip draws in pieces
 * of at most 4096 bytes and that a read goes on where the skip stopped; a null randomizer is
 * rejected.
 */
#include "orrin_exception.h"
#include "orrin_random_istream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter as "random" source, recording the size of every draw.
class CountingRandomizer : public orrin::Randomizer {
public:
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        draws.push_back(length);
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = next++;
        return length;
    }
    using orrin::Randomizer::generate;
    std::vector<uint32_t> draws;
    uint8_t next = 0;
};

TEST(RandomIstream, SkipDrawsLikeReadingInBufferSizedPieces)
{
    auto* source = new CountingRandomizer;
    orrin::RandomIstream in{orrin::RandomizerPtr(source)};
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.skip(10000), 10000u);
    // 10000 = 4096 + 4096 + 1808.
    EXPECT_EQ(source->draws, (std::vector<uint32_t>{4096, 4096, 1808}));
    uint8_t b[3];
    EXPECT_EQ(in.read(b, 3), 3u);
    // Skip drew 10000 bytes, so the next byte is 10000 mod 256 = 16.
    EXPECT_EQ(b[0], static_cast<uint8_t>(10000 % 256));
    EXPECT_EQ(in.readAll(70000).length(), 70000u);
    // Even after 70000 more bytes the stream reports no end.
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.read(nullptr, 0), 0u);
    // A nonzero read into a null target throws.
    EXPECT_THROW(in.read(nullptr, 1), orrin::exception);
}

TEST(RandomIstream, RequiresARandomizer)
{
    try {
        orrin::RandomIstream in{orrin::RandomizerPtr()};
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Randomizer is required.");
    }
}

} // namespace
