/*
 * Tests HexUtil's one-byte conversions. putHexByte writes two uppercase digits and returns the
 * position after them. getHexByte reads two digits of either case and reports success and the next
 * position. Every byte is checked against printf's %02X and read back from %02x, and malformed
 * input must fail with next left at its start.
 */
#include "orrin_hex_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using orrin::HexUtil;

TEST(HexUtil, EveryByteRoundTripsAndMatchesPrintf)
{
    for (int v = 0; v < 256; ++v) {
        char out[3] = {};
        EXPECT_EQ(HexUtil::putHexByte(out, static_cast<uint8_t>(v)), out + 2);
        char expected[3];
        std::snprintf(expected, sizeof(expected), "%02X", v);
        EXPECT_STREQ(out, expected);
        std::snprintf(expected, sizeof(expected), "%02x", v);
        uint8_t back = 0;
        const char* next = nullptr;
        EXPECT_TRUE(HexUtil::getHexByte(&back, expected, &next));
        EXPECT_EQ(back, v);
        EXPECT_EQ(next, expected + 2);
    }
}

TEST(HexUtil, NonDigitsAreRejectedWithoutAdvancing)
{
    uint8_t v = 0;
    const char* next = nullptr;
    const char good[] = "7f";
    EXPECT_TRUE(HexUtil::getHexByte(&v, good, &next));
    EXPECT_EQ(v, 0x7F);
    for (const char* bad : {"7g", "g7", "\xB7" "7", "7\xC1", "7", "", " 7", "-1"}) {
        next = nullptr;
        EXPECT_FALSE(HexUtil::getHexByte(&v, bad, &next)) << bad;
        EXPECT_EQ(next, bad);
    }
}

} // namespace
