/*
 * Tests for LockingSyslogClient, the wrapper that serialises sends to one shared SyslogClient. The
 * wrapper must refuse a null inner client and release its lock when the inner send throws. It must
 * also let the next thread in once another thread's stream write times out, and, over real UDP to
 * rsyslogd, deliver every concurrent line whole and exactly once. ThrowingClient and SessionClient
 * are the inner clients it locks around, and in the threaded tests several threads share a single
 * wrapper.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_inet_name_port.h"
#include "orrin_locking_syslog_client.h"
#include "orrin_tcp_connection.h"
#include "orrin_timeout_controlled_two_way_session.h"
#include "orrin_udp_syslog_client.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using orrin::cstring;
using orrin::LockingSyslogClient;
using orrin::SyslogClient;
using orrin::SyslogClientPtr;

// Fails the way a stalled transport fails, and notices overlapping sends.
class ThrowingClient : public SyslogClient {
public:
    void send(const cstring&) override
    {
        // exchange returns the previous value, so true here means another thread is still between
        // this line and the reset below, i.e. two sends ran at once.
        if (inside.exchange(true))
            overlapped = true;
        // Yielding while the flag is set widens the window in which an unserialised second thread
        // would find it set.
        std::this_thread::yield();
        inside = false;
        ++calls;
        // The counters are updated before the throw, so every call is counted even though every
        // call fails.
        throw std::runtime_error("transport down");
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::atomic<int> calls{0};
};

TEST(LockingSyslogClientTest, NullClientIsRefused)
{
    try {
        LockingSyslogClient client{SyslogClientPtr()};
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Syslog client is required.");
    }
}

TEST(LockingSyslogClientTest, RaisingSendReleasesTheLockAndNeverOverlaps)
{
    auto inner = orrin::smart_ptr<ThrowingClient>::create();
    LockingSyslogClient client{SyslogClientPtr(inner)};
    std::vector<std::thread> threads;
    // Eight threads times fifty calls gives the 400 checked below; a lock left held after the
    // first throw would block the other threads, and the joins would never return.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&client] {
            for (int i = 0; i < 50; ++i) {
                // EXPECT_THROW with std::runtime_error shows the wrapper lets the inner exception
                // through with its type unchanged.
                EXPECT_THROW(client.logWithoutHeader(1, 1, cstring("x", 1)), std::runtime_error);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(inner->calls.load(), 400);
    EXPECT_FALSE(inner->overlapped.load());
}

// A stream transport: writes each line whole through a time-out session.
class SessionClient : public SyslogClient {
public:
    explicit SessionClient(orrin::TwoWaySessionPtr session) : session(session) {}
    void send(const cstring& line) override
    {
        // writeFully either writes the whole line or raises; with the time-out session used below
        // it raises IO_TIMEOUT once the peer stops taking bytes.
        session->writeFully(reinterpret_cast<const uint8_t*>(line.data), line.length);
    }
    orrin::TwoWaySessionPtr session;
};

// A peer that stops reading must not keep the shared lock: each holder's
// write gives up after the session's time-out and the next thread gets in.
TEST(LockingSyslogClientTest, StalledStreamPeerReleasesTheLockAfterTheTimeout)
{
    nettest::TcpPair pair;
    int small = 4096;
    // Both socket buffers are shrunk to 4096 and the peer end is never read, so the 8 MiB line
    // below fills them almost at once.
    setsockopt(pair.client.getDescriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    setsockopt(pair.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    orrin::TwoWaySessionPtr tcp = orrin::smart_ptr<orrin::TcpConnection>::create(pair.client);
    // Each write through this session is bounded by its 100 time-out, so one stalled holder cannot
    // keep the lock.
    orrin::TwoWaySessionPtr timed = orrin::smart_ptr<orrin::TimeoutControlledTwoWaySession>::create(tcp, 100);
    LockingSyslogClient client{orrin::smart_ptr<SessionClient>::create(timed)};
    std::string big(8 * 1024 * 1024, 'z');
    std::atomic<int> timeouts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            try {
                client.logWithoutHeader(1, 1, cstring(big.data(), static_cast<uint32_t>(big.size())));
            } catch (const orrin::exception& e) {
                // Only IO_TIMEOUT is counted; any other orrin::exception is swallowed but leaves
                // the count short of 3.
                if (e.getCode() == orrin::ErrorCode::IO_TIMEOUT)
                    ++timeouts;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // All three threads timing out means each one got the lock in turn after the previous holder
    // gave up.
    EXPECT_EQ(timeouts.load(), 3);
}

// Eight threads share one locking client over UDP; rsyslogd must record
// every line whole and exactly once.
TEST(LockingSyslogClientTest, EightThreadsDeliverWholeLinesToRsyslog)
{
    nettest::RsyslogServer server;
    REQUIRE_SERVER("rsyslogd", nettest::RsyslogServer::isInstalled(), server.start(), server.output());
    auto udp = orrin::smart_ptr<orrin::UdpSyslogClient>::create(
        orrin::InetNamePort("127.0.0.1", server.getPort()), false, 2000, orrin::UdpSyslogClient::RESOLVE_AT_FIRST_SEND);
    auto shared = orrin::smart_ptr<LockingSyslogClient>::create(SyslogClientPtr(udp));
    const int threadCount = 8;
    const int perThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // shared is captured by value, so each thread holds its own copy of the pointer to the one
        // wrapper.
        threads.emplace_back([shared, t] {
            for (int i = 0; i < perThread; ++i) {
                // Each message is unique by thread and index and is padded with 60 copies of a
                // per-thread letter, so a line mixed with another thread's would show mixed
                // letters and match no expected string.
                std::string message = "thread-" + std::to_string(t) + " line-" + std::to_string(i) + " " +
                                      std::string(60, static_cast<char>('a' + t));
                shared->logWithoutHeader(16, 6, cstring(message.data(), static_cast<uint32_t>(message.size())));
                // Pauses 2 ms after every eighth message (i = 7, 15, ...), so each thread sends
                // its datagrams in bursts of eight.
                if (i % 8 == 7)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::vector<std::string> lines = server.lines(threadCount * perThread);
    ASSERT_EQ(lines.size(), static_cast<size_t>(threadCount * perThread));
    std::set<std::string> seen(lines.begin(), lines.end());
    // A set as large as the list proves no line arrived twice.
    EXPECT_EQ(seen.size(), lines.size());
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < perThread; ++i) {
            // 134 is the syslog priority, facility × 8 + severity, from the 16 and 6 passed above:
            // 16 × 8 + 6 = 134.
            std::string expected = "<134> thread-" + std::to_string(t) + " line-" + std::to_string(i) + " " +
                                   std::string(60, static_cast<char>('a' + t));
            EXPECT_EQ(seen.count(expected), 1u) << expected;
        }
    }
}

} // namespace
