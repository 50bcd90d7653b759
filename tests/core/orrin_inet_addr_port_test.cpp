/*
 * Tests InetAddrPort, an address and port pair that is parsed from text, printed, ordered and
 * copied. Parsing splits at the last colon, so IPv6 addresses keep their own colons. The port
 * accepts a plus sign and ignores characters after its digits. A failed parse raises and keeps the
 * previous value. toString takes flags to unmap an IPv4-mapped address or leave out the port.
 * compare orders by address bytes and then by port, which lets InetAddrPortCompPred key an
 * orrin::Map.
 */
#include "orrin_inet_addr_port.h"

#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_map.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using orrin::InetAddrPort;

orrin::cstring text(const char* s)
{
    // Builds a cstring over the whole C string, the form that the constructor and parse take.
    return orrin::cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

using test_support::expectRaise;

TEST(InetAddrPortTest, ParsesAddressAndPortAtTheLastColon)
{
    const struct {
        const char* text;
        const char* address;
        uint16_t port;
    } cases[] = {
        {"::1:80", "::1", 80},
        {"1.2.3.4:80x", "1.2.3.4", 80},
        {"1.2.3.4:+7", "1.2.3.4", 7},
        {"10.0.0.1:65535", "10.0.0.1", 65535},
        {"2001:db8::1:0", "2001:db8::1", 0},
        {"::ffff:1.2.3.4:443", "::ffff:1.2.3.4", 443},
    };
    for (const auto& c : cases) {
        InetAddrPort ap(text(c.text));
        EXPECT_STREQ(orrin::InetAddress::makeNumericName(ap.getAddr()).c_str(), c.address) << c.text;
        EXPECT_EQ(ap.getPort(), c.port) << c.text;
    }
}

TEST(InetAddrPortTest, BadTextRaisesAndLeavesTheObjectAlone)
{
    const struct {
        const char* text;
        int32_t code;
        const char* message;
    } cases[] = {
        {"1.2.3.4:", orrin::ErrorCode::MALFORMED_TEXT, "Invalid port number in <ipaddr>:<port>: 1.2.3.4:."},
        {"1.2.3.4:-1", orrin::ErrorCode::MALFORMED_TEXT, "Invalid port number in <ipaddr>:<port>: 1.2.3.4:-1."},
        {"1.2.3.4:65536", orrin::ErrorCode::MALFORMED_TEXT, "Port number too large in <ipaddr>:<port>: 1.2.3.4:65536."},
        {"1.2.3.4", orrin::ErrorCode::MALFORMED_TEXT, "Invalid <ipaddr>:<port>: 1.2.3.4."},
        {"host:80", orrin::ErrorCode::INVALID_ARGUMENT, "Invalid ip address: 'host'"},
        {":80", orrin::ErrorCode::INVALID_ARGUMENT, "Invalid ip address: ''"},
    };
    for (const auto& c : cases) {
        InetAddrPort ap(text("9.9.9.9:9"));
        expectRaise(c.code, c.message, [&] { ap.parse(text(c.text)); });
        EXPECT_STREQ(ap.toString().c_str(), "9.9.9.9:9") << c.text;
        expectRaise(c.code, c.message, [&] { InetAddrPort constructed(text(c.text)); });
    }
}

TEST(InetAddrPortTest, PrintsWithFlags)
{
    InetAddrPort mapped(text("::ffff:1.2.3.4:80"));
    EXPECT_STREQ(mapped.toString().c_str(), "::ffff:1.2.3.4:80");
    EXPECT_STREQ(mapped.toString(InetAddrPort::UNMAP_IPV4).c_str(), "1.2.3.4:80");
    EXPECT_STREQ(mapped.toString(InetAddrPort::NO_PORT).c_str(), "::ffff:1.2.3.4");
    EXPECT_STREQ(InetAddrPort(text("::1:80")).toString().c_str(), "::1:80");
    // A default-constructed object has an empty address, which toString refuses with
    // INVALID_ARGUMENT.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IP address. (length=0)",
                [] { InetAddrPort().toString(); });
}

TEST(InetAddrPortTest, OrdersByAddressBytesThenPort)
{
    InetAddrPort a(text("1.2.3.4:80"));
    InetAddrPort b(text("1.2.3.4:81"));
    InetAddrPort c(text("1.2.3.5:1"));
    InetAddrPort v6(text("::1:1"));
    EXPECT_LT(a.compare(b), 0);
    EXPECT_LT(b.compare(c), 0);
    EXPECT_EQ(a.compare(InetAddrPort(text("1.2.3.4:80"))), 0);
    // Bytes order: 00... of ::1 sorts before 01...; a proper prefix first.
    EXPECT_LT(v6.compare(a), 0);
    // An empty address is a proper prefix of every other, so it sorts first whatever its port.
    EXPECT_LT(InetAddrPort(orrin::Bytes(), 9).compare(v6), 0);
    orrin::Map<InetAddrPort, int, orrin::InetAddrPortCompPred> map;
    map[c] = 3;
    map[a] = 1;
    map[b] = 2;
    map[InetAddrPort(text("1.2.3.4:80"))] = 4;
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.begin()->second, 4);
}

TEST(InetAddrPortTest, CopiesAreIndependentValues)
{
    InetAddrPort a(text("1.2.3.4:80"));
    InetAddrPort b = a;
    // Changing the copy's port and address leaves the original as it was.
    b.setPort(81);
    b.setAddr(orrin::InetAddress::parseNumericName(text("::1")));
    EXPECT_STREQ(a.toString().c_str(), "1.2.3.4:80");
    EXPECT_STREQ(b.toString().c_str(), "::1:81");
    // Self-assignment must leave the value unchanged.
    a = a;
    EXPECT_STREQ(a.toString().c_str(), "1.2.3.4:80");
}

} // namespace
