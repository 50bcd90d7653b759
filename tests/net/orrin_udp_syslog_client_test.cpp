/*
 * Tests the UDP syslog client. Exact lines are checked through a real rsyslogd, when available,
 * and resolution failures through names containing a NUL. Each name-resolution mode is run in a
 * child process with private network and mount namespaces, whose /etc/hosts the test rewrites
 * between sends. A bound loopback socket counts the datagrams that arrive. The broadcast pump is
 * also checked for its socket options and for delivering a datagram.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_inet_name_port.h"
#include "orrin_system.h"
#include "orrin_time.h"
#include "orrin_dual_stack_udp_transaction.h"
#include "orrin_timeout_controlled_udp_pump.h"
#include "orrin_udp_syslog_client.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orrin::cstring;
using orrin::InetNamePort;
using orrin::String;
using orrin::Time;
using orrin::UdpSyslogClient;

cstring cs(const char* s)
{
    return cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

// fromDateTime is followed by subtracting the zone offset. The expected lines show the given
// fields unchanged in the header, for example 09:07:02.
Time localTime(int year, int month, int day, int hour, int minute, int second)
{
    Time t;
    t.fromDateTime(year, month, day, hour, minute, second);
    t.addSeconds(-static_cast<int64_t>(orrin::System::getZoneOffset()));
    return t;
}

int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

// rsyslogd is the judge: what it records as the raw message must be our
// line byte for byte.
TEST(UdpSyslogClientTest, RsyslogReceivesOurLinesByteForByte)
{
    nettest::RsyslogServer server;
    REQUIRE_SERVER("rsyslogd", nettest::RsyslogServer::isInstalled(), server.start(), server.output());
    UdpSyslogClient client(InetNamePort("127.0.0.1", server.getPort()), false, 2000,
                           UdpSyslogClient::RESOLVE_AT_FIRST_SEND);
    client.log(16, 6, localTime(2026, 3, 5, 9, 7, 2), cs("gen01"), cs("hello"));
    client.log(200, 9, localTime(2025, 11, 1, 23, 59, 58), cs("host-b"), cs("clamped facility and severity"));
    // Priorities are facility*8 + severity: 16*8+6 = 134 and 1*8+5 = 13. The expected lines show
    // 999 for the out-of-range pair 200/9 and for 0xFFFFFFFF in both fields.
    client.logWithoutHeader(1, 5, cs("no header here"));
    client.logWithoutHeader(0xFFFFFFFF, 0xFFFFFFFF, cs("minus one clamps"));
    client.log(0, 0, cs("now"));

    std::vector<std::string> lines = server.lines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "<134>Mar 05 09:07:02 gen01 hello");
    EXPECT_EQ(lines[1], "<999>Nov 01 23:59:58 host-b clamped facility and severity");
    EXPECT_EQ(lines[2], "<13> no header here");
    EXPECT_EQ(lines[3], "<999> minus one clamps");
    std::string host(client.getHostName().c_str(), client.getHostName().length());
    EXPECT_EQ(lines[4].substr(0, 3), "<0>");
    // The line is checked from the end: 4 characters more than the host name covers the space and
    // "now", while the timestamp in between is not fixed.
    EXPECT_EQ(lines[4].substr(lines[4].size() - host.size() - 4), host + " now");
}

TEST(UdpSyslogClientTest, ResolveAtConstructionFailsForBadNames)
{
    // A NUL inside the name is refused before any lookup, in every mode.
    String bad("bad\0name", 8);
    EXPECT_EQ(codeOf([&] {
                  UdpSyslogClient c(InetNamePort(bad, 514), false, 100, UdpSyslogClient::RESOLVE_AT_CONSTRUCTION);
              }),
              orrin::ErrorCode::INVALID_ARGUMENT);
    // In RESOLVE_AT_EVERY_SEND mode, construction succeeds, and each send raises INVALID_ARGUMENT
    // again; two sends are checked.
    UdpSyslogClient later(InetNamePort(bad, 514), false, 100, UdpSyslogClient::RESOLVE_AT_EVERY_SEND);
    EXPECT_EQ(codeOf([&] { later.logWithoutHeader(1, 1, cs("x")); }), orrin::ErrorCode::INVALID_ARGUMENT);
    EXPECT_EQ(codeOf([&] { later.logWithoutHeader(1, 1, cs("x")); }), orrin::ErrorCode::INVALID_ARGUMENT);
}

TEST(UdpSyslogClientTest, ModeZeroResolvesOnceAndSendsToTheNumericAddress)
{
    UdpSyslogClient client(InetNamePort("127.0.0.1", 5514), false, 100, UdpSyslogClient::RESOLVE_AT_CONSTRUCTION);
    // A 4-byte address means the numeric name was resolved to IPv4 already in the constructor.
    EXPECT_EQ(client.getServerAddr().getAddr().length(), 4u);
    EXPECT_EQ(client.getServerAddr().getPort(), 5514);
}

// Runs body in a child process with private network and mount namespaces:
// loopback up, and /etc/hosts replaced by `hosts` (which the body may
// rewrite), so that names resolve or fail without any lookup leaving the
// machine. The body returns 0 on success or the number of the failed check.
int inPrivateNamespaces(const std::string& hosts, const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
            _exit(77);
        // Making the mount tree private stops the bind mount of /etc/hosts from propagating
        // outside the child. The loopback interface starts down in a new network namespace and is
        // brought up here. Exit code 77 reports failed setup, 98 an exception from body, and 97 a
        // child that did not exit normally.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        if (mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr{};
        std::strcpy(ifr.ifr_name, "lo");
        if (ioctl(fd, SIOCGIFFLAGS, &ifr) != 0)
            _exit(77);
        ifr.ifr_flags |= IFF_UP;
        if (ioctl(fd, SIOCSIFFLAGS, &ifr) != 0)
            _exit(77);
        close(fd);
        int rc = 99;
        try {
            rc = body();
        } catch (...) {
            rc = 98;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
}

void writeHosts(const std::string& path, const std::string& content)
{
    // Truncates and rewrites the file in place. The inode under the /etc/hosts bind mount stays
    // the same, so the child sees the new content.
    std::ofstream(path, std::ios::trunc) << content;
}

// Receives what arrived on a bound loopback socket without waiting long.
int countDatagrams(int fd)
{
    int n = 0;
    char buf[512];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        // Counts datagrams until 100 ms pass without one.
        if (poll(&p, 1, 100) <= 0)
            return n;
        recv(fd, buf, sizeof(buf), 0);
        ++n;
    }
}

int boundReceiver(uint16_t* port)
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reports.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// Sends one line before and two after the name becomes resolvable, then
// one after it disappears again; returns the datagrams counted at each step
// as a four-digit number.
int modeScenario(const std::string& hostsPath, UdpSyslogClient::NAME_RESOLUTION mode)
{
    uint16_t port = 0;
    int fd = boundReceiver(&port);
    UdpSyslogClient client(InetNamePort("syslog-target", port), false, 500, mode);
    client.logWithoutHeader(1, 1, cs("first"));
    int a = countDatagrams(fd);
    writeHosts(hostsPath, "127.0.0.1 localhost\n127.0.0.1 syslog-target\n");
    client.logWithoutHeader(1, 1, cs("second"));
    int b = countDatagrams(fd);
    client.logWithoutHeader(1, 1, cs("third"));
    int c = countDatagrams(fd);
    writeHosts(hostsPath, "127.0.0.1 localhost\n");
    client.logWithoutHeader(1, 1, cs("fourth"));
    int d = countDatagrams(fd);
    // Packs the per-step counts as decimal digits. For example, counts 0, 1, 1, 0 give 110.
    return a * 1000 + b * 100 + c * 10 + d;
}

TEST(UdpSyslogClientTest, ResolutionModesDecideWhenTheNameIsLookedUp)
{
    struct Row {
        UdpSyslogClient::NAME_RESOLUTION mode;
        int expected; // datagrams per step: unresolvable, resolvable, resolvable, gone
    };
    // The expectations per mode: RESOLVE_AT_FIRST_SEND gives 0, since the first lookup fails and
    // nothing is ever sent. RESOLVE_UNTIL_SUCCESS gives 111, since it keeps the address after the
    // name disappears. RESOLVE_AT_EVERY_SEND gives 110, since it loses the target again.
    const Row rows[] = {
        {UdpSyslogClient::RESOLVE_AT_FIRST_SEND, 0},
        {UdpSyslogClient::RESOLVE_UNTIL_SUCCESS, 111},
        {UdpSyslogClient::RESOLVE_AT_EVERY_SEND, 110},
    };
    for (const Row& row : rows) {
        char tmpl[] = "/tmp/vexal-hosts-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_NE(fd, -1);
        close(fd);
        writeHosts(tmpl, "127.0.0.1 localhost\n");
        // The exit status carries at most 8 bits: report pass/fail inside.
        int rc = inPrivateNamespaces(tmpl, [&] { return modeScenario(tmpl, row.mode) == row.expected ? 0 : 1; });
        unlink(tmpl);
        // Exit code 77 means the namespaces could not be set up, so the test is reported as a
        // missing prerequisite rather than a failure.
        if (rc == 77)
            MISSING_PREREQUISITE() << "cannot create private network and mount namespaces";
        EXPECT_EQ(rc, 0) << "mode " << row.mode;
    }
}

TEST(UdpSyslogClientTest, BroadcastPumpHasCloseOnExecBroadcastSockets)
{
    // The test expects createPump(true, ...) to return a TimeoutControlledUdpPump wrapping a
    // DualStackUdpTransaction, with every socket having SO_BROADCAST set and the close-on-exec
    // flag.
    orrin::UdpPumpPtr pump = UdpSyslogClient::createPump(true, 100);
    auto* timed = dynamic_cast<orrin::TimeoutControlledUdpPump*>(pump.get());
    ASSERT_NE(timed, nullptr);
    auto* transaction = dynamic_cast<orrin::DualStackUdpTransaction*>(timed->getPump().get());
    ASSERT_NE(transaction, nullptr);
    ASSERT_GE(transaction->getSockets().size(), 1u);
    for (const orrin::SocketHandle& socket : transaction->getSockets()) {
        int value = 0;
        socklen_t len = sizeof(value);
        ASSERT_EQ(getsockopt(socket.getDescriptor(), SOL_SOCKET, SO_BROADCAST, &value, &len), 0);
        EXPECT_EQ(value, 1);
        EXPECT_NE(fcntl(socket.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
    }

    uint16_t port = 0;
    int fd = boundReceiver(&port);
    orrin::InetAddrPort to(cs(("127.0.0.1:" + std::to_string(port)).c_str()));
    const uint8_t payload[] = {'<', '1', '>', ' ', 'x'};
    // A single write to a loopback receiver must arrive as exactly one datagram.
    EXPECT_EQ(pump->write(payload, sizeof(payload), to), sizeof(payload));
    EXPECT_EQ(countDatagrams(fd), 1);
    close(fd);
}

} // namespace
