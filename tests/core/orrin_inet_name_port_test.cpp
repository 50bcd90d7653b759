/*
 * Tests InetNamePort, which parses "host[:port]" text using a default port when no ':' is present.
 * On bad text, parse throws MALFORMED_TEXT and leaves the earlier name and port unchanged. compare
 * orders by host ignoring case, then by port, and InetNamePortS uses that ordering to keep one
 * entry for hosts that differ only in case.
 */
#include "orrin_inet_name_port.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using orrin::InetNamePort;

orrin::cstring text(const char* s)
{
    return orrin::cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

TEST(InetNamePortTest, ParsesHostWithOptionalPort)
{
    const struct {
        const char* text;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"syslog.example", "syslog.example", 514},
        {"Syslog.Example:601", "Syslog.Example", 601},
        {"h:0", "h", 0},
        {"h:80x", "h", 80},
        {"10.0.0.1:65535", "10.0.0.1", 65535},
        {"2001:db8::1", "2001:db8:", 1}, // unbracketed IPv6 is cut at its last ':'
    };
    for (const auto& c : cases) {
        InetNamePort np;
        np.parse(text(c.text), 514);
        EXPECT_STREQ(np.getName().c_str(), c.host) << c.text;
        EXPECT_EQ(np.getPort(), c.port) << c.text;
    }
}

TEST(InetNamePortTest, BadTextRaisesAndLeavesTheObjectAlone)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {":80", "No host in <host>:<port>: :80."},
        {"", "No host in <host>:<port>: ."},
        {"h:70000", "Port number too large in <host>:<port>: h:70000."},
        {":70000", "Port number too large in <host>:<port>: :70000."}, // port errors come first
        {"h:", "Invalid port number in <host>:<port>: h:."},
        {"h:-5", "Invalid port number in <host>:<port>: h:-5."},
        {"h:x", "Invalid port number in <host>:<port>: h:x."},
    };
    for (const auto& c : cases) {
        // The object starts as keep:7, so any partial update by a failed parse would show in the
        // checks below.
        InetNamePort np(orrin::String("keep"), 7);
        try {
            np.parse(text(c.text), 514);
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_TEXT);
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_STREQ(np.getName().c_str(), "keep");
        EXPECT_EQ(np.getPort(), 7);
    }
}

TEST(InetNamePortTest, HostsCompareIgnoringCase)
{
    InetNamePort upper(orrin::String("A"), 53);
    InetNamePort lower(orrin::String("a"), 53);
    EXPECT_EQ(upper.compare(lower), 0);
    // Same host in different case, so the port decides: 53 is less than 54.
    EXPECT_LT(lower.compare(InetNamePort(orrin::String("A"), 54)), 0);
    // The host decides before the port: "a" sorts before "B" ignoring case, even though 99 is
    // greater than 1.
    EXPECT_LT(InetNamePort(orrin::String("a"), 99).compare(InetNamePort(orrin::String("B"), 1)), 0);
    orrin::InetNamePortS set;
    set.insert(upper);
    set.insert(lower);
    set.insert(InetNamePort(orrin::String("b"), 1));
    // upper and lower compare equal, so the set keeps one of them plus "b".
    EXPECT_EQ(set.size(), 2u);
    lower.clear();
    EXPECT_TRUE(lower.getName().isEmpty());
    EXPECT_EQ(lower.getPort(), 0);
}

} // namespace
