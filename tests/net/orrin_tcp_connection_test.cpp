/*
 * Tests TcpConnection's session operations. Before a socket exists, every operation except the
 * calm ones fails with an illegal state. readOnce and writeOnce report what they did through
 * events and status, wait honours timeouts, pryInfo and getInfo describe both ends, and close
 * shuts the socket down. nettest::TcpPair supplies a connected client socket and its peer, and
 * raised captures the code and message of any orrin::exception.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_inet_name_port.h"
#include "orrin_tcp_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using orrin::TcpConnection;
using orrin::TwoWaySession;

struct Raised {
    int code = 0;
    std::string message;
};

// code stays 0 and message stays empty when f does not raise.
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

std::string text(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(TcpConnectionTest, WithoutSocketOnlyTheCalmOperationsWork)
{
    TcpConnection c;
    EXPECT_FALSE(c.isOpened());
    int fd = 0;
    EXPECT_FALSE(c.pryInfo(TwoWaySession::INFO_DESCRIPTOR, &fd));
    orrin::InetAddrPort peer;
    EXPECT_FALSE(c.pryInfo(TwoWaySession::INFO_PEER_ADDR_PORT, &peer));
    // A null output pointer is rejected as a missing argument even though there is no socket.
    EXPECT_EQ(raised([&] { c.pryInfo(TwoWaySession::INFO_PEER_PORT, nullptr); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    // close on an unopened connection does not raise.
    c.close(true);
    uint8_t buf[4];
    uint32_t events = 3;
    TwoWaySession::STATUS status;
    const std::function<void()> ops[] = {
        [&] { c.read(buf, 4); },
        [&] { c.write(buf, 4); },
        [&] { c.readOnce(buf, 4, &events, &status); },
        [&] { c.writeOnce(buf, 4, &events, &status); },
        [&] { c.wait(&events, 0); },
        [&] { c.shutdown(); },
        [&] { c.peek(buf, 4); },
        [&] { c.getSocket(); },
    };
    // Each of these needs the socket and raises the same error with the same message.
    for (const auto& op : ops) {
        Raised r = raised(op);
        EXPECT_EQ(r.code, orrin::ErrorCode::ILLEGAL_STATE);
        EXPECT_EQ(r.message, "Socket is not yet created.");
    }
}

TEST(TcpConnectionTest, OnceOperationsReportWhatHappened)
{
    nettest::TcpPair pair;
    TcpConnection c(pair.client);
    uint8_t buf[8];
    uint32_t events = 0;
    TwoWaySession::STATUS status = TwoWaySession::STATUS_NONE;
    // With events 0 the once operations transfer nothing and report that the direction was not
    // signalled.
    EXPECT_EQ(c.writeOnce(buf, 8, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_NOT_WRITABLE);
    EXPECT_EQ(c.readOnce(buf, 8, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_NOT_READABLE);

    // Nothing to read: a readiness claim that turns out false transfers
    // nothing and does not block.
    events = TwoWaySession::EVENT_READ;
    EXPECT_EQ(c.readOnce(buf, 8, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_NONE);
    EXPECT_EQ(events, 0u);

    // The write clears EVENT_WRITE from events and leaves EVENT_READ set.
    events = TwoWaySession::EVENT_WRITE | TwoWaySession::EVENT_READ;
    EXPECT_EQ(c.writeOnce(reinterpret_cast<const uint8_t*>("abc"), 3, &events, &status), 3u);
    EXPECT_EQ(events, static_cast<uint32_t>(TwoWaySession::EVENT_READ));
    ASSERT_EQ(recv(pair.peer, buf, sizeof(buf), 0), 3);

    // Closing the peer side makes the client readable at end of stream.
    pair.closePeer(false);
    events = TwoWaySession::EVENT_READ;
    EXPECT_TRUE(c.wait(&events, 2000));
    EXPECT_EQ(events, static_cast<uint32_t>(TwoWaySession::EVENT_READ));
    // A read at end of stream returns 0, reports closure by the peer and clears the event.
    EXPECT_EQ(c.readOnce(buf, 8, &events, &status), 0u);
    EXPECT_EQ(status, TwoWaySession::STATUS_CLOSED_BY_PEER);
    EXPECT_EQ(events, 0u);
}

TEST(TcpConnectionTest, WaitTimesOutLeavingEventsAlone)
{
    nettest::TcpPair pair;
    TcpConnection c(pair.client);
    uint32_t events = TwoWaySession::EVENT_READ;
    // Timeout 0 with nothing pending returns false and leaves events as passed.
    EXPECT_FALSE(c.wait(&events, 0));
    EXPECT_EQ(events, static_cast<uint32_t>(TwoWaySession::EVENT_READ));
    // A null events pointer is rejected.
    EXPECT_EQ(raised([&] { c.wait(nullptr, 0); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    ASSERT_EQ(send(pair.peer, "hi", 2, 0), 2);
    uint8_t buf[2];
    // peek does not consume the bytes: the following read still returns both of them.
    EXPECT_EQ(c.peek(buf, 2), 2u);
    EXPECT_EQ(c.read(buf, 2), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "hi");
}

TEST(TcpConnectionTest, InfoKeysDescribeBothEnds)
{
    nettest::TcpPair pair;
    TcpConnection c(pair.client);
    int fd = -1;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_DESCRIPTOR, &fd));
    EXPECT_EQ(fd, c.getSocket().getDescriptor());
    sockaddr_in peerAddr{};
    socklen_t len = sizeof(peerAddr);
    // The peer's local port is the port the client sees as its remote one.
    getsockname(pair.peer, reinterpret_cast<sockaddr*>(&peerAddr), &len);
    uint16_t port = 0;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_PORT, &port));
    EXPECT_EQ(port, ntohs(peerAddr.sin_port));
    orrin::String host;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_HOST, &host));
    EXPECT_EQ(text(host), "127.0.0.1");
    orrin::InetNamePort namePort;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_NAME_PORT, &namePort));
    // A connection built from a socket names its peer by the numeric address.
    EXPECT_EQ(text(namePort.getName()), "127.0.0.1");
    EXPECT_EQ(namePort.getPort(), port);
    orrin::Bytes local;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_LOCAL_ADDR, &local));
    // 4 bytes, because the local address is IPv4.
    EXPECT_EQ(local.length(), 4u);
    // Key 9 is not handled: pryInfo returns false, while getInfo raises NOT_FOUND with the key in
    // its message.
    EXPECT_FALSE(c.pryInfo(static_cast<TwoWaySession::INFO>(9), &port));
    Raised r = raised([&] { c.getInfo(static_cast<TwoWaySession::INFO>(9), &port); });
    EXPECT_EQ(r.code, orrin::ErrorCode::NOT_FOUND);
    EXPECT_EQ(r.message, "Unable to find the session info: 9.");
}

TEST(TcpConnectionTest, MappedPeerPrintsInMappedDottedForm)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(listener, 1);
    socklen_t len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    orrin::SocketHandle v6;
    // Hosts without IPv6 socket support skip the test.
    if (!v6.openCalmly(AF_INET6, SOCK_STREAM, 0)) {
        close(listener);
        GTEST_SKIP() << "no IPv6 sockets";
    }
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    mapped.sin6_port = addr.sin_port;
    // Connecting the IPv6 socket to the IPv4-mapped form of the loopback listener gives a peer
    // with a mapped address.
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped.sin6_addr);
    ASSERT_EQ(connect(v6.getDescriptor(), reinterpret_cast<sockaddr*>(&mapped), sizeof(mapped)), 0);
    TcpConnection c(v6);
    orrin::String host;
    ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_HOST, &host));
    EXPECT_EQ(text(host), "::ffff:127.0.0.1");
    close(listener);
}

TEST(TcpConnectionTest, CloseShutsTheSharedDescriptorDown)
{
    nettest::TcpPair pair;
    // other copies the handle, so the descriptor has a second owner when c closes.
    orrin::SocketHandle other = pair.client;
    TcpConnection c(pair.client);
    c.close(false);
    EXPECT_FALSE(c.isOpened());
    char buf[4];
    // recv returning 0 shows that the peer saw end of stream after close(false).
    EXPECT_EQ(recv(pair.peer, buf, sizeof(buf), 0), 0);
    EXPECT_NE(fcntl(other.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
}

} // namespace
