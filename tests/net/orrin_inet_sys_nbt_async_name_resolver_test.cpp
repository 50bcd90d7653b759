#include "nbns_netns_support.h"
#include "orrin_event_waiter.h"
#include "orrin_inet_shared_sys_nbt_async_name_resolver.h"
#include "orrin_inet_sys_nbt_async_name_resolver.h"
#include "orrin_platform.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <thread>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace orrin;

namespace {

std::string firstAddress(const SocketAddrInfoArray& records)
{
    if (records.size() == 0)
        return std::string();
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(records.at(0).address);
    char text[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
}

struct DriveStats {
    uint32_t rounds = 0;
    double cpuSeconds = 0;
};

// The owner's loop: register, wait at most getTimeout, process, until
// every resolver has finished. Counts rounds and the thread's CPU time.
DriveStats drive(std::vector<InetAsyncNameResolver*> resolvers, std::vector<SocketAddrInfoArray*> results)
{
    DriveStats stats;
    rusage before{};
    ::getrusage(RUSAGE_THREAD, &before);
    for (;;) {
        uint64_t now = Platform::getMonotonicMsec();
        EventWaiter waiter;
        uint32_t timeout = 0xFFFFFFFF;
        bool pending = false;
        for (InetAsyncNameResolver* r : resolvers) {
            if (r->getResult() != nullptr)
                continue;
            pending = true;
            r->registerEvents(waiter);
            const uint32_t t = r->getTimeout(now);
            timeout = t < timeout ? t : timeout;
        }
        if (!pending || stats.rounds > 5000)
            break;
        // Nothing to watch (a lookup waiting for another's answer): the
        // loop sleeps through the timeout, as the connection loop does.
        if (waiter.isEmpty())
            Platform::sleep(timeout);
        else
            waiter.wait(timeout, nullptr);
        ++stats.rounds;
        now = Platform::getMonotonicMsec();
        for (size_t i = 0; i < resolvers.size(); ++i) {
            if (resolvers[i]->getResult() == nullptr)
                resolvers[i]->process(results[i], now, waiter);
        }
    }
    rusage after{};
    ::getrusage(RUSAGE_THREAD, &after);
    stats.cpuSeconds = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                       (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                       (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
    return stats;
}

} // namespace

// None of these may send anything: they end before a query is made.
TEST(InetSysNbtAsyncNameResolverTest, UnservedLookupsEndAtOnceWithoutAddresses)
{
    struct Case {
        int family;
        const char* name;
    } cases[] = {{10, "HOST"}, {2, "host.example"}, {0, "SIXTEENBYTESNAME"}, {2, "trailing."}};
    for (const Case& c : cases) {
        InetSysNbtAsyncNameResolver resolver;
        SocketAddrInfoArray results;
        const bool* r = resolver.start(&results, 1000, c.family, SOCK_STREAM, 0, 514, String(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_TRUE(*r) << c.name;
        EXPECT_EQ(results.size(), 0u);
        EXPECT_EQ(resolver.getTimeout(1000), 0xFFFFFFFFu);
        EXPECT_EQ(resolver.getName().length(), 0u);

        InetSharedSysNbtAsyncNameResolver shared;
        r = shared.start(&results, 1000, c.family, SOCK_STREAM, 0, 514, String(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_TRUE(*r) << c.name;
        EXPECT_EQ(results.size(), 0u);
    }
}

// A real NetBIOS name server on the peer side answers for its name; the
// system resolver finds it by broadcast, the shared resolver then serves
// the name to a later lookup from its cache.
TEST(InetSysNbtAsyncNameResolverTest, FindsANameThatNmbdAnswersOnThePeerNetwork)
{
    nbns_test::NetnsPair pair;
    if (!pair.ready)
        MISSING_PREREQUISITE() << "needs root and ip(8) for network namespaces";
    nbns_test::PeerNmbd nmbd(pair, "VEXALPEER");
    REQUIRE_SERVER("nmbd", nbns_test::PeerNmbd::isInstalled(), nmbd.started(), nmbd.output());
    std::string plain;
    std::string shared;
    std::string cached;
    const bool* cachedResult = nullptr;
    ASSERT_TRUE(pair.runNear([&] {
        // nmbd answers only once it has registered its names: ask again
        // until it does, each attempt bounded by the resolver's own limit.
        for (int attempt = 0; attempt < 6 && plain.empty(); ++attempt) {
            InetSysNbtAsyncNameResolver resolver;
            SocketAddrInfoArray results;
            if (resolver.start(&results, Platform::getMonotonicMsec(), 2, SOCK_STREAM, 0, 6514,
                               String("VEXALPEER")) != nullptr)
                return;
            drive({&resolver}, {&results});
            plain = firstAddress(results);
        }
        InetSharedSysNbtAsyncNameResolver owner;
        SocketAddrInfoArray ownerResults;
        if (owner.start(&ownerResults, Platform::getMonotonicMsec(), 0, SOCK_STREAM, 0, 601, String("VEXALPEER")) ==
            nullptr)
            drive({&owner}, {&ownerResults});
        shared = firstAddress(ownerResults);
        InetSharedSysNbtAsyncNameResolver later;
        SocketAddrInfoArray laterResults;
        cachedResult = later.start(&laterResults, Platform::getMonotonicMsec(), 2, SOCK_STREAM, 0, 602,
                                   String("VEXALPEER"));
        cached = firstAddress(laterResults);
    }));
    EXPECT_EQ(plain, "10.213.7.2:6514") << "nmbd's output:\n" << nmbd.output();
    EXPECT_EQ(shared, "10.213.7.2:601");
    ASSERT_NE(cachedResult, nullptr);
    EXPECT_TRUE(*cachedResult);
    EXPECT_EQ(cached, "10.213.7.2:602");
}

// Nobody answers: the owner and a second lookup of the same name (which
// waits for the owner) both fail at their deadline. The loop must sleep
// through it, not spin: a handful of rounds per 200 ms poll and almost no
// CPU over the ten seconds.
TEST(InetSysNbtAsyncNameResolverTest, UnansweredSharedLookupsSleepUntilTheirDeadlines)
{
    nbns_test::NetnsPair pair;
    if (!pair.ready)
        MISSING_PREREQUISITE() << "needs root and ip(8) for network namespaces";
    DriveStats stats;
    const bool* ownerResult = nullptr;
    const bool* waiterResult = nullptr;
    int32_t waiterState = -1;
    uint64_t elapsed = 0;
    ASSERT_TRUE(pair.runNear([&] {
        const uint64_t start = Platform::getMonotonicMsec();
        InetSharedSysNbtAsyncNameResolver owner;
        InetSharedSysNbtAsyncNameResolver waiting;
        SocketAddrInfoArray ownerResults;
        SocketAddrInfoArray waitingResults;
        owner.start(&ownerResults, start, 2, SOCK_STREAM, 0, 1, String("NOBODYHOME"));
        waiting.start(&waitingResults, start, 2, SOCK_STREAM, 0, 1, String("NOBODYHOME"));
        waiterState = waiting.getState();
        stats = drive({&owner, &waiting}, {&ownerResults, &waitingResults});
        elapsed = Platform::getMonotonicMsec() - start;
        ownerResult = owner.getResult();
        waiterResult = waiting.getResult();
    }));
    EXPECT_EQ(waiterState, InetSharedSysNbtAsyncNameResolver::WAITING);
    ASSERT_NE(ownerResult, nullptr);
    ASSERT_NE(waiterResult, nullptr);
    EXPECT_FALSE(*ownerResult);
    EXPECT_FALSE(*waiterResult);
    EXPECT_GE(elapsed, InetSharedSysNbtAsyncNameResolver::DEADLINE_MS);
    // 10 s of 200 ms polls is 50 rounds; the owner adds a few of its own.
    EXPECT_LE(stats.rounds, 80u);
    EXPECT_LT(stats.cpuSeconds, 0.5);
    EXPECT_EQ(InetSharedSysNbtAsyncNameResolver::getResolver().getLookupCount(), 1u);
}

// Lookups the NetBIOS resolver declines (dotted names) are stored as
// negative entries; many threads doing them at once share the process-wide
// cache and table under its mutex (run under ThreadSanitizer in CI).
TEST(InetSharedSysNbtAsyncNameResolverTest, ConcurrentDeclinedLookupsShareTheCache)
{
    std::vector<std::thread> threads;
    std::atomic<uint32_t> done(0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&done, t] {
            for (int i = 0; i < 200; ++i) {
                InetSharedSysNbtAsyncNameResolver resolver;
                SocketAddrInfoArray results;
                const std::string name = "host" + std::to_string((i + t) % 7) + ".example";
                const bool* r = resolver.start(&results, Platform::getMonotonicMsec(), 0, SOCK_STREAM, 0, 1,
                                               String(name.c_str()));
                if (r != nullptr && *r && results.size() == 0)
                    ++done;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(done.load(), 800u);
}
