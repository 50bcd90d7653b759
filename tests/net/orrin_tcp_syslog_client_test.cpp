#include "orrin_exception.h"
#include "orrin_tcp_syslog_client.h"

#include "resolv_isolation_support.h"
#include "resolv_socket_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace orrin;

namespace {

// Hosts-file content given to each isolated test: loghost.test maps to loopback, and any other
// name, such as unknown.test, is absent.
const char* const HOSTS = "127.0.0.1 localhost\n127.0.0.1 loghost.test\n";
const char* const ORDER = "hosts: files dns\n";

// Everything the peer sent until it closed (or no byte came for 5 s).
std::string readAll(int fd)
{
    std::string data;
    char chunk[4096];
    for (;;) {
        // The loop stops on a 5 s poll timeout or error, or when recv returns 0 (orderly close) or
        // less, and returns what has accumulated so far.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return data;
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return data;
        data.append(chunk, static_cast<size_t>(n));
    }
}

// Accepts with a limit so that a client that never connects fails the test
// instead of hanging it.
int acceptWithin(const resolv_test::LoopbackPort& server, int ms)
{
    pollfd p{server.fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return -1;
    return server.accept();
}

// SO_LINGER with a zero timeout makes close send a reset instead of a FIN, so the client's next
// writes fail rather than succeed into a half-closed stream.
void abortConnection(int fd)
{
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    ::close(fd);
}

// Sends until a write reports the broken connection; the attempts needed.
int sendUntilFailure(TcpSyslogClient& client)
{
    // The first writes after a reset may still succeed because the RST has not yet been processed;
    // the 10 ms pause gives it time to arrive. Returns the 1-based attempt that raised, or 0 if
    // all 50 succeeded.
    for (int i = 1; i <= 50; ++i) {
        try {
            client.send(cstring("probe", 5));
        } catch (const orrin::exception&) {
            return i;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Returns 0 when construction succeeds; the client is destroyed at once, closing its connection.
int32_t codeOf(const InetNamePort& server)
{
    try {
        TcpSyslogClient client(server, 2000);
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

} // namespace

RESOLV_ISOLATED_TEST(TcpSyslogClient, FramesAreOctetCounted, HOSTS, ORDER, "")
{
    // Expected stream, traced: "hello" gives "5 hello", the empty line gives "0 " (count 0, space,
    // no payload), and the 9-byte two-line text is one frame with its newline kept.
    // logWithoutHeader(16, 6) prefixes priority 16*8+6 = 134, so the frame is "7 <134> x". The
    // 1500-byte line shows that a count of several digits is written in full.
    resolv_test::LoopbackPort server(true);
    std::unique_ptr<TcpSyslogClient> client(
        new TcpSyslogClient(InetNamePort(String("loghost.test"), server.port), 2000));
    const int peer = acceptWithin(server, 5000);
    ASSERT_GE(peer, 0);
    client->send(cstring("hello", 5));
    client->send(cstring("", 0));
    client->send(cstring("two\nlines", 9));
    client->logWithoutHeader(16, 6, cstring("x", 1));
    const std::string big(1500, 'b');
    client->send(cstring(big.data(), static_cast<uint32_t>(big.size())));
    EXPECT_TRUE(client->isConnected());
    // Destroying the client closes the connection, which ends the stream.
    client.reset();
    EXPECT_EQ("5 hello0 9 two\nlines7 <134> x1500 " + big, readAll(peer));
    ::close(peer);
}

RESOLV_ISOLATED_TEST(TcpSyslogClient, ConstructionFailsWithTheConnectorsError, HOSTS, ORDER, "")
{
    // The port of this LoopbackPort refuses connections, so a numeric address and a name from the
    // hosts file both resolve and then fail with CONNECT_FAILED. Only the name missing from the
    // hosts file fails earlier, with HOST_UNRESOLVED.
    resolv_test::LoopbackPort closed(false);
    EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, codeOf(InetNamePort(String("127.0.0.1"), closed.port)));
    EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, codeOf(InetNamePort(String("loghost.test"), closed.port)));
    EXPECT_EQ(orrin::ErrorCode::HOST_UNRESOLVED, codeOf(InetNamePort(String("unknown.test"), closed.port)));
}

RESOLV_ISOLATED_TEST(TcpSyslogClient, ReconnectIntervalDecidesAfterAFailedWrite, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort server(true);
    // All three clients connect to the same listener one after another. Each accepted connection
    // is reset by the test before that client writes.
    const InetNamePort target(String("127.0.0.1"), server.port);

    // -1: after the failure every line is dropped without touching the network.
    TcpSyslogClient never(target, 2000, -1);
    abortConnection(acceptWithin(server, 5000));
    EXPECT_GT(sendUntilFailure(never), 0);
    EXPECT_FALSE(never.isConnected());
    never.send(cstring("dropped", 7));
    EXPECT_FALSE(never.isConnected());

    // A positive interval drops lines until it has passed.
    TcpSyslogClient later(target, 2000, 3600000);
    abortConnection(acceptWithin(server, 5000));
    EXPECT_GT(sendUntilFailure(later), 0);
    later.send(cstring("dropped", 7));
    EXPECT_FALSE(later.isConnected());

    // 0: the next line reconnects first and is delivered.
    TcpSyslogClient always(target, 2000, 0);
    abortConnection(acceptWithin(server, 5000));
    EXPECT_GT(sendUntilFailure(always), 0);
    always.send(cstring("again", 5));
    EXPECT_TRUE(always.isConnected());
    // The reconnect made by send is a new connection that must be accepted here. "5 again" is
    // exactly 7 bytes, and MSG_WAITALL waits for all of them.
    const int peer = acceptWithin(server, 5000);
    ASSERT_GE(peer, 0);
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    char buffer[16] = {0};
    EXPECT_EQ(7, ::recv(peer, buffer, 7, MSG_WAITALL));
    EXPECT_EQ("5 again", std::string(buffer, 7));
    ::close(peer);
}

RESOLV_ISOLATED_TEST(TcpSyslogClient, FailingReconnectRaisesOutOfSend, HOSTS, ORDER, "")
{
    std::unique_ptr<resolv_test::LoopbackPort> server(new resolv_test::LoopbackPort(true));
    TcpSyslogClient client(InetNamePort(String("127.0.0.1"), server->port), 2000, 0);
    abortConnection(acceptWithin(*server, 5000));
    // Destroying the listener leaves nothing on the port, so the reconnect that interval 0
    // attempts inside send fails and its CONNECT_FAILED propagates out of send.
    server.reset();
    EXPECT_GT(sendUntilFailure(client), 0);
    try {
        client.send(cstring("lost", 4));
        ADD_FAILURE() << "reconnect to a closed port succeeded";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, e.getCode());
    }
    EXPECT_FALSE(client.isConnected());
}

namespace {

// rsyslogd in the foreground on a free port of 127.0.0.1 with imtcp and a
// template that writes every received message raw, one per line.
class Rsyslog {
public:
    // pid stays -1 if the directory cannot be created; waitListening then returns false at once,
    // and the destructor neither signals nor deletes anything.
    Rsyslog() : pid(-1), port(0)
    {
        char name[] = "/tmp/orrin_rsyslog_XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        dir = name;
        {
            // Borrows a currently free port and releases it when the probe leaves scope, so that
            // rsyslogd can bind it.
            resolv_test::LoopbackPort probe(false);
            port = probe.port;
        }
        std::ofstream conf(dir + "/rsyslog.conf");
        // Control-character escaping is turned off so that a newline inside a frame reaches the
        // file as a raw newline, and the template adds one newline after each message.
        conf << "global(workDirectory=\"" << dir << "\" parser.escapeControlCharactersOnReceive=\"off\")\n"
             << "module(load=\"imtcp\")\n"
             << "template(name=\"raw\" type=\"string\" string=\"%rawmsg%\\n\")\n"
             << "input(type=\"imtcp\" address=\"127.0.0.1\" port=\"" << port << "\")\n"
             << "*.* action(type=\"omfile\" file=\"" << dir << "/out.log\" template=\"raw\")\n";
        conf.close();
        pid = ::fork();
        // The child redirects stdin to /dev/null and stdout and stderr to rsyslogd.out. The
        // descriptors from dup2 do not carry O_CLOEXEC, so they survive execl while the originals
        // close. With -n, rsyslogd stays in the foreground as this pid, so the destructor's kill
        // and waitpid reach it. _exit(127) covers a failed execl.
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int log = ::open((dir + "/rsyslogd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(null, 0);
            ::dup2(log, 1);
            ::dup2(log, 2);
            const std::string confPath = dir + "/rsyslog.conf";
            const std::string pidPath = dir + "/rsyslogd.pid";
            ::execl("/usr/sbin/rsyslogd", "rsyslogd", "-n", "-f", confPath.c_str(), "-i", pidPath.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Rsyslog()
    {
        // SIGTERM followed by waitpid reaps the server before its working directory is removed.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Waits until the server accepts connections.
    bool waitListening() const
    {
        // Up to 200 attempts 50 ms apart, about 10 s in total; returns false immediately when no
        // child was started.
        for (int i = 0; i < 200 && pid > 0; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in sin;
            std::memset(&sin, 0, sizeof(sin));
            sin.sin_family = AF_INET;
            sin.sin_port = htons(port);
            sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) == 0;
            ::close(fd);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // What rsyslogd said on its standard output and error.
    std::string startOutput() const
    {
        std::ifstream in(dir + "/rsyslogd.out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The output file once it has grown to at least size bytes (or after 10 s).
    std::string output(size_t size) const
    {
        std::string text;
        // rsyslogd writes asynchronously, so the file is re-read every 50 ms for up to 10 s until
        // it reaches the expected length. Returns whatever was there last, so a shortfall shows up
        // as a mismatch.
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(dir + "/out.log", std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            text = all.str();
            if (text.size() >= size)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    }

    pid_t pid;
    uint16_t port;
    std::string dir;
};

} // namespace

RESOLV_ISOLATED_TEST(TcpSyslogClient, RsyslogReceivesEveryFrameByteForByte, HOSTS, ORDER, "")
{
    REQUIRE_PROGRAM("/usr/sbin/rsyslogd");
    Rsyslog rsyslog;
    ASSERT_TRUE(rsyslog.waitListening()) << "rsyslogd is installed but did not start; its output:\n"
                                         << rsyslog.startOutput();
    // Expected file content: each frame's payload followed by the template's newline. For example,
    // logWithoutHeader(1, 5) gives priority 1*8+5 = 13, which becomes the line "<13> x". The
    // client scope ends before the read so that its connection is closed.
    const std::string big(1500, 'b');
    {
        TcpSyslogClient client(InetNamePort(String("loghost.test"), rsyslog.port), 2000);
        client.send(cstring("hello", 5));
        client.send(cstring("two\nlines", 9));
        client.logWithoutHeader(1, 5, cstring("x", 1));
        client.send(cstring(big.data(), static_cast<uint32_t>(big.size())));
    }
    const std::string expected = "hello\ntwo\nlines\n<13> x\n" + big + "\n";
    EXPECT_EQ(expected, rsyslog.output(expected.size()));
}

RESOLV_ISOLATED_TEST(TcpSyslogClient, ThreadsNeverInterleaveInsideAFrame, HOSTS, ORDER, "")
{
    resolv_test::LoopbackPort server(true);
    // Each writer sends 100 frames of 308+t bytes ("thread N" followed by 300+t 'z'). The reader
    // drains the socket concurrently, so a full socket buffer cannot stall the writers. Resetting
    // the client closes the stream, which ends readAll.
    std::unique_ptr<TcpSyslogClient> client(new TcpSyslogClient(InetNamePort(String("127.0.0.1"), server.port), 5000));
    const int peer = acceptWithin(server, 5000);
    ASSERT_GE(peer, 0);
    std::string received;
    std::thread reader([&received, peer] { received = readAll(peer); });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&client, t] {
            const std::string line = "thread " + std::to_string(t) + std::string(static_cast<size_t>(300 + t), 'z');
            for (int i = 0; i < 100; ++i)
                client->send(cstring(line.data(), static_cast<uint32_t>(line.size())));
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    client.reset();
    reader.join();
    ::close(peer);
    // Walk the frames: each must be a count, a space and a whole line.
    int frames[4] = {0, 0, 0, 0};
    size_t at = 0;
    while (at < received.size()) {
        // Parses count, space and payload in turn. A frame torn by interleaving either breaks the
        // count or yields a payload that is not one thread's exact line. Index 7 is the digit
        // after "thread ".
        const size_t space = received.find(' ', at);
        ASSERT_NE(std::string::npos, space);
        const size_t length = std::stoul(received.substr(at, space - at));
        const std::string line = received.substr(space + 1, length);
        ASSERT_EQ(length, line.size());
        const int t = line[7] - '0';
        ASSERT_TRUE(t >= 0 && t < 4) << line.substr(0, 10);
        EXPECT_EQ("thread " + std::to_string(t) + std::string(static_cast<size_t>(300 + t), 'z'), line);
        ++frames[t];
        at = space + 1 + length;
    }
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(100, frames[t]) << t;
}
