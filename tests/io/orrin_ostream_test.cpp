/*
 * Tests the byte output base class through CappedOstream, a sink that takes at most limit bytes
 * per post and records each post's length. write keeps posting the rest after a short post, and an
 * empty request posts nothing. A post that takes nothing is a write error, and null or negative
 * arguments raise ARGUMENT_REQUIRED before any post. The typed writers put out big-endian bytes,
 * and writef's count matches the formatted text.
 */
#include "orrin_exception.h"
#include "orrin_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Returns the code of the orrin::exception thrown by f, or -1 when nothing was thrown.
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

// Accepts at most `limit` bytes per post (0: nothing at all) and records
// every post.
class CappedOstream : public orrin::Ostream {
public:
    explicit CappedOstream(uint32_t cap) : limit(cap) {}

    uint32_t post(const uint8_t* data, uint32_t length) override
    {
        posts.push_back(length);
        // With limit 0, every post takes nothing.
        uint32_t n = std::min(length, limit);
        text.append(reinterpret_cast<const char*>(data), n);
        return n;
    }
    void close() override {}
    void flush() override {}

    uint32_t limit;
    std::string text;
    std::vector<uint32_t> posts;
};

TEST(Ostream, WriteContinuesShortPostsAndSkipsEmptyRequests)
{
    CappedOstream out(3);
    EXPECT_EQ(out.write(reinterpret_cast<const uint8_t*>("abcdefgh"), 0u), 0u);
    EXPECT_TRUE(out.posts.empty());
    // Trace with limit 3: a post of 8 takes 3, a post of the remaining 5 takes 3, a post of the
    // remaining 2 takes 2, so posts is {8, 5, 2}.
    EXPECT_EQ(out.write("abcdefgh", 8u), 8u);
    EXPECT_EQ(out.text, "abcdefgh");
    EXPECT_EQ(out.posts, (std::vector<uint32_t>{8, 5, 2}));
    EXPECT_EQ(out.writepd(reinterpret_cast<const uint8_t*>("xyz"), 3), 3);
    EXPECT_EQ(out.text, "abcdefghxyz");
}

// A sink that takes nothing would be asked again for ever.
TEST(Ostream, ASinkThatAcceptsNothingIsAWriteError)
{
    CappedOstream out(0);
    // One post that takes nothing is enough to throw, so only one post is recorded.
    EXPECT_EQ(thrownCode([&] { out.write("abc"); }), orrin::ErrorCode::WRITE_FAILED);
    EXPECT_EQ(out.posts.size(), 1u);
    EXPECT_EQ(thrownCode([&] { out.writepd(reinterpret_cast<const uint8_t*>("abc"), 3); }), orrin::ErrorCode::WRITE_FAILED);
    EXPECT_EQ(out.posts.size(), 2u);
}

TEST(Ostream, ArgumentErrors)
{
    CappedOstream out(100);
    // A negative length passed to writepd is ARGUMENT_REQUIRED.
    EXPECT_EQ(thrownCode([&] { out.writepd(reinterpret_cast<const uint8_t*>("a"), -1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { out.write(static_cast<const char*>(nullptr)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { out.writef(nullptr); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_TRUE(out.posts.empty());
}

TEST(Ostream, ViewOverloadsWriteTheirBytes)
{
    CappedOstream out(100);
    orrin::String s("str");
    orrin::Bytes b(reinterpret_cast<const uint8_t*>("byt"), 3);
    EXPECT_EQ(out.write(s), 3u);
    EXPECT_EQ(out.write(b), 3u);
    EXPECT_EQ(out.write(orrin::cstring("cs", 2)), 2u);
    EXPECT_EQ(out.write(orrin::cbytes(reinterpret_cast<const uint8_t*>("cb"), 2)), 2u);
    EXPECT_EQ(out.write(static_cast<const void*>("vo"), 2u), 2u);
    // The char pointer form stops at the first NUL, so only "nul" is written.
    EXPECT_EQ(out.write("nul\0hidden"), 3u);
    EXPECT_EQ(out.text, "strbytcscbvonul");
}

TEST(Ostream, FixedWidthNumbersAreBigEndian)
{
    CappedOstream out(100);
    EXPECT_EQ(out.writeUint32(0x01020304), 4u);
    EXPECT_EQ(out.writeBool(true), 1u);
    EXPECT_EQ(out.writeInt16(-2), 2u);
    EXPECT_EQ(out.writeUint64(0x0A0B0C0D0E0F1011ull), 8u);
    EXPECT_EQ(out.writeInt8(-1), 1u);
    EXPECT_EQ(out.writeUint16(0x1234), 2u);
    EXPECT_EQ(out.writeInt32(-1), 4u);
    EXPECT_EQ(out.writeInt64(1), 8u);
    EXPECT_EQ(out.writeUint8(0x7F), 1u);
    // Sizes 4+1+2+8+1+2+4+8+1 give 31 bytes; -2 as int16 is FF FE, and int64 1 is seven zero bytes
    // and then 01.
    const std::string expected("\x01\x02\x03\x04\x01\xFF\xFE\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\xFF\x12\x34"
                               "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x01\x7F",
                               31);
    EXPECT_EQ(out.text, expected);
}

TEST(Ostream, WritefCountsAllBytesAcrossTheFormatBuffer)
{
    CappedOstream out(1000);
    EXPECT_EQ(out.writef("%d-%s", 7, "x"), 3u);
    EXPECT_EQ(out.text, "7-x");

    CappedOstream longOut(64);
    std::string big(1300, 'q');
    uint64_t wide = 0x123456789ull;
    // %Qx takes the uint64_t and prints 123456789; the result has 1 + 1300 + 1 + 9 + 1 + 5 = 1317
    // bytes.
    uint32_t n = longOut.writef("[%s]%Qx|%5d", big.c_str(), wide, 42);
    std::string expected = "[" + big + "]123456789|   42";
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(longOut.text, expected);
    // Each post takes at most 64 bytes, so the 1317 bytes need many posts.
    EXPECT_GT(longOut.posts.size(), 3u);
}

} // namespace
