/*
 * Checks that EthernetHeader writes destination, source and the caller's big-endian type into
 * exactly 14 bytes. It also checks that a new header has all-zero addresses. It must reject MAC
 * addresses of any length other than six with MALFORMED_DATA, and a null output buffer with
 * ARGUMENT_REQUIRED.
 */
#include "frames_test_support.h"
#include "orrin_ethernet_header.h"

#include <gtest/gtest.h>

#include <cstring>

using orrin::EthernetHeader;

TEST(EthernetHeader, BuildsDestinationSourceAndTheGivenType)
{
    const uint8_t src[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t dst[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    EthernetHeader header;
    header.setSource(orrin::cbytes(src, 6));
    header.setDestination(orrin::cbytes(dst, 6));
    uint8_t out[16];
    // The 0x5A fill exposes any write past byte 13.
    std::memset(out, 0x5A, sizeof(out));
    ASSERT_EQ(14u, header.build(out, EthernetHeader::TYPE_IPV6));
    EXPECT_EQ(0, std::memcmp(out, dst, 6));
    EXPECT_EQ(0, std::memcmp(out + 6, src, 6));
    EXPECT_EQ(0x86, out[12]);
    EXPECT_EQ(0xDD, out[13]);
    EXPECT_EQ(0x5A, out[14]) << "nothing past the header is touched";
    // The type is whatever the caller passes, every time.
    header.build(out, 0x1234);
    EXPECT_EQ(0x12, out[12]);
    EXPECT_EQ(0x34, out[13]);
}

TEST(EthernetHeader, StartsAllZero)
{
    EthernetHeader header;
    uint8_t out[14];
    // The 0xFF fill shows that build writes zeros for unset addresses rather than skipping them.
    std::memset(out, 0xFF, sizeof(out));
    header.build(out, EthernetHeader::TYPE_IPV4);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0, out[i]) << i;
}

TEST(EthernetHeader, RejectsMacsOfOtherLengthsAndNullBuffer)
{
    const uint8_t mac[7] = {1, 2, 3, 4, 5, 6, 7};
    EthernetHeader header;
    for (uint32_t length : {0u, 5u, 7u}) {
        // The message quotes the rejected length and ends with a period.
        const std::string message = "Invalid MAC address length: " + std::to_string(length) + ".";
        framestest::expectRaise(orrin::ErrorCode::MALFORMED_DATA, message.c_str(),
                                [&] { header.setSource(orrin::cbytes(mac, length)); });
        framestest::expectRaise(orrin::ErrorCode::MALFORMED_DATA, message.c_str(),
                                [&] { header.setDestination(orrin::cbytes(mac, length)); });
    }
    framestest::expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                            [&] { header.build(nullptr, EthernetHeader::TYPE_IPV4); });
}
