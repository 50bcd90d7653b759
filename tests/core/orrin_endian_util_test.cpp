/*
 * Checks that EndianUtil writes and reads 16-, 32- and 64-bit values most significant byte first
 * at unaligned offsets. It compares the bytes with ntohs, ntohl and an explicit byte list, and
 * checks that a null pointer is ignored on store and reads as zero.
 */
#include "orrin_endian_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

namespace {

using orrin::EndianUtil;

TEST(EndianUtil, StoresAndLoadsBigEndianAtAnyAlignment)
{
    uint8_t buf[12] = {};
    // Offsets 1 and 3 force unaligned access; memcpy moves the bytes into an aligned local before
    // ntohs reads them.
    EndianUtil::putBe16(buf + 1, 0x1234);
    uint16_t n16;
    std::memcpy(&n16, buf + 1, 2);
    EXPECT_EQ(ntohs(n16), 0x1234);
    EXPECT_EQ(EndianUtil::getBe16(buf + 1), 0x1234);

    EndianUtil::putBe32(buf + 3, 0xA1B2C3D4u);
    uint32_t n32;
    std::memcpy(&n32, buf + 3, 4);
    EXPECT_EQ(ntohl(n32), 0xA1B2C3D4u);
    EXPECT_EQ(EndianUtil::getBe32(buf + 3), 0xA1B2C3D4u);

    EndianUtil::putBe64(buf + 1, 0x0102030405060708ull);
    const uint8_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(buf + 1, expected, 8), 0);
    EXPECT_EQ(EndianUtil::getBe64(buf + 1), 0x0102030405060708ull);

    // With a null pointer, a store does nothing and every load returns 0.
    EndianUtil::putBe32(nullptr, 1);
    EXPECT_EQ(EndianUtil::getBe16(nullptr), 0);
    EXPECT_EQ(EndianUtil::getBe32(nullptr), 0u);
    EXPECT_EQ(EndianUtil::getBe64(nullptr), 0u);
}

} // namespace
