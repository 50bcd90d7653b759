#include "orrin_exception.h"
#include "orrin_platform.h"
#include "orrin_string.h"
#include "orrin_tcp_async_connector.h"

#include "resolv_isolation_support.h"
#include "resolv_socket_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;

namespace {

const char* const HOSTS = "127.0.0.1 localhost\n127.0.0.1 syslog.test loghost\n10.9.0.1 dropped.test\n";
const char* const ORDER = "hosts: files dns\n";

struct Failure {
    int32_t code = 0;
    std::string message;
};

Failure connectFailure(TcpAsyncConnector& connector)
{
    Failure failure;
    try {
        connector.connect(nullptr);
    } catch (const orrin::exception& e) {
        failure.code = e.getCode();
        failure.message = e.what();
    }
    return failure;
}

std::string peerHost(const TwoWaySessionPtr& session)
{
    String host;
    if (!session->pryInfo(TwoWaySession::INFO_PEER_HOST, &host))
        return "-";
    return std::string(host.c_str(), host.length());
}

} // namespace

RESOLV_ISOLATED_TEST(TcpAsyncConnector, NumericTargetConnectsWithoutLookup, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort server(true);
    TcpAsyncConnector connector(InetNamePort(String("127.0.0.1"), server.port), 0, 5000);
    EXPECT_THROW(connector.getSession(), orrin::exception);
    ASSERT_TRUE(connector.start(Platform::getMonotonicMsec()));
    // The address is known at once: one attempt runs, nothing is resolving.
    EXPECT_EQ(1u, connector.getRunningCount());
    EXPECT_EQ(TcpAsyncConnector::STATE_STARTED | TcpAsyncConnector::STATE_CONNECTING, connector.getState());
    EXPECT_EQ(2, connector.getPhase());
    connector.connect(nullptr);
    EXPECT_EQ(0, connector.getPhase());
    EXPECT_EQ("127.0.0.1", peerHost(connector.getSession()));
    EXPECT_GE(connector.getSocket().getDescriptor(), 0);
    EXPECT_EQ(server.port, connector.getPeerHost().getPort());
    const int accepted = server.accept();
    EXPECT_GE(accepted, 0);
    ::close(accepted);
}

RESOLV_ISOLATED_TEST(TcpAsyncConnector, HostsNameConnectsAndIsReportedAsPeerHost, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort server(true);
    TcpAsyncConnector connector(InetNamePort(String("LogHost"), server.port), 0, 5000);
    connector.connect(nullptr);
    TwoWaySessionPtr session = connector.getSession();
    EXPECT_EQ("LogHost", peerHost(session));
    const uint8_t byte = 'x';
    EXPECT_EQ(1u, session->write(&byte, 1));
}

RESOLV_ISOLATED_TEST(TcpAsyncConnector, FailuresCarryTheirMessages, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort closed(false);
    const std::string port = std::to_string(closed.port);
    struct Case {
        const char* host;
        int family;
        int32_t code;
        std::string message;
    } cases[] = {
        {"127.0.0.1", 0, 0x8801D, "Unable to connect a host: 127.0.0.1:" + port + "."},
        {"syslog.test", 0, 0x8801D, "Unable to connect a host: syslog.test:" + port + "."},
        {"nothing.test", 0, 0x26006, "Unable to resolve a host: nothing.test:" + port + "."},
        // The hosts entry is IPv4 only.
        {"syslog.test", AF_INET6, 0x26006, "Unable to resolve a host: syslog.test:" + port + "."},
    };
    for (const Case& c : cases) {
        TcpAsyncConnector connector(InetNamePort(String(c.host), closed.port), c.family, 5000);
        const uint64_t cpuBefore = resolv_test::threadCpuMs();
        const Failure failure = connectFailure(connector);
        EXPECT_EQ(c.code, failure.code) << c.host;
        EXPECT_EQ(c.message, failure.message) << c.host;
        EXPECT_LT(resolv_test::threadCpuMs() - cpuBefore, 100u) << c.host;
        EXPECT_FALSE(connector.connectCalmly(nullptr)) << c.host;
    }
    TcpAsyncConnector unstarted(InetNamePort(String("nothing.test"), 1), 0, 5000);
    try {
        unstarted.throwException();
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(0xAA025, e.getCode());
    }
}

RESOLV_ISOLATED_TEST(TcpAsyncConnector, DroppedPacketsTimeOutQuietly, HOSTS, ORDER,
                     resolv_test::droppingNetworkSetup())
{
    TcpAsyncConnector connector(InetNamePort(String("dropped.test"), 601), 0, 300);
    const uint64_t cpuBefore = resolv_test::threadCpuMs();
    const uint64_t wallBefore = Platform::getMonotonicMsec();
    const Failure failure = connectFailure(connector);
    const uint64_t wall = Platform::getMonotonicMsec() - wallBefore;
    EXPECT_EQ(0x8801D, failure.code);
    EXPECT_EQ("Unable to connect a host: dropped.test:601.", failure.message);
    EXPECT_GE(wall, 300u);
    EXPECT_LT((resolv_test::threadCpuMs() - cpuBefore) * 4, wall);
}
