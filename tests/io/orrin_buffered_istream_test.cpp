/*
 * Tests BufferedIstream over CountingSource, an input whose byte at offset p is p mod 256 and
 * which records the length of every read and skip it is asked for. The fixture buffers blocks of
 * 4096. The tests trace which requests are served from the buffer, which go straight to the
 * source, how peek refills past a block, and when the end is reported.
 */
#include "orrin_buffered_istream.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

// An endless source of counting bytes that records every call (length, and
// whether it was a skip).
class CountingSource : public orrin::Istream {
public:
    explicit CountingSource(uint64_t size) : size(size) {}
    bool isEnd() const override { return pos >= size; }
    uint32_t read(uint8_t* data, uint32_t length) override
    {
        calls.push_back(length);
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, size - pos));
        for (uint32_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(pos + i);
        pos += n;
        return n;
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        skips.push_back(length);
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, size - pos));
        pos += n;
        return n;
    }
    // size is where the source ends and pos is the next offset it will hand out; calls and skips
    // record the requested lengths in order.
    uint64_t size;
    uint64_t pos = 0;
    std::vector<uint32_t> calls;
    std::vector<uint32_t> skips;
};

struct Fixture {
    // source and holder are declared before in, so they are built before the buffered stream that
    // takes holder.
    explicit Fixture(uint64_t size) : source(new CountingSource(size)), holder(source), in(holder, 4096, 1024) {}
    CountingSource* source;
    orrin::IstreamPtr holder;
    orrin::BufferedIstream in;
};

TEST(BufferedIstream, SmallReadsAreServedFromOneBlock)
{
    Fixture f(100000);
    uint8_t area[8192];
    EXPECT_EQ(f.in.read(area, 10), 10u);
    // The first small read fills a whole 4096-byte block from the source.
    EXPECT_EQ(f.source->calls, (std::vector<uint32_t>{4096}));
    EXPECT_EQ(f.in.read(area, 10), 10u);
    EXPECT_EQ(area[0], 10);
    EXPECT_EQ(f.source->calls.size(), 1u);
    // 20 bytes read and 4071 skipped leave the position at 4091 with 5 bytes in the block, so a
    // read of 100 returns just 5 and makes no source call.
    EXPECT_EQ(f.in.skip(4071), 4071u);
    EXPECT_EQ(f.in.read(area, 100), 5u);
    EXPECT_EQ(area[0], static_cast<uint8_t>(4091));
    EXPECT_EQ(f.source->calls.size(), 1u);
}

TEST(BufferedIstream, LargeReadsOnAnEmptyBufferGoStraightToTheSource)
{
    Fixture f(100000);
    uint8_t area[8192];
    EXPECT_EQ(f.in.read(area, 2000), 2000u);
    EXPECT_EQ(f.in.read(area, 4096), 4096u);
    // On an empty buffer, reads of 2000 and 4096 each reach the source as a single call of exactly
    // that length.
    EXPECT_EQ(f.source->calls, (std::vector<uint32_t>{2000, 4096}));
    EXPECT_EQ(f.in.skip(3000), 3000u);
    EXPECT_EQ(f.source->skips, (std::vector<uint32_t>{3000}));
    // 2000 + 4096 + 3000 puts the position at 9096, whose byte is 9096 mod 256 = 136.
    EXPECT_EQ(f.in.readUint8(), static_cast<uint8_t>(9096));
}

TEST(BufferedIstream, PeekMovesGrowsAndReadsTheShortfall)
{
    Fixture f(100000);
    uint8_t area[200];
    f.in.peek(150);
    EXPECT_EQ(f.source->calls, (std::vector<uint32_t>{4096}));
    f.source->calls.clear();
    f.in.skip(50);
    // 50 + 3946 puts the position at 3996, with 100 buffered bytes left.
    f.in.skip(3946);
    // 100 bytes left at offset 3996.
    orrin::cbytes view = f.in.peek(6000);
    EXPECT_GE(view.length, 6000u);
    EXPECT_EQ(view.data[0], static_cast<uint8_t>(3996));
    EXPECT_EQ(view.data[5999], static_cast<uint8_t>(3996 + 5999));
    // Peeking 6000 keeps the 100 bytes held and asks the source only for the 5900 missing.
    EXPECT_EQ(f.source->calls, (std::vector<uint32_t>{5900}));
    f.in.read(area, 200);
    // Peek consumed nothing, so the read still starts at offset 3996.
    EXPECT_EQ(area[199], static_cast<uint8_t>(3996 + 199));

    Fixture g(100000);
    g.in.read(area, 10);
    // 10 + 4083 leaves 3 bytes in the block; the peek of 10 then makes one source call of at least
    // a block, and the view covers those 3 bytes plus all that the call returned.
    g.in.skip(4083);
    g.source->calls.clear();
    orrin::cbytes ahead = g.in.peek(10);
    EXPECT_EQ(g.source->calls.size(), 1u);
    EXPECT_EQ(ahead.length, 3u + g.source->calls[0]);
    EXPECT_GE(g.source->calls[0], 4096u);
}

TEST(BufferedIstream, EndIsReportedOnlyAfterTheBufferDrains)
{
    Fixture f(20);
    uint8_t area[32];
    EXPECT_EQ(f.in.read(area, 5), 5u);
    // The 20-byte source is drained by the first block fill, while 15 bytes are still buffered.
    EXPECT_TRUE(f.source->isEnd());
    EXPECT_FALSE(f.in.isEnd());
    EXPECT_EQ(f.in.read(area, 32), 15u);
    EXPECT_TRUE(f.in.isEnd());
    EXPECT_EQ(f.in.read(area, 32), 0u);
    // At the end, peek gives an empty view.
    EXPECT_EQ(f.in.peek(10).length, 0u);
}

TEST(BufferedIstream, ArgumentErrors)
{
    try {
        // A null stream raises the null-pointer state error from the constructor.
        orrin::BufferedIstream bad(orrin::IstreamPtr(), 4096, 1024);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ILLEGAL_STATE);
        EXPECT_STREQ(e.what(), "Null pointer exception.");
    }
    try {
        orrin::BufferedInput bad(nullptr, nullptr, 4096, 1024);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Function for data reading is required.");
    }
    EXPECT_THROW(orrin::BufferedIstream::readx(nullptr, nullptr, 1), orrin::exception);
    Fixture f(10);
    // A null destination with a non-zero length throws.
    EXPECT_THROW(f.in.read(nullptr, 1), orrin::exception);
}

} // namespace
