/*
 * Checks the fixed DNS header: parse reads six big-endian 16-bit fields from the first 12 bytes
 * and returns 12, while short or null input returns 0 and changes nothing; build writes the same
 * 12 bytes back.
 */
#include "orrin_dns_header.h"

#include "dns_test_support.h"

#include <gtest/gtest.h>

namespace {

using dnstest::fromHex;
using dnstest::toHex;
using orrin::DnsHeader;

TEST(DnsHeader, ParsesAndBuildsSixBigEndianFields)
{
    const std::vector<uint8_t> wire = fromHex("1234 8583 0001 0002 0003 0004 ff");
    DnsHeader header;
    // Eleven bytes are one short of a header, so nothing is read and the id stays 0.
    EXPECT_EQ(header.parse(wire.data(), 11), 0u);
    EXPECT_EQ(header.getId(), 0);
    EXPECT_EQ(header.parse(nullptr, 12), 0u);
    EXPECT_EQ(header.parse(orrin::cbytes(wire.data(), 13)), 12u);
    EXPECT_EQ(header.getId(), 0x1234);
    EXPECT_EQ(header.getFlags(), 0x8583);
    EXPECT_EQ(header.getQdcount(), 1);
    EXPECT_EQ(header.getAncount(), 2);
    EXPECT_EQ(header.getNscount(), 3);
    EXPECT_EQ(header.getArcount(), 4);

    // A failed parse leaves the fields as they were.
    EXPECT_EQ(header.parse(wire.data(), 5), 0u);
    EXPECT_EQ(header.getArcount(), 4);

    uint8_t out[12] = {};
    EXPECT_EQ(header.build(out), 12u);
    EXPECT_EQ(toHex(out, 12), "123485830001000200030004");

    DnsHeader copy(header);
    header.clear();
    EXPECT_EQ(header.build(out), 12u);
    EXPECT_EQ(toHex(out, 12), std::string(24, '0'));
    EXPECT_EQ(copy.getNscount(), 3);
}

} // namespace
