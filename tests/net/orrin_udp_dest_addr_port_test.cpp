/*
 * Tests UdpDestAddrPort, an address and port paired with a broadcast flag. It checks that the type
 * is totally ordered by address, then port, then flag; that a set keeps one entry per equal value;
 * and that toString adds ";broadcast" to broadcast destinations.
 */
#include "orrin_udp_dest_addr_port.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orrin::Bytes;
using orrin::UdpDestAddrPort;

// Builds an address from raw bytes: four bytes for IPv4, sixteen for IPv6.
Bytes addr(std::initializer_list<uint8_t> bytes)
{
    Bytes b;
    for (uint8_t x : bytes)
        b.append(x);
    return b;
}

std::string text(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(UdpDestAddrPortTest, OrdersByAddressThenPortThenFlag)
{
    // Each row orders strictly before the next.
    const UdpDestAddrPort ordered[] = {
        UdpDestAddrPort(addr({10, 0, 0, 1}), 53, false),
        UdpDestAddrPort(addr({10, 0, 0, 1}), 137, false),
        UdpDestAddrPort(addr({10, 0, 0, 2}), 53, false),
        UdpDestAddrPort(addr({10, 0, 0, 255}), 137, false),
        UdpDestAddrPort(addr({10, 0, 0, 255}), 137, true),
        UdpDestAddrPort(addr({10, 0, 0, 255}), 65535, false),
        UdpDestAddrPort(addr({10, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1, false),
        UdpDestAddrPort(addr({200, 0, 0, 1}), 1, false),
    };
    const size_t n = sizeof(ordered) / sizeof(ordered[0]);
    // Every pair is checked, so the order must be strict, antisymmetric and consistent with ==.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            int c = ordered[i].compare(ordered[j]);
            EXPECT_EQ(c < 0, i < j) << i << " vs " << j;
            EXPECT_EQ(c == 0, i == j) << i << " vs " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
        }
    }
}

TEST(UdpDestAddrPortTest, SetKeepsOneEntryPerDestination)
{
    orrin::UdpDestAddrPortS set;
    set.insert(UdpDestAddrPort(addr({10, 0, 0, 255}), 137, true));
    set.insert(UdpDestAddrPort(addr({10, 0, 0, 255}), 137, false));
    // Built from an InetAddrPort, this destination equals the first one, so only two entries
    // remain. The non-broadcast entry comes first because false sorts first.
    set.insert(UdpDestAddrPort(orrin::InetAddrPort(addr({10, 0, 0, 255}), 137), true));
    ASSERT_EQ(set.size(), 2u);
    EXPECT_FALSE(set.begin()->isBroadcast());
}

TEST(UdpDestAddrPortTest, TextAddsTheBroadcastMark)
{
    UdpDestAddrPort b(addr({192, 168, 1, 255}), 137, true);
    EXPECT_EQ(text(b.toString()), "192.168.1.255:137;broadcast");
    UdpDestAddrPort dns(addr({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 53, false);
    // The IPv6 loopback prints in compressed form, with the port appended after a colon.
    EXPECT_EQ(text(dns.toString()), "::1:53");
    EXPECT_EQ(text(b.toString(orrin::InetAddrPort::NO_PORT)), "192.168.1.255;broadcast");
    UdpDestAddrPort copy(b);
    EXPECT_TRUE(copy.isBroadcast());
    EXPECT_TRUE(copy == b);
}

} // namespace
