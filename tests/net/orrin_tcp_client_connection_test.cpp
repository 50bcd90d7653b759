/*
 * Tests TcpClientConnection against loopback listeners. The constructor connects or raises,
 * pryInfo reports the peer as it was named, a second connect on an open connection is rejected,
 * and connectEx walks a host list until one host answers. codeOf turns a raised orrin::exception
 * into its code and message.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_tcp_client_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using orrin::InetNamePort;
using orrin::TcpClientConnection;
using orrin::TwoWaySession;

// Returns 0 when f does not raise; message is filled only when a pointer is given.
int codeOf(const std::function<void()>& f, std::string* message = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (message != nullptr)
            *message = e.what();
        return e.getCode();
    }
    return 0;
}

std::string text(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

// A listening socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    int fd = -1;
    uint16_t port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in addr lets the kernel pick an ephemeral port, which getsockname reads back into
        // port.
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(fd, 4);
        socklen_t len = sizeof(addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { close(fd); }
};

TEST(TcpClientConnectionTest, ConnectsAndNamesThePeerAsAsked)
{
    Listener listener;
    // Both the numeric address and the name must be reported back exactly as passed.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        TcpClientConnection c(InetNamePort(host, listener.port), 2000);
        EXPECT_TRUE(c.isOpened());
        orrin::String peer;
        ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_HOST, &peer));
        EXPECT_EQ(text(peer), host);
        InetNamePort namePort;
        ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_NAME_PORT, &namePort));
        EXPECT_EQ(namePort.getPort(), listener.port);
        uint16_t port = 0;
        ASSERT_TRUE(c.pryInfo(TwoWaySession::INFO_PEER_PORT, &port));
        EXPECT_EQ(port, listener.port);

        // Accepting and reading one byte proves the write reached this listener.
        int accepted = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(accepted, 0);
        EXPECT_EQ(c.write(reinterpret_cast<const uint8_t*>("x"), 1), 1u);
        char b;
        EXPECT_EQ(recv(accepted, &b, 1, 0), 1);
        close(accepted);

        std::string message;
        // Connecting an already opened connection raises an illegal state, and the calm form
        // returns false.
        EXPECT_EQ(codeOf([&] { c.connect(InetNamePort(host, listener.port), 100); }, &message), orrin::ErrorCode::ILLEGAL_STATE);
        EXPECT_EQ(message, "Socket is already created.");
        EXPECT_FALSE(c.connectCalmly(InetNamePort(host, listener.port), 100));
    }
}

TEST(TcpClientConnectionTest, RefusedConnectionFailsTheConstructor)
{
    uint16_t port = 0;
    {
        // The listener closes at the end of this block, so its port refuses connections.
        Listener closed;
        port = closed.port;
    }
    std::string message;
    EXPECT_EQ(codeOf([&] { TcpClientConnection c(InetNamePort("127.0.0.1", port), 2000); }, &message), orrin::ErrorCode::CONNECT_FAILED);
    EXPECT_EQ(message, "Unable to connect a host: 127.0.0.1:" + std::to_string(port) + ".");
    // A default-constructed connection stays unopened after a failed calm connect and reports no
    // peer host.
    TcpClientConnection calm;
    EXPECT_FALSE(calm.connectCalmly("127.0.0.1", port, 2000));
    EXPECT_FALSE(calm.isOpened());
    orrin::String peer;
    EXPECT_FALSE(calm.pryInfo(TwoWaySession::INFO_PEER_HOST, &peer));
}

TEST(TcpClientConnectionTest, ConnectExReachesTheHostThatListens)
{
    uint16_t closedPort = 0;
    {
        Listener closed;
        closedPort = closed.port;
    }
    Listener good;
    orrin::InetNamePortL servers;
    servers.add(InetNamePort("127.0.0.1", closedPort));
    // The refusing host is listed first, so the peer port shows that connectEx moved on to the
    // second host.
    servers.add(InetNamePort("127.0.0.1", good.port));
    TcpClientConnection c;
    c.connectEx(servers, 2000);
    ASSERT_TRUE(c.isOpened());
    EXPECT_EQ(c.getPeerName().getPort(), good.port);
    // Once the connection is open, connectExCalmly returns false and connectEx raises an illegal
    // state.
    EXPECT_FALSE(c.connectExCalmly(servers, 2000));
    EXPECT_EQ(codeOf([&] { c.connectEx(servers, 2000); }), orrin::ErrorCode::ILLEGAL_STATE);

    orrin::InetNamePortL onlyClosed;
    onlyClosed.add(InetNamePort("127.0.0.1", closedPort));
    TcpClientConnection calm;
    // With only a refusing host, the calm form returns false and the raising form gives a connect
    // failure.
    EXPECT_FALSE(calm.connectExCalmly(onlyClosed, 2000));
    EXPECT_FALSE(calm.isOpened());
    EXPECT_EQ(codeOf([&] { calm.connectEx(onlyClosed, 2000); }), orrin::ErrorCode::CONNECT_FAILED);
}

} // namespace
