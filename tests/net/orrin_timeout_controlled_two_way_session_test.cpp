/*
 * Tests the time-out decorator around a TCP connection whose far end, pair.peer, the test drives
 * directly through the socket API. The cases cover plain transfers in both directions and writes
 * that stall against a peer that never reads. They also cover reads interrupted by signals, a zero
 * time-out, a peer that closes or resets, and the rules once the session is closed. Argument
 * checks and zero-length transfers come last. Each case inspects the exception's code and, often,
 * its exact message through the raised helper.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_tcp_connection.h"
#include "orrin_timeout_controlled_two_way_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <thread>
#include <string>
#include <vector>

namespace {

using orrin::TcpConnection;
using orrin::TimeoutControlledTwoWaySession;
using orrin::TwoWaySession;
using orrin::TwoWaySessionPtr;

struct Raised {
    int code = 0;
    std::string message;
};

// Captures the code and message of an orrin::exception thrown by f. Returns code 0 and an empty
// message when nothing is thrown.
Raised raised(const std::function<void()>& f)
{
    Raised r;
    try {
        f();
    } catch (const orrin::exception& e) {
        r.code = e.getCode();
        r.message = e.what();
    }
    return r;
}

// A decorated TCP connection to a peer the test controls.
struct Fixture {
    nettest::TcpPair pair;
    orrin::smart_ptr<TimeoutControlledTwoWaySession> session;

    explicit Fixture(uint32_t timeoutMs)
    {
        // After the descriptor is handed to TcpConnection, pair.client is set to an empty handle,
        // so the pair no longer refers to that descriptor.
        TwoWaySessionPtr tcp = orrin::smart_ptr<TcpConnection>::create(pair.client);
        pair.client = orrin::SocketHandle();
        session = orrin::smart_ptr<TimeoutControlledTwoWaySession>::create(tcp, timeoutMs);
    }
};

TEST(TimeoutControlledTwoWaySessionTest, NullSessionIsRefused)
{
    Raised r = raised([] { TimeoutControlledTwoWaySession s(TwoWaySessionPtr(), 10); });
    EXPECT_EQ(r.code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(r.message, "Session is required.");
}

TEST(TimeoutControlledTwoWaySessionTest, PassesBytesBothWays)
{
    Fixture f(2000);
    f.session->write(orrin::cbytes(reinterpret_cast<const uint8_t*>("ping"), 4));
    char buf[8] = {};
    ASSERT_EQ(recv(f.pair.peer, buf, sizeof(buf), 0), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");
    ASSERT_EQ(send(f.pair.peer, "pong!", 5, 0), 5);
    uint8_t in[5];
    EXPECT_EQ(f.session->readFully(in, 5), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 5), "pong!");
}

// A peer that never reads: the kernel buffers fill up, and the write must
// come back with a partial count and then raise the time-out rather than
// block for ever.
TEST(TimeoutControlledTwoWaySessionTest, StalledPeerBoundsTheWrite)
{
    Fixture f(150);
    // Shrinking the session's send buffer and the peer's receive buffer to 4096 bytes means a 16
    // MiB write cannot be absorbed. The first write therefore takes only part of it, and
    // writeFully runs into the 150 ms time-out.
    int small = 4096;
    int fd = 0;
    ASSERT_TRUE(f.session->pryInfo(TwoWaySession::INFO_DESCRIPTOR, &fd));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    setsockopt(f.pair.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    std::vector<uint8_t> big(16 * 1024 * 1024, 'x');
    uint32_t first = f.session->write(big.data(), static_cast<uint32_t>(big.size()));
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, big.size());
    Raised r = raised([&] { f.session->writeFully(big.data(), static_cast<uint32_t>(big.size())); });
    EXPECT_EQ(r.code, orrin::ErrorCode::IO_TIMEOUT);
    EXPECT_EQ(r.message, "Session timeout occured.");
}

void onSignal(int) {}

// Signals that interrupt the wait must neither end it early nor turn into a
// spurious end of input: the read still ends with the time-out, and no
// sooner than the time-out on the monotonic clock.
TEST(TimeoutControlledTwoWaySessionTest, SignalsDoNotCutTheWaitShort)
{
    struct sigaction sa{};
    struct sigaction old{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // The storm thread must be joined before the old action is restored. The default action for
    // SIGUSR1 would terminate the process if a late signal arrived.
    sa.sa_flags = 0; // no SA_RESTART: poll sees EINTR
    sigaction(SIGUSR1, &sa, &old);
    Fixture f(300);
    pthread_t reader = pthread_self();
    std::atomic<bool> done{false};
    std::thread storm([&] {
        while (!done) {
            // Interrupts the reading thread about every 10 ms, roughly 30 times during the 300 ms
            // wait.
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    auto begin = std::chrono::steady_clock::now();
    uint8_t buf[4];
    Raised r = raised([&] { f.session->read(buf, sizeof(buf)); });
    auto waited = std::chrono::steady_clock::now() - begin;
    done = true;
    storm.join();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(r.code, orrin::ErrorCode::IO_TIMEOUT);
    // 299 rather than 300 allows for the truncation of duration_cast to whole milliseconds. State
    // 0 shows that no input-ended flag was set by the interruptions.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 299);
    EXPECT_EQ(f.session->getState(), 0u);
}

TEST(TimeoutControlledTwoWaySessionTest, ZeroTimeoutReadPollsOnce)
{
    // With a 0 ms time-out and nothing sent by the peer, a read raises IO_TIMEOUT at once instead
    // of blocking.
    Fixture f(0);
    uint8_t buf[4];
    Raised r = raised([&] { f.session->read(buf, sizeof(buf)); });
    EXPECT_EQ(r.code, orrin::ErrorCode::IO_TIMEOUT);
    EXPECT_EQ(r.message, "Session timeout occured.");
}

// A closed or reset peer ends the input quietly (0, every time) and the
// output with the output error, for both ways of going away.
TEST(TimeoutControlledTwoWaySessionTest, PeerThatClosesOrResetsEndsBothDirections)
{
    for (bool reset : {false, true}) {
        Fixture f(1000);
        f.pair.closePeer(reset);
        uint8_t buf[16];
        // Both reads return 0, confirming that the end of input is reported again on every call
        // rather than only once.
        EXPECT_EQ(f.session->read(buf, sizeof(buf)), 0u) << reset;
        EXPECT_EQ(f.session->read(buf, sizeof(buf)), 0u) << reset;
        EXPECT_NE(f.session->getState() & TimeoutControlledTwoWaySession::STATE_INPUT_ENDED, 0u);
        uint32_t events = TwoWaySession::EVENT_READ;
        TwoWaySession::STATUS status = TwoWaySession::STATUS_NONE;
        EXPECT_EQ(f.session->readOnce(buf, sizeof(buf), &events, &status), 0u);
        EXPECT_EQ(status, TwoWaySession::STATUS_CLOSED_BY_PEER);

        // The first writes may still be taken before the peer's reset
        // arrives; within a few the session must notice the peer is gone.
        Raised r;
        int zeros = 0;
        // Raised is refreshed every round, so its code stays 0 while writes complete. The
        // expectations require exactly one write to return 0 before a later one raises
        // ALREADY_CLOSED, for both closing modes.
        for (int i = 0; i < 50 && r.code == 0; ++i) {
            r = raised([&] {
                if (f.session->write(buf, sizeof(buf)) == 0)
                    ++zeros;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(zeros, 1) << reset;
        EXPECT_EQ(r.code, orrin::ErrorCode::ALREADY_CLOSED) << reset;
        EXPECT_EQ(r.message, "Outgoing stream is already shutdown.") << reset;
        Raised once = raised([&] {
            uint32_t ev = TwoWaySession::EVENT_WRITE;
            f.session->writeOnce(buf, 1, &ev, &status);
        });
        EXPECT_EQ(once.message, "Outgoing stream is already shutdown.");
    }
}

TEST(TimeoutControlledTwoWaySessionTest, ClosedSessionRules)
{
    Fixture f(100);
    f.session->shutdown();
    EXPECT_EQ(f.session->getState(), TimeoutControlledTwoWaySession::STATE_CLOSED);
    uint8_t buf[4];
    Raised r = raised([&] { f.session->read(buf, sizeof(buf)); });
    EXPECT_EQ(r.code, orrin::ErrorCode::ALREADY_CLOSED);
    EXPECT_EQ(r.message, "Session has already been closed.");
    EXPECT_EQ(raised([&] { f.session->flush(); }).message, "Session has already been closed.");
    EXPECT_EQ(raised([&] { f.session->shutdown(); }).message, "Session has already been closed.");

    uint32_t events = TwoWaySession::EVENT_READ | TwoWaySession::EVENT_WRITE;
    // A closed session's wait returns true with both asked events reported; 3 is EVENT_READ |
    // EVENT_WRITE as passed in.
    EXPECT_TRUE(f.session->wait(&events, 0xFFFFFFFF));
    EXPECT_EQ(events, 3u);
    orrin::InetAddrPort peer;
    EXPECT_FALSE(f.session->pryInfo(TwoWaySession::INFO_PEER_ADDR_PORT, &peer));
    Raised info = raised([&] { f.session->getInfo(TwoWaySession::INFO_PEER_PORT, &peer); });
    EXPECT_EQ(info.code, orrin::ErrorCode::NOT_FOUND);
    // The message carries the numeric value of the key, here 3 for INFO_PEER_PORT.
    EXPECT_EQ(info.message, "Unable to find the session info: 3.");

    // close is accepted on a closed session in both modes, unlike read, flush and shutdown.
    f.session->close(false);
    f.session->close(true);
    EXPECT_EQ(f.session->getState(), TimeoutControlledTwoWaySession::STATE_CLOSED);
}

TEST(TimeoutControlledTwoWaySessionTest, ArgumentsAndEmptyTransfers)
{
    Fixture f(100);
    uint32_t events = 3;
    TwoWaySession::STATUS status = TwoWaySession::STATUS_NONE;
    // A null buffer with a nonzero length, a null events pointer and a null status pointer each
    // raise ARGUMENT_REQUIRED.
    EXPECT_EQ(raised([&] { f.session->read(nullptr, 1); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(raised([&] { f.session->write(nullptr, 1); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(raised([&] { f.session->readOnce(nullptr, 0, nullptr, &status); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(raised([&] { f.session->flushOnce(&events, nullptr); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(raised([&] { f.session->wait(nullptr, 0); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    uint8_t buf[1];
    // Zero-length one-shot transfers return 0 and set a status, NOT_READABLE or NOT_WRITABLE,
    // instead of raising.
    EXPECT_EQ(f.session->readOnce(buf, 0, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_NOT_READABLE);
    EXPECT_EQ(f.session->writeOnce(buf, 0, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_NOT_WRITABLE);
    EXPECT_EQ(f.session->read(buf, 0), 0u);
    EXPECT_EQ(f.session->write(buf, 0), 0u);
}

} // namespace
