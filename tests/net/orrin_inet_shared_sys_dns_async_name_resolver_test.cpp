#include "dnsmasq_support.h"
#include "orrin_inet_shared_sys_dns_async_name_resolver.h"
#include "resolv_isolation_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace orrin;

namespace {

const char* const SHARED_HOSTS = "192.0.2.40 shared.lab.test\n"
                                 "2001:db8::40 shared.lab.test\n"
                                 "192.0.2.41 cached.lab.test\n"
                                 "2001:db8::41 cached.lab.test\n";

} // namespace

RESOLV_ISOLATED_DNS_TEST(InetSharedSysDnsAsyncNameResolver, ThreadsShareOneExchangeAndTheCache,
                         "127.0.0.1 localhost\n", "hosts: dns\n", "nameserver 127.0.0.1\n", "")
{
    dnsmasq_test::Dnsmasq server(SHARED_HOSTS);
    REQUIRE_SERVER("dnsmasq", dnsmasq_test::Dnsmasq::isInstalled(), server.isReady(), server.output());
    constexpr int THREADS = 8;
    std::atomic<int> ready(0);
    std::vector<uint32_t> found(THREADS, 0);
    std::vector<int> succeeded(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t]() {
            ++ready;
            while (ready.load() < THREADS)
                std::this_thread::yield();
            InetSharedSysDnsAsyncNameResolver resolver;
            SocketAddrInfoArray results;
            succeeded[t] = dnsmasq_test::driveResolver(resolver, &results, 0, "shared.lab.test") ? 1 : 0;
            found[t] = results.size();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_EQ(1, succeeded[t]) << t;
        // Waiters are woken as soon as the owner has its first addresses,
        // so one of them may see only the first type's answer.
        EXPECT_GE(found[t], 1u) << t;
        EXPECT_LE(found[t], 2u) << t;
    }
    // dnsmasq logs every query it receives: one exchange, one query per type.
    EXPECT_EQ(1u, server.countQueries("A", "shared.lab.test")) << server.log();
    EXPECT_EQ(1u, server.countQueries("AAAA", "shared.lab.test")) << server.log();

    // A later lookup, in any letter case, is answered from the cache at start.
    InetSharedSysDnsAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    const bool* result = resolver.start(&results, Platform::getMonotonicMsec(), 0, SOCK_STREAM, 0, 514,
                                        String("SHARED.lab.test"));
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(2u, results.size());
    EXPECT_EQ(1u, server.countQueries("A", "shared.lab.test"));

    // Only the A entry cached: the IPv4 address at once, AAAA asked alone.
    results.clear();
    EXPECT_TRUE(dnsmasq_test::driveResolver(resolver, &results, AF_INET, "cached.lab.test"));
    EXPECT_EQ(1u, results.size());
    results.clear();
    EXPECT_TRUE(dnsmasq_test::driveResolver(resolver, &results, 0, "cached.lab.test"));
    EXPECT_EQ(2u, results.size());
    EXPECT_EQ(1u, server.countQueries("A", "cached.lab.test"));
    EXPECT_EQ(1u, server.countQueries("AAAA", "cached.lab.test"));

    // An unknown name fails and is asked again next time (no negative entry
    // comes from a failure).
    results.clear();
    EXPECT_FALSE(dnsmasq_test::driveResolver(resolver, &results, AF_INET, "none.lab.test"));
    EXPECT_FALSE(dnsmasq_test::driveResolver(resolver, &results, AF_INET, "none.lab.test"));
    EXPECT_EQ(2u, server.countQueries("A", "none.lab.test"));
    EXPECT_EQ(0u, InetSharedSysDnsAsyncNameResolver::getResolver(false)->getProcCount());
}

RESOLV_ISOLATED_DNS_TEST(InetSharedSysDnsAsyncNameResolver, WaitersFollowTheOwner, "127.0.0.1 localhost\n",
                         "hosts: dns\n", "nameserver 127.0.0.2\n", "")
{
    // No server answers 127.0.0.2: lookups stay pending, which lets the test
    // watch the waiting protocol step by step.
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(53);
    ::inet_pton(AF_INET, "127.0.0.2", &sin.sin_addr);
    ASSERT_EQ(0, ::bind(silent, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)));
    const uint64_t now = Platform::getMonotonicMsec();
    EventWaiter waiter;
    {
        InetSharedSysDnsAsyncNameResolver owner;
        InetSharedSysDnsAsyncNameResolver waiting;
        InetSharedSysDnsAsyncNameResolver otherCase;
        EXPECT_EQ(nullptr, owner.start(nullptr, now, 0, SOCK_STREAM, 0, 514, String("slow.lab.test")));
        EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::RESOLVING, owner.getState());
        EXPECT_EQ(nullptr, waiting.start(nullptr, now + 5000, 0, SOCK_STREAM, 0, 514, String("slow.lab.test")));
        EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::WAITING, waiting.getState());
        EXPECT_EQ(10001u, waiting.getTimeout(now + 5000)) << "its own deadline, 10000 ms after its start";
        // The table is case-sensitive: another spelling starts its own lookup.
        EXPECT_EQ(nullptr, otherCase.start(nullptr, now, 0, SOCK_STREAM, 0, 514, String("SLOW.lab.test")));
        EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::RESOLVING, otherCase.getState());
        // A registration 30000 ms old no longer makes anyone wait.
        InetSharedSysDnsAsyncNameResolver late;
        EXPECT_EQ(nullptr, late.start(nullptr, now + 30000, 0, SOCK_STREAM, 0, 514, String("slow.lab.test")));
        EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::RESOLVING, late.getState());
        EXPECT_EQ(nullptr, waiting.process(nullptr, now + 5001, waiter));
        EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::WAITING, waiting.getState());
        // Past its deadline the waiter gives up with whatever the cache has.
        SocketAddrInfoArray results;
        const bool* result = waiting.process(&results, now + 15001, waiter);
        ASSERT_NE(nullptr, result);
        EXPECT_FALSE(*result);
        EXPECT_EQ(0u, results.size());
    }
    // Destroyed owners unregister their lookups.
    EXPECT_EQ(0u, InetSharedSysDnsAsyncNameResolver::getResolver(false)->getProcCount());

    // The oldest of 65 pending lookups is dropped, waking its waiter.
    std::vector<std::unique_ptr<InetSharedSysDnsAsyncNameResolver>> owners;
    InetSharedSysDnsAsyncNameResolver waiting;
    for (int i = 0; i < 65; ++i) {
        owners.emplace_back(new InetSharedSysDnsAsyncNameResolver());
        owners.back()->start(nullptr, now, AF_INET, SOCK_STREAM, 0, 514,
                             String(("n" + std::to_string(i) + ".lab.test").c_str()));
        if (i == 0) {
            waiting.start(nullptr, now, AF_INET, SOCK_STREAM, 0, 514, String("n0.lab.test"));
            EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::WAITING, waiting.getState());
        }
    }
    EXPECT_EQ(64u, InetSharedSysDnsAsyncNameResolver::getResolver(false)->getProcCount());
    waiter.reset();
    waiting.registerEvents(waiter);
    EXPECT_TRUE(waiter.wait(0, nullptr)) << "the dropped registration's event was signalled";
    EXPECT_EQ(nullptr, waiting.process(nullptr, now + 1, waiter));
    EXPECT_EQ(InetSharedSysDnsAsyncNameResolver::RESOLVING, waiting.getState()) << "it took the lookup over";
    owners.clear();
    ::close(silent);
}

TEST(InetSharedSysDnsAsyncNameResolver, OtherFamiliesFinishAtOnce)
{
    InetSharedSysDnsAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    const bool* result = resolver.start(&results, 0, 6, SOCK_STREAM, 0, 514, String("any.example"));
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(0u, results.size());
    EXPECT_EQ(0xFFFFFFFFu, resolver.getTimeout(0));
}
