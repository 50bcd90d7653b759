/*
 * Tests an input stream over a fixed byte view. seek clamps the result to between 0 and the length
 * for whence 0, 1 and 2, and rejects any other mode with INVALID_ARGUMENT. peek returns a view
 * into the same memory without moving, and replace puts a new view in place.
 */
#include "orrin_exception.h"
#include "orrin_pointer_istream.h"

#include <gtest/gtest.h>

namespace {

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

const uint8_t FIVE[] = {'a', 'b', 'c', 'd', 'e'};

TEST(PointerIstream, SeekClampsAndRejectsUnknownWhence)
{
    orrin::PointerIstream in(orrin::cbytes(FIVE, 5));
    // From the end: 5 - 2 = 3.
    EXPECT_EQ(in.seek(-2, 2), 3u);
    // 3 - 9 is clamped to 0, and 10 from the start is clamped to 5.
    EXPECT_EQ(in.seek(-9, 1), 0u);
    EXPECT_EQ(in.seek(10, 0), 5u);
    EXPECT_TRUE(in.isEnd());
    // Even INT64_MIN from the end and INT64_MAX from the current position come back clamped to 0
    // and 5.
    EXPECT_EQ(in.seek(INT64_MIN, 2), 0u);
    EXPECT_EQ(in.seek(INT64_MAX, 1), 5u);
    try {
        in.seek(0, 3);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid seek mode: 3");
    }
}

TEST(PointerIstream, ReadSkipPeekAndReplace)
{
    orrin::PointerIstream in(orrin::cbytes(FIVE, 5));
    uint8_t out[8] = {};
    EXPECT_EQ(in.skip(1), 1u);
    // Asked for 1 byte, peek returns all 4 remaining bytes, pointing into FIVE itself.
    orrin::cbytes ahead = in.peek(1);
    EXPECT_EQ(ahead.length, 4u);
    EXPECT_EQ(ahead.data, FIVE + 1);
    EXPECT_EQ(in.read(out, 8), 4u);
    EXPECT_EQ(out[0], 'b');
    EXPECT_EQ(in.read(out, 8), 0u);
    EXPECT_EQ(in.skip(3), 0u);
    EXPECT_EQ(in.tell(), 5u);

    // A null pointer with a nonzero length is rejected; null with length 0 gives an empty stream.
    EXPECT_EQ(thrownCode([&] { in.replace(nullptr, 3); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    in.replace(FIVE + 3, 2);
    EXPECT_FALSE(in.isEnd());
    // readUint16 is big-endian: 'd' is the high byte.
    EXPECT_EQ(in.readUint16(), ('d' << 8) | 'e');
    in.replace(nullptr, 0);
    EXPECT_TRUE(in.isEnd());
}

} // namespace
