/*
 * Checks RoundBuffer growth, byte order across the wrap point, its direct writable area and its
 * 32-bit size limit. Expected contents are built from the pattern generator or from a deque that
 * models a plain queue. capacityOf derives the capacity as stored plus free bytes, because the
 * tests read no capacity directly.
 */
#include "orrin_exception.h"
#include "orrin_round_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <deque>
#include <random>
#include <vector>

namespace {

// The bytes are deterministic. (i * 31 + seed) repeats every 256 positions, so the XOR with i >> 8
// makes each 256-byte block differ: i = 0 and i = 256 differ by 1. This lets a block moved to the
// wrong place show up.
std::vector<uint8_t> pattern(uint32_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 8));
    return v;
}

uint32_t capacityOf(orrin::RoundBuffer& b) { return b.size() + b.getFreeSize(); }

TEST(RoundBuffer, GrowsInStepsAndKeepsTheOrder)
{
    orrin::RoundBuffer b;
    EXPECT_TRUE(b.isEmpty());
    // A new buffer has no storage at all.
    EXPECT_EQ(capacityOf(b), 0u);
    auto first = pattern(4000, 1);
    b.write(first.data(), 4000);
    // Capacity grows in 4096-byte steps: 4000 bytes fit in 4096, 4200 bytes need 8192, and a later
    // test needs 12288 for 8202 bytes.
    EXPECT_EQ(capacityOf(b), 4096u);
    auto more = pattern(200, 2);
    b.write(orrin::cbytes(more.data(), 200));
    EXPECT_EQ(capacityOf(b), 8192u);
    std::vector<uint8_t> out(4200);
    // Asking for 5000 bytes returns only the 4200 that are stored.
    EXPECT_EQ(b.read(out.data(), 5000), 4200u);
    first.insert(first.end(), more.begin(), more.end());
    EXPECT_EQ(out, first);
    EXPECT_TRUE(b.isEmpty());
}

// Stored bytes wrapped around the end of the storage must come out in the
// order they were written after the storage grows.
TEST(RoundBuffer, WrappedContentSurvivesGrowth)
{
    orrin::RoundBuffer b;
    // Fixing the capacity first makes the wrap positions known before any growth.
    b.setCapacity(4096);
    auto filler = pattern(3000, 3);
    b.write(filler.data(), 3000);
    EXPECT_EQ(b.skip(2000), 2000u);
    // readPtr sits at 2000; 4000 bytes wrap: 2096 at the end, 1904 at the start.
    auto data = pattern(3000, 4);
    b.write(data.data(), 3000);
    EXPECT_EQ(b.size(), 4000u);
    // getReadable gives only the contiguous piece up to the end of the storage: 4096 - 2000 =
    // 2096.
    EXPECT_EQ(b.getReadable().length, 2096u);
    auto more = pattern(3000, 5);
    // 4000 stored + 3000 = 7000 is more than 4096, so the storage grows to 8192 while the data is
    // still wrapped.
    b.write(more.data(), 3000);
    EXPECT_EQ(capacityOf(b), 8192u);
    std::vector<uint8_t> out(7000);
    EXPECT_EQ(b.read(out.data(), 7000), 7000u);
    std::vector<uint8_t> expected(filler.begin() + 2000, filler.end());
    expected.insert(expected.end(), data.begin(), data.end());
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(out, expected);
}

// When the wrapped tail is longer than the new room, part of it moves down
// to the start of the storage.
TEST(RoundBuffer, LongWrappedTailIsSplitOnGrowth)
{
    orrin::RoundBuffer b;
    b.setCapacity(8192);
    auto head = pattern(7000, 7);
    b.write(head.data(), 7000);
    b.skip(6000);
    auto tail = pattern(7192, 8);
    b.write(tail.data(), 7192);
    // After skipping, 1000 bytes sit at 6000..7000 with 7192 free. The write puts 1192 bytes at
    // 7000..8192 and 6000 at the start, so the buffer is exactly full.
    ASSERT_EQ(b.getFreeSize(), 0u);
    auto last = pattern(10, 9);
    b.write(last.data(), 10);
    // Growth adds 4096 bytes of room, which is less than the 6000-byte wrapped tail, so the tail
    // has to be split.
    EXPECT_EQ(capacityOf(b), 12288u);
    std::vector<uint8_t> out(b.size());
    b.read(out.data(), static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> expected(head.begin() + 6000, head.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(out, expected);
}

TEST(RoundBuffer, RandomOperationsMatchAQueue)
{
    // A fixed seed makes any failing sequence repeat.
    std::mt19937 rng(99);
    orrin::RoundBuffer b;
    std::deque<uint8_t> model;
    uint8_t next = 0;
    for (int step = 0; step < 3000; ++step) {
        uint32_t n = std::uniform_int_distribution<uint32_t>(0, 3000)(rng);
        int op = std::uniform_int_distribution<int>(0, 2)(rng);
        if (op == 0) {
            std::vector<uint8_t> in(n);
            for (auto& c : in)
                model.push_back(c = next++);
            b.write(in.data(), n);
        } else if (op == 1) {
            std::vector<uint8_t> out(n);
            uint32_t got = b.read(out.data(), n);
            // A read returns the smaller of the request and the stored size, as does skip below.
            ASSERT_EQ(got, std::min<size_t>(n, model.size()));
            for (uint32_t i = 0; i < got; ++i) {
                ASSERT_EQ(out[i], model.front());
                model.pop_front();
            }
        } else {
            uint32_t got = b.skip(n);
            ASSERT_EQ(got, std::min<size_t>(n, model.size()));
            model.erase(model.begin(), model.begin() + got);
        }
        // After every operation the stored size must match the model.
        ASSERT_EQ(b.size(), model.size());
    }
}

TEST(RoundBuffer, WritableAreaAndFix)
{
    orrin::RoundBuffer b;
    // Without storage the writable area is empty.
    EXPECT_EQ(b.getWritable().length, 0u);
    b.setCapacity(4096);
    orrin::bytes area = b.getWritable();
    ASSERT_EQ(area.length, 4096u);
    area.data[0] = 'a';
    area.data[1] = 'b';
    // fix commits bytes written directly into the writable area: two bytes make the size 2.
    b.fix(2);
    EXPECT_EQ(b.size(), 2u);
    // A count beyond the free room is clamped, so the size stops at the capacity of 4096.
    b.fix(10000);
    EXPECT_EQ(b.size(), 4096u);
    // clear empties the buffer but keeps the storage, so all 4096 bytes are free again.
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.getFreeSize(), 4096u);
}

TEST(RoundBuffer, SizeBeyondThirtyTwoBitsIsRefused)
{
    orrin::RoundBuffer b;
    uint8_t one = 0;
    b.write(&one, 1);
    try {
        // 1 stored + UINT32_MAX would pass 32 bits, so the write throws OUT_OF_MEMORY before
        // anything is stored and the size stays 1.
        b.write(&one, UINT32_MAX);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::OUT_OF_MEMORY));
    }
    EXPECT_EQ(b.size(), 1u);
}

} // namespace
