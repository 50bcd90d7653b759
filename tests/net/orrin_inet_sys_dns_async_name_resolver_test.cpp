/*
 * Drives the system DNS resolver against a local dnsmasq server and against a silent UDP socket,
 * each test running under resolver configuration text it passes to its macro. Each lookup fills a
 * SocketAddrInfoArray, and addressesOf turns it into a set of numeric strings so a case compares
 * whole answers. When dig is installed, it gives a second, separate view of the same server. Query
 * counts read back from dnsmasq show which spellings the resolver sent, and timings and round
 * counts show that waits end at real deadlines.
 */
#include "dnsmasq_support.h"
#include "orrin_inet_address.h"
#include "orrin_inet_sys_dns_async_name_resolver.h"
#include "orrin_inet_sys_dns_servers.h"
#include "resolv_isolation_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>

using namespace orrin;

namespace {

const char* const DNS_HOSTS = "192.0.2.10 www.lab.test\n"
                              "2001:db8::10 www.lab.test\n"
                              "192.0.2.20 host.corp.test\n"
                              "192.0.2.30 v4only.lab.test\n";

// Adds forty distinct A records for one name, enough that its answer outgrows a single datagram.
std::string bigHosts()
{
    std::string text = DNS_HOSTS;
    for (int i = 1; i <= 40; ++i)
        text += "198.51.100." + std::to_string(i) + " big.lab.test\n";
    return text;
}

// The two search domains are tried in this order, which the single-label and dotted-name query
// counts below depend on.
const char* const RESOLV_CONF = "nameserver 127.0.0.1\nsearch corp.test lab.test\n";

// Collects each record's numeric address into a set, so order and duplicates do not matter; forty
// records with distinct addresses give a set of forty.
std::set<std::string> addressesOf(const SocketAddrInfoArray& results)
{
    std::set<std::string> out;
    for (uint32_t i = 0; i < results.size(); ++i) {
        const SocketAddrInfo& info = results.at(i);
        char text[INET6_ADDRSTRLEN] = "";
        if (info.family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info.address)->sin_addr, text, sizeof(text));
        else
            ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info.address)->sin6_addr, text,
                        sizeof(text));
        out.insert(text);
        // Every record must carry port 514. Reading sin_port through sockaddr_in also works for
        // IPv6, because sin6_port lies at the same offset.
        EXPECT_EQ(514, ntohs(reinterpret_cast<const sockaddr_in*>(info.address)->sin_port));
    }
    return out;
}

// What dig, a resolver of its own, says about the name.
std::set<std::string> digAddresses(const char* name, const char* type)
{
    std::set<std::string> out;
    const std::string command = std::string("dig +short +tries=1 +time=2 @127.0.0.1 ") + name + " " + type;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the command cannot be started, the set stays empty and any comparison with it fails.
    if (pipe == nullptr)
        return out;
    char line[256];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text(line);
        // Strips trailing CR and LF. For a line of only a newline, find_last_not_of returns npos,
        // npos + 1 wraps to 0, and the whole line is erased and then skipped.
        text.erase(text.find_last_not_of("\r\n") + 1);
        if (!text.empty())
            out.insert(text);
    }
    ::pclose(pipe);
    return out;
}

} // namespace

RESOLV_ISOLATED_DNS_TEST(InetSysDnsAsyncNameResolver, ResolvesThroughARealServer, "127.0.0.1 localhost\n",
                         "hosts: dns\n", RESOLV_CONF, "")
{
    dnsmasq_test::Dnsmasq server(bigHosts());
    REQUIRE_SERVER("dnsmasq", dnsmasq_test::Dnsmasq::isInstalled(), server.isReady(), server.output());
    InetSysDnsAsyncNameResolver resolver;
    struct Case {
        const char* name;
        int family;
        bool success;
        std::set<std::string> addresses;
    } cases[] = {
        {"www.lab.test", 0, true, {"192.0.2.10", "2001:db8::10"}},
        {"www.lab.test.", AF_INET, true, {"192.0.2.10"}},
        {"WWW.LAB.TEST", AF_INET6, true, {"2001:db8::10"}},
        // Single label: only with the search domains, in order.
        {"host", AF_INET, true, {"192.0.2.20"}},
        {"www", AF_INET, true, {"192.0.2.10"}},
        // A only: the address arrives, the unanswered AAAA makes it fail.
        {"v4only.lab.test", 0, false, {"192.0.2.30"}},
        {"nothing.lab.test", 0, false, {}},
        {"nothing.lab.test.", AF_INET, false, {}},
        {"bad..name", 0, true, {}},
        {"white space.test", 0, true, {}},
    };
    // Each case gets a fresh result array but shares one resolver, so the resolver must be
    // reusable after a finished lookup.
    for (const Case& c : cases) {
        SocketAddrInfoArray results;
        EXPECT_EQ(c.success, dnsmasq_test::driveResolver(resolver, &results, c.family, c.name)) << c.name;
        EXPECT_EQ(c.addresses, addressesOf(results)) << c.name;
    }
    // A malformed name succeeds with no addresses, and no query for it reaches the server.
    EXPECT_EQ(0u, server.countQueries("A", "bad..name"));
    EXPECT_EQ(0u, server.countQueries("A", "host")) << "a single label is never asked alone";
    // The single label host is found as host.corp.test, the first search domain. www is tried with
    // corp.test first, which misses, and then with lab.test.
    EXPECT_EQ(1u, server.countQueries("A", "host.corp.test"));
    EXPECT_EQ(1u, server.countQueries("A", "www.corp.test"));
    // www.lab.test as given, with its final dot, and as www + lab.test.
    EXPECT_EQ(3u, server.countQueries("A", "www.lab.test"));
    // A dotted name is tried as given, then with each search domain; the
    // absolute spelling only once.
    EXPECT_EQ(2u, server.countQueries("A", "nothing.lab.test"));
    EXPECT_EQ(1u, server.countQueries("A", "nothing.lab.test.corp.test"));
    EXPECT_EQ(1u, server.countQueries("A", "nothing.lab.test.lab.test"));

    // The answer that needs more than one datagram comes over TCP, whole.
    SocketAddrInfoArray big;
    EXPECT_TRUE(dnsmasq_test::driveResolver(resolver, &big, AF_INET, "big.lab.test"));
    // The record count and the distinct count are both 40, so the TCP answer was neither cut short
    // nor duplicated.
    EXPECT_EQ(40u, big.size());
    EXPECT_EQ(40u, addressesOf(big).size());
    // The dig cross-check runs only where dig is executable at that path; otherwise the expected
    // sets above stand alone.
    if (::access("/usr/bin/dig", X_OK) == 0) {
        EXPECT_EQ(addressesOf(big), digAddresses("big.lab.test", "A"));
        SocketAddrInfoArray both;
        dnsmasq_test::driveResolver(resolver, &both, 0, "www.lab.test");
        std::set<std::string> dug = digAddresses("www.lab.test", "A");
        const std::set<std::string> dug6 = digAddresses("www.lab.test", "AAAA");
        // Family 0 asks for both types, so dig's A and AAAA answers are merged before the
        // comparison.
        dug.insert(dug6.begin(), dug6.end());
        EXPECT_EQ(dug, addressesOf(both));
    }
}

RESOLV_ISOLATED_DNS_TEST(InetSysDnsAsyncNameResolver, SilentServerTimesOutAndAnsweringServerWins,
                         "127.0.0.1 localhost\n", "hosts: dns\n", "nameserver 127.0.0.2\n", "")
{
    // A server that takes every query and never answers.
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(53);
    ::inet_pton(AF_INET, "127.0.0.2", &sin.sin_addr);
    // Binding to port 53 fails without the right to bind low ports; the assertion then ends the
    // test.
    ASSERT_EQ(0, ::bind(silent, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)));

    InetSysDnsAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    uint32_t rounds = 0;
    const uint64_t before = Platform::getMonotonicMsec();
    EXPECT_FALSE(dnsmasq_test::driveResolver(resolver, &results, 0, "www.lab.test", &rounds));
    // The failure must come only after the resolver's idle limit has passed, not from an early
    // give-up.
    EXPECT_GT(Platform::getMonotonicMsec() - before, InetSysDnsAsyncNameResolver::IDLE_LIMIT_MS);
    EXPECT_EQ(0u, results.size());
    // Sleeping until each real deadline takes a handful of rounds, not a spin.
    EXPECT_LT(rounds, 10u);
    uint8_t buffer[512];
    // Drains the socket without blocking. Family 0 means one A and one AAAA query, so exactly two
    // datagrams.
    EXPECT_EQ(2, [&]() {
        int n = 0;
        while (::recv(silent, buffer, sizeof(buffer), MSG_DONTWAIT) > 0)
            ++n;
        return n;
    }()) << "one datagram per type, never retransmitted";

    // With an answering server beside the silent one, the answer ends the
    // lookup without waiting for the silent server.
    dnsmasq_test::Dnsmasq server(DNS_HOSTS);
    REQUIRE_SERVER("dnsmasq", dnsmasq_test::Dnsmasq::isInstalled(), server.isReady(), server.output());
    UdpDestAddrPortS servers;
    // The length 9 is the character count of the address text given to cstring.
    servers.insert(UdpDestAddrPort(InetAddress::parseNumericName(cstring("127.0.0.2", 9)), 53, false));
    servers.insert(UdpDestAddrPort(InetAddress::parseNumericName(cstring("127.0.0.1", 9)), 53, false));
    // Replaces the process's server list, so the next lookup asks both the silent and the
    // answering server.
    InetSysDnsServers::updateServers(servers);
    results.clear();
    EXPECT_TRUE(dnsmasq_test::driveResolver(resolver, &results, 0, "www.lab.test"));
    EXPECT_EQ(2u, results.size());
    ::close(silent);
}

TEST(InetSysDnsAsyncNameResolver, TimeoutIsTheNextRealDeadline)
{
    InetSysDnsAsyncNameResolver resolver;
    // With no lookup running, the timeout is the all-ones value, meaning no deadline.
    EXPECT_EQ(0xFFFFFFFFu, resolver.getTimeout(0));
    // A malformed name finishes inside start, so the returned result is already true and at 1000
    // there is still no deadline.
    EXPECT_TRUE(*resolver.start(nullptr, 1000, 0, 1, 0, 514, String("bad..name")));
    EXPECT_EQ(0xFFFFFFFFu, resolver.getTimeout(1000));
    // After reset, process with an empty waiter yields a non-null, true result.
    resolver.reset();
    EXPECT_TRUE(*resolver.process(nullptr, 1000, EventWaiter()));
}
