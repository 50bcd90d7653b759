/*
 * Tests TcpAsyncConnector inside resolver-isolated environments, each given its own hosts text,
 * lookup order and network setup. Numeric and hosts-file targets must connect, and connection and
 * resolution failures must carry exact codes and messages. A dropped target must time out without
 * spinning, and a name with five dropped addresses must be tried at most three at a time. The last
 * test drives start, registerEvents, wait and process by hand through an EventWaiter, while
 * SynCapture runs tcpdump on v0 and reads the captured SYN destinations back through tshark.
 */
#include "orrin_event_waiter.h"
#include "orrin_exception.h"
#include "orrin_platform.h"
#include "orrin_string.h"
#include "orrin_tcp_async_connector.h"

#include "dnsmasq_support.h"
#include "resolv_isolation_support.h"
#include "resolv_socket_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orrin;

namespace {

const char* const HOSTS = "127.0.0.1 localhost\n127.0.0.1 syslog.test loghost\n10.9.0.1 dropped.test\n";
const char* const ORDER = "hosts: files dns\n";

struct Failure {
    int32_t code = 0;
    std::string message;
};

// Returns code 0 and an empty message when connect succeeds.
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
    // "-" stands for a session that cannot report its peer host.
    if (!session->pryInfo(TwoWaySession::INFO_PEER_HOST, &host))
        return "-";
    return std::string(host.c_str(), host.length());
}

} // namespace

RESOLV_ISOLATED_TEST(TcpAsyncConnector, NumericTargetConnectsWithoutLookup, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort server(true);
    TcpAsyncConnector connector(InetNamePort(String("127.0.0.1"), server.port), 0, 5000);
    // getSession raises until a connection exists.
    EXPECT_THROW(connector.getSession(), orrin::exception);
    ASSERT_TRUE(connector.start(Platform::getMonotonicMsec()));
    // The address is known at once: one attempt runs, nothing is resolving.
    EXPECT_EQ(1u, connector.getRunningCount());
    EXPECT_EQ(TcpAsyncConnector::STATE_STARTED | TcpAsyncConnector::STATE_CONNECTING, connector.getState());
    // Phase 2 while the attempt runs, and 0 once connect has finished.
    EXPECT_EQ(2, connector.getPhase());
    connector.connect(nullptr);
    EXPECT_EQ(0, connector.getPhase());
    // The peer host is reported as the target text.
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
    // The mixed-case name matches the loghost alias, and the session reports the name as given
    // rather than the address it resolved to.
    TcpAsyncConnector connector(InetNamePort(String("LogHost"), server.port), 0, 5000);
    connector.connect(nullptr);
    TwoWaySessionPtr session = connector.getSession();
    EXPECT_EQ("LogHost", peerHost(session));
    const uint8_t byte = 'x';
    // A one-byte write shows the session is connected and usable.
    EXPECT_EQ(1u, session->write(&byte, 1));
}

RESOLV_ISOLATED_TEST(TcpAsyncConnector, FailuresCarryTheirMessages, HOSTS, ORDER, "")
{
    // false leaves the port closed, so connecting to it is refused.
    resolv_test::LoopbackPort closed(false);
    const std::string port = std::to_string(closed.port);
    struct Case {
        const char* host;
        int family;
        int32_t code;
        std::string message;
    } cases[] = {
        {"127.0.0.1", 0, orrin::ErrorCode::CONNECT_FAILED, "Unable to connect a host: 127.0.0.1:" + port + "."},
        {"syslog.test", 0, orrin::ErrorCode::CONNECT_FAILED, "Unable to connect a host: syslog.test:" + port + "."},
        {"nothing.test", 0, orrin::ErrorCode::HOST_UNRESOLVED, "Unable to resolve a host: nothing.test:" + port + "."},
        // The hosts entry is IPv4 only.
        {"syslog.test", AF_INET6, orrin::ErrorCode::HOST_UNRESOLVED, "Unable to resolve a host: syslog.test:" + port + "."},
    };
    for (const Case& c : cases) {
        TcpAsyncConnector connector(InetNamePort(String(c.host), closed.port), c.family, 5000);
        // This thread's CPU time is sampled around connect; staying under 100 ms shows the failure
        // is reached by waiting, not by busy polling.
        const uint64_t cpuBefore = resolv_test::threadCpuMs();
        const Failure failure = connectFailure(connector);
        EXPECT_EQ(c.code, failure.code) << c.host;
        EXPECT_EQ(c.message, failure.message) << c.host;
        EXPECT_LT(resolv_test::threadCpuMs() - cpuBefore, 100u) << c.host;
        // After a failure, connectCalmly reports false instead of raising.
        EXPECT_FALSE(connector.connectCalmly(nullptr)) << c.host;
    }
    // This connector is never started, so throwException has no failure to report and raises an
    // illegal-state error instead.
    TcpAsyncConnector unstarted(InetNamePort(String("nothing.test"), 1), 0, 5000);
    try {
        unstarted.throwException();
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, e.getCode());
    }
}

RESOLV_ISOLATED_TEST(TcpAsyncConnector, DroppedPacketsTimeOutQuietly, HOSTS, ORDER,
                     resolv_test::droppingNetworkSetup())
{
    // Port 601 with a 300 ms timeout, on an address the setup drops, so the attempt can only end
    // by timing out.
    TcpAsyncConnector connector(InetNamePort(String("dropped.test"), 601), 0, 300);
    const uint64_t cpuBefore = resolv_test::threadCpuMs();
    const uint64_t wallBefore = Platform::getMonotonicMsec();
    const Failure failure = connectFailure(connector);
    const uint64_t wall = Platform::getMonotonicMsec() - wallBefore;
    EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, failure.code);
    EXPECT_EQ("Unable to connect a host: dropped.test:601.", failure.message);
    EXPECT_GE(wall, 300u);
    // CPU use must stay below a quarter of the elapsed time; with 300 ms elapsed that allows under
    // 75 ms.
    EXPECT_LT((resolv_test::threadCpuMs() - cpuBefore) * 4, wall);
}

namespace {

// Five addresses of one name, served together by a real DNS server; every
// one of them is silently dropped on the veth.
const char* const MANY_ADDRESSES = "10.9.0.11 many.test\n10.9.0.12 many.test\n10.9.0.13 many.test\n"
                                   "10.9.0.14 many.test\n10.9.0.15 many.test\n";

std::string manyDroppedSetup()
{
    std::string setup = resolv_test::droppingNetworkSetup();
    for (int last = 11; last <= 15; ++last)
        setup += "ip neigh add 10.9.0." + std::to_string(last) + " lladdr 02:00:00:00:00:01 dev v0 nud permanent\n";
    return setup;
}

// tcpdump on v0 writing every SYN to a capture file, read back through
// tshark: the wire's own record of which addresses were tried.
class SynCapture {
public:
    SynCapture()
    {
        char dir[] = "/tmp/orrin_syn_XXXXXX";
        // Without either tool or a temporary directory the capture stays not ready, and the test
        // reports the missing server.
        if (::access("/usr/bin/tcpdump", X_OK) != 0 || ::access("/usr/bin/tshark", X_OK) != 0 ||
            ::mkdtemp(dir) == nullptr)
            return;
        base = dir;
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::freopen("/dev/null", "w", stdout);
            // stderr goes to a file that the parent polls for tcpdump's listening notice.
            std::freopen((base + "/err").c_str(), "w", stderr);
            // Immediate mode: a SYN reaches the file before the stop.
            const std::string file = base + "/syn.pcap";
            ::execl("/usr/bin/tcpdump", "tcpdump", "--immediate-mode", "-Z", "root", "-i", "v0", "-n", "-U", "-w",
                    file.c_str(), "tcp[tcpflags] & tcp-syn != 0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Capturing once it says it is listening.
        for (int i = 0; i < 200 && pid > 0; ++i) {
            // Polls up to 200 times at 25 ms, about five seconds, before giving up with ready
            // still false.
            if (read("/err").find("listening on") != std::string::npos) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~SynCapture()
    {
        // Stops tcpdump before the directory is removed, so nothing keeps writing into it.
        stop();
        if (!base.empty())
            std::system(("rm -rf '" + base + "'").c_str());
    }
    bool isReady() const { return ready; }
    static bool isInstalled()
    {
        return ::access("/usr/bin/tcpdump", X_OK) == 0 && ::access("/usr/bin/tshark", X_OK) == 0;
    }
    // What tcpdump said on standard error.
    std::string output() const { return read("/err"); }
    // Stops the capture; the destinations of the captured SYNs.
    std::vector<std::string> destinations()
    {
        // SIGINT lets tcpdump finish the file before tshark reads it; tshark then prints one
        // destination address per captured packet.
        stop();
        const std::string command =
            "tshark -r '" + base + "/syn.pcap' -T fields -e ip.dst > '" + base + "/dst' 2>/dev/null";
        std::vector<std::string> list;
        // A failing tshark run yields an empty list, which then fails the comparison.
        if (std::system(command.c_str()) != 0)
            return list;
        std::istringstream in(read("/dst"));
        for (std::string line; std::getline(in, line);)
            list.push_back(line);
        return list;
    }

private:
    void stop()
    {
        // pid is reset, so the second call (from destinations and then from the destructor) does
        // nothing.
        if (pid > 0) {
            ::kill(pid, SIGINT);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    std::string read(const char* name) const
    {
        // name begins with a slash and is appended to the temporary directory.
        std::ifstream in(base + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string base;
    pid_t pid = -1;
    bool ready = false;
};

} // namespace

RESOLV_ISOLATED_DNS_TEST(TcpAsyncConnector, DroppedAddressesAreTriedThreeAtATime, "127.0.0.1 localhost\n",
                         "hosts: files dns\n", "nameserver 127.0.0.1\n", manyDroppedSetup())
{
    dnsmasq_test::Dnsmasq server(MANY_ADDRESSES);
    REQUIRE_SERVER("dnsmasq", dnsmasq_test::Dnsmasq::isInstalled(), server.isReady(), server.output());
    SynCapture capture;
    REQUIRE_SERVER("tcpdump (with tshark)", SynCapture::isInstalled(), capture.isReady(), capture.output());
    TcpAsyncConnector connector(InetNamePort(String("many.test"), 601), 0, 200);
    ASSERT_TRUE(connector.start(Platform::getMonotonicMsec()));
    // Drive the loop by hand so the number of attempts in flight is seen
    // after every step.
    EventWaiter waiter;
    const bool* result = nullptr;
    // One loop turn: register the connector's interest again, block until an event or its next
    // deadline, then let process advance. A non-null result means the connector has finished.
    auto step = [&]() {
        waiter.reset();
        connector.registerEvents(waiter);
        waiter.wait(connector.getTimeout(Platform::getMonotonicMsec()), nullptr);
        result = connector.process(Platform::getMonotonicMsec(), waiter);
    };
    // Steps until the first attempts start connecting, bounded at 1000 turns so that a stuck
    // lookup cannot hang the test.
    for (int i = 0; i < 1000 && result == nullptr && (connector.getState() & TcpAsyncConnector::STATE_CONNECTING) == 0;
         ++i)
        step();
    ASSERT_EQ(nullptr, result);
    // The five addresses arrive in one answer: three go out, two wait.
    EXPECT_EQ(3u, connector.getRunningCount());
    EXPECT_EQ(2u, connector.getQueuedCount());

    // Each started attempt leaves the queue once.
    uint32_t mostRunning = connector.getRunningCount();
    uint32_t started = connector.getRunningCount();
    uint32_t queued = connector.getQueuedCount();
    for (int i = 0; i < 1000 && result == nullptr; ++i) {
        step();
        // The queue shrinks only when an attempt starts, so each drop in its size counts that many
        // starts: 3 at first plus 2 later gives 5.
        started += queued - connector.getQueuedCount();
        queued = connector.getQueuedCount();
        if (connector.getRunningCount() > mostRunning)
            mostRunning = connector.getRunningCount();
    }
    ASSERT_NE(nullptr, result);
    // Every address was dropped, so the result is a failure.
    EXPECT_FALSE(*result);
    EXPECT_EQ(3u, mostRunning);
    EXPECT_EQ(5u, started);
    EXPECT_EQ(0u, connector.getRunningCount());
    EXPECT_EQ(0u, connector.getQueuedCount());
    try {
        connector.throwException();
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, e.getCode());
        EXPECT_STREQ("Unable to connect a host: many.test:601.", e.what());
    }

    // On the wire: one SYN per address, every address tried (a 200 ms
    // attempt ends before the first retransmission). The server shuffles
    // the answer, so the order is not fixed.
    std::vector<std::string> syns = capture.destinations();
    std::sort(syns.begin(), syns.end());
    EXPECT_EQ((std::vector<std::string>{"10.9.0.11", "10.9.0.12", "10.9.0.13", "10.9.0.14", "10.9.0.15"}), syns);
}
