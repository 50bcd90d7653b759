/*
 * Checks how the resolv.conf reader picks name servers and search domains from a file, and when it
 * reads the file again. Each test writes a temporary file, builds a SysDnsServers on its path and
 * calls get with a millisecond time. That time decides whether the cached contents or a fresh read
 * of the file are returned. setServers installs a set that stands in for the file for a while.
 */
#include "orrin_inet_address.h"
#include "orrin_inet_sys_dns_servers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace orrin;

namespace {

struct TempFile {
    // Creates a unique empty file with mkstemp, closes its descriptor, and writes the text through
    // a stream opened in truncate mode.
    explicit TempFile(const std::string& text)
    {
        char name[] = "/tmp/orrin_resolv_conf_XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        if (fd >= 0)
            ::close(fd);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Removes the file when the test ends.
    ~TempFile() { ::unlink(path.c_str()); }
    std::string path;
};

} // namespace

TEST(InetSysDnsServers, ParsesServersAndSearchDomains)
{
    TempFile file("# comment\n"
                  "nameserver 192.168.1.1\n"
                  "nameserver 10.0.0.1\r\n"
                  "nameserver 10.0.0.1\n"
                  "nameserver ::1\n"
                  "nameserver dns.example\n"
                  "nameserver fe80::1%eth0\n"
                  "  nameserver 10.0.0.2\n"
                  "#nameserver 10.0.0.3\n"
                  "NAMESERVER 10.0.0.4\n"
                  "search Example.COM example.com\tcorp\n"
                  "search corp more # trailing\n"
                  "domain ignored.example\n"
                  "options ndots:2\n" +
                  std::string(600, 'x') + "\nnameserver 10.0.0.5\n");
    InetSysDnsServers::SysDnsServers servers(file.path.c_str());
    UdpDestAddrPortS set;
    Vector<String> domains;
    servers.get(&set, &domains, 100000);
    // Ordered by address bytes, not by file order; duplicates collapse.
    const char* expected[] = {"::1", "10.0.0.1", "10.0.0.5", "192.168.1.1"};
    // Kept are the plain IPv4 lines, the CRLF line, ::1 and the server after the 600-character
    // line. Dropped are host names, the scoped address, and the indented, commented and upper-case
    // lines.
    ASSERT_EQ(4u, set.size());
    size_t i = 0;
    for (const UdpDestAddrPort& server : set) {
        const std::string text = expected[i++];
        EXPECT_EQ(InetAddress::parseNumericName(cstring(text.c_str(), static_cast<uint32_t>(text.size()))),
                  server.getAddr())
            << text;
        EXPECT_EQ(53, server.getPort());
        EXPECT_FALSE(server.isBroadcast());
    }
    // Words from both search lines are kept in order, and Example.COM and example.com leave a
    // single example.com. The repeated corp is dropped, a mid-line '#' counts as a word, and the
    // domain line adds nothing.
    std::vector<std::string> expectedDomains = {"example.com", "corp", "more", "#", "trailing"};
    ASSERT_EQ(expectedDomains.size(), domains.size());
    for (size_t i = 0; i < expectedDomains.size(); ++i)
        EXPECT_EQ(expectedDomains[i], std::string(domains[i].c_str()));
}

TEST(InetSysDnsServers, RereadsAfterFiveSecondsAndKeepsNarrowedSet)
{
    TempFile file("nameserver 10.0.0.1\nnameserver 10.0.0.2\n");
    InetSysDnsServers::SysDnsServers servers(file.path.c_str());
    UdpDestAddrPortS set;
    servers.get(&set, nullptr, 100000);
    ASSERT_EQ(2u, set.size());

    std::ofstream(file.path, std::ios::trunc) << "nameserver 10.0.0.9\n";
    // 105000 is exactly 5000 ms after the first read, so the cached pair is still returned.
    servers.get(&set, nullptr, 105000);
    EXPECT_EQ(2u, set.size()) << "read again within 5000 ms";
    // One millisecond later the file is read again, and only the rewritten server remains.
    servers.get(&set, nullptr, 105001);
    ASSERT_EQ(1u, set.size());

    UdpDestAddrPortS narrowed;
    narrowed.insert(UdpDestAddrPort(InetAddress::parseNumericName(cstring("10.0.0.7", 8)), 53, false));
    // The narrowed set is served instead of the file until 5000 ms after 200000: it is still there
    // at 204000 and replaced by the file at 205001.
    servers.setServers(narrowed, 200000);
    servers.get(&set, nullptr, 204000);
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(narrowed.begin()->getAddr(), set.begin()->getAddr());
    servers.get(&set, nullptr, 205001);
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(InetAddress::parseNumericName(cstring("10.0.0.9", 8)), set.begin()->getAddr());
}

TEST(InetSysDnsServers, MissingFileGivesNothing)
{
    InetSysDnsServers::SysDnsServers servers("/nonexistent/resolv.conf");
    UdpDestAddrPortS set;
    Vector<String> domains;
    servers.get(&set, &domains, 100000);
    // A file that cannot be opened leaves both outputs empty rather than failing.
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(domains.empty());
}
