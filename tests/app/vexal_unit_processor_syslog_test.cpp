// The syslog operations, received by a UDP listener of the test on the
// loopback address.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

using namespace vexaltest;

namespace {

class SyslogListener {
public:
    SyslogListener()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(addr);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
            port = ntohs(addr.sin_port);
    }
    ~SyslogListener()
    {
        if (fd >= 0)
            close(fd);
    }
    // The datagrams that have arrived (the program has ended: whatever it
    // sent is queued already).
    std::vector<std::string> received()
    {
        std::vector<std::string> lines;
        // A zero timeout makes poll never block: the loop stops as soon as the queue is empty or
        // recv fails. A datagram longer than the 2048-byte buffer is cut.
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            char buffer[2048];
            ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got < 0)
                break;
            lines.emplace_back(buffer, static_cast<size_t>(got));
        }
        return lines;
    }

    int fd = -1;
    int port = 0;
};

TEST(VexalUnitProcessorSyslog, MessagesReachAUdpDestination)
{
    SyslogListener listener;
    ASSERT_NE(0, listener.port);
    ScratchDir dir;
    // The first unit logs before any syslog destination is set, so its "never" message is not
    // received and three lines arrive, not four. Protocol 17 selects UDP. The last unit
    // substitutes W from its environment.
    const std::string script =
        R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["sys.log.syslog", 5, "x", "never"]]})"
        R"({"global": {"config": {"syslog": {"host": "127.0.0.1:)" +
        std::to_string(listener.port) + R"(", "protocol": 17}}}})"
        R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"W": "world"},
            "sequence": [["sys.log.syslog", "user", "notice", "hello $W"],
                         {"op": "sys.log.syslog.noheader", "facility": "LOCAL7", "severity": "nonsense",
                          "msg": "bare"},
                         ["sys.log.syslog.noheader", "nonsense", "err", ""]]})";
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<std::string> lines = listener.received();
    ASSERT_EQ(3u, lines.size());
    char host[256] = {};
    // Writing at most size - 1 bytes keeps the zero-initialized array terminated.
    gethostname(host, sizeof(host) - 1);
    // "<13>Mmm DD HH:mm:ss host hello world"
    EXPECT_EQ(0u, lines[0].find("<13>"));
    EXPECT_EQ(' ', lines[0][7]);
    EXPECT_EQ(':', lines[0][13]);
    EXPECT_EQ(std::string(" ") + host + " hello world", lines[0].substr(19));
    // An unknown severity counts as 7: LOCAL7 is 23 and 23 * 8 + 7 = 191. An unknown facility
    // counts as 16: 16 * 8 + err 3 = 131. The noheader form is the PRI, a space and the message,
    // even an empty one.
    EXPECT_EQ("<191> bare", lines[1]);
    EXPECT_EQ("<131> ", lines[2]);
}

TEST(VexalUnitProcessorSyslog, DestinationSettings)
{
    ScratchDir dir;
    struct Case {
        std::string syslog;
        std::string err;
    };
    // A missing host fails with status 2, while a host that does not resolve is accepted silently
    // with status 0 and no error text.
    const Case cases[] = {
        {R"({"protocol": "udp"})", "ERROR: standard input: line 1: No value found for 'host'.\n"},
        {R"({"host": "no-such-host.invalid"})", ""},
    };
    for (const Case& c : cases) {
        RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                                 R"({"global": {"config": {"syslog": )" + c.syslog + R"(}}})"
                                 R"({"client": "10.0.0.1", "server": "10.0.0.2:9",
                                     "sequence": [["sys.log.syslog", "user", "info", "dropped"]]})");
        EXPECT_EQ(c.err.empty() ? 0 : 2, run.status) << c.syslog;
        EXPECT_EQ(c.err, run.err) << c.syslog;
    }
}

TEST(VexalUnitProcessorSyslog, TcpDestinationGetsOctetCountedFrames)
{
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    ASSERT_EQ(0, bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    ASSERT_EQ(0, getsockname(server, reinterpret_cast<sockaddr*>(&addr), &length));
    // A backlog lets the program's connection complete before the test calls accept, which happens
    // only after the program has ended.
    ASSERT_EQ(0, listen(server, 4));
    const std::string port = std::to_string(ntohs(addr.sin_port));
    ScratchDir dir;
    // The connection is made while the global object is read and waits in
    // the backlog; the lines are queued in the socket when the program ends.
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                             R"({"global": {"config": {"syslog": {"host": "127.0.0.1:)" + port +
                                 R"(", "protocol": "TCP", "timeout": 2000}}}})"
                                 R"({"client": "10.0.0.1", "server": "10.0.0.2:9",
                                     "sequence": [["sys.log.syslog.noheader", "user", "info", "one"],
                                                  ["sys.log.syslog.noheader", "kern", "emerg", "two"]]})");
    EXPECT_EQ(0, run.status) << run.err;
    const int connection = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    std::string received;
    char buffer[256];
    ssize_t got;
    // Reads until recv returns 0, meaning the program closed its side after sending both lines.
    while ((got = recv(connection, buffer, sizeof(buffer), 0)) > 0)
        received.append(buffer, static_cast<size_t>(got));
    // Each frame is its byte length, a space and the message: "<14> one" is 8 bytes, since user 1
    // * 8 + info 6 is 14, and "<0> two" is 7, since kern and emerg are both 0.
    EXPECT_EQ("8 <14> one7 <0> two", received);
    close(connection);
    close(server);

    // With the listening socket closed the connection is refused, so reading the global object
    // alone fails with status 2 and an error message.
    RunResult refused = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                                 R"({"global": {"config": {"syslog": {"host": "127.0.0.1:)" + port +
                                     R"(", "protocol": "tcp", "timeout": 2000}}}})");
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ(0u, refused.err.find("ERROR: ")) << refused.err;
}

} // namespace
