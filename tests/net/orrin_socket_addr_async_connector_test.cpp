/*
 * Tests for SocketAddrAsyncConnector, a non-blocking connect to one SocketAddrInfo driven by an
 * event loop. start opens the socket and begins connecting. The caller then repeats
 * registerEvents, a wait bounded by getTimeout(now) and process(now, waiter) until process returns
 * a non-null result, after which the state and the failure cause can be read. target builds the
 * address record, and drive runs that loop the way a caller would.
 */
#include "orrin_event_waiter.h"
#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_platform.h"
#include "orrin_socket_addr_async_connector.h"
#include "orrin_socket_addr_info_util.h"

#include "resolv_isolation_support.h"
#include "resolv_socket_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace orrin;

namespace {

SocketAddrInfo target(const char* numeric, uint16_t port)
{
    // parseNumericName gives the raw address bytes, and family 0 lets makeAddrInfo pick the family
    // from their length.
    const Bytes addr = InetAddress::parseNumericName(cstring(numeric, static_cast<uint32_t>(std::strlen(numeric))));
    SocketAddrInfo info;
    SocketAddrInfoUtil::makeAddrInfo(&info, 0, SOCK_STREAM, 0, port, cbytes(addr.data(), addr.length()));
    return info;
}

// Drives one attempt like the loop does; the final result.
bool drive(SocketAddrAsyncConnector& connector)
{
    EventWaiter waiter;
    for (;;) {
        // The waiter is reset each turn, so events from the previous wait are not seen again.
        waiter.reset();
        connector.registerEvents(waiter);
        waiter.wait(connector.getTimeout(Platform::getMonotonicMsec()), nullptr);
        // A null result means the attempt is still pending; otherwise the pointed-to bool is the
        // outcome.
        const bool* r = connector.process(Platform::getMonotonicMsec(), waiter);
        if (r != nullptr)
            return *r;
    }
}

} // namespace

TEST(SocketAddrAsyncConnector, ConnectsAndHandsOverABlockingCloseOnExecSocket)
{
    resolv_test::LoopbackPort server(true);
    SocketAddrAsyncConnector connector(target("127.0.0.1", server.port), 5000);
    ASSERT_TRUE(connector.start(Platform::getMonotonicMsec()));
    EXPECT_EQ(SocketAddrAsyncConnector::STATE_CONNECTING, connector.getState());
    EXPECT_TRUE(drive(connector));
    EXPECT_EQ(SocketAddrAsyncConnector::STATE_CONNECTED, connector.getState());
    const int fd = connector.getSocket().getDescriptor();
    // The connected socket is handed over in blocking mode with close-on-exec set.
    EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_NE(0, ::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // Once the connector is connected, getTimeout returns 0xFFFFFFFF whatever the time.
    EXPECT_EQ(0xFFFFFFFFu, connector.getTimeout(0));
    EventWaiter idle;
    // Processing again after success, even with a waiter that saw nothing, returns the same true.
    const bool* r = connector.process(0, idle);
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(*r);
}

TEST(SocketAddrAsyncConnector, RefusedConnectionFailsWithSocketCause)
{
    resolv_test::LoopbackPort closed(false);
    SocketAddrAsyncConnector connector(target("127.0.0.1", closed.port), 5000);
    // On loopback the refusal may already surface inside start, so the loop runs only when start
    // succeeded; on either path the cause must be CAUSE_SOCKET.
    if (connector.start(Platform::getMonotonicMsec())) {
        EXPECT_FALSE(drive(connector));
    }
    EXPECT_EQ(SocketAddrAsyncConnector::CAUSE_SOCKET, connector.getCause());
}

TEST(SocketAddrAsyncConnector, DeadlineAndTimeoutAgree)
{
    resolv_test::LoopbackPort server(true);
    struct Case {
        uint32_t timeout;
        uint64_t offset;
        uint32_t expectedTimeout;
        bool pending;
    } cases[] = {
        {0, 0, 1, true},     // at the very millisecond of the deadline: pending
        {0, 1, 0, false},    // one millisecond later: timed out
        {100, 0, 101, true}, {100, 100, 1, true}, {100, 101, 0, false},
        {0xFFFFFFFF, 1000000, 0xFFFFFFFF, true},
    };
    // With start at 1000 and a timeout of 100, the deadline is 1100: at 1100 getTimeout gives 1
    // and the attempt is pending, and at 1101 it gives 0 and process reports CAUSE_TIMEOUT. A
    // timeout of 0xFFFFFFFF still reports 0xFFFFFFFF and stays pending a million later.
    for (const Case& c : cases) {
        SocketAddrAsyncConnector connector(target("127.0.0.1", server.port), c.timeout);
        const uint64_t start = 1000;
        ASSERT_TRUE(connector.start(start));
        EXPECT_EQ(c.expectedTimeout, connector.getTimeout(start + c.offset)) << c.timeout << "+" << c.offset;
        // A waiter that reported nothing: only the clock can decide.
        EventWaiter nothing;
        const bool* r = connector.process(start + c.offset, nothing);
        EXPECT_EQ(c.pending, r == nullptr) << c.timeout << "+" << c.offset;
        if (!c.pending) {
            EXPECT_EQ(SocketAddrAsyncConnector::CAUSE_TIMEOUT, connector.getCause());
        }
    }
}

TEST(SocketAddrAsyncConnector, ProcessBeforeStartIsAnIllegalState)
{
    SocketAddrAsyncConnector connector(target("127.0.0.1", 9), 100);
    EventWaiter waiter;
    try {
        connector.process(0, waiter);
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, e.getCode());
    }
    SocketAddrInfo bad = target("127.0.0.1", 9);
    // 12345 is no socket family, so opening the socket fails inside start.
    bad.family = 12345;
    SocketAddrAsyncConnector unopenable(bad, 100);
    EXPECT_FALSE(unopenable.start(0));
    EXPECT_EQ(SocketAddrAsyncConnector::CAUSE_SOCKET, unopenable.getCause());
    // A failed start leaves the connector in STATE_IDLE.
    EXPECT_EQ(SocketAddrAsyncConnector::STATE_IDLE, unopenable.getState());
}

RESOLV_ISOLATED_TEST(SocketAddrAsyncConnector, DroppedPacketsTimeOutWithoutBurningCpu, "127.0.0.1 localhost\n",
                     "hosts: files\n", resolv_test::droppingNetworkSetup())
{
    // Only the 300 deadline is expected to end this attempt, as the CAUSE_TIMEOUT check below
    // requires.
    SocketAddrAsyncConnector connector(target("10.9.0.1", 80), 300);
    const uint64_t cpuBefore = resolv_test::threadCpuMs();
    const uint64_t wallBefore = Platform::getMonotonicMsec();
    ASSERT_TRUE(connector.start(wallBefore));
    EXPECT_FALSE(drive(connector));
    const uint64_t wall = Platform::getMonotonicMsec() - wallBefore;
    EXPECT_EQ(SocketAddrAsyncConnector::CAUSE_TIMEOUT, connector.getCause());
    EXPECT_GE(wall, 300u);
    // CPU time must stay under a quarter of the wall time (below 80 ms over 320 ms, for example),
    // which a loop that spun instead of waiting would exceed.
    EXPECT_LT((resolv_test::threadCpuMs() - cpuBefore) * 4, wall);
}
