/*
 * Tests InetSysAsyncNameResolver under isolated resolver setups, each given hosts content and a
 * lookup-order line. The tests show numeric names answered inside start, hosts entries found
 * without asking DNS, later order entries consulted after earlier ones fail, an unanswered DNS
 * lookup that sleeps until its deadline, and an order without a hosts line resolving only numeric
 * names. drive runs a pending lookup through the register, wait and process loop.
 */
#include "orrin_inet_sys_async_name_resolver.h"

#include "orrin_platform.h"

#include "resolv_isolation_support.h"
#include "resolv_socket_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>

using namespace orrin;

namespace {

const char* const HOSTS = "127.0.0.1 localhost\n192.0.2.10 gw.test gw\n2001:db8::5 v6only.test\n";

// In a sockaddr_in, bytes 4 to 7 hold the IPv4 address after the family and port, so these are
// compared with a.b.c.d.
bool addressIs(const SocketAddrInfo& info, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t expected[4] = {a, b, c, d};
    return info.family == AF_INET && std::memcmp(info.address + 4, expected, 4) == 0;
}

// Runs a lookup to its end the way a connector's loop does; the number of
// process calls it took.
uint32_t drive(InetSysAsyncNameResolver& resolver, SocketAddrInfoArray* results, const char* name, int family)
{
    // Returns 0 when start finishes the lookup; otherwise it counts the process calls until one
    // reports the end.
    uint64_t now = Platform::getMonotonicMsec();
    if (resolver.start(results, now, String(name), 601, 0, family, SOCK_STREAM))
        return 0;
    EventWaiter waiter;
    for (uint32_t rounds = 1;; ++rounds) {
        waiter.reset();
        resolver.registerEvents(waiter);
        // The timeout comes from the time of the previous process call. The loop waits for an
        // event or sleeps that long, then processes with a fresh time.
        const uint32_t timeout = resolver.getTimeout(now);
        if (waiter.isEmpty())
            Platform::sleep(timeout);
        else
            waiter.wait(timeout, nullptr);
        now = Platform::getMonotonicMsec();
        if (resolver.process(results, now, waiter))
            return rounds;
    }
}

} // namespace

RESOLV_ISOLATED_TEST(InetSysAsyncNameResolver, NumericNamesAnswerAtOnce, HOSTS, "hosts: files\n", "")
{
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    ASSERT_TRUE(resolver.start(&results, 0, String("127.0.0.1"), 514, 0, 0, SOCK_STREAM));
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(addressIs(results.at(0), 127, 0, 0, 1));
    // Bytes 2 and 3 are the port in network order: 514 = 0x0202.
    EXPECT_EQ(0x02, results.at(0).address[2]);
    EXPECT_EQ(0x02, results.at(0).address[3]);
    EXPECT_EQ(0u, resolver.getActiveCount());

    // A trailing dot after the fourth part is still numeric.
    results.clear();
    ASSERT_TRUE(resolver.start(&results, 0, String("1.2.3.4."), 80, 0, 0, SOCK_STREAM));
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(addressIs(results.at(0), 1, 2, 3, 4));

    // ::1 is excluded for IPv4: numeric-only gives nothing, otherwise the
    // order is walked (the hosts file does not know it either).
    results.clear();
    // With NUMERIC_ONLY, a name that is not numeric, or numeric in the excluded family, ends in
    // start with no results rather than staying pending.
    EXPECT_TRUE(resolver.start(&results, 0, String("::1"), 80, InetSysAsyncNameResolver::NUMERIC_ONLY, AF_INET,
                               SOCK_STREAM));
    EXPECT_EQ(0u, results.size());
    EXPECT_TRUE(resolver.start(&results, 0, String("gw"), 80, InetSysAsyncNameResolver::NUMERIC_ONLY, 0, SOCK_STREAM));
    EXPECT_EQ(0u, results.size());
    // Without NUMERIC_ONLY, "::1" for AF_INET walks the files-only order, which has no IPv4 entry
    // for it, so the lookup still ends in start with nothing.
    EXPECT_TRUE(resolver.start(&results, 0, String("::1"), 80, 0, AF_INET, SOCK_STREAM));
    EXPECT_EQ(0u, results.size());
}

RESOLV_ISOLATED_TEST(InetSysAsyncNameResolver, HostsFileAnswersInStart, HOSTS, "hosts: files dns\n", "")
{
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    struct Case {
        const char* name;
        int family;
    } found[] = {{"gw", 0}, {"GW.test", AF_INET}, {"gw.test.", 0}, {"v6only.test", 0}};
    for (const Case& c : found) {
        results.clear();
        // Found in the first entry: over in start, DNS never asked.
        EXPECT_TRUE(resolver.start(&results, 0, String(c.name), 601, 0, c.family, SOCK_STREAM)) << c.name;
        EXPECT_EQ(1u, results.size()) << c.name;
        // getRecords holds the single record found for each name.
        EXPECT_EQ(1u, resolver.getRecords().size()) << c.name;
        EXPECT_EQ(0u, resolver.getActiveCount()) << c.name;
    }
    results.clear();
    resolver.start(&results, 0, String("gw"), 601, 0, 0, SOCK_STREAM);
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(addressIs(results.at(0), 192, 0, 2, 10));
    // reset empties the records kept from the last lookup.
    resolver.reset();
    EXPECT_EQ(0u, resolver.getRecords().size());

    // Unknown here and to the name server (nothing answers in the namespace).
    const Case unknown[] = {{"gw.test..", 0}, {"v6only.test", AF_INET}, {"unknown.test", 0}};
    for (const Case& c : unknown) {
        results.clear();
        drive(resolver, &results, c.name, c.family);
        EXPECT_EQ(0u, results.size()) << c.name;
        EXPECT_EQ(0u, resolver.getActiveCount()) << c.name;
    }
}

RESOLV_ISOLATED_TEST(InetSysAsyncNameResolver, LaterEntriesAreConsultedWhenEarlierFindNothing, HOSTS,
                     "hosts: dns nbt files\n", "")
{
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    // dns and nbt find nothing, so the files entry supplies 192.0.2.10.
    drive(resolver, &results, "gw", 0);
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(addressIs(results.at(0), 192, 0, 2, 10));
}

RESOLV_ISOLATED_DNS_TEST(InetSysAsyncNameResolver, UnansweredLookupSleepsThroughItsTimeout, HOSTS, "hosts: dns\n",
                         "nameserver 10.9.0.1\noptions timeout:1 attempts:1\n", resolv_test::droppingNetworkSetup())
{
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    const uint64_t cpuBefore = resolv_test::threadCpuMs();
    const uint64_t wallBefore = Platform::getMonotonicMsec();
    // timeout:1 attempts:1 gives the lookup about one second, which is why at least 900 ms of wall
    // time is expected below.
    const uint32_t rounds = drive(resolver, &results, "silent.test", 0);
    const uint64_t wall = Platform::getMonotonicMsec() - wallBefore;
    EXPECT_EQ(0u, results.size());
    if (rounds == 0)
        GTEST_SKIP() << "the DNS step asked no name server, so there is no wait to measure";
    // The name server never answers, so the lookup ends by its time limit;
    // waiting exactly until each deadline takes a handful of rounds, and the
    // thread sleeps through them.
    EXPECT_GE(wall, 900u);
    EXPECT_LT(rounds, 50u);
    // CPU time must stay under a quarter of wall time, showing that the loop slept until each
    // deadline rather than spinning.
    EXPECT_LT((resolv_test::threadCpuMs() - cpuBefore) * 4, wall) << "rounds " << rounds;
}

RESOLV_ISOLATED_TEST(InetSysAsyncNameResolver, EmptyOrderResolvesOnlyNumericNames, HOSTS, "passwd: files\n", "")
{
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    // An order without a hosts line ends a name lookup at once with nothing, while a numeric name
    // still resolves.
    EXPECT_TRUE(resolver.start(&results, 0, String("gw"), 601, 0, 0, SOCK_STREAM));
    EXPECT_EQ(0u, results.size());
    EXPECT_TRUE(resolver.start(&results, 0, String("192.0.2.1"), 601, 0, 0, SOCK_STREAM));
    EXPECT_EQ(1u, results.size());
}
