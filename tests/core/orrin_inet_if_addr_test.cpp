/*
 * Tests InetIfAddr, which parses address text with an optional port and prefix length into an
 * address, a mask and a port, and then derives a broadcast address and containment from them. Each
 * table row starts from a fresh object and checks all three getters. A failed parse is therefore
 * shown to leave the address and mask empty and the port at -1. Masks are printed through
 * InetAddress::makeNumericName so their bytes show plainly.
 */
#include "orrin_inet_if_addr.h"

#include "orrin_exception.h"
#include "orrin_inet_address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using orrin::InetAddress;
using orrin::InetIfAddr;

orrin::cstring text(const char* s)
{
    return orrin::cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

std::string name(const orrin::Bytes& b)
{
    // Empty results become "", matching the failure rows, and are never passed to makeNumericName.
    return b.isEmpty() ? std::string() : std::string(InetAddress::makeNumericName(b).c_str());
}

// The mask printed as an address shows its bytes plainly.
TEST(InetIfAddrTest, ParsesAddressPortAndPrefixUnderTheFlags)
{
    // The rows show the flags. With 0 a "/prefix" is required. Bit 1 makes it optional, with an
    // all-ones mask. Bit 2 reads a ":port", taken from the last ':' field, which is why
    // "2001:db8::1" fails under flags 3. Digits after '/' are read and trailing text like "junk"
    // is ignored; /12 gives 255.240.0.0.
    const struct {
        const char* text;
        uint32_t flags;
        bool ok;
        const char* address;
        const char* mask;
        int port;
    } cases[] = {
        {"10.1.2.3", 1, true, "10.1.2.3", "255.255.255.255", -1},
        {"10.1.2.3", 0, false, "", "", -1},
        {"10.1.2.3/", 0, false, "", "", -1},
        {"10.1.2.3/x", 0, false, "", "", -1},
        {"10.1.2.3/33", 0, false, "", "", -1},
        {"10.1.2.3/-1", 0, false, "", "", -1},
        {"10.1.2.3/12", 0, true, "10.1.2.3", "255.240.0.0", -1},
        {"10.1.2.3/0", 0, true, "10.1.2.3", "0.0.0.0", -1},
        {"10.1.2.3/24junk", 0, true, "10.1.2.3", "255.255.255.0", -1},
        {"10.1.2.3:8080/24", 3, true, "10.1.2.3", "255.255.255.0", 8080},
        {"10.1.2.3:8080/24", 1, false, "", "", -1},
        {"10.1.2.3:-5", 3, true, "10.1.2.3", "255.255.255.255", -1},
        {"10.1.2.3:70000", 3, false, "", "", -1},
        {"2001:db8::1:8080", 3, true, "2001:db8::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 8080},
        {"2001:db8::1", 3, false, "", "", -1},
        {"2001:db8::/33", 0, true, "2001:db8::", "ffff:ffff:8000::", -1},
        {"2001:db8::/129", 0, false, "", "", -1},
        {"", 1, false, "", "", -1},
    };
    for (const auto& c : cases) {
        InetIfAddr ifAddr;
        // The port -1 rows show that ":-5" is accepted as no port, while 70000 is out of range and
        // fails.
        EXPECT_EQ(ifAddr.parseCidrExCalmly(text(c.text), c.flags), c.ok) << c.text;
        EXPECT_EQ(name(ifAddr.getAddr()), c.address) << c.text;
        EXPECT_EQ(name(ifAddr.getMask()), c.mask) << c.text;
        EXPECT_EQ(ifAddr.getPort(), c.port) << c.text;
    }
}

TEST(InetIfAddrTest, RaisingFormsQuoteTheText)
{
    InetIfAddr ifAddr;
    try {
        ifAddr.parseCidr(text("10.1.2.3"));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_TEXT);
        EXPECT_STREQ(e.what(), "Invalid CIDR: 10.1.2.3.");
    }
    ifAddr.parseCidrEx(text("10.1.2.3"), InetIfAddr::PREFIX_OPTIONAL);
    EXPECT_EQ(name(ifAddr.getAddr()), "10.1.2.3");
}

TEST(InetIfAddrTest, BroadcastAndContainment)
{
    InetIfAddr net;
    ASSERT_TRUE(net.parseCidrCalmly(text("10.1.2.3/12")));
    EXPECT_EQ(name(net.getBroadcastAddr()), "10.15.255.255");
    EXPECT_TRUE(net.contains(InetAddress::parseNumericName(text("10.0.0.0"))));
    EXPECT_TRUE(net.contains(InetAddress::parseNumericName(text("10.15.255.255"))));
    EXPECT_FALSE(net.contains(InetAddress::parseNumericName(text("10.16.0.0"))));
    EXPECT_FALSE(net.contains(InetAddress::parseNumericName(text("::ffff:10.1.2.3"))));

    InetIfAddr v6;
    ASSERT_TRUE(v6.parseCidrCalmly(text("2001:db8::1/64")));
    EXPECT_EQ(name(v6.getBroadcastAddr()), "2001:db8::ffff:ffff:ffff:ffff");
    EXPECT_FALSE(v6.contains(InetAddress::parseNumericName(text("10.1.2.3"))));
    EXPECT_TRUE(v6.contains(InetAddress::parseNumericName(text("2001:db8::abcd"))));

    // A default object contains the empty address and has no broadcast address. It still has none
    // after only setAddr, because no mask was set.
    InetIfAddr empty;
    EXPECT_TRUE(empty.contains(orrin::cbytes()));
    EXPECT_TRUE(empty.getBroadcastAddr().isEmpty());
    empty.setAddr(InetAddress::parseNumericName(text("1.2.3.4")));
    EXPECT_TRUE(empty.getBroadcastAddr().isEmpty());
}

} // namespace
