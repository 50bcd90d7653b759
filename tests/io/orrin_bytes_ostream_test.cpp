/*
 * Checks the byte output stream: a write overwrites from the current position and appends whatever
 * runs past the end, while seek takes an offset and an origin (0 start, 1 current, 2 end) and
 * returns the new position. The target also grows past a reserved size.
 */
#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const orrin::Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.length()); }

TEST(BytesOstream, OverwritesAtThePositionAndAppendsTheRest)
{
    orrin::BytesOstream out;
    out.write("abc");
    EXPECT_EQ(out.seek(1, 0), 1u);
    out.write("xyz");
    EXPECT_EQ(str(*out.getBytes()), "axyz");
    EXPECT_EQ(out.tell(), 4u);
    out.seek(-2, 2);
    out.write("Q");
    EXPECT_EQ(str(*out.getBytes()), "axQz");
    // From position 3, a move 50 further is clamped to the length, 4.
    EXPECT_EQ(out.seek(50, 1), 4u);
    EXPECT_THROW(out.seek(0, 7), orrin::exception);
}

TEST(BytesOstream, ClearKeepsThePositionUntilASeek)
{
    orrin::BytesOstream out;
    out.write("0123456789");
    out.clear();
    out.write("ab");
    EXPECT_EQ(str(*out.getBytes()), "ab");
    EXPECT_EQ(out.seek(0, 1), 2u);
    out.write("cd");
    EXPECT_EQ(str(*out.getBytes()), "abcd");
}

TEST(BytesOstream, LargeWritesGrowTheTarget)
{
    orrin::BytesOstream out;
    out.reserve(10);
    std::string big(100000, 'z');
    out.writef("%s", big.c_str());
    // The value is written high byte first, so 0x41424344 appends A, B, C, D.
    out.writeUint32(0x41424344);
    EXPECT_EQ(str(*out.getBytes()), big + "ABCD");
    out.flush();
    out.close();
}

} // namespace
