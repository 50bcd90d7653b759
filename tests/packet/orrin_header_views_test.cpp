// Every view writes each named field at its wire position, big-endian, and
// never past its own header.

#include "orrin_ipv4_header_view.h"
#include "orrin_ipv6_header_view.h"
#include "orrin_tcp_header_view.h"
#include "orrin_udp_header_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each buffer is one byte longer than its header and filled with this value, so the last byte
// proves nothing was written past the header.
constexpr uint8_t SENTINEL = 0xEE;

std::vector<uint8_t> wire(const uint8_t* bytes, uint32_t length)
{
    return std::vector<uint8_t>(bytes, bytes + length);
}

TEST(HeaderViews, Ipv4FieldsInWireOrder)
{
    uint8_t buffer[orrin::Ipv4HeaderView::LENGTH + 1];
    std::memset(buffer, SENTINEL, sizeof(buffer));
    const uint8_t source[4] = {192, 0, 2, 1};
    const uint8_t destination[4] = {198, 51, 100, 2};
    orrin::Ipv4HeaderView ip(buffer);
    // The length is given in bytes. 20 / 4 = 5 words are stored beside version 4, giving the first
    // byte 0x45, and headerLength() converts back to 20.
    ip.setVersionAndHeaderLength(20);
    ip.setTypeOfService(0x10);
    ip.setTotalLength(0x05DC);
    ip.setIdentification(0xBEEF);
    // DONT_FRAGMENT lands as 0x40 0x00.
    ip.setFlagsAndFragmentOffset(orrin::Ipv4HeaderView::DONT_FRAGMENT);
    ip.setTimeToLive(64);
    ip.setProtocol(6);
    ip.setHeaderChecksum(0x1234);
    ip.setSource(source);
    ip.setDestination(destination);
    const std::vector<uint8_t> expected = {0x45, 0x10, 0x05, 0xDC, 0xBE, 0xEF, 0x40, 0x00, 64,  6,
                                           0x12, 0x34, 192,  0,    2,    1,    198,  51,   100, 2};
    EXPECT_EQ(expected, wire(buffer, 20));
    EXPECT_EQ(SENTINEL, buffer[20]);
    EXPECT_EQ(4u, ip.version());
    EXPECT_EQ(20u, ip.headerLength());
    EXPECT_EQ(6, ip.protocol());
    EXPECT_EQ(0, std::memcmp(ip.source(), source, 4));
    EXPECT_EQ(0, std::memcmp(ip.destination(), destination, 4));
}

TEST(HeaderViews, Ipv6FieldsInWireOrder)
{
    uint8_t buffer[orrin::Ipv6HeaderView::LENGTH + 1];
    std::memset(buffer, SENTINEL, sizeof(buffer));
    uint8_t source[16], destination[16];
    for (uint8_t i = 0; i < 16; ++i) {
        source[i] = i;
        destination[i] = static_cast<uint8_t>(0xF0 | i);
    }
    orrin::Ipv6HeaderView ip(buffer);
    // The version 6, the 8-bit class 0xAB and the 20-bit flow 0xFCDE1 pack into the first four
    // bytes as 0x6ABFCDE1.
    ip.setVersionClassAndFlow(0xAB, 0xFCDE1);
    ip.setPayloadLength(0x0102);
    ip.setNextHeader(17);
    ip.setHopLimit(64);
    ip.setSource(source);
    ip.setDestination(destination);
    std::vector<uint8_t> expected = {0x6A, 0xBF, 0xCD, 0xE1, 0x01, 0x02, 17, 64};
    expected.insert(expected.end(), source, source + 16);
    expected.insert(expected.end(), destination, destination + 16);
    EXPECT_EQ(expected, wire(buffer, 40));
    EXPECT_EQ(SENTINEL, buffer[40]);
    EXPECT_EQ(17, ip.nextHeader());
}

TEST(HeaderViews, TcpAndUdpFieldsInWireOrder)
{
    uint8_t tcpBuffer[orrin::TcpHeaderView::LENGTH + 1];
    std::memset(tcpBuffer, SENTINEL, sizeof(tcpBuffer));
    orrin::TcpHeaderView tcp(tcpBuffer);
    // 40000 is 0x9C40 on the wire.
    tcp.setSourcePort(40000);
    tcp.setDestinationPort(80);
    tcp.setSequence(0x01020304);
    tcp.setAcknowledgement(0xA0B0C0D0);
    // 32 bytes is 8 words, stored in the high nibble of byte 12 as 0x80.
    tcp.setHeaderLength(32);
    // SYN with ACK lands as 0x12 in byte 13.
    tcp.setFlags(orrin::TcpHeaderView::FLAG_SYN | orrin::TcpHeaderView::FLAG_ACK);
    tcp.setWindow(0x2000);
    tcp.setChecksum(0xCAFE);
    tcp.setUrgentPointer(0x0007);
    const std::vector<uint8_t> expectedTcp = {0x9C, 0x40, 0x00, 0x50, 1,    2,    3,    4,    0xA0, 0xB0,
                                              0xC0, 0xD0, 0x80, 0x12, 0x20, 0x00, 0xCA, 0xFE, 0x00, 0x07};
    EXPECT_EQ(expectedTcp, wire(tcpBuffer, 20));
    EXPECT_EQ(SENTINEL, tcpBuffer[20]);

    uint8_t udpBuffer[orrin::UdpHeaderView::LENGTH + 1];
    std::memset(udpBuffer, SENTINEL, sizeof(udpBuffer));
    orrin::UdpHeaderView udp(udpBuffer);
    udp.setSourcePort(53);
    // 50000 is 0xC350.
    udp.setDestinationPort(50000);
    udp.setLength(0x0123);
    udp.setChecksum(0xFFFF);
    const std::vector<uint8_t> expectedUdp = {0x00, 0x35, 0xC3, 0x50, 0x01, 0x23, 0xFF, 0xFF};
    EXPECT_EQ(expectedUdp, wire(udpBuffer, 8));
    EXPECT_EQ(SENTINEL, udpBuffer[8]);
}

} // namespace
