/*
 * Checks the read and skip loops of orrin::Istream against ChunkIstream. ChunkIstream serves bytes
 * in fixed-size pieces and logs each length it is asked for, so each test can check both the data
 * returned and the exact calls the loops made. thrownCode turns an expected orrin::exception into
 * its error code, and sequence supplies byte patterns in which an order mistake shows. The tests
 * cover the pointer and Bytes forms of readAll, readFully, skipAll, skipFully and the big-endian
 * fixed-width readers.
 */
#include "orrin_exception.h"
#include "orrin_istream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using orrin::Bytes;

// Returns the code of the orrin::exception that f throws, or -1 when f returns normally; any other
// exception type passes through to the test.
template <typename F>
int32_t thrownCode(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return -1;
}

// Serves its bytes in pieces of at most `piece` and records every call.
class ChunkIstream : public orrin::Istream {
public:
    ChunkIstream(std::vector<uint8_t> content, uint32_t piece) : data(std::move(content)), piece(piece) {}

    bool isEnd() const override { return pos >= data.size(); }
    // The length is logged before serving, so the log also records calls that return zero.
    uint32_t read(uint8_t* target, uint32_t length) override
    {
        reads.push_back(length);
        uint32_t n = take(length);
        std::copy(data.begin() + pos, data.begin() + pos + n, target);
        pos += n;
        return n;
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        skips.push_back(length);
        uint32_t n = take(length);
        pos += n;
        return n;
    }

    std::vector<uint32_t> reads;
    std::vector<uint32_t> skips;
    size_t pos = 0;

private:
    // Bytes served by one call: the smallest of what is left, what was asked and the piece size,
    // which is zero once pos reaches the end.
    uint32_t take(uint32_t length) const
    {
        size_t left = data.size() - pos;
        size_t n = std::min<size_t>({left, length, piece});
        return static_cast<uint32_t>(n);
    }

    std::vector<uint8_t> data;
    uint32_t piece;
};

// Byte i is (i*7+3) mod 256; 7 is odd, so any 256 consecutive bytes all differ and a dropped or
// repeated piece changes the content.
std::vector<uint8_t> sequence(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

TEST(Istream, ReadAllLoopsShortReadsAndChecksItsArguments)
{
    ChunkIstream in(sequence(10), 3);
    EXPECT_EQ(in.readAll(nullptr, 0), 0u);
    EXPECT_TRUE(in.reads.empty());
    EXPECT_EQ(thrownCode([&] { in.readAll(nullptr, 5); }), orrin::ErrorCode::ARGUMENT_REQUIRED);

    uint8_t area[16];
    EXPECT_EQ(in.readAll(area, 16), 10u);
    EXPECT_EQ(std::vector<uint8_t>(area, area + 10), sequence(10));
    // Pieces of 3 from 10 bytes: it asks for 16 (gets 3), 13 (3), 10 (3), 7 (1), then 6 gets 0 and
    // the loop stops, so readAll calls read until a call returns nothing rather than until isEnd.
    EXPECT_EQ(in.reads, (std::vector<uint32_t>{16, 13, 10, 7, 6}));
}

TEST(Istream, BytesFormsCommitWhatArrived)
{
    ChunkIstream one(sequence(10), 3);
    // The Bytes form of read makes one call and returns only the 3 bytes that arrived, not the 8
    // asked for.
    Bytes first = one.read(8);
    EXPECT_EQ(first.length(), 3u);

    ChunkIstream all(sequence(10000), 1000);
    Bytes everything = all.readAll();
    ASSERT_EQ(everything.length(), 10000u);
    EXPECT_EQ(std::vector<uint8_t>(everything.data(), everything.data() + 10000), sequence(10000));

    ChunkIstream part(sequence(10), 4);
    EXPECT_EQ(part.readAll(6).length(), 6u);
    // The second call finds only 4 of the 10 bytes left and returns those without raising.
    EXPECT_EQ(part.readAll(6).length(), 4u);
}

// readAll() grows its result step by step: every length around a step's
// end, served in pieces small and large, comes back whole and in order.
TEST(Istream, ReadAllReturnsEveryByteWhateverTheLengthAndPieces)
{
    // Lengths sit on either side of 256 and 768, with empty and long cases besides.
    for (size_t length : {0, 1, 255, 256, 257, 767, 768, 769, 4096, 12289}) {
        for (uint32_t piece : {1u, 100u, 5000u}) {
            SCOPED_TRACE(testing::Message() << length << " bytes in pieces of " << piece);
            ChunkIstream in(sequence(length), piece);
            Bytes all = in.readAll();
            ASSERT_EQ(all.length(), length);
            EXPECT_EQ(std::vector<uint8_t>(all.data(), all.data() + length), sequence(length));
            EXPECT_TRUE(in.isEnd());
        }
    }
}

TEST(Istream, ReadFullyRaisesOnAShortStreamAndConsumesWhatArrived)
{
    ChunkIstream in(sequence(3), 2);
    uint8_t area[4];
    EXPECT_EQ(thrownCode([&] { in.readFully(area, 4); }), orrin::ErrorCode::END_OF_STREAM);
    // The 3 bytes that arrived stay consumed after END_OF_STREAM is raised.
    EXPECT_EQ(in.pos, 3u);

    ChunkIstream again(sequence(3), 2);
    EXPECT_EQ(thrownCode([&] { again.readFully(4); }), orrin::ErrorCode::END_OF_STREAM);
    ChunkIstream exact(sequence(3), 1);
    EXPECT_EQ(exact.readFully(3).length(), 3u);
}

TEST(Istream, SkipsLoopAndCountAndRaiseWhenShort)
{
    ChunkIstream in(sequence(10000), 5000);
    EXPECT_EQ(in.skipAll(), 10000u);
    // Skips are asked 4096 at a time: 4096, 4096 and 1808 are served, then a fourth call gets 0
    // and ends the loop with 10000 counted.
    EXPECT_EQ(in.skips, (std::vector<uint32_t>{4096, 4096, 4096, 4096}));

    ChunkIstream none(sequence(4), 4);
    EXPECT_EQ(none.skipFully(0), 0u);
    EXPECT_TRUE(none.skips.empty());
    ChunkIstream some(sequence(10), 3);
    EXPECT_EQ(some.skipFully(7), 7u);
    // Pieces of 3: the request for 7 gets 3, the remaining 4 gets 3, the last 1 gets 1, so each
    // request shrinks by what was skipped; only 3 bytes then remain, so skipping 4 raises.
    EXPECT_EQ(some.skips, (std::vector<uint32_t>{7, 4, 1}));
    EXPECT_EQ(thrownCode([&] { some.skipFully(4); }), orrin::ErrorCode::END_OF_STREAM);
}

TEST(Istream, FixedWidthNumbersAreBigEndian)
{
    std::vector<uint8_t> bytes = {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 0, 0, 0, 0, 0x80, 0x02, 0x00};
    bytes.insert(bytes.end(), 2 + 8 + 3, 0xFF);
    // Pieces of 1 make each fixed-width reader build its value over several reads: 12 34 gives
    // 0x1234, FF FF FF FE gives -2, 00 00 00 01 00 00 00 00 gives 2^32, 80 gives -128, 02 reads
    // true and 00 false, and the 13 appended 0xFF give -1 twice and leave 3, too few for
    // readUint32.
    ChunkIstream in(bytes, 1);
    EXPECT_EQ(in.readUint16(), 0x1234);
    EXPECT_EQ(in.readInt32(), -2);
    EXPECT_EQ(in.readUint64(), 0x100000000ull);
    EXPECT_EQ(in.readInt8(), -128);
    EXPECT_TRUE(in.readBool());
    EXPECT_FALSE(in.readBool());
    EXPECT_EQ(in.readInt16(), -1);
    EXPECT_EQ(in.readInt64(), -1);
    EXPECT_EQ(thrownCode([&] { in.readUint32(); }), orrin::ErrorCode::END_OF_STREAM);
}

TEST(Istream, TruncatedNumberRaisesShortRead)
{
    ChunkIstream in({1, 2, 3}, 8);
    EXPECT_EQ(thrownCode([&] { in.readUint32(); }), orrin::ErrorCode::END_OF_STREAM);
}

} // namespace
