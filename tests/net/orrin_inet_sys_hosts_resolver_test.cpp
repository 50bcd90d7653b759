/*
 * Tests the hosts-file table and the resolvers built on it. InetSysHostsResolver loads the file
 * into entries that lookup searches by name, ignoring case. LockingResolver wraps such a table
 * behind a lock, loads it again once it has aged and counts its loads.
 * InetSharedSysHostsAsyncNameResolver answers inside start from one process-wide resolver over the
 * system file, whose text each isolated test supplies. Addresses are checked through bytes 4 to 7
 * of the sockaddr_in record, where sin_addr sits.
 */
#include "orrin_inet_address.h"
#include "orrin_inet_shared_sys_hosts_async_name_resolver.h"
#include "orrin_inet_sys_hosts_resolver.h"
#include "orrin_platform.h"

#include "resolv_isolation_support.h"
#include "resolv_temp_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <vector>

using namespace orrin;

namespace {

const char* const HOSTS =
    "# comment line\n"
    "127.0.0.1\tlocalhost\n"
    "::1 localhost ip6-localhost\n"
    "10.0.0.5 db dbalias   # primary: old-db\n"
    "10.0.0.6 web#web2\n"
    "  # indented comment\n"
    "10.0.0.7\n"
    "   \t \n"
    "not.an.address bogus\n"
    "10.0.0.8 second db\n";

// Returns "-" when no entry matches and otherwise the entry's address as numeric text, so one case
// table can list misses and hits alike.
std::string found(const InetSysHostsResolver& table, const char* name)
{
    const InetSysHostsResolver::HostEntry* entry = table.lookup(String(name));
    if (entry == nullptr)
        return "-";
    return std::string(InetAddress::makeNumericName(cbytes(entry->addr.data(), entry->addr.length())).c_str());
}

} // namespace

TEST(InetSysHostsResolver, LookupTable)
{
    resolv_test::TempFile file(HOSTS);
    InetSysHostsResolver table(file.path.c_str());
    struct Case {
        const char* name;
        const char* address;
    } cases[] = {
        {"LOCALHOST", "127.0.0.1"},
        {"ip6-localhost", "::1"},
        {"dbalias", "10.0.0.5"},
        // The earlier line wins over a later one naming the same host.
        {"db", "10.0.0.5"},
        // Words after '#' are a comment, never aliases.
        {"primary:", "-"},
        {"old-db", "-"},
        {"web", "10.0.0.6"},
        {"web2", "-"},
        {"#", "-"},
        {"bogus", "-"},
        {"second", "10.0.0.8"},
        {"", "-"},
    };
    // Each name is looked up on its own; a miss, including the empty name, shows as "-".
    for (const Case& c : cases)
        EXPECT_EQ(c.address, found(table, c.name)) << c.name;
    EXPECT_EQ(6u, table.size());
}

TEST(InetSysHostsResolver, AddressOnlyLineHasEmptyName)
{
    resolv_test::TempFile file("10.0.0.7\n10.0.0.9 # nothing\n");
    const InetSysHostsResolver::HostEntryL entries = InetSysHostsResolver::load(file.path.c_str());
    ASSERT_EQ(2u, entries.size());
    for (const InetSysHostsResolver::HostEntry& entry : entries) {
        // An address with no name, even when a comment follows it, still yields an entry, one with
        // an empty name and no aliases.
        EXPECT_EQ(0u, entry.name.length());
        EXPECT_TRUE(entry.aliases.empty());
    }
    // A missing file loads as an empty list.
    EXPECT_TRUE(InetSysHostsResolver::load("/nonexistent/hosts").empty());
}

TEST(InetSysHostsResolver, LockingResolverFiltersFamilyAndReloadsWhenAged)
{
    resolv_test::TempFile file("127.0.0.1 localhost\n::1 localhost\n");
    InetSharedSysHostsAsyncNameResolver::LockingResolver resolver(file.path.c_str());
    SocketAddrInfo info;
    const uint64_t now = Platform::getMonotonicMsec();
    // Family 0 takes the first line for the name, which holds an IPv4 address.
    ASSERT_TRUE(resolver.resolveAt(&info, 0, SOCK_STREAM, 0, 514, String("LOCALHOST"), now));
    EXPECT_EQ(AF_INET, info.family);
    const uint8_t loopback[4] = {127, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(info.address + 4, loopback, 4));
    // Only the first line of a name counts: no IPv6 answer for it.
    EXPECT_FALSE(resolver.resolveAt(&info, AF_INET6, SOCK_STREAM, 0, 514, String("localhost"), now));
    EXPECT_FALSE(resolver.resolveAt(&info, 0, SOCK_STREAM, 0, 514, String("newhost"), now));

    file.rewrite("10.1.2.3 newhost\n");
    // Exactly 5000 ms after the load the old table is still used, so the new name is unknown and
    // no second load has happened.
    EXPECT_FALSE(resolver.resolveAt(&info, 0, SOCK_STREAM, 0, 514, String("newhost"), now + 5000));
    EXPECT_EQ(1u, resolver.getLoadCount());
    // One millisecond later the aged table is loaded again, and the new line answers.
    EXPECT_TRUE(resolver.resolveAt(&info, 0, SOCK_STREAM, 0, 514, String("newhost"), now + 5001));
    EXPECT_EQ(2u, resolver.getLoadCount());
}

RESOLV_ISOLATED_TEST(InetSysHostsResolver, SharedResolverAnswersFromTheSystemFileAtOnce,
                     "127.0.0.1 localhost\n192.0.2.44 syslog.test loghost # not-an-alias\n",
                     "hosts: files dns\n", "")
{
    InetSharedSysHostsAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    // The hosts answer is ready inside start, so start returns a non-null result at once instead
    // of waiting for events.
    const bool* r = resolver.start(&results, 0, 0, SOCK_STREAM, 0, 601, String("loghost"));
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(*r);
    ASSERT_EQ(1u, results.size());
    const uint8_t expected[4] = {192, 0, 2, 44};
    EXPECT_EQ(0, std::memcmp(results.at(0).address + 4, expected, 4));
    // Unknown names are no failure, just no record.
    r = resolver.start(&results, 0, 0, SOCK_STREAM, 0, 601, String("not-an-alias"));
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(*r);
    // The size stays 1 because the miss adds no record to the array kept from the first call.
    EXPECT_EQ(1u, results.size());
    // A zero timeout: nothing is left to wait for.
    EXPECT_EQ(0u, resolver.getTimeout(0));
    // getSharedResolver returns the same object on every call.
    EXPECT_EQ(&InetSharedSysHostsAsyncNameResolver::getSharedResolver(),
              &InetSharedSysHostsAsyncNameResolver::getSharedResolver());
}

RESOLV_ISOLATED_TEST(InetSysHostsResolver, ThreadsShareOneTable, "10.0.0.1 a.test\n10.0.0.2 b.test\n",
                     "hosts: files\n", "")
{
    std::atomic<int> answered(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&answered, t] {
            InetSharedSysHostsAsyncNameResolver resolver;
            for (int i = 0; i < 200; ++i) {
                SocketAddrInfoArray results;
                resolver.start(&results, 0, 0, SOCK_STREAM, 0, 80, String((i + t) % 2 == 0 ? "a.test" : "b.test"));
                // Byte 7 of the record is the last IPv4 octet: 1 for a.test and 2 for b.test.
                const uint8_t last = (i + t) % 2 == 0 ? 1 : 2;
                if (results.size() == 1 && results.at(0).address[7] == last)
                    ++answered;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four threads doing 200 lookups each give 800 only when every answer matches its name.
    EXPECT_EQ(800, answered.load());
}
