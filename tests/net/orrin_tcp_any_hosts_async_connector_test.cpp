/*
 * Checks TcpAnyHostsAsyncConnector against loopback ports that either listen or refuse. The
 * connector must connect to whichever listed host answers, drop duplicate hosts, and raise an
 * error naming every host when none answers. Listener supplies the ports, and raise turns
 * throwException into a comparable code and message.
 */
#include "orrin_exception.h"
#include "orrin_tcp_any_hosts_async_connector.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace orrin;

namespace {

// A listening (or, once closed, refusing) TCP port on 127.0.0.1.
struct Listener {
    Listener()
    {
        // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back
        // into port.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        ::listen(fd, 4);
    }
    ~Listener() { closeNow(); }
    // Closing keeps port recorded, so a later connect to it is refused; fd is reset so the
    // destructor does not close it a second time.
    void closeNow()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd = -1;
    uint16_t port = 0;
};

struct Raised {
    uint32_t code = 0;
    std::string message;
};

Raised raise(TcpAnyHostsAsyncConnector& connector)
{
    Raised r;
    try {
        connector.throwException();
    } catch (const orrin::exception& e) {
        // Only the low 20 bits of the code are kept for comparison; code stays 0 when
        // throwException does not raise.
        r.code = static_cast<uint32_t>(e.getCode()) & 0xFFFFF;
        r.message = e.what();
    }
    return r;
}

} // namespace

TEST(TcpAnyHostsAsyncConnectorTest, ConnectsToTheHostThatAnswers)
{
    Listener closed;
    closed.closeNow();
    Listener good;
    InetNamePortL hosts;
    // The refusing host comes first, so success proves the connector moves on to the next host.
    hosts.push_back(InetNamePort(String("127.0.0.1"), closed.port));
    hosts.push_back(InetNamePort(String("127.0.0.1"), good.port));
    TcpAnyHostsAsyncConnector connector(hosts, 0, 5000);
    // Before connect there is no peer, so asking for it raises.
    EXPECT_THROW(connector.getPeerHost(), orrin::exception);
    connector.connect(nullptr);
    EXPECT_EQ(connector.getPeerHost().getPort(), good.port);
    EXPECT_FALSE(connector.getSession().isNull());
    EXPECT_EQ(connector.getPhase(), 0);
    // Accepting the queued connection confirms the connector really reached the listening port.
    const int accepted = ::accept4(good.fd, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(accepted, 0);
    if (accepted >= 0)
        ::close(accepted);
    EXPECT_EQ(raise(connector).code, 0x2002u);
}

TEST(TcpAnyHostsAsyncConnectorTest, FailureNamesEveryHostOnce)
{
    Listener a;
    Listener b;
    a.closeNow();
    b.closeNow();
    InetNamePortL hosts;
    // b appears twice; getHosts reporting two entries shows that duplicates are dropped.
    hosts.push_back(InetNamePort(String("127.0.0.1"), b.port));
    hosts.push_back(InetNamePort(String("127.0.0.1"), a.port));
    hosts.push_back(InetNamePort(String("127.0.0.1"), b.port));
    TcpAnyHostsAsyncConnector connector(hosts, 2, 5000);
    EXPECT_EQ(connector.getHosts().size(), 2u);
    // throwException before any attempt raises an illegal state, not a connect failure.
    EXPECT_EQ(raise(connector).code, orrin::ErrorCode::ILLEGAL_STATE);
    EXPECT_FALSE(connector.connectCalmly(nullptr));
    const Raised r = raise(connector);
    EXPECT_EQ(r.code, orrin::ErrorCode::CONNECT_FAILED);
    const uint16_t low = a.port < b.port ? a.port : b.port;
    const uint16_t high = a.port < b.port ? b.port : a.port;
    // The message names each host once, lower port first, whichever order the hosts were added in.
    const std::string expected = "Unable to connect hosts: 127.0.0.1:" + std::to_string(low) + ", 127.0.0.1:" +
                                 std::to_string(high) + ".";
    EXPECT_NE(r.message.find(expected), std::string::npos) << r.message;
    // An empty host list is rejected at construction.
    EXPECT_THROW(TcpAnyHostsAsyncConnector(InetNamePortL(), 0, 1000), orrin::exception);
}
